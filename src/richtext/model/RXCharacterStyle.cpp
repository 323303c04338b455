/*
 * Holds character formatting as pairs of a value and a flag, and moves it between text runs, RTF
 * styles and the document's XML. The constructors fill the pairs from one of those sources, the
 * setters change a value and raise its flag together, and `getXML` and `getRTF` write the pairs
 * out again. XML carries both halves of each pair, so a style survives saving and loading, while
 * RTF output uses the flags only to decide on the two colours. A new attribute has to be added to
 * the constructors, `clone`, `readXML` and `getXML` alike, or it is lost on one of those paths.
 */
#include "richtext/model/RXCharacterStyle.h"

#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"
#include "richtext/rtf/RTFCharacterStyle.h"
#include "richtext/rtf/RTFParagraphStyle.h"
#include "richtext/rtf/RTFWriter.h"

#include <algorithm>

using RXUtilities::booleanToString;
using RXUtilities::colorToString;
using RXUtilities::stringToBoolean;
using RXUtilities::stringToColor;

namespace {

// A flag the writer adds beside the attributes: its own value when the element has it,
// else the reading of files that did not have it.
bool readFlag(const XmlElement& element, QStringView name, bool otherwise) {
    // Presence decides, not content: an attribute that is there but malformed reads as false, not
    // as the fallback.
    return element.hasAttribute(name) ? stringToBoolean(element.attribute(name)) : otherwise;
}

} // namespace

// Name, id, values and flags keep their member defaults: empty, 0 and false.
RXCharacterStyle::RXCharacterStyle() : RXBase(nullptr, nullptr) {
}

RXCharacterStyle::RXCharacterStyle(IRichTextControl* parent, const QString& name) : RXBase(parent) {
    styleName = name;
    // Only this constructor draws a fresh id; the others leave 0 or take the number their source
    // carries.
    id = RXUtilities::getNewID();
}

RXCharacterStyle::RXCharacterStyle(IRichTextControl* parent, const RXStyleRun& run) : RXBase(parent) {
    backgroundColor = run.getBackgroundColor();
    // The colour is copied either way, but it counts as part of the style only when the run really
    // uses it.
    backgroundColorDefined = run.useBackgroundColor();
    bold = run.bold;
    boldDefined = true;
    fontName = run.font();
    fontNameDefined = true;
    fontSize = run.fontSize();
    fontSizeDefined = true;
    italic = run.italic;
    italicDefined = true;
    markColor = run.markColor;
    markOn = run.marked;
    // An unmarked run leaves the mark undefined, which differs from defining it as off: the style
    // then says nothing about marks.
    markColorDefined = run.marked;
    strikeThrough = run.strikeThrough;
    strikeThroughDefined = true;
    scriptLevel = run.scriptLevel;
    scriptLevelDefined = true;
    textColor = run.textColor;
    textColorDefined = true;
    underline = run.underline;
    underlineDefined = true;
}

RXCharacterStyle::RXCharacterStyle(IRichTextControl* parent, const RTFCharacterStyle& style) : RXBase(parent) {
    // The style sheet's own number is kept instead of a new id, so the style can still be matched
    // to that number.
    id = style.getStyleNumber();
    styleName = style.getStyleName();
    backgroundColor = style.getBackgroundColor();
    backgroundColorDefined = style.isBackgroundColorDefined();
    bold = style.getBold();
    boldDefined = style.isBoldDefined();
    fontName = style.getFontName();
    fontNameDefined = style.isFontNameDefined();
    // Only the upper end is limited: 1200 becomes 1000, while 0 stays 0.
    fontSize = std::min(style.getFontSize(), kMaxFontSize);
    fontSizeDefined = style.isFontSizeDefined();
    italic = style.getItalic();
    italicDefined = style.isItalicDefined();
    scriptLevel = style.getScriptLevel();
    scriptLevelDefined = style.isScriptLevelDefined();
    strikeThrough = style.getStrikeThrough();
    strikeThroughDefined = true;
    textColor = style.getTextColor();
    textColorDefined = style.isTextColorDefined();
    underline = style.getUnderline();
    underlineDefined = style.isUnderlineDefined();
}

RXCharacterStyle::RXCharacterStyle(IRichTextControl* parent, const XmlElement& element) : RXBase(parent) {
    // Every value and flag is assigned there, so none of the member defaults remains.
    readXML(element);
}

RXCharacterStyle::~RXCharacterStyle() = default;

std::shared_ptr<RXCharacterStyle> RXCharacterStyle::clone() const {
    // The naming constructor supplies the new id and leaves all flags clear, so each value and
    // flag must be copied below. The fields are assigned directly because a setter would raise the
    // flag even where this style leaves the attribute undefined.
    auto copy = std::make_shared<RXCharacterStyle>(parentControl, styleName);
    copy->backgroundColor = backgroundColor;
    copy->backgroundColorDefined = backgroundColorDefined;
    copy->bold = bold;
    copy->boldDefined = boldDefined;
    copy->fontName = fontName;
    copy->fontNameDefined = fontNameDefined;
    copy->fontSize = fontSize;
    copy->fontSizeDefined = fontSizeDefined;
    copy->italic = italic;
    copy->italicDefined = italicDefined;
    copy->markColor = markColor;
    copy->markOn = markOn;
    copy->markColorDefined = markColorDefined;
    copy->scriptLevel = scriptLevel;
    copy->scriptLevelDefined = scriptLevelDefined;
    copy->strikeThrough = strikeThrough;
    copy->strikeThroughDefined = strikeThroughDefined;
    copy->textColor = textColor;
    copy->textColorDefined = textColorDefined;
    copy->underline = underline;
    copy->underlineDefined = underlineDefined;
    return copy;
}

// Writes the fields directly instead of calling the setters, which would mark every attribute as
// defined whatever the element says.
void RXCharacterStyle::readXML(const XmlElement& element) {
    styleName = element.attribute(u"n");
    // The id comes from the element and is not renewed, so a style keeps its number across saving
    // and loading.
    id = XmlElementTree::toInteger(element.attribute(u"sid"));
    backgroundColor = stringToColor(element.attribute(u"bc"), kWhite);
    // This flag and those of the mark, script level and text colour have no fallback: when the
    // attribute is missing they read as false, and the attribute stays undefined.
    backgroundColorDefined = stringToBoolean(element.attribute(u"bcd"));
    bold = stringToBoolean(element.attribute(u"b"));
    fontName = element.attribute(u"f");
    // 0 and below keep their meaning (the control's default size); a huge size from a
    // file would only ask the font engine for the impossible.
    fontSize = std::min(XmlElementTree::toInteger(element.attribute(u"s")), kMaxFontSize);
    italic = stringToBoolean(element.attribute(u"i"));
    markColor = stringToColor(element.attribute(u"mc"), kWhite);
    markOn = stringToBoolean(element.attribute(u"mo"));
    markColorDefined = stringToBoolean(element.attribute(u"md"));
    scriptLevel = XmlElementTree::toInteger(element.attribute(u"sl"));
    scriptLevelDefined = stringToBoolean(element.attribute(u"sld"));
    strikeThrough = stringToBoolean(element.attribute(u"st"));
    textColor = stringToColor(element.attribute(u"tc"), kWhite);
    textColorDefined = stringToBoolean(element.attribute(u"tcd"));
    underline = stringToBoolean(element.attribute(u"u"));
    // The six flags below default to true. An element with `b` but no `bd` therefore defines bold,
    // even when `b` itself reads as false.
    boldDefined = readFlag(element, u"bd", true);
    fontNameDefined = readFlag(element, u"fd", true);
    fontSizeDefined = readFlag(element, u"sd", true);
    italicDefined = readFlag(element, u"id", true);
    strikeThroughDefined = readFlag(element, u"std", true);
    underlineDefined = readFlag(element, u"ud", true);
}

// The attribute names must match those in `readXML` exactly, since a name that differs would be
// read back as missing.
void RXCharacterStyle::getXML(XmlElement& element) const {
    element.setAttribute(QStringLiteral("n"), styleName);
    element.setAttribute(QStringLiteral("sid"), QString::number(id));
    // An undefined colour is written as well; its flag on the next line tells the reader whether
    // it counts.
    element.setAttribute(QStringLiteral("bc"), colorToString(backgroundColor));
    element.setAttribute(QStringLiteral("bcd"), booleanToString(backgroundColorDefined));
    element.setAttribute(QStringLiteral("b"), booleanToString(bold));
    element.setAttribute(QStringLiteral("f"), fontName);
    element.setAttribute(QStringLiteral("s"), QString::number(fontSize));
    element.setAttribute(QStringLiteral("i"), booleanToString(italic));
    element.setAttribute(QStringLiteral("mc"), colorToString(markColor));
    element.setAttribute(QStringLiteral("mo"), booleanToString(markOn));
    element.setAttribute(QStringLiteral("md"), booleanToString(markColorDefined));
    element.setAttribute(QStringLiteral("sl"), QString::number(scriptLevel));
    element.setAttribute(QStringLiteral("sld"), booleanToString(scriptLevelDefined));
    element.setAttribute(QStringLiteral("st"), booleanToString(strikeThrough));
    element.setAttribute(QStringLiteral("tc"), colorToString(textColor));
    element.setAttribute(QStringLiteral("tcd"), booleanToString(textColorDefined));
    element.setAttribute(QStringLiteral("u"), booleanToString(underline));
    // Without these a style that sets only bold would come back setting font, size and
    // the rest to whatever values it happened to hold.
    element.setAttribute(QStringLiteral("bd"), booleanToString(boldDefined));
    element.setAttribute(QStringLiteral("fd"), booleanToString(fontNameDefined));
    element.setAttribute(QStringLiteral("sd"), booleanToString(fontSizeDefined));
    element.setAttribute(QStringLiteral("id"), booleanToString(italicDefined));
    element.setAttribute(QStringLiteral("std"), booleanToString(strikeThroughDefined));
    element.setAttribute(QStringLiteral("ud"), booleanToString(underlineDefined));
}

void RXCharacterStyle::getRTF(RTFWriter& writer) const {
    // The null target selects the branch that creates a new RTF style and registers it with the
    // writer.
    getRTF(writer, nullptr);
}

void RXCharacterStyle::getRTF(RTFWriter& writer, RTFParagraphStyle* target) const {
    std::shared_ptr<RTFCharacterStyle> own;
    // A paragraph style is handled through its character style base, so the same setter calls
    // below serve both cases.
    RTFCharacterStyle* style = target;
    if (!style) {
        // `own` keeps the new style alive while it is filled, and later tells whether there is
        // anything to register.
        own = std::make_shared<RTFCharacterStyle>(styleName);
        style = own.get();
    }
    style->setBold(bold);
    style->setFontName(fontName);
    style->setFontSize(fontSize);
    style->setItalic(italic);
    style->setStrikeThrough(strikeThrough);
    style->setUnderline(underline);
    // A colour that is not defined is skipped, so a target keeps the one it already has.
    if (backgroundColorDefined)
        style->setBackgroundColor(backgroundColor);
    if (textColorDefined)
        style->setTextColor(textColor);
    // Registered last, once all attributes are in place, and shared with the writer because `own`
    // ends with this call.
    if (own)
        writer.addCharacterStyle(own);
}

// Works through the setters so that each plain value is also defined. A style that merely held
// false for bold would leave bold alone, whereas this one turns it off.
void RXCharacterStyle::setPlain() {
    setBackgroundColor(kWhite);
    setBold(false);
    setItalic(false);
    setStrikeThrough(false);
    setUnderline(false);
    setScriptLevel(0);
    setTextColor(0x000000);
}

void RXCharacterStyle::makeFontBigger() {
    // The limit is tested before adding, so 12 becomes 13 and 1000 stays 1000. A size already
    // above the limit is brought down to it.
    fontSize = fontSize >= kMaxFontSize ? kMaxFontSize : fontSize + 1;
}

void RXCharacterStyle::makeFontSmaller() {
    // 12 becomes 11 and 1 stays 1. A size of 0, which stands for the control's default, becomes 1
    // here.
    fontSize = fontSize <= kMinFontSize ? kMinFontSize : fontSize - 1;
}

// Gives two separate answers. After `setMarkColor()` the result is true with `on` false; after
// `setMarkColor(color)` both are true; in a new named style both are false.
bool RXCharacterStyle::isMarkDefined(bool& on) const {
    on = markOn;
    return markColorDefined;
}

void RXCharacterStyle::setBackgroundColor() {
    backgroundColor = kWhite;
    // Clearing the flag is what removes the attribute; white alone would still count as a
    // background to apply.
    backgroundColorDefined = false;
}

void RXCharacterStyle::setBackgroundColor(quint32 color) {
    backgroundColor = color;
    backgroundColorDefined = true;
}

void RXCharacterStyle::setBold(bool value) {
    bold = value;
    boldDefined = true;
}

void RXCharacterStyle::setFontName(const QString& name) {
    fontName = name;
    fontNameDefined = true;
}

void RXCharacterStyle::setFontSize(qint64 size) {
    fontSize = size;
    fontSizeDefined = true;
}

void RXCharacterStyle::setItalic(bool value) {
    italic = value;
    italicDefined = true;
}

void RXCharacterStyle::setMarkColor() {
    markColor = kWhite;
    markOn = false;
    // The flag stays up so that the style actively switches a mark off instead of ignoring it.
    markColorDefined = true;
}

void RXCharacterStyle::setMarkColor(quint32 color) {
    markColor = color;
    // Choosing a colour also shows the mark, so a mark switched off earlier comes back on.
    markOn = true;
    markColorDefined = true;
}

void RXCharacterStyle::setScriptLevel(qint64 level) {
    // The sign carries the direction and any value is accepted; level 0 is still a defined level,
    // meaning normal text.
    scriptLevel = level;
    scriptLevelDefined = true;
}

void RXCharacterStyle::setStrikeThrough(bool value) {
    strikeThrough = value;
    strikeThroughDefined = true;
}

void RXCharacterStyle::setTextColor(quint32 color) {
    textColor = color;
    textColorDefined = true;
}

void RXCharacterStyle::setUnderline(bool value) {
    underline = value;
    underlineDefined = true;
}
