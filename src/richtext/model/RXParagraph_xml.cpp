// The paragraph's element in the editor's XML: written, read into a new paragraph, and
// merged into an existing one at a caret offset.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "platform/PictureReader.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QSet>

#include <algorithm>

using XmlElementTree::fromNumber;
using XmlElementTree::toInteger;
using XmlElementTree::toNumber;

namespace {
constexpr quint32 kXmlNoBackground = 0xFFFFFF;

void setNumberUnlessZero(XmlElement& element, const QString& name, double value) {
    if (value != 0.0)
        element.setAttribute(name, fromNumber(value));
}
} // namespace

void RXParagraph::getXML(XmlElement& element) {
    optimizeParagraph();
    setNumberUnlessZero(element, QStringLiteral("as"), pa.afterSpace);
    setNumberUnlessZero(element, QStringLiteral("bs"), pa.beforeSpace);
    element.setAttribute(QStringLiteral("ls"), fromNumber(pa.lineSpacing));
    element.setAttribute(QStringLiteral("a"), QString::number(pa.alignment));
    setNumberUnlessZero(element, QStringLiteral("lm"), pa.leftMargin);
    setNumberUnlessZero(element, QStringLiteral("rm"), pa.rightMargin);
    if (pa.backgroundColor != kXmlNoBackground)
        element.setAttribute(QStringLiteral("bc"), RXUtilities::colorToString(pa.backgroundColor));
    setNumberUnlessZero(element, QStringLiteral("fi"), pa.firstIndent);
    if (pa.pageBreak)
        element.setAttribute(QStringLiteral("pb"), QStringLiteral("True"));

    const RXDocument* document = control().getDoc();
    if (const auto style = document ? document->getParagraphStyle(pa.paragraphStyle) : nullptr)
        element.setAttribute(QStringLiteral("ps"), style->getStyleName());

    // Only the paragraph's own stops: merged default stops are the document's and would
    // come back from the file as own stops.
    QStringList stops;
    for (const auto& stop : tabStops) {
        if (!stop->isDefault())
            stops << QString::number(stop->getTabType()) + QLatin1Char(':') + fromNumber(stop->getTabStop());
    }
    if (!stops.isEmpty())
        element.setAttribute(QStringLiteral("ts"), stops.join(QLatin1Char(' ')));

    for (const auto& item : items)
        item->getXML(element);
    getXMLTagData(element);
}

void RXParagraph::addXMLParagraphAttributes(const XmlElement& element) {
    // Each length held within what a page can hold before the layout computes with it; a
    // file without "ls" (never one this program wrote) gets single spacing, not lines of
    // no height. The setters' marking is not wanted here.
    pa.afterSpace = RXDocument::loadedLength(toNumber(element.attribute(u"as")));
    pa.beforeSpace = RXDocument::loadedLength(toNumber(element.attribute(u"bs")));
    pa.lineSpacing = RXDocument::loadedLineSpacing(toNumber(element.attribute(u"ls")));
    setAlignment(toInteger(element.attribute(u"a")));
    pa.leftMargin = RXDocument::loadedLength(toNumber(element.attribute(u"lm")));
    pa.rightMargin = RXDocument::loadedLength(toNumber(element.attribute(u"rm")));
    pa.firstIndent = RXDocument::loadedLength(toNumber(element.attribute(u"fi")), true);
    const RXDocument* document = checked(control().getDoc(), "document");
    const auto style = document->getParagraphStyle(element.attribute(u"ps"));
    pa.paragraphStyle = style ? style->getId() : 0;
    pa.backgroundColor = RXUtilities::stringToColor(element.attribute(u"bc"), kXmlNoBackground);
    pa.pageBreak = RXUtilities::stringToBoolean(element.attribute(u"pb"));
}

void RXParagraph::addXMLTabstops(const XmlElement& element) {
    tabStops.clear();
    const QString entries = element.attribute(u"ts").trimmed();
    if (entries.isEmpty())
        return;
    struct Entry {
        qint64 kind;
        double position;
        // Where the stop ends among stops of the same position (see below).
        int tieGroup;
        qsizetype order;
    };
    std::vector<Entry> read;
    QSet<double> seen;
    double smallest = 0.0;
    for (const QStringView entry : QStringView(entries).split(QLatin1Char(' '))) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        const QStringView kind = colon < 0 ? entry : entry.left(colon);
        const QStringView position = colon < 0 ? QStringView() : entry.mid(colon + 1);
        Entry stop{toInteger(kind), RXDocument::loadedLength(toNumber(position), true), 0,
                   qsizetype(read.size())};
        // The stops are placed as adding them one by one places them: a new stop goes in
        // front of those of equal position, except while its position is the smallest so
        // far, when it goes right behind the first of them. Sorted once, a long "ts" reads
        // in n log n instead of n² steps.
        const bool smallerBefore = !read.empty() && smallest < stop.position;
        if (smallerBefore)
            stop.tieGroup = 0;
        else if (!seen.contains(stop.position))
            stop.tieGroup = 1;
        else
            stop.tieGroup = 2;
        seen.insert(stop.position);
        smallest = read.empty() ? stop.position : std::min(smallest, stop.position);
        read.push_back(stop);
    }
    std::sort(read.begin(), read.end(), [](const Entry& a, const Entry& b) {
        if (a.position != b.position)
            return a.position < b.position;
        if (a.tieGroup != b.tieGroup)
            return a.tieGroup < b.tieGroup;
        return a.order > b.order;
    });
    tabStops.reserve(read.size());
    for (const Entry& stop : read)
        tabStops.push_back(std::make_shared<RXTabStop>(&control(), stop.kind, stop.position, false));
    addDefaultTabStops = true;
}

std::shared_ptr<RXObject> RXParagraph::createXmlItem(const XmlElement& child) {
    IRichTextControl* parent = &control();
    std::shared_ptr<RXObject> item;
    if (child.hasName(u"RXStyleRun"))
        item = std::make_shared<RXStyleRun>(parent, child, true);
    else if (child.hasName(u"RXTab"))
        item = std::make_shared<RXTab>(parent, child, true);
    else if (child.hasName(u"RXPicture")) {
        // Pictures are judged before their pixels exist: one the control takes none of is a
        // stand-in that placing leaves out, one refused otherwise is left out here.
        if (!parent->AllowPictures())
            item = RXPicture::standIn(parent);
        else if (!RXPicture::admitsXml(child))
            return nullptr;
        else {
            try {
                item = std::make_shared<RXPicture>(parent, child, true);
            } catch (const PictureMemoryError& error) {
                // Sound data whose pixels could not be made is refused as the RTF reader
                // refuses it, so that the load or paste goes on and answers why; only with
                // nobody to tell does it fail the read.
                if (!RXPictureBudget::current())
                    throw;
                RXPictureBudget::refuse(error.message());
                return nullptr;
            }
        }
    }
    else
        item = parent->callXmlObjectCreate(child);
    if (!item)
        parent->callUnrecognizedXmlObject(child);
    return item;
}

void RXParagraph::addXmlNode(const XmlElement& element) {
    addXMLParagraphAttributes(element);
    control().callXmlDecodeTag(element.attribute(u"tg"), *this);
    addXMLTabstops(element);
    // The tree keeps only elements: text and comments inside the element never get here.
    // Each item goes through addObject, whose marking then costs what the item changed, not
    // the items already there: a long element reads in time in proportion to its length.
    const AppendingItems appending(*this);
    for (qsizetype i = 0; i < element.childCount(); ++i) {
        if (const auto item = createXmlItem(*element.child(i)))
            addObject(item);
    }
}

qint64 RXParagraph::insertXmlNode(const XmlElement& element, qint64 offset, bool applyAttributes) {
    if (applyAttributes)
        addXMLParagraphAttributes(element);
    if (getLength() == 0)
        clearItems(-1);
    control().callXmlDecodeTag(element.attribute(u"tg"), *this);
    // A paste into a paragraph keeps its stops unless the pasted paragraph's attributes
    // are to be taken too.
    if (applyAttributes)
        addXMLTabstops(element);
    ItemList collected;
    qint64 inserted = 0;
    for (qsizetype i = 0; i < element.childCount(); ++i) {
        if (auto item = createXmlItem(*element.child(i))) {
            inserted += item->getLength();
            collected.push_back(std::move(item));
        }
    }
    insertObjects(offset, collected);
    return inserted;
}
