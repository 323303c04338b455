/*
 * Collects character formatting, pairing each value with a flag that its setter raises, and turns
 * it into RTF control words. A style is filled from a reader's attribute record or by setter
 * calls. findColors supplies the defined colours for a colour list, and getAttributes asks the
 * writer for the numbers of those same colours and of the font.
 */
#include "richtext/rtf/RTFCharacterStyle.h"

#include "core/RuntimeException.h"
#include "richtext/rtf/RTFStyleAttributes.h"
#include "richtext/rtf/RTFWriter.h"
#include "richtext/rtf/RTFWriterDictionary.h"

RTFCharacterStyle::RTFCharacterStyle(const RTFStyleAttributes* attributes) {
    const RTFStyleAttributes& record = *checked(attributes, "RTFStyleAttributes");
    // A colour setter call alone marks the colour as defined, so an unguarded call would bring an
    // unused colour into both findColors and getAttributes.
    if (record.useBackgroundColor)
        setBackgroundColor(record.backgroundColor);
    setBold(record.bold);
    setFontName(QString::fromUtf8(checked(record.font.get(), "RTFFont")->font));
    setFontSize(record.fontSize);
    setItalic(record.italic);
    setScriptLevel(record.scriptLevel);
    setStrikeThrough(record.strikeThrough);
    if (record.useForegroundColor)
        setTextColor(record.textColor);
    setUnderline(record.underline);
}

RTFCharacterStyle::RTFCharacterStyle(const QString& name) : styleName(name) {
}

void RTFCharacterStyle::findColors(RTFWriterDictionary& colors) const {
    if (backgroundColorDefined)
        colors.insert(RTFUtilities::colorToString(backgroundColor));
    if (textColorDefined)
        colors.insert(RTFUtilities::colorToString(textColor));
}

// Only the colours are decided by their flags; the other words depend on the value, so an
// attribute defined as false, empty or zero writes nothing. A style with neither font nor colour
// never touches the writer, which may then be null.
QByteArray RTFCharacterStyle::getAttributes(const RTFWriter* writer) const {
    QByteArray out;
    // No \f is put in front, unlike \cf and \cb below, so getFontNumber has to return the whole
    // control word.
    if (!getFontName().isEmpty())
        out += checked(writer, "RTFWriter")->getFontNumber(getFontName()) + ' ';
    // RTF counts font sizes in half points: a size of 12 becomes \fs24.
    if (getFontSize() > 0)
        out += "\\fs" + QByteArray::number(getFontSize() * 2) + ' ';
    if (getBold())
        out += "\\b ";
    if (getItalic())
        out += "\\i ";
    if (getUnderline())
        out += "\\ul ";
    if (getStrikeThrough())
        out += "\\strike ";
    if (isTextColorDefined())
        out += "\\cf" + checked(writer, "RTFWriter")->getColorNumber(getTextColor()) + ' ';
    if (isBackgroundColorDefined())
        out += "\\cb" + checked(writer, "RTFWriter")->getColorNumber(getBackgroundColor()) + ' ';
    return out;
}

void RTFCharacterStyle::setBackgroundColor(RTFColor value) {
    backgroundColor = value;
    backgroundColorDefined = true;
}

void RTFCharacterStyle::setBold(bool value) {
    bold = value;
    boldDefined = true;
}

void RTFCharacterStyle::setFontName(const QString& value) {
    fontName = value;
    fontNameDefined = true;
}

void RTFCharacterStyle::setFontSize(qint64 value) {
    fontSize = value;
    fontSizeDefined = true;
}

void RTFCharacterStyle::setItalic(bool value) {
    italic = value;
    italicDefined = true;
}

void RTFCharacterStyle::setScriptLevel(qint64 value) {
    scriptLevel = value;
    scriptLevelDefined = true;
}

void RTFCharacterStyle::setStrikeThrough(bool value) {
    strikeThrough = value;
    strikeThroughDefined = true;
}

void RTFCharacterStyle::setTextColor(RTFColor value) {
    textColor = value;
    textColorDefined = true;
}

void RTFCharacterStyle::setUnderline(bool value) {
    underline = value;
    underlineDefined = true;
}
