// The document's XML reader: the full load that replaces the content, and the merge of a
// text's paragraphs at the caret.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr quint32 kXmlPageWhite = 0xFFFFFF;
// The largest paper side a loaded file may set: beyond it, layout and drawing would work
// on pages of absurd size.
constexpr double kLargestLoadedPage = 100.0;
// Line spacings a file may set, as factors of a line's height: beyond them a line would
// be far taller or flatter than any page shows.
constexpr double kSmallestLoadedLineSpacing = 0.01;
constexpr double kLargestLoadedLineSpacing = 100.0;
} // namespace

double RXDocument::loadedLength(double inches, bool mayBeNegative) {
    if (std::isnan(inches))
        return 0.0;
    return std::clamp(inches, mayBeNegative ? -kLargestLoadedPage : 0.0, kLargestLoadedPage);
}

double RXDocument::loadedLineSpacing(double factor) {
    if (std::isnan(factor) || factor <= 0.0)
        return 1.0;
    return std::clamp(factor, kSmallestLoadedLineSpacing, kLargestLoadedLineSpacing);
}

bool RXDocument::isUsablePageSetup(double width, double height, double top, double bottom, double left,
                                   double right) {
    const auto side = [](double length) { return length > 0.0 && length <= kLargestLoadedPage; };
    return side(width) && side(height) && top >= 0.0 && bottom >= 0.0 && left >= 0.0 && right >= 0.0 &&
           left + right < width && top + bottom < height;
}

void RXDocument::setXML(const QString& text) {
    clearParagraphs();
    // Looked at in place: the text the program writes ends in a line break, and a trimmed
    // copy of a large one would double the load's peak.
    if (QStringView(text).trimmed().isEmpty()) {
        addNewParagraph();
        return;
    }
    try {
        const RXPictureBudget pictures(*this);
        // Each part of the document is taken as soon as its end is read, a paragraph as
        // soon as its own end is: the tree of a document of many small paragraphs is
        // larger than the paragraphs, and is never held whole.
        const auto onTop = [this](const XmlElement& top) {
            // The writer puts the document's own tag on the top element.
            control().callXmlDecodeTag(top.attribute(u"tg"), *this);
        };
        const auto onElement = [this](XmlElement& parent, XmlElement& child, qsizetype depth) {
            if (depth == 2 && parent.hasName(u"Paragraphs")) {
                addNewParagraph()->addXmlNode(child);
                return true;
            }
            if (depth != 1)
                return false;
            if (child.hasName(u"version"))
                xmlHandleVersion(child);
            else if (child.hasName(u"RXDocument"))
                xmlHandleDocument(child);
            else if (child.hasName(u"ParagraphStyles"))
                xmlHandleParagraphStyle(child);
            else if (child.hasName(u"CharacterStyles"))
                xmlHandleCharacterStyle(child);
            else if (child.hasName(u"Paragraphs"))
                xmlHandleAddParagraphs(child);
            else if (LoadXMLItem)
                LoadXMLItem(child);
            return true;
        };
        XmlElementTree::read(text, onTop, onElement);
        if (EndXMLLoad)
            EndXMLLoad();
        // Outside its constructor the document always holds a paragraph.
        if (paragraphs.empty())
            addNewParagraph();
        // The table grew by doubling while the text was read: kept so, up to a pointer
        // for every paragraph would stay unused while the document is open.
        paragraphs.shrink_to_fit();
        setInsertionPoint(qint64(0), qint64(0), false);
    } catch (...) {
        clearParagraphs();
        addNewParagraph();
        throw;
    }
}

void RXDocument::xmlHandleVersion(const XmlElement& element) {
    setXMLCreator(element.attribute(u"c"));
    setXMLFileType(element.attribute(u"ft"));
    setXMLFileVersion(element.attribute(u"fv"));
    setXMLDocumentTag(element.attribute(u"dt"));
}

void RXDocument::xmlHandleDocument(const XmlElement& element) {
    using XmlElementTree::toNumber;
    const double bottom = toNumber(element.attribute(u"bm"));
    const double left = toNumber(element.attribute(u"lm"));
    const double height = toNumber(element.attribute(u"ph"));
    const double width = toNumber(element.attribute(u"pw"));
    const double right = toNumber(element.attribute(u"rm"));
    const double top = toNumber(element.attribute(u"tm"));
    // Taken as a set or not at all: one value of a set kept from before could make the
    // others unusable.
    if (isUsablePageSetup(width, height, top, bottom, left, right)) {
        margins.bottom = bottom;
        margins.left = left;
        docMargins.pageHeight = height;
        docMargins.pageWidth = width;
        margins.right = right;
        margins.top = top;
    }
    pageBackgroundColor = RXUtilities::stringToColor(element.attribute(u"pbc"), kXmlPageWhite);
    control().callXmlDecodeTag(element.attribute(u"tg"), *this);
}

void RXDocument::xmlHandleParagraphStyle(const XmlElement& element) {
    clearParagraphStyles();
    IRichTextControl* parent = &control();
    const XmlElement* first = checked(element.child(0), "default paragraph style element");
    defaultParagraphStyle = std::make_shared<RXParagraphStyle>(parent, *first);
    for (qsizetype i = 1; i < element.childCount(); ++i) {
        const XmlElement& child = *element.child(i);
        const auto style = std::make_shared<RXParagraphStyle>(parent, child);
        addParagraphStyle(style);
        parent->callXmlDecodeTag(child.attribute(u"tg"), *style);
    }
}

void RXDocument::xmlHandleCharacterStyle(const XmlElement& element) {
    clearCharacterStyles();
    IRichTextControl* parent = &control();
    for (qsizetype i = 0; i < element.childCount(); ++i) {
        const XmlElement& child = *element.child(i);
        const auto style = std::make_shared<RXCharacterStyle>(parent, child);
        addCharacterStyle(style);
        parent->callXmlDecodeTag(child.attribute(u"tg"), *style);
    }
}

void RXDocument::xmlHandleAddParagraphs(XmlElement& element) {
    // The tree of a read paragraph goes as soon as the paragraph is made: the tree of a
    // document of many small paragraphs is larger than the paragraphs themselves.
    for (qsizetype i = 0; i < element.childCount(); ++i) {
        addNewParagraph()->addXmlNode(*element.child(i));
        element.clearChild(i);
    }
}

void RXDocument::insertXml(const QString& text, bool takeSingle, bool takeAlways) {
    if (text.isEmpty())
        return;
    if (insertionPoint->getCurrentParagraph()) {
        if (isSelected())
            deleteSelected();
        const RXPictureBudget pictures(*this);
        const XmlElement top = XmlElementTree::read(text);
        control().callXmlDecodeTag(top.attribute(u"tg"), *this);
        for (qsizetype i = 0; i < top.childCount(); ++i) {
            if (top.child(i)->hasName(u"Paragraphs"))
                xmlHandleInsertParagraphs(*top.child(i), takeSingle, takeAlways);
        }
    }
    markDirtyParagraphsForSpellCheck();
}

void RXDocument::xmlHandleInsertParagraphs(const XmlElement& element, bool takeSingle, bool takeAlways) {
    const XmlElement* first = element.child(0);
    if (!first)
        return;
    RXParagraph* paragraph = checked(insertionPoint->getCurrentParagraph(), "caret paragraph");
    // The insertion finds its place by the items' positions, which an edit may have left due.
    paragraph->updatePositions(false);
    qint64 offset = insertionPoint->getOffset().offset;
    bool takeAttributes = takeSingle;
    if (takeAlways)
        takeAttributes = true;
    else if (element.childCount() > 1)
        takeAttributes = offset == 0;
    offset += paragraph->insertXmlNode(*first, offset, takeAttributes);
    insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), offset, false, false);
    // The paragraphs after the caret's wait aside while the new ones go in; the picture
    // budget counted them before.
    std::optional<ParagraphsAside> following;
    if (element.childCount() > 1)
        following.emplace(*this, paragraph->getAbsoluteIndex());
    for (qsizetype i = 1; i < element.childCount(); ++i) {
        const auto next = insertNewParagraph(paragraph, offset);
        paragraph = next.get();
        offset = paragraph->insertXmlNode(*element.child(i), 0, true);
        insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), offset, false, false);
    }
}
