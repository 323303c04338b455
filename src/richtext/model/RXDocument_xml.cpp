// The document's XML writer: the tree with the header, the page, the style sheets and the
// paragraphs, for the whole document, a range or the selection.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXSegment.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

// Builds the part that both getXML versions share. They append the paragraphs and the document's
// tag data afterwards, so those follow the style sheets in the tree.
XmlElement RXDocument::createXmlDocument() {
    XmlElement root(QStringLiteral("root"));
    // appendChild hands back the new child, which is filled in place.
    getXMLVersionAttributes(root.appendChild(QStringLiteral("version")));
    getXMLDocumentAttributes(root.appendChild(QStringLiteral("RXDocument")));
    getXMLParagraphStyleAttributes(root.appendChild(QStringLiteral("ParagraphStyles")));
    getXMLCharacterStyleAttributes(root.appendChild(QStringLiteral("CharacterStyles")));
    return root;
}

void RXDocument::getXMLVersionAttributes(XmlElement& element) const {
    element.setAttribute(QStringLiteral("c"), xmlCreator);
    element.setAttribute(QStringLiteral("ft"), xmlFileType);
    element.setAttribute(QStringLiteral("fv"), xmlFileVersion);
    element.setAttribute(QStringLiteral("dt"), xmlDocumentTag);
}

void RXDocument::getXMLDocumentAttributes(XmlElement& element) const {
    using XmlElementTree::fromNumber;
    element.setAttribute(QStringLiteral("bm"), fromNumber(margins.bottom));
    element.setAttribute(QStringLiteral("lm"), fromNumber(margins.left));
    element.setAttribute(QStringLiteral("pbc"), RXUtilities::colorToString(pageBackgroundColor));
    // The page size is kept in docMargins, while the four margins come from margins.
    element.setAttribute(QStringLiteral("ph"), fromNumber(docMargins.pageHeight));
    element.setAttribute(QStringLiteral("pw"), fromNumber(docMargins.pageWidth));
    element.setAttribute(QStringLiteral("rm"), fromNumber(margins.right));
    element.setAttribute(QStringLiteral("tm"), fromNumber(margins.top));
}

void RXDocument::getXMLParagraphStyleAttributes(XmlElement& parent) {
    // The default style leads even when the sheet holds it too: the reader takes the
    // first element as the default.
    auto writeStyle = [&parent](RXParagraphStyle& style) {
        XmlElement& element = parent.appendChild(QStringLiteral("RXParagraphStyle"));
        style.getXML(element);
        style.getXMLTagData(element);
    };
    writeStyle(*checked(defaultParagraphStyle.get(), "default paragraph style"));
    // The map is keyed by case-folded name, so the styles come out in that order and not in the
    // order they were added. A default style that is also in the sheet is written twice.
    for (const auto& [name, style] : paragraphStyles)
        writeStyle(*checked(style.get(), "paragraph style"));
}

void RXDocument::getXMLCharacterStyleAttributes(XmlElement& parent) {
    // Written by ascending id, the order of the map's keys.
    for (const auto& [id, style] : characterStyles) {
        XmlElement& element = parent.appendChild(QStringLiteral("RXCharacterStyle"));
        checked(style.get(), "character style")->getXML(element);
        style->getXMLTagData(element);
    }
}

namespace {
// Each paragraph in its own element under "Paragraphs", in order.
void writeParagraphs(XmlElement& root, const std::vector<std::shared_ptr<RXParagraph>>& list) {
    XmlElement& container = root.appendChild(QStringLiteral("Paragraphs"));
    for (const auto& paragraph : list)
        checked(paragraph.get(), "paragraph")->getXML(container.appendChild(QStringLiteral("RXParagraph")));
}
} // namespace

// The order matters: SaveXML, when set, receives the tree with paragraphs and tag data already in
// it, before it is turned into text.
QString RXDocument::getXML() {
    XmlElement root = createXmlDocument();
    writeParagraphs(root, paragraphs);
    getXMLTagData(root);
    if (SaveXML)
        SaveXML(root);
    return XmlElementTree::write(root);
}

// Carries the same styles and page data as the whole document, but does not call SaveXML.
QString RXDocument::getXML(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    XmlElement root = createXmlDocument();
    // The temporary segment lives until the call returns, so its list can be passed by reference.
    writeParagraphs(root, getSegment(start, end).items);
    getXMLTagData(root);
    return XmlElementTree::write(root);
}

// Start and end are results, and what the caller put in them is overwritten. In resize mode the
// range is that of the picture, since it comes from getSelectionRange.
QString RXDocument::getSelectedXML(RXInsertionOffset& start, RXInsertionOffset& end) {
    if (isSelected()) {
        getSelectionRange(start, end);
        return getXML(&start, &end);
    }
    // Without a selection both ends become the caret place and the text is empty, so a caller can
    // tell this case from a selection by the empty string.
    start = getInsertionOffset();
    end = getInsertionOffset();
    return {};
}
