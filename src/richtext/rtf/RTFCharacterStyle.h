#pragma once

#include "richtext/rtf/RTFUtilities.h"

#include <QByteArray>
#include <QString>

class RTFStyleAttributes;
class RTFWriter;
class RTFWriterDictionary;

// A named character style of an RTF style sheet: one value per attribute, and beside it a
// flag telling whether the style sets that attribute at all (a style may leave an attribute
// to its surroundings). Every setter sets its flag, whatever the value; nothing clears one.
class RTFCharacterStyle {
public:
    RTFCharacterStyle() = default;
    // The reader's character attributes of one group level as a nameless style: every
    // attribute but the two colours defined; a colour only when its use flag is set.
    // A missing record or font raises NilObjectException.
    explicit RTFCharacterStyle(const RTFStyleAttributes* attributes);
    explicit RTFCharacterStyle(const QString& name);
    virtual ~RTFCharacterStyle() = default;

    // Enters the defined colours (background first) as keys of the colour list.
    virtual void findColors(RTFWriterDictionary& colors) const;
    // The style's control words, each with its blank. The writer is asked for the font and
    // colour numbers only.
    virtual QByteArray getAttributes(const RTFWriter* writer) const;

    virtual RTFColor getBackgroundColor() const { return backgroundColor; }
    virtual bool getBold() const { return bold; }
    virtual QString getFontName() const { return fontName; }
    virtual qint64 getFontSize() const { return fontSize; }
    virtual bool getItalic() const { return italic; }
    virtual qint64 getScriptLevel() const { return scriptLevel; }
    virtual bool getStrikeThrough() const { return strikeThrough; }
    virtual QString getStyleName() const { return styleName; }
    virtual qint64 getStyleNumber() const { return styleNumber; }
    virtual RTFColor getTextColor() const { return textColor; }
    virtual bool getUnderline() const { return underline; }
    virtual bool isBackgroundColorDefined() const { return backgroundColorDefined; }
    virtual bool isBoldDefined() const { return boldDefined; }
    virtual bool isFontNameDefined() const { return fontNameDefined; }
    virtual bool isFontSizeDefined() const { return fontSizeDefined; }
    virtual bool isItalicDefined() const { return italicDefined; }
    virtual bool isScriptLevelDefined() const { return scriptLevelDefined; }
    virtual bool isStrikeThroughDefined() const { return strikeThroughDefined; }
    virtual bool isTextColorDefined() const { return textColorDefined; }
    virtual bool isUnderlineDefined() const { return underlineDefined; }
    virtual void setBackgroundColor(RTFColor value);
    virtual void setBold(bool value);
    virtual void setFontName(const QString& value);
    virtual void setFontSize(qint64 value);
    virtual void setItalic(bool value);
    virtual void setScriptLevel(qint64 value);
    virtual void setStrikeThrough(bool value);
    virtual void setStyleNumber(qint64 value) { styleNumber = value; }
    virtual void setTextColor(RTFColor value);
    virtual void setUnderline(bool value);

protected:
    QString styleName;
    qint64 styleNumber = 0;
    QString fontName;
    bool fontNameDefined = false;
    qint64 fontSize = 0;
    bool fontSizeDefined = false;
    bool bold = false;
    bool boldDefined = false;
    bool italic = false;
    bool italicDefined = false;
    bool underline = false;
    bool underlineDefined = false;
    bool strikeThrough = false;
    bool strikeThroughDefined = false;
    qint64 scriptLevel = 0;
    bool scriptLevelDefined = false;
    RTFColor textColor = 0;
    bool textColorDefined = false;
    RTFColor backgroundColor = 0;
    bool backgroundColorDefined = false;
};
