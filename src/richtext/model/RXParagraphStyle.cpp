/*
 * Carries paragraph formatting between its stored forms, XML and RTF, and the styles held in
 * memory. The two reading constructors let the character base take its part first, then pass
 * lengths and spacing through the document's limits, and getXML and getRTF write them out in the
 * same order. Each value travels beside a flag saying whether the style really sets it, and the
 * value is kept even when the flag is off. Whoever applies the style decides whether to consult
 * the flag: RXParagraph::setParagraphStyle does so for the indent, the side margins and the
 * alignment, while RXParagraph::updateSettings copies the seven values regardless.
 */
#include "richtext/model/RXParagraphStyle.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"
#include "richtext/rtf/RTFParagraphStyle.h"
#include "richtext/rtf/RTFWriter.h"

using RXUtilities::booleanToString;
using RXUtilities::stringToBoolean;

namespace {

// As the character style's flags: the attribute when present, else undefined.
bool readParagraphFlag(const XmlElement& element, QStringView name) {
    return element.hasAttribute(name) && stringToBoolean(element.attribute(name));
}

// A style's spacing of 0 or less stays as read: the paragraph that takes it makes it
// single spacing. Only spacings out of the layout's range are held.
double heldLineSpacing(double factor) {
    // Comparing factor with itself is false only for NaN, which becomes 0. So 1.5 goes through the
    // document's limits, -2 stays -2 and NaN ends as 0; RXParagraph::setLineSpacing later turns
    // the last two into 1.0.
    return factor > 0.0 ? RXDocument::loadedLineSpacing(factor) : (factor == factor ? factor : 0.0);
}

} // namespace

RXParagraphStyle::RXParagraphStyle(IRichTextControl* parent, const QString& name)
    : RXCharacterStyle(parent, name) {
}

RXParagraphStyle::RXParagraphStyle(IRichTextControl* parent, const RTFParagraphStyle& style)
    : RXCharacterStyle(parent, static_cast<const RTFCharacterStyle&>(style)) {
    // Applying the style hands its lengths to paragraphs: they are held as a paragraph's
    // own are when read.
    afterSpace = RXDocument::loadedLength(style.getAfterSpace());
    afterSpaceDefined = style.isAfterSpaceDefined();
    alignment = style.getAlignment();
    alignmentDefined = style.isAlignmentDefined();
    beforeSpace = RXDocument::loadedLength(style.getBeforeSpace());
    beforeSpaceDefined = style.isBeforeSpaceDefined();
    // Only the first indent is passed with the extra argument. RXParagraph treats it apart as
    // well: its setter stores the indent as given, while the side margins are raised to at least
    // 0.
    firstIndent = RXDocument::loadedLength(style.getFirstIndent(), true);
    firstIndentDefined = style.isFirstIndentDefined();
    leftMargin = RXDocument::loadedLength(style.getLeftMargin());
    leftMarginDefined = style.isLeftMarginDefined();
    lineSpacing = heldLineSpacing(style.getLineSpacing());
    lineSpacingDefined = style.isLineSpacingDefined();
    rightMargin = RXDocument::loadedLength(style.getRightMargin());
    rightMarginDefined = style.isRightMarginDefined();
}

RXParagraphStyle::RXParagraphStyle(IRichTextControl* parent, const XmlElement& element)
    : RXCharacterStyle(parent, element) {
    afterSpace = RXDocument::loadedLength(XmlElementTree::toNumber(element.attribute(u"as")));
    // Stored as read, with no check against the codes 1 to 3. The 0 of an absent attribute is not
    // applied by setParagraphStyle while the alignment flag is off: the paragraph becomes
    // left-aligned instead.
    alignment = XmlElementTree::toInteger(element.attribute(u"a"));
    beforeSpace = RXDocument::loadedLength(XmlElementTree::toNumber(element.attribute(u"bs")));
    firstIndent = RXDocument::loadedLength(XmlElementTree::toNumber(element.attribute(u"fi")), true);
    firstIndentDefined = stringToBoolean(element.attribute(u"fid"));
    leftMargin = RXDocument::loadedLength(XmlElementTree::toNumber(element.attribute(u"lm")));
    leftMarginDefined = stringToBoolean(element.attribute(u"lmd"));
    rightMargin = RXDocument::loadedLength(XmlElementTree::toNumber(element.attribute(u"rm")));
    rightMarginDefined = stringToBoolean(element.attribute(u"rmd"));
    lineSpacing = heldLineSpacing(XmlElementTree::toNumber(element.attribute(u"ls")));
    afterSpaceDefined = readParagraphFlag(element, u"asd");
    alignmentDefined = readParagraphFlag(element, u"ad");
    beforeSpaceDefined = readParagraphFlag(element, u"bsd");
    lineSpacingDefined = readParagraphFlag(element, u"lsd");
}

// The fields are assigned directly because the setters would mark them as defined. The result
// therefore suits updateSettings, which ignores those flags; setParagraphStyle would take the
// indent and side margins as 0 and the alignment as left.
RXParagraphStyle::RXParagraphStyle(const RXParagraph& paragraph) {
    afterSpace = paragraph.getAfterParagraphSpace();
    alignment = paragraph.getAlignment();
    beforeSpace = paragraph.getBeforeParagraphSpace();
    firstIndent = paragraph.getFirstIndent();
    leftMargin = paragraph.getLeftMargin();
    lineSpacing = paragraph.getLineSpacing();
    rightMargin = paragraph.getRightMargin();
    // This one goes through its setter, so the colour counts as defined and updateSettings passes
    // it on.
    setBackgroundColor(paragraph.getBackgroundColor());
}

RXParagraphStyle::~RXParagraphStyle() = default;

// The attribute names must stay paired with those the XML constructor reads; a name changed on one
// side alone would read back as 0 or undefined.
void RXParagraphStyle::getXML(XmlElement& element) const {
    RXCharacterStyle::getXML(element);
    element.setAttribute(QStringLiteral("as"), XmlElementTree::fromNumber(afterSpace));
    element.setAttribute(QStringLiteral("a"), QString::number(alignment));
    element.setAttribute(QStringLiteral("bs"), XmlElementTree::fromNumber(beforeSpace));
    element.setAttribute(QStringLiteral("fi"), XmlElementTree::fromNumber(firstIndent));
    element.setAttribute(QStringLiteral("fid"), booleanToString(firstIndentDefined));
    element.setAttribute(QStringLiteral("lm"), XmlElementTree::fromNumber(leftMargin));
    element.setAttribute(QStringLiteral("lmd"), booleanToString(leftMarginDefined));
    element.setAttribute(QStringLiteral("rm"), XmlElementTree::fromNumber(rightMargin));
    element.setAttribute(QStringLiteral("rmd"), booleanToString(rightMarginDefined));
    element.setAttribute(QStringLiteral("ls"), XmlElementTree::fromNumber(lineSpacing));
    // A centred style must stay centred: applying a style consults these flags.
    element.setAttribute(QStringLiteral("asd"), booleanToString(afterSpaceDefined));
    element.setAttribute(QStringLiteral("ad"), booleanToString(alignmentDefined));
    element.setAttribute(QStringLiteral("bsd"), booleanToString(beforeSpaceDefined));
    element.setAttribute(QStringLiteral("lsd"), booleanToString(lineSpacingDefined));
}

void RXParagraphStyle::getRTF(RTFWriter& writer) const {
    auto style = std::make_shared<RTFParagraphStyle>(getStyleName());
    // The base fills the character part of the same RTF object; the paragraph values follow, and
    // the writer receives the object once it is complete.
    RXCharacterStyle::getRTF(writer, style.get());
    style->setAfterSpace(afterSpace);
    style->setAlignment(alignment);
    style->setBeforeSpace(beforeSpace);
    if (firstIndentDefined)
        style->setFirstIndent(firstIndent);
    if (leftMarginDefined)
        style->setLeftMargin(leftMargin);
    if (rightMarginDefined)
        style->setRightMargin(rightMargin);
    style->setLineSpacing(lineSpacing);
    writer.addParagraphStyle(style);
}

// As in the other setters, storing a value marks it as defined even when it equals the default: a
// left margin set to 0 is written to RTF, an untouched one is not. No setter here clears a flag
// again.
void RXParagraphStyle::setAfterSpace(double value) {
    afterSpace = value;
    afterSpaceDefined = true;
}

// A code outside 1 to 3 is kept here. What becomes of 4 depends on the way it is applied:
// updateSettings goes through the paragraph's setter and gets left, setParagraphStyle takes it
// unchanged.
void RXParagraphStyle::setAlignment(qint64 value) {
    alignment = value;
    alignmentDefined = true;
}

void RXParagraphStyle::setBeforeSpace(double value) {
    beforeSpace = value;
    beforeSpaceDefined = true;
}

void RXParagraphStyle::setFirstIndent(double value) {
    firstIndent = value;
    firstIndentDefined = true;
}

void RXParagraphStyle::setLeftMargin(double value) {
    leftMargin = value;
    leftMarginDefined = true;
}

void RXParagraphStyle::setLineSpacing(double value) {
    lineSpacing = value;
    lineSpacingDefined = true;
}

// A negative margin is kept in the style, but a paragraph taking it through its own setter gets 0,
// so -0.5 survives in getXML and not in the layout.
void RXParagraphStyle::setRightMargin(double value) {
    rightMargin = value;
    rightMarginDefined = true;
}
