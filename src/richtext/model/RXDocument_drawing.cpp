// The document draws its visible pages and answers where pages lie.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// NaN becomes 0 and huge values are clamped, since converting a double that does not fit a qint64
// is undefined. The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
qint64 lookupTrunc(double value) {
    if (!(value == value))
        return 0;
    return qint64(std::trunc(std::clamp(value, -1e15, 1e15)));
}

} // namespace

void RXDocument::draw(qint64 x, qint64 y, qint64 height) {
    if (control().isPageViewMode())
        drawPageViewMode(x, y, height);
    else
        drawNormalViewMode(x, y);
}

void RXDocument::drawPageViewMode(qint64 x, qint64 y, qint64 height) {
    IRichTextControl& owner = control();
    // The scroll arrives as a y of zero or below, so its size is the distance scrolled down. With
    // y = -500 and a height of 300, the pages lying between 500 and 800 are drawn, each shifted up
    // by 500.
    const qint64 from = std::llabs(y);
    const qint64 first = findVisiblePage(from);
    // The look-up does not stop at the last page, so its answer is limited here. Without pages the
    // limit is -1 and the next test ends the drawing.
    const qint64 last = std::min(findVisiblePage(from + height), getNumberOfPages() - 1);
    if (first > last || first < 0)
        return;
    QPainter g(checked(owner.getDisplay(), "display picture"));
    // Each page at the top the look-ups give it, so that drawing and clicking agree at
    // every zoom.
    const double zoom = owner.getScale();
    for (qint64 i = first; i <= last; ++i)
        pages[size_t(i)]->drawPageViewMode(&g, this, x, getPageTop(i, zoom) + y, insertionPoint.get(), false, 1.0);
}

// This view draws page 0 alone; when there is none, the whole picture is filled with the page
// background.
void RXDocument::drawNormalViewMode(qint64 x, qint64 y) {
    IRichTextControl& owner = control();
    QPainter g(checked(owner.getDisplay(), "display picture"));
    const auto page = getPage(0);
    if (!page) {
        g.fillRect(QRectF(0, 0, g.device()->width(), g.device()->height()),
                   SystemColors::fromSystemValue(pageBackgroundColor));
        return;
    }
    // The parts already stand scrolled across in normal view: the picture goes where the
    // page would be unscrolled, or the scroll would count twice.
    const qint64 across = owner.isNormalViewMode() ? x - owner.getXDisplayPosition() : x;
    page->drawNormalViewMode(&g, this, across, y, insertionPoint.get());
}

// The result is a page index that may lie past the last page, so callers that index `pages` must
// limit it. Outside page view the answer is 0.
qint64 RXDocument::findVisiblePage(qint64 y) const {
    const IRichTextControl& owner = control();
    if (!owner.isPageViewMode())
        return 0;
    const double scale = owner.getScale();
    // The page height scales with the zoom, the space between pages does not. With a scale of 1, a
    // height of 1000 and a space of 10 the pitch is 1010, and y = 2500 first gives page 2.
    const double pitch = scale * double(getPageHeightLength()) + double(getPageSpace());
    // A pitch below one pixel would make the division useless or divide by zero, so y itself is
    // returned.
    if (lookupTrunc(pitch) == 0)
        return y;
    qint64 page = lookupTrunc(double(y) / pitch);
    if (y >= 0) {
        // Page tops are truncated once, so a page may begin up to a pixel above its pitch.
        while (getPageTop(page + 1, scale) <= y)
            ++page;
        while (page > 0 && getPageTop(page, scale) > y)
            --page;
    }
    return page;
}

// Uses the same two look-ups as the page view drawing, but does not check that the page exists.
bool RXDocument::isPageVisible(qint64 page, qint64 y, qint64 height) const {
    const qint64 from = std::llabs(y);
    if (page < findVisiblePage(from))
        return false;
    return page <= findVisiblePage(from + height);
}

qint64 RXDocument::getStartOfPageDistance(qint64 page) const {
    return getPageTop(page, control().getScale());
}

// In page view every page counts with the space after it: three pages with a pitch of 1010 give
// 3030. In the other view a zoom above 1 no longer lengthens the page height, while the margins
// still scale.
double RXDocument::getTotalPageLength() const {
    const IRichTextControl& owner = control();
    const double scale = owner.getScale();
    if (owner.isPageViewMode())
        return double(getNumberOfPages()) * (scale * double(getPageHeightLength()) + double(getPageSpace()));
    return std::min(scale, 1.0) * double(getPageHeightLength()) +
           RXUtilities::getScaledLength(getTopMargin() + getBottomMargin(), scale, 72.0);
}

// A paragraph can be spread over several pages, so the offset is first turned into a line; the
// page wanted is the one whose proxy covers that line. Paragraphs are matched by id.
qint64 RXDocument::findParagraphPage(const RXParagraph* paragraph, qint64 offset, bool bias, qint64 pageHint) const {
    checked(paragraph, "paragraph");
    qint64 line = 0;
    qint64 inLine = 0;
    paragraph->findLine(0, offset, bias, line, inLine);
    auto matches = [&](qint64 index) {
        const RXPage& page = *pages[size_t(index)];
        for (qint64 j = 0; j < page.getParagraphCount(); ++j) {
            const auto proxy = page.getParagraph(j);
            const RXParagraph* parent = proxy ? proxy->getParent() : nullptr;
            if (!parent || parent->getId() != paragraph->getId())
                continue;
            qint64 start = 0;
            qint64 end = 0;
            proxy->getStartAndEndLines(start, end);
            if (start <= line && line <= end)
                return true;
        }
        return false;
    };
    const qint64 lastPage = getNumberOfPages() - 1;
    // A hint of -1 means none. Otherwise the hinted page and its neighbours are tried first, so a
    // hint of 4 tries 3, 4 and 5, before the search through the whole document.
    if (pageHint != -1) {
        for (qint64 i = std::max<qint64>(pageHint - 1, 0); i <= std::min(pageHint + 1, lastPage); ++i) {
            if (matches(i))
                return i;
        }
    }
    for (qint64 i = 0; i <= lastPage; ++i) {
        if (matches(i))
            return i;
    }
    // Page 0 also stands for "not found", so callers cannot tell the two apart.
    return 0;
}

// Adds up the heights of the paragraphs above the one with this id; -1 means it is not in the
// document. The sum is truncated at each step: heights 10.6 and 20.7 put the third paragraph at
// 30, not 31.
qint64 RXDocument::findParagraphHeightOffset(qint64 id) const {
    if (paragraphs.empty())
        return -1;
    if (paragraphs.front()->getId() == id)
        return 0;
    qint64 total = lookupTrunc(paragraphs.front()->getHeight(false));
    for (size_t i = 1; i < paragraphs.size(); ++i) {
        if (paragraphs[i]->getId() == id)
            return total;
        total = lookupTrunc(paragraphs[i]->getHeight(true) + double(total));
    }
    return -1;
}
