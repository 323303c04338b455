/*
 * Connects an inline picture object to the events its host subclass implements. The control calls
 * the `call...` methods, which convert coordinates, track focus and mouse state, and then raise
 * the matching virtual event. Painting has two targets: the source picture, drawn at scale 1 by
 * `open`, `updateContents` and `resetSize`, and the shown picture, redrawn when the item is
 * painted on screen. Gaining focus can start a timer whose firings come back through `callIdle`,
 * and losing focus ends it.
 */
#include "richtext/model/RXCustom.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCustomTimer.h"
#include "richtext/model/RXUtilities.h"

#include <QPainter>

#include <cmath>
#include <limits>


RXCustom::RXCustom(IRichTextControl* parent, qint64 width, qint64 height, bool newId)
    : RXPicture(parent, createNewPicture(width, height), newId, false) {
}

RXCustom::~RXCustom() = default;

void RXCustom::open() {
    // Raised before the first painting, so that state the host sets up in `Open` is there when
    // `Paint` runs.
    Open();
    QPainter g(&originalPicture);
    callPaint(g, false, 1.0);
}

void RXCustom::callPaint(QPainter& g, bool printing, double scale) {
    const QPaintDevice* device = g.device();
    // A painter that is not active has no device, and then the white fill is skipped.
    if (device)
        g.fillRect(0, 0, device->width(), device->height(), Qt::white);
    Paint(g, printing, scale);
}

bool RXCustom::PaintForegroundEvent(QPainter& g, qint64, qint64, qint64, qint64, double, double,
                                    bool printing, double scale) {
    // Printing draws straight through the given painter and leaves the shown picture untouched.
    if (printing) {
        callPaint(g, true, scale);
        return true;
    }
    // On screen the object repaints the picture the item shows, whatever it was given.
    if (g.device() == &shownPicture()) {
        // Qt allows one active painter per image, so when `g` already draws on the shown picture
        // it must be reused; a second painter could not begin.
        callPaint(g, false, scale);
    } else {
        QPainter own(&shownPicture());
        callPaint(own, false, scale);
    }
    return true;
}

void RXCustom::updateContents() {
    {
        // The inner block ends this painter before the control updates, so the picture is no
        // longer being painted on when it is used for display.
        QPainter g(&originalPicture);
        callPaint(g, false, 1.0);
    }
    control().update(true, true);
}

void RXCustom::resetSize() {
    // The base class goes first, so the painting below lands on the source picture as the reset
    // leaves it.
    RXPicture::resetSize();
    QPainter g(&originalPicture);
    callPaint(g, false, 1.0);
}

void RXCustom::callResize() {
    // No white fill here, unlike `callPaint`: the host gets the picture with its present contents.
    QPainter g(&shownPicture());
    Resize(g);
}

void RXCustom::callResized() {
    QPainter g(&shownPicture());
    Resized(g);
}

void RXCustom::callGotFocus() {
    // A host that does not implement the event counts as 0, so no timer is created.
    const qint64 period = GotFocus().value_or(0);
    if (period <= 0)
        return;
    // Replacing the pointer destroys an earlier timer, so two never run for one object.
    idleTimer = std::make_unique<RXCustomTimer>(this);
    idleTimer->setSingleShot(false);
    // Qt takes the interval as an int, so a longer period is capped: 3000000000 becomes 2147483647
    // instead of wrapping negative.
    idleTimer->start(int(std::min<qint64>(period, std::numeric_limits<int>::max())));
}

void RXCustom::callIdle() {
    const qint64 period = Idle().value_or(0);
    // The timer is checked because this method can be called while the object has none.
    if (period > 0 && idleTimer)
        idleTimer->setInterval(int(std::min<qint64>(period, std::numeric_limits<int>::max())));
}

void RXCustom::callLostFocus() {
    // The timer goes before the event is raised, so `LostFocus` already finds the object without
    // one.
    if (idleTimer) {
        idleTimer->stop();
        idleTimer.reset();
    }
    // Cleared without raising `MouseExit`; the next movement over the object raises `MouseEnter`
    // again.
    mouseInside = false;
    LostFocus();
}

void RXCustom::callMouseDown(qint64 x, qint64 y) {
    qint64 page = 0;
    qint64 lx = 0;
    qint64 ly = 0;
    getLastDrawnCoordinates(page, lx, ly);
    // The drawn position marks the picture's bottom left, so the height is added back. With the
    // picture 50 high and drawn at (100, 300), a press at (110, 260) arrives as (10, 10).
    MouseDown(x - lx, y - ly + getPictureHeight());
    const qint64 now = RXUtilities::ticks();
    // `MouseDown` has been raised by now, so the host sees the second press of a pair before the
    // double click is reported.
    if (now - iLastClickTime < RXUtilities::getDoubleClickTime())
        control().CallObjectDoubleClick(*this);
    else
        iLastClickTime = now;
}

void RXCustom::callMouseUp(qint64 x, qint64 y) {
    qint64 page = 0;
    qint64 lx = 0;
    qint64 ly = 0;
    getLastDrawnCoordinates(page, lx, ly);
    MouseUp(x - lx, y - ly + getPictureHeight());
}

bool RXCustom::callMouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY) {
    qint64 page = 0;
    qint64 lx = 0;
    qint64 ly = 0;
    getLastDrawnCoordinates(page, lx, ly);
    return MouseWheel(x - lx, y - ly + getPictureHeight(), deltaX, deltaY).value_or(false);
}

bool RXCustom::callMouseDrag(qint64 x, qint64 y) {
    // Enter, exit and move events come before the drag event. The coordinates are passed by value,
    // so the conversion there does not alter the ones used below.
    callMouseMovement(x, y);
    qint64 page = 0;
    qint64 lx = 0;
    qint64 ly = 0;
    getLastDrawnCoordinates(page, lx, ly);
    return MouseDrag(x - lx, y - ly + getPictureHeight()).value_or(false);
}

void RXCustom::callMouseMovement(qint64 x, qint64 y) {
    if (!isPointOnSamePage(x, y))
        return;
    convertToLocalCoordinates(x, y);
    const QImage& shown = getPicture();
    const bool inside = 0 <= x && x <= shown.width() && 0 <= y && y <= shown.height();
    // Enter and exit are raised only when the state changes, and the flag is set first so the
    // host's handler sees the new state.
    if (inside && !mouseInside) {
        mouseInside = true;
        MouseEnter();
    } else if (!inside && mouseInside) {
        mouseInside = false;
        MouseExit();
    }
    // Raised for points outside the picture too, so the coordinates can be negative or beyond its
    // size.
    MouseMove(x, y);
}

void RXCustom::convertToLocalCoordinates(qint64& x, qint64& y) const {
    const IRichTextControl& c = control();
    const double scale = c.getScale();
    qint64 page = 0;
    qint64 lx = 0;
    qint64 ly = 0;
    getLastDrawnCoordinates(page, lx, ly);
    int p = 0;
    int px = 0;
    int py = 0;
    c.convertDisplayToPageCoordinates(int(x), int(y), p, px, py);
    x = px;
    y = py;
    // Outside page view the drawn position is converted like the mouse point, so that both are in
    // the same coordinates before subtracting.
    if (!c.isPageViewMode()) {
        int dx = 0;
        int dy = 0;
        // Below scale 1 the drawn position is scaled first: at 0.5, 201 becomes 100.5 and is cut
        // to 100.
        if (scale < 1)
            c.convertDisplayToPageCoordinates(int(std::trunc(double(lx) * scale)),
                                              int(std::trunc(double(ly) * scale)), p, dx, dy);
        else
            c.convertDisplayToPageCoordinates(int(lx), int(ly), p, dx, dy);
        lx = dx;
        ly = dy;
    }
    x = x - lx;
    y = y - ly + getPictureHeight();
}

bool RXCustom::isPointOnSamePage(qint64 x, qint64 y) const {
    const IRichTextControl& c = control();
    // Without page view every point counts as being on the same page, and no conversion is made.
    if (!c.isPageViewMode())
        return true;
    int page = 0;
    int px = 0;
    int py = 0;
    c.convertDisplayToPageCoordinates(int(x), int(y), page, px, py);
    return page == lastDrawnPage;
}
