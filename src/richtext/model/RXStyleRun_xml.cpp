// The XML form of a style run.
#include "richtext/model/RXStyleRun.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <algorithm>

using RXUtilities::booleanToString;
using RXUtilities::stringToBoolean;

// The delegated constructor runs first, so the control and the run's defaults are in place before
// attributes overwrite them. The control must already be there when the link colours are asked for
// below.
RXStyleRun::RXStyleRun(IRichTextControl* parent, const XmlElement& element, bool newId)
    : RXStyleRun(parent, newId) {
    readBaseXML(element);
    bold = stringToBoolean(element.attribute(u"b"));
    setFont(element.attribute(u"f"));
    italic = stringToBoolean(element.attribute(u"i"));
    // Only the upper end is held here; a smaller or negative number reaches setFontSize as it was
    // read.
    setFontSize(std::min(XmlElementTree::toInteger(element.attribute(u"s")), RXCharacterStyle::kMaxFontSize));
    // The size a script run goes back to: from 0 (none read) to the largest font size.
    originalFontSize = std::clamp(XmlElementTree::toNumber(element.attribute(u"os")), 0.0,
                                  double(RXCharacterStyle::kMaxFontSize));
    characterStyle = XmlElementTree::toInteger(element.attribute(u"cs"));

    // A run's missing link colours are the control's, not the white of other items. Its
    // opacity and shadow came with the attributes every item shares.
    const IRichTextControl& c = control();
    readHyperLinkXML(element, c.defaultHyperLinkColor(), c.defaultHyperLinkColorRollover(),
                     c.defaultHyperLinkColorVisited(), c.defaultHyperLinkColorDisabled());

    // The superscript flag is tested first, so it wins when both are true. With neither, the level
    // stays as the delegated constructor left it.
    if (stringToBoolean(element.attribute(u"sps")))
        scriptLevel = 1;
    else if (stringToBoolean(element.attribute(u"sbs")))
        scriptLevel = -1;

    // The te flag tells how t is held: Base64 when true, otherwise the characters themselves. Runs
    // written by getXML take the Base64 branch.
    const QString stored = element.attribute(u"t");
    if (stringToBoolean(element.attribute(u"te")))
        setText(RXUtilities::fromStoredText(stored), -1);
    else
        setText(stored, -1);
}

void RXStyleRun::getXML(XmlElement& paragraphElement) {
    XmlElement& element = paragraphElement.appendChild(QStringLiteral("RXStyleRun"));
    getBaseXML(element);
    // Style 0 is left out of the element rather than written as a number.
    if (characterStyle != 0)
        element.setAttribute(QStringLiteral("cs"), QString::number(characterStyle));
    if (bold)
        element.setAttribute(QStringLiteral("b"), booleanToString(true));
    if (italic)
        element.setAttribute(QStringLiteral("i"), booleanToString(true));
    // Only the sign of the level is stored, so a level of 2 would read back as 1. Level 0 writes
    // neither flag.
    if (scriptLevel > 0)
        element.setAttribute(QStringLiteral("sps"), booleanToString(true));
    if (scriptLevel < 0)
        element.setAttribute(QStringLiteral("sbs"), booleanToString(true));
    element.setAttribute(QStringLiteral("f"), font());
    element.setAttribute(QStringLiteral("s"), QString::number(fontSize()));
    element.setAttribute(QStringLiteral("os"), XmlElementTree::fromNumber(originalFontSize));
    // This flag must go with the encoded text below, or the constructor would show the Base64 as
    // the run's words. The encoding keeps tabs, quotes and control characters out of the
    // attribute: "Hi" is stored as "SGk=".
    element.setAttribute(QStringLiteral("te"), booleanToString(true));
    element.setAttribute(QStringLiteral("t"), RXUtilities::toStoredText(text));
}
