// Display points to document positions: the caret put under a click, the position under
// the mouse, and positions as character counts.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

#include <algorithm>

namespace {

// The hit offset counted from the part's first line, as the caret's part form takes it.
qint64 offsetInPart(const RXParagraphProxy& proxy, qint64 hit) {
    // For a part whose earlier lines hold 40 characters of the paragraph, a hit at 47 becomes 7.
    const RXParagraph& paragraph = *checked(proxy.getParent(), "paragraph");
    return hit - paragraph.getLineLength(0, proxy.getLineStart() - 1);
}

} // namespace

// Moves the document's caret to a display point and tells whether it could. The point is turned
// into page coordinates, then into the paragraph part on that page, then into an offset among the
// part's visible lines. `bias` is filled in only when a part was hit.
bool RXDocument::findInsertionPoint(qint64 x, qint64 y, bool& bias) {
    IRichTextControl& owner = control();
    const double s = owner.getDisplayScale();
    int page = 0;
    int pageX = 0;
    int pageY = 0;
    owner.convertDisplayToPageCoordinates(int(x), int(y), page, pageX, pageY);
    const auto onPage = getPage(page);
    if (!onPage)
        return false;
    const auto proxy = onPage->findParagraph(pageX, pageY, s, true);
    if (!proxy) {
        // A click in the space above or below the paragraphs still sets the caret, through the
        // page. Any other miss leaves the caret alone and returns false.
        if (onPage->isPointBeforeParagraphs(pageY)) {
            onPage->setInsertionPointToEnd(true);
            return true;
        }
        if (onPage->isPointAfterParagraphs(pageY)) {
            onPage->setInsertionPointToEnd(false);
            return true;
        }
        return false;
    }
    qint64 first = 0;
    qint64 last = 0;
    proxy->getStartAndEndLines(first, last);
    const qint64 hit = proxy->findOffset(pageX, pageY, first, last, bias);
    insertionPoint->setInsertionPoint(*proxy, offsetInPart(*proxy, hit), true, bias);
    return true;
}

// Follows the same path as findInsertionPoint but leaves the caret where it is. It is also
// stricter: a point beyond the page's width, or one that meets no paragraph part, gives no
// position.
std::optional<RXInsertionOffset> RXDocument::findXYOffset(qint64 x, qint64 y) {
    IRichTextControl& owner = control();
    const double s = owner.getDisplayScale();
    int page = 0;
    int pageX = 0;
    int pageY = 0;
    owner.convertDisplayToPageCoordinates(int(x), int(y), page, pageX, pageY);
    // `pageX` is in display units here, so the page width is scaled before the two are compared.
    if (double(pageX) > getPageWidthLength() * s)
        return std::nullopt;
    const auto onPage = getPage(page);
    if (!onPage)
        return std::nullopt;
    const auto proxy = onPage->findParagraph(pageX, pageY, s, true);
    if (!proxy)
        return std::nullopt;
    qint64 first = 0;
    qint64 last = 0;
    proxy->getStartAndEndLines(first, last);
    bool bias = false;
    const qint64 hit = proxy->findOffset(pageX, pageY, first, last, bias);
    // A throwaway insertion point does the conversion from a place in the part to a paragraph and
    // offset, which are then read from its `io`.
    RXInsertionPoint scratch(parentControl, this, false);
    scratch.setInsertionPoint(*proxy, offsetInPart(*proxy, hit), true, bias);
    return RXInsertionOffset(this, scratch.io.paragraph, scratch.io.offset, bias);
}

// Counts the characters in front of a position by adding up the paragraphs before it; paragraph
// ends are not counted. An empty document or a negative paragraph index gives 0.
qint64 RXDocument::insertionPointToOffset(qint64 paragraphIndex, qint64 offset) const {
    if (paragraphIndex < 0 || paragraphs.empty())
        return 0;
    offset = std::max<qint64>(offset, 0);
    const qint64 last = getParagraphCount() - 1;
    if (paragraphIndex - 1 > last)
        paragraphIndex = last;
    qint64 total = getParagraphStart(paragraphIndex);
    // An offset past the paragraph's end is cut to its length: with lengths 5 and 3, paragraph 1
    // at offset 9 gives 8.
    if (const auto paragraph = getParagraph(paragraphIndex))
        total += std::min(offset, paragraph->getLength());
    return total;
}
