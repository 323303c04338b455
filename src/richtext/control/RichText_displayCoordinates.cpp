// Display, page and window coordinates of the control, and where a picture and the
// selection show.
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Cuts toward zero, not down: 2.7 gives 2 and -2.7 gives -2, so places left of or above the origin
// lose their fraction in the other direction.
qint64 truncCoordinate(double value) {
    return qint64(std::trunc(value));
}

} // namespace

void RichText::setDisplayAlignment(int alignment) {
    mDisplayAlignment = alignment;
    hasMoved = true;
    update(true, true);
}

// yDisplayPosition is added to a place to scroll it, so it is negative once scrolled down; its
// magnitude is the distance scrolled. With -300, a display y of 20 is 320 in the document.
qint64 RichText::convertDisplayToAbsoluteCoordinates(qint64 y) const {
    return std::llabs(yDisplayPosition) + y;
}

// Below scale 1 the y result is still unscaled, and the caller multiplies it by the scale; from 1
// up it is final, with pageY taken as already scaled. The page values come in by value, so a
// caller may pass the same variables for the results.
void RichText::convertPageToDisplayCoordinates(qint64 page, qint64 pageX, qint64 pageY, qint64& displayX,
                                               qint64& displayY) const {
    const RXDocument& document = *checked(doc.get(), "document");
    const double pageHeight = double(document.getPageHeightLength());
    const double pageSpace = double(document.getPageSpace());
    displayX = pageX + xDisplayPosition;
    // The scroll is divided by the scale because the caller's later multiplication brings it back.
    // Page height 1000, space 10, page 2, pageY 100, scroll -50 and scale 0.5 give 100 + 2020 -
    // 100 = 2020.
    if (scale < 1.0)
        displayY = truncCoordinate(double(pageY) + double(page) * (pageHeight + pageSpace) +
                                   double(yDisplayPosition) / scale);
    else
        displayY = truncCoordinate((pageSpace + pageHeight * scale) * double(page) + double(pageY) +
                                   double(yDisplayPosition));
}

void RichText::constrainToDisplay(qint64& x, qint64& y, qint64& width, qint64& height) const {
    const QRect control = geometry();
    const qint64 left = control.x();
    const qint64 top = control.y();
    // Moving the left edge in takes the same amount off the width, so the right edge stays put:
    // with left 10, x 4 and width 20 become x 10 and width 14. The top works alike.
    if (x < left) {
        width = width + x - left;
        x = left;
    }
    if (y < top) {
        height = height + y - top;
        y = top;
    }
    const qint64 verticalBar = isBarVisible(vScrollbar) ? vScrollbar->width() : 0;
    if (left + control.width() - verticalBar < x + width)
        width = left + control.width() - verticalBar - x;
    const qint64 horizontalBar = isBarVisible(hScrollbar) ? hScrollbar->height() : 0;
    if (top + control.height() - horizontalBar < y + height)
        height = top + control.height() - horizontalBar - y;
}

// When no page holds the picture, page comes back null and x and y are 0, whatever the caller
// passed in. Otherwise y is moved up by the picture's height, from its bottom edge to its top.
bool RichText::findPictureCoordinates(const RXPicture& picture, std::shared_ptr<RXPage>& page, qint64& x,
                                      qint64& y) {
    page = checked(doc.get(), "document")->findPageContainingPicture(&picture);
    x = 0;
    y = 0;
    if (!page)
        return false;
    page->findPictureCoordinates(&picture, x, y);
    // Measuring may fill the picture's caches; nothing the caller holds changes.
    y -= truncCoordinate(const_cast<RXPicture&>(picture).getHeight(displayScale));
    return true;
}

// The result includes the control's own position. A picture in resize mode is clipped to the
// visible area; a text selection is not, so it may reach beyond the control. dragRectangle shifts
// this rectangle by the mouse's travel.
void RichText::findSelectionRectangle(qint64& x, qint64& y, qint64& width, qint64& height) {
    RXDocument& document = *checked(doc.get(), "document");
    const QRect control = geometry();
    const qint64 left = control.x();
    const qint64 top = control.y();
    const auto wholeControl = [&] {
        x = left;
        y = top;
        width = control.width();
        height = control.height();
    };
    if (!document.isSelected()) {
        wholeControl();
        return;
    }
    const double s = getScale();
    if (document.isInResizeMode()) {
        RXPicture& picture = *checked(document.getResizePicture().get(), "picture");
        qint64 drawnPage = 0;
        picture.getLastDrawnCoordinates(drawnPage, x, y);
        if (isPageViewMode()) {
            auto proxy = document.getInsertionPoint().getCurrentProxyParagraph();
            const qint64 page = checked(proxy.get(), "paragraph part")->getAbsolutePage();
            convertPageToDisplayCoordinates(page, x, y, x, y);
        }
        if (s < 1.0) {
            x = truncCoordinate(double(x) * s);
            y = truncCoordinate(double(y) * s);
        }
        x = left + x;
        y = top + y;
        width = truncCoordinate(picture.getWidth(s, 0));
        height = truncCoordinate(picture.getHeight(s));
        y = y - height;
        // The alignment offset goes in before the clipping, which must see the final place.
        x = x + xDisplayAlignmentOffset;
        constrainToDisplay(x, y, width, height);
        return;
    }

    bool first = true;
    // Both start at the far ends so that the first measured line replaces them; they are used only
    // once a line was found.
    qint64 minX = std::numeric_limits<int>::max();
    qint64 maxX = -qint64(std::numeric_limits<int>::max());
    qint64 minPage = std::numeric_limits<int>::max();
    qint64 maxPage = 0;
    qint64 selectionTop = 0;
    qint64 selectionBottom = 0;
    for (const auto& paragraph : document.getSelectedParagraphs()) {
        if (!paragraph)
            continue;
        for (qint64 j = 0; j < paragraph->getProxyItemCount(); ++j) {
            const auto proxy = paragraph->getProxyItem(j);
            if (!proxy)
                continue;
            // getLineEnd is inclusive: it names the last line of this part.
            for (qint64 k = proxy->getLineStart(); k <= proxy->getLineEnd(); ++k) {
                const auto line = paragraph->getLine(k);
                qint64 lx = 0;
                qint64 ly = 0;
                qint64 lw = 0;
                qint64 lh = 0;
                if (!line || !line->getSelectionDimensions(lx, ly, lw, lh))
                    continue;
                // Top and bottom come from the first and last line visited, not from a minimum and
                // maximum, because ly counts from the line's own page: a line at 20 on page 2 lies
                // below one at 900 on page 1. This relies on paragraphs arriving in document
                // order.
                if (first) {
                    selectionTop = ly;
                    first = false;
                }
                selectionBottom = ly + lh;
                minX = std::min(minX, lx);
                maxX = std::max(maxX, lx + lw);
                minPage = std::min(minPage, proxy->getPage());
                maxPage = std::max(maxPage, proxy->getPage());
            }
        }
    }
    // A selection that no line has drawn yet has no place on the display: the drag then
    // starts from the whole control, as without a selection.
    if (first) {
        wholeControl();
        return;
    }
    qint64 displayX = 0;
    // The top belongs to the lowest page and the bottom to the highest. displayX only receives a
    // value; x is taken from minX.
    convertPageToDisplayCoordinates(minPage, 0, selectionTop, displayX, selectionTop);
    convertPageToDisplayCoordinates(maxPage, displayX, selectionBottom, displayX, selectionBottom);
    x = minX;
    y = selectionTop;
    const double pageSpace = double(document.getPageSpace());
    if (isPageViewMode()) {
        if (s < 1.0) {
            // The gaps above the page are taken out before scaling and put back whole. For y 2020,
            // page 2, space 10 and scale 0.5: (2020 - 20) * 0.5 + 20 = 1020.
            const double gap = pageSpace * double(minPage);
            x = truncCoordinate(double(x) * s);
            y = truncCoordinate((double(y) - gap) * s + gap);
        }
        x = left + x + xDisplayPosition;
        y = top + y;
        width = maxX - minX;
        height = selectionBottom - selectionTop;
        if (s < 1.0) {
            // The gaps between pages are drawn unscaled: only page content shrinks.
            const double gap = pageSpace * double(maxPage - minPage);
            width = truncCoordinate(double(width) * s);
            height = truncCoordinate((double(height) - gap) * s + gap);
        }
    } else {
        if (s < 1.0) {
            x = truncCoordinate(double(x) * s);
            y = truncCoordinate(double(y) * s);
        }
        // The conversion scrolled the line; its drawn place is already in view.
        x = left + x;
        // Subtracting yDisplayPosition cancels the scroll the conversion added: at scale 0.5 and
        // scroll -100 it added -200, which scaling made -100.
        y = top - yDisplayPosition + y;
        width = maxX - minX;
        height = selectionBottom - selectionTop;
        if (s < 1.0) {
            width = truncCoordinate(double(width) * s);
            height = truncCoordinate(double(height) * s);
        }
    }
    x = x + xDisplayAlignmentOffset;
    // Only a text selection gets this far; the other cases have returned. Halving both terms
    // before one cut keeps their fractions: left 101 and x 141 give 50.5 + 70.5 = 121, where
    // cutting each half would give 120.
    if (IsHiDPT) {
        // Picture pixels back to points from the control's corner, halved before the cut.
        x = truncCoordinate(double(left) / 2.0 + double(x) / 2.0);
        y = truncCoordinate(double(top) / 2.0 + double(y) / 2.0);
        width = truncCoordinate(double(width) / 2.0);
        height = truncCoordinate(double(height) / 2.0);
    }
}
