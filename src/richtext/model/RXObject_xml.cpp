// The XML form of inline items: the attributes every kind shares, and tabs.
#include "richtext/model/RXObject.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <algorithm>

using RXUtilities::booleanToString;
using RXUtilities::colorToString;
using RXUtilities::stringToBoolean;
using RXUtilities::stringToColor;

namespace {
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kColorBits = 0xFFFFFF;

// An opacity in percent from a file, held from 0 to 100: drawing turns it into an alpha.
double readPercentage(const QString& field) {
    // 150 is read as 100 and -5 as 0.
    return std::clamp(XmlElementTree::toNumber(field), 0.0, 100.0);
}
} // namespace

void RXObject::getXML(XmlElement&) {
    // Markers and plain items are not stored.
}

// Most attributes are written only when they differ from what readBaseXML assumes for a missing
// one, so a plain item stays short. A default changed on one side must change on the other, or old
// items read back differently.
void RXObject::getBaseXML(XmlElement& element) {
    // The colour goes out only with its flag: a background colour that is set but not in use is
    // not kept and reads back as white.
    if (useBackgroundColorFlag) {
        element.setAttribute(QStringLiteral("bc"), colorToString(backgroundColor));
        element.setAttribute(QStringLiteral("bcd"), booleanToString(true));
    }
    if (marked) {
        element.setAttribute(QStringLiteral("m"), booleanToString(true));
        element.setAttribute(QStringLiteral("mc"), colorToString(markColor));
    }
    if (strikeThrough)
        element.setAttribute(QStringLiteral("st"), booleanToString(true));
    // Black is left out because readBaseXML falls back to it.
    if (textColor != 0)
        element.setAttribute(QStringLiteral("tc"), colorToString(textColor));
    if (underline)
        element.setAttribute(QStringLiteral("u"), booleanToString(true));
    const Rare& r = rare();
    // Link colours and underline flags depend on the link text: an item with an empty link loses
    // them when stored.
    if (!r.HyperLink.isEmpty()) {
        element.setAttribute(QStringLiteral("cushl"), r.HyperLink);
        element.setAttribute(QStringLiteral("cushlc"), colorToString(hyperLinkColor));
        element.setAttribute(QStringLiteral("cushlcr"), colorToString(hyperLinkColorRollover));
        element.setAttribute(QStringLiteral("cushlcv"), colorToString(hyperLinkColorVisited));
        element.setAttribute(QStringLiteral("cushlcd"), colorToString(hyperLinkColorDisabled));
        // Without it a link's own colours were read back as unused: saving, copying or an
        // undo snapshot gave the link the control's colours.
        element.setAttribute(QStringLiteral("cushlucc"), booleanToString(r.useCustomHyperLinkColor));
        // These four say that the underline is absent, so the negative must be kept when they are
        // read.
        element.setAttribute(QStringLiteral("cushuln"), booleanToString(r.noHyperlinkUlNormal));
        element.setAttribute(QStringLiteral("cushulr"), booleanToString(r.noHyperlinkUlRollover));
        element.setAttribute(QStringLiteral("cushulv"), booleanToString(r.noHyperlinkUlVisited));
        element.setAttribute(QStringLiteral("cushuld"), booleanToString(r.noHyperlinkUlDisabled));
    }
    // Written for every item, because the reader has no fallback of its own for it: it takes
    // whatever number a missing attribute turns into.
    element.setAttribute(QStringLiteral("cuto"), XmlElementTree::fromNumber(r.colorOpacity));
    if (r.hasShadow) {
        element.setAttribute(QStringLiteral("cuhs"), booleanToString(true));
        element.setAttribute(QStringLiteral("cusc"), colorToString(r.shadowColor));
        element.setAttribute(QStringLiteral("cusb"), XmlElementTree::fromNumber(r.shadowBlur));
        element.setAttribute(QStringLiteral("cuso"), XmlElementTree::fromNumber(r.shadowOffset));
        element.setAttribute(QStringLiteral("cusop"), XmlElementTree::fromNumber(r.shadowOpacity));
        element.setAttribute(QStringLiteral("cusa"), XmlElementTree::fromNumber(r.shadowAngle));
    }
    getXMLTagData(element);
}

// Sets every shared field, also those whose attribute is missing, so nothing the item held before
// is merged with what is read. The order matters twice: the host is called between the plain
// attributes and the link, and the shadow is read after the link.
void RXObject::readBaseXML(const XmlElement& element) {
    backgroundColor = stringToColor(element.attribute(u"bc"), kWhite);
    useBackgroundColorFlag = stringToBoolean(element.attribute(u"bcd"));
    markColor = stringToColor(element.attribute(u"mc"), kWhite);
    marked = stringToBoolean(element.attribute(u"m"));
    strikeThrough = stringToBoolean(element.attribute(u"st"));
    textColor = stringToColor(element.attribute(u"tc"), kBlack);
    underline = stringToBoolean(element.attribute(u"u"));
    // The host sees the item with these attributes in place, the link and shadow not yet.
    control().callXmlDecodeTag(element.attribute(u"tg"), *this);
    // The fallback colours are parameters so that a caller can choose others; here a link without
    // stored colours gets white for all four states.
    readHyperLinkXML(element, kWhite, kWhite, kWhite, kWhite);
    // Copied only now, because readHyperLinkXML stores its own changed copy. A copy taken before
    // that call would put the old link back when it is assigned below.
    Rare r = rare();
    r.hasShadow = stringToBoolean(element.attribute(u"cuhs"));
    r.shadowColor = stringToColor(element.attribute(u"cusc"), kBlack);
    r.shadowBlur = XmlElementTree::toNumber(element.attribute(u"cusb"));
    r.shadowOffset = XmlElementTree::toNumber(element.attribute(u"cuso"));
    // Only the two opacities are held to a range; blur, offset and angle are taken as they stand
    // in the file.
    r.shadowOpacity = readPercentage(element.attribute(u"cusop"));
    r.shadowAngle = XmlElementTree::toNumber(element.attribute(u"cusa"));
    r.colorOpacity = readPercentage(element.attribute(u"cuto"));
    assignRare(r);
}

// The four colours are fields of the item and change at once, while the link text and the flags go
// through a copy of the Rare values.
void RXObject::readHyperLinkXML(const XmlElement& element, quint32 normal, quint32 rollover, quint32 visited,
                                quint32 disabled) {
    Rare r = rare();
    r.HyperLink = element.attribute(u"cushl");
    hyperLinkColor = stringToColor(element.attribute(u"cushlc"), normal);
    hyperLinkColorRollover = stringToColor(element.attribute(u"cushlcr"), rollover);
    hyperLinkColorVisited = stringToColor(element.attribute(u"cushlcv"), visited);
    hyperLinkColorDisabled = stringToColor(element.attribute(u"cushlcd"), disabled);
    // Every kind writes these; files without "cushlucc" read as before, with the control's
    // colours.
    r.useCustomHyperLinkColor = stringToBoolean(element.attribute(u"cushlucc"));
    r.noHyperlinkUlNormal = stringToBoolean(element.attribute(u"cushuln"));
    r.noHyperlinkUlRollover = stringToBoolean(element.attribute(u"cushulr"));
    r.noHyperlinkUlVisited = stringToBoolean(element.attribute(u"cushulv"));
    r.noHyperlinkUlDisabled = stringToBoolean(element.attribute(u"cushuld"));
    // Until this assignment rare() still gives the old link and flags.
    assignRare(r);
}

// The delegated constructor runs first, since readBaseXML needs the control it is given. The
// host's tag callback therefore receives the tab while this constructor is still running.
RXTab::RXTab(IRichTextControl* parent, const XmlElement& element, bool newId) : RXTab(parent, newId) {
    readBaseXML(element);
}

void RXTab::getXML(XmlElement& paragraphElement) {
    // A tab has nothing to store beyond the shared attributes, which are filled into the new child
    // in place; the element passed in is the paragraph's, not the tab's.
    getBaseXML(paragraphElement.appendChild(QStringLiteral("RXTab")));
}
