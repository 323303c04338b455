// Questions about points and offsets inside a page part.
#include "richtext/model/RXParagraphProxy.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>

// Walks this part's lines, keeping the summed heights before and after the current one, and stops
// at the line holding the offset. With lines of 10 characters and height 20 at scale 1, offset 10
// lies in the second line: 20 for its top, 40 for its bottom. An offset that no line holds runs
// through to the last line and gives that line's edge; with no lines the result is 0.
double RXParagraphProxy::findLineHeightToOffset(qint64 offset, bool top, double scale) const {
    const RXParagraph& paragraph = *checked(parent, "paragraph");
    double above = 0.0;
    double through = 0.0;
    const auto first = paragraph.getLine(lineStart);
    // A line's paragraph offset counts from 1, while the offset asked for counts from 0.
    qint64 start = first ? first->getParagraphOffset() - 1 : 0;
    for (qint64 i = lineStart; i <= lineEnd; ++i) {
        const auto line = paragraph.getLine(i);
        if (!line)
            break;
        above = through;
        const qint64 end = start + line->getLength();
        through += line->getHeight(1.0) * scale;
        // The end is exclusive, so an offset on the boundary between two lines belongs to the
        // lower one.
        if (start <= offset && offset < end)
            break;
        start = end;
    }
    return top ? above : through;
}

bool RXParagraphProxy::isPointAfterParagraph(bool includeBeforeSpace, qint64 y) const {
    if (!parent)
        return false;
    // The cast drops the fraction of the height: a part at yPos 100 that is 20.7 high is left
    // behind from y 121 on, since y 120 is not yet greater.
    const auto h = qint64(parent->getHeight(includeBeforeSpace, lineStart, lineEnd, control().getDisplayScale()));
    return double(y) > yPos + double(h);
}

// Both edges count as inside, vertically and horizontally. With verticalOnly the x is ignored;
// otherwise it must fall within the wrap width, scaled, from xPos.
bool RXParagraphProxy::isPointInParagraph(bool includeBeforeSpace, qint64 x, qint64 y, bool verticalOnly,
                                          double scale) const {
    if (!parent)
        return false;
    const qint64 h = RXUtilities::roundToNearest(parent->getHeight(includeBeforeSpace, lineStart, lineEnd, scale));
    const bool inside = yPos <= double(y) && double(y) <= yPos + double(h);
    if (verticalOnly || !inside)
        return inside;
    return xPos <= double(x) && double(x) <= xPos + parent->getWrapWidth() * scale;
}

// Returns a boundary counted from 0. The bias is set when that boundary is to be taken as the
// start of a line rather than the end of the one above, as one number stands for both where a line
// wraps.
qint64 RXParagraphProxy::findOffset(qint64 x, qint64 y, qint64 firstLine, qint64 lastLine, bool& bias) const {
    RXParagraph& paragraph = *checked(parent, "paragraph");
    IRichTextControl& owner = control();
    bias = false;
    if (isPointAfterParagraph(drawBeforeSpace, y)) {
        const auto last = paragraph.getLine(paragraph.getLineCount() - 1);
        return last ? last->getParagraphOffset() + last->getLength() : 0;
    }
    const double s = owner.getDisplayScale();
    const double surfaceX = owner.isPageViewMode() ? double(x) : double(x + owner.getXDisplayPosition());
    const auto lx0 = qint64(surfaceX - xPos);
    const auto ly = qint64(double(y) - yPos);
    if (firstLine == 0 && ly < 0) {
        bias = true;
        return 0;
    }
    if (lastLine == -1)
        lastLine = paragraph.getLineCount() - 1;
    qint64 result = 0;
    for (qint64 i = firstLine; i <= lastLine; ++i) {
        const auto line = paragraph.getLine(i);
        if (!line)
            break;
        // The line is asked with x relative to this part but with y back in the caller's
        // coordinates, hence yPos is added again.
        if (!line->isPointInLine(lx0, qint64(double(ly) + yPos), true))
            continue;
        const auto lx = qint64(double(lx0) - paragraph.getLineTextStart(i, s));
        if (lx < 0) {
            result = line->getParagraphOffset() - 1;
            bias = true;
        } else {
            // For a line starting at paragraph offset 11, a line offset of 3 gives 11 + 3 - 1 =
            // 13, and 0 gives 10, the line's own start.
            result = line->getParagraphOffset() + line->findOffset(double(lx), s) - 1;
            // The first boundary of a wrapped line is that line's start, not the end of the
            // line above.
            if (i > 0 && result == line->getParagraphOffset() - 1)
                bias = true;
        }
        break;
    }
    return std::max<qint64>(result, 0);
}

bool RXParagraphProxy::containsPicture(const RXPicture* picture) const {
    const RXParagraph& paragraph = *checked(parent, "paragraph");
    for (qint64 i = lineStart; i <= lineEnd; ++i) {
        const auto line = paragraph.getLine(i);
        if (line && line->containsPicture(picture))
            return true;
    }
    return false;
}

bool RXParagraphProxy::findPictureCoordinates(const RXPicture* picture, qint64& x, qint64& y) const {
    const RXParagraph& paragraph = *checked(parent, "paragraph");
    // The line is used without a null check, so the loop also stops at the paragraph's line count.
    for (qint64 i = lineStart; i <= lineEnd && i < paragraph.getLineCount(); ++i) {
        const auto line = paragraph.getLine(i);
        if (line->containsPicture(picture))
            return line->findPictureCoordinates(picture, x, y);
    }
    x = 0;
    y = 0;
    return false;
}

// Tests against the coordinates of each picture's last drawing, so the answer is only as current
// as that drawing.
std::shared_ptr<RXPicture> RXParagraphProxy::isPointInPicture(qint64 x, qint64 y, double scale) const {
    const RXParagraph& paragraph = *checked(parent, "paragraph");
    IRichTextControl& owner = control();
    for (qint64 i = lineStart; i <= lineEnd && i < paragraph.getLineCount(); ++i) {
        const auto line = paragraph.getLine(i);
        for (qint64 k = 0; k < line->getItemCount(); ++k) {
            auto picture = std::dynamic_pointer_cast<RXPicture>(line->getItem(k));
            if (!picture)
                continue;
            qint64 drawnPage = 0;
            qint64 px = 0;
            qint64 py = 0;
            picture->getLastDrawnCoordinates(drawnPage, px, py);
            const double h = picture->getHeight(scale);
            // The drawn y is the picture's bottom edge: with py 200 and height 50 the top is 150,
            // and a point at y 160 gives dy 10.
            const auto dy = qint64(double(y) - (double(py) - h));
            bool hit = false;
            if (scale < 1.0) {
                hit = picture->isPointWithin(x - px, dy);
            } else {
                const qint64 dx = owner.isPageViewMode() ? x - px : owner.getXDisplayPosition() + x - px;
                hit = picture->isPointWithin(qint64(double(dx) / scale), qint64(double(dy) / scale));
            }
            if (hit)
                return picture;
        }
    }
    return nullptr;
}

bool RXParagraphProxy::isFirstParagraphOnPage() const {
    if (!doc)
        return false;
    const auto onPage = doc->getPage(page);
    // Compares identity and does not look at lineStart, so a part that continues a paragraph from
    // an earlier page also counts.
    return onPage && onPage->getParagraph(0).get() == this;
}
