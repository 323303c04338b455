/*
 * Connects the host's scrollbars with the control's display position. The bars are taken over once
 * from the host, then placed along the edges and given ranges that follow the document's size.
 * hScrollTo and vScrollTo only set a bar's value; hScroll and vScroll turn a value into a
 * position, stored negated, and tell the host. scrollToCaret works out how far to move and goes
 * through the bars as well.
 */
#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// A widget not yet shown carries the hidden attribute too, so that alone proves nothing. Only a
// bar that was also explicitly hidden counts as invisible, which gives a usable answer before the
// window opens.
bool RichText::isBarVisible(const QScrollBar* bar) {
    return bar && !(bar->testAttribute(Qt::WA_WState_Hidden) && bar->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void RichText::openScrollbars() {
    // A host without these callbacks leaves the bars null, which the methods below allow for.
    hScrollbar = events.GetHorizontalScrollbar ? events.GetHorizontalScrollbar() : nullptr;
    vScrollbar = events.GetVerticalScrollbar ? events.GetVerticalScrollbar() : nullptr;
    for (RXCScrollbar* bar : {hScrollbar.data(), vScrollbar.data()}) {
        if (!bar)
            continue;
        // A bar judges its direction from the size the host gave it, before the control
        // places it.
        bar->ensurePolished();
        bar->setTarget(this);
        // The bars live on the control, so that they move with it; moving hides a widget,
        // so a bar the host had not hidden is shown again.
        const bool visible = isBarVisible(bar);
        bar->setParent(this);
        bar->setVisible(visible);
    }
}

void RichText::hScroll(qint64 value) {
    if (inhibitScroll)
        return;
    xDisplayPosition = -value;
    update(false, true);
    // The vertical position goes first, here as in vScroll.
    if (events.ScrollChanged)
        events.ScrollChanged(yDisplayPosition, xDisplayPosition);
}

void RichText::vScroll(qint64 value) {
    if (inhibitScroll)
        return;
    // Outside page view a display scaled below 1 needs the value in unscaled units: 100 at scale
    // 0.5 becomes -200. In page view, or from scale 1 upwards, it becomes -100.
    yDisplayPosition = !isPageViewMode() && scale < 1.0 ? -qint64(std::trunc(double(value) / scale)) : -value;
    update(false, true);
    if (events.ScrollChanged)
        events.ScrollChanged(yDisplayPosition, xDisplayPosition);
}

void RichText::adjustScrollbars() {
    const bool horizontalShown = isBarVisible(hScrollbar);
    const bool verticalShown = isBarVisible(vScrollbar);
    if (vScrollbar) {
        const int barWidth = vScrollbar->width();
        // The bars keep 2 pixels from the edges and leave the corner free. In a control of 400 by
        // 300 with bars 16 thick, this one stands at x 382 and is 280 high, or 296 while the
        // horizontal bar is hidden.
        vScrollbar->setGeometry(width() - barWidth - 2, 2, barWidth,
                                height() - 4 - (horizontalShown ? hScrollbar->height() : 0));
    }
    if (hScrollbar) {
        const int barHeight = hScrollbar->height();
        hScrollbar->setGeometry(2, height() - barHeight - 2, width() - 4 - (verticalShown ? vScrollbar->width() : 0),
                                barHeight);
    }
}

void RichText::adjustScrollbarParameters() {
    if (!doc || picDisplay.isNull())
        return;
    bool changed = false;
    // A bar counts in ints: a longer document stops its bar at the last int, never
    // wrapping round to a negative range that would scroll the display past its top.
    const auto barLength = [](double length) {
        return int(std::trunc(std::min(length, double(std::numeric_limits<int>::max()))));
    };
    const auto setRange = [&changed, &barLength](QScrollBar* bar, double total, double visible, double pageStep,
                                                 bool autoHide) {
        // A total that just fits needs no bar. With a vertical total of 1000 and 400 visible, the
        // maximum is 600 and the page step 300.
        const bool needed = total > visible;
        bar->setMaximum(needed ? barLength(total - visible) : 0);
        bar->setPageStep(needed ? barLength(pageStep) : 0);
        // A bar that already matches is left alone, so resize is called only when visibility
        // really changed, and once for both bars.
        if (autoHide && isBarVisible(bar) != needed) {
            bar->setVisible(needed);
            changed = true;
        }
    };
    if (vScrollbar) {
        const double visible = picDisplay.height();
        setRange(vScrollbar, doc->getTotalPageLength(), visible, visible * 0.75, mVScrollbarAutoHide);
    }
    if (hScrollbar) {
        // Only the page width is scaled, not the space beside it: a space of 20 and a width of 800
        // at scale 0.5 make 420.
        const double total = double(doc->getPageSpace()) + doc->getPageWidthLength() * scale;
        setRange(hScrollbar, total, picDisplay.width(), total / 2.0, mHScrollbarAutoHide);
    }
    if (changed)
        resize();
}

void RichText::showHorizontalScrollbar(bool visible) {
    if (!hScrollbar || isBarVisible(hScrollbar) == visible)
        return;
    hScrollbar->setVisible(visible);
    // Each bar's length depends on whether the other shows, so the bars are placed anew before the
    // display picture is adjusted.
    adjustScrollbars();
    adjustDisplayPicture();
    resize();
}

void RichText::showVerticalScrollbar(bool visible) {
    if (!vScrollbar || isBarVisible(vScrollbar) == visible)
        return;
    vScrollbar->setVisible(visible);
    adjustScrollbars();
    adjustDisplayPicture();
    resize();
}

void RichText::hScrollTo(qint64 position) {
    if (!hScrollbar)
        return;
    // Clamped as 64-bit numbers before narrowing, so that a far position ends at the bar's maximum
    // and cannot wrap.
    const int value = int(std::min<qint64>(std::max<qint64>(position, 0), hScrollbar->maximum()));
    if (hScrollbar->value() != value)
        hScrollbar->setValue(value);
}

void RichText::vScrollTo(qint64 position) {
    if (!vScrollbar)
        return;
    const int value = int(std::min<qint64>(std::max<qint64>(position, 0), vScrollbar->maximum()));
    if (vScrollbar->value() != value)
        vScrollbar->setValue(value);
}

void RichText::scrollToCaret() {
    RXDocument* document = checked(doc.get(), "document");
    const qint64 margin = qint64(std::trunc(displayScale * 30.0));
    RXInsertionPoint& caret = document->getInsertionPoint();
    auto proxy = caret.getCurrentProxyParagraph();
    RXParagraphProxy& part = *checked(proxy.get(), "paragraph part");
    const RXInsertionOffset io = caret.getOffset();
    const double lineBottom = std::trunc(part.findLineHeightToOffset(io.offset, false, scale));
    double caretBottom = part.getYPosition() + lineBottom;
    // In page view the part's position counts from its page, so the start of that page is added.
    if (isPageViewMode())
        caretBottom += double(document->getStartOfPageDistance(part.getAbsolutePage()));
    const qint64 bottom = qint64(std::trunc(caretBottom));
    if (bottom < 0)
        return;
    const qint64 top = std::llabs(yDisplayPosition);
    // With a margin of 30, a top of 200 and a display height of 400, a line bottom up to 230
    // scrolls back and one beyond 570 scrolls on: 575 gives 575 + 30 - 400 = 205.
    if (top + margin >= bottom) {
        // Subtracting lineBottom from bottom gives the part's origin, page start included, from
        // which the line's top is measured. Scrolling back aims at that top, so the whole line
        // comes into view; a negative target is clamped by vScrollTo.
        const double lineTop = part.findLineHeightToOffset(io.offset, true, scale) + (double(bottom) - lineBottom);
        vScrollTo(qint64(std::trunc(lineTop - double(margin))));
    } else if (bottom > top + getDisplayHeight() - margin) {
        vScrollTo(bottom + margin - getDisplayHeight());
    }
    if (isEditViewMode())
        return;
    const qint64 caretX = qint64(std::trunc(caret.getCaretOffset(false) +
                                            checked(part.getParent(), "paragraph")->getLeftMarginWidth() +
                                            document->getLeftMarginWidth()));
    // Positions are stored as negatives, hence the absolute value. The margin is kept on both
    // sides, as in the vertical case.
    const qint64 left = std::llabs(xDisplayPosition);
    if (left + margin >= caretX)
        hScrollTo(std::max<qint64>(caretX - margin, 0));
    else if (caretX >= left + getDisplayWidth() - margin)
        hScrollTo(std::max<qint64>(caretX + margin - getDisplayWidth(), 0));
}
