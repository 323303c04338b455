#pragma once

#include "richtext/model/RXBase.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class IRichTextControl;

// A named, numbered set of character attributes, each with its own "defined" flag: a set
// flag means the style sets the attribute, a clear one that it leaves it alone. The
// getters return a value as stored, whatever its flag says. Colours are the system's
// 32-bit values.
class RXCharacterStyle : public RXBase {
public:
    // A new empty style under that name with a new id; no attribute defined. A missing
    // control throws NilObjectException.
    RXCharacterStyle(IRichTextControl* parent, const QString& name);
    ~RXCharacterStyle() override;

    // A character style with this style's control, name and every attribute and flag,
    // under a new id. A paragraph style's clone is a character style too.
    std::shared_ptr<RXCharacterStyle> clone() const;

    quint32 getBackgroundColor() const { return backgroundColor; }
    bool getBold() const { return bold; }
    QString getFontName() const { return fontName; }
    qint64 getFontSize() const { return fontSize; }
    qint64 getId() const { return id; }
    bool getItalic() const { return italic; }
    quint32 getMarkColor() const { return markColor; }
    qint64 getScriptLevel() const { return scriptLevel; }
    bool getStrikeThrough() const { return strikeThrough; }
    QString getStyleName() const { return styleName; }
    quint32 getTextColor() const { return textColor; }
    bool getUnderline() const { return underline; }

    bool isBackgroundColorDefined() const { return backgroundColorDefined; }
    bool isBoldDefined() const { return boldDefined; }
    bool isFontNameDefined() const { return fontNameDefined; }
    bool isFontSizeDefined() const { return fontSizeDefined; }
    bool isItalicDefined() const { return italicDefined; }
    // Whether the style sets the mark; `markOn` receives whether that mark is shown.
    bool isMarkDefined(bool& markOn) const;
    bool isScriptLevelDefined() const { return scriptLevelDefined; }
    bool isStrikeThroughDefined() const { return strikeThroughDefined; }
    bool isTextColorDefined() const { return textColorDefined; }
    bool isUnderlineDefined() const { return underlineDefined; }

    // Takes the background colour out of the style (white, undefined).
    void setBackgroundColor();
    void setBackgroundColor(quint32 color);
    void setBold(bool value);
    void setFontName(const QString& name);
    void setFontSize(qint64 size);
    // The id only: no flag goes with it.
    void setId(qint64 value) { id = value; }
    void setItalic(bool value);
    // Defines the mark as off (white, not shown): unlike setBackgroundColor(), the style
    // still sets it.
    void setMarkColor();
    void setMarkColor(quint32 color);
    void setScriptLevel(qint64 level);
    void setStrikeThrough(bool value);
    void setTextColor(quint32 color);
    void setUnderline(bool value);

protected:
    static constexpr quint32 kWhite = 0xFFFFFF;

    quint32 backgroundColor = 0;
    bool backgroundColorDefined = false;
    bool bold = false;
    bool boldDefined = false;
    QString fontName;
    bool fontNameDefined = false;
    qint64 fontSize = 0;
    bool fontSizeDefined = false;
    qint64 id = 0;
    bool italic = false;
    bool italicDefined = false;
    quint32 markColor = 0;
    bool markColorDefined = false;
    bool markOn = false;
    // 0 normal, above 0 superscript, below 0 subscript.
    qint64 scriptLevel = 0;
    bool scriptLevelDefined = false;
    bool strikeThrough = false;
    bool strikeThroughDefined = false;
    QString styleName;
    quint32 textColor = 0;
    bool textColorDefined = false;
    bool underline = false;
    bool underlineDefined = false;
};
