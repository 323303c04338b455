// Scrolling on request: by the wheel, to a point near the pointer and to the selection.
// Each goes through the bars' values, whose changes move the display.
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// A wheel burst may add up past an int; the bar then stops at its end as for any value
// beyond it.
int wheelTarget(const QScrollBar& bar, qint64 step, qint64 delta) {
    const qint64 limit = qint64(1) << 31;
    const qint64 moved = bar.value() + std::clamp(step, -limit, limit) * std::clamp(delta, -limit, limit);
    return int(std::clamp<qint64>(moved, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The scroll position that brings the display point `point` (already outside the display)
// into it, or -1 when the position stays.
qint64 positionBringingIntoView(qint64 scrolled, qint64 point, qint64 extent) {
    const qint64 target = std::max<qint64>(scrolled + point, 0);
    if (scrolled >= target)
        return target;
    if (target > scrolled + extent)
        return target - extent;
    return -1;
}

} // namespace

void RichText::mouseWheelScroll(QScrollBar* hBar, QScrollBar* vBar, qint64 deltaX, qint64 deltaY, qint64 step) {
    if (hBar && deltaX != 0)
        hBar->setValue(wheelTarget(*hBar, step, deltaX));
    if (vBar && deltaY != 0)
        vBar->setValue(wheelTarget(*vBar, step, deltaY));
}

void RichText::scrollToMouse(qint64 x, qint64 y) {
    // Points on the display's edges are inside it.
    if (y < 0 || y > getDisplayHeight()) {
        const qint64 position = positionBringingIntoView(std::llabs(yDisplayPosition), y, getDisplayHeight());
        if (position >= 0)
            vScrollTo(position);
    }
    if (x < 0 || x > getDisplayWidth()) {
        const qint64 position = positionBringingIntoView(std::llabs(xDisplayPosition), x, getDisplayWidth());
        if (position >= 0)
            hScrollTo(position);
    }
}

void RichText::scrollToSelection() {
    RXDocument& document = *checked(doc.get(), "document");
    if (!document.isSelected())
        return;
    RXInsertionOffset start(&document);
    RXInsertionOffset end(&document);
    document.getSelectionRange(start, end);
    // The caret goes to the start for scrollToCaret; the selection then comes back.
    document.setInsertionPoint(&start, false);
    scrollToCaret();
    document.selectSegment(&start, &end);
    update(true, true);
}
