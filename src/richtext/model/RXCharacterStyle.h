#pragma once

#include "richtext/model/RXBase.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class IRichTextControl;
class RTFCharacterStyle;
class RTFParagraphStyle;
class RTFWriter;
class RXStyleRun;
class XmlElement;

// A named, numbered set of character attributes, each with its own "defined" flag: a set
// flag means the style sets the attribute, a clear one that it leaves it alone. The
// getters return a value as stored, whatever its flag says. Colours are the system's
// 32-bit values.
class RXCharacterStyle : public RXBase {
public:
    // A new empty style under that name with a new id; no attribute defined. A missing
    // control throws NilObjectException.
    RXCharacterStyle(IRichTextControl* parent, const QString& name);
    // The format of the run, nameless under id 0: every attribute defined but the
    // background (only when the run paints one) and the mark (only when the run is marked).
    RXCharacterStyle(IRichTextControl* parent, const RXStyleRun& run);
    // An entry of an RTF style sheet under its number and name, with the RTF style's own
    // flags; strike-through always defined, the mark never. A size above 1000 points is
    // stored as 1000.
    RXCharacterStyle(IRichTextControl* parent, const RTFCharacterStyle& style);
    // A style element of the document's XML. Missing or malformed values read as empty,
    // 0, false or white; a size above 1000 points is stored as 1000. The flags of bold,
    // font name and size, italic, strike-through and underline come from their own
    // attributes when the element has them and are otherwise defined, as in files written
    // before those attributes existed.
    RXCharacterStyle(IRichTextControl* parent, const XmlElement& element);
    ~RXCharacterStyle() override;

    // A character style with this style's control, name and every attribute and flag,
    // under a new id. A paragraph style's clone is a character style too.
    std::shared_ptr<RXCharacterStyle> clone() const;

    // Every attribute onto the element, whatever its flag, and every flag beside it.
    virtual void getXML(XmlElement& element) const;
    // Without a target, a new RTF character style under this name goes to the writer;
    // with one, the target's character part is filled and nothing is added. Bold, font
    // name and size, italic, strike-through and underline are passed whatever their
    // flags, the two colours only when defined; script level, mark and id never.
    void getRTF(RTFWriter& writer, RTFParagraphStyle* target) const;
    virtual void getRTF(RTFWriter& writer) const;

    // White background, no bold, italic, strike-through or underline, script level 0 and
    // black text, all defined; font, size and mark untouched.
    void setPlain();
    // One point up or down, held to 1 .. 1000; the size's flag is left as it is.
    void makeFontBigger();
    void makeFontSmaller();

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

    // The sizes a style or a run takes, from a file, an RTF style sheet or the size commands:
    // larger ones would overflow the font engine's pixel sizes, and no page holds such text.
    static constexpr qint64 kMaxFontSize = 1000;
    static constexpr qint64 kMinFontSize = 1;

protected:
    static constexpr quint32 kWhite = 0xFFFFFF;

    // Bound to no control or document: a style made from a paragraph.
    RXCharacterStyle();
    // The character attributes of the element as the XML constructor reads them.
    void readXML(const XmlElement& element);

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
