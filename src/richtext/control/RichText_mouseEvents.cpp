#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "platform/gui/KeyboardState.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Qt's angle of one wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

void RichText::mousePressEvent(QMouseEvent* e) {
    EventGuard::run([this, e] {
        heldMouseButtons = e->buttons();
        pressedButton = e->button();
        const QPoint point = e->position().toPoint();
        // Shift and Control of this press, for the handlers the host calls.
        KeyboardState::Forwarding forwarding(*e);
        mousePressTaken = events.MouseDown && events.MouseDown(point.x(), point.y());
    });
}

void RichText::mouseDoubleClickEvent(QMouseEvent* e) {
    // The host counts the clicks itself, so it must see this press like the first.
    mousePressEvent(e);
}

void RichText::mouseMoveEvent(QMouseEvent* e) {
    EventGuard::run([this, e] {
        heldMouseButtons = e->buttons();
        const QPoint point = e->position().toPoint();
        KeyboardState::Forwarding forwarding(*e);
        if (e->buttons() != Qt::NoButton) {
            if (mousePressTaken && events.MouseDrag)
                events.MouseDrag(point.x(), point.y());
        } else if (events.MouseMove) {
            events.MouseMove(point.x(), point.y());
        }
    });
}

void RichText::mouseReleaseEvent(QMouseEvent* e) {
    EventGuard::run([this, e] {
        heldMouseButtons = e->buttons();
        const QPoint point = e->position().toPoint();
        KeyboardState::Forwarding forwarding(*e);
        const bool taken = mousePressTaken;
        if (e->buttons() == Qt::NoButton)
            mousePressTaken = false;
        if (taken && events.MouseUp)
            events.MouseUp(point.x(), point.y());
    });
}

void RichText::wheelEvent(QWheelEvent* e) {
    bool used = false;
    EventGuard::run([this, e, &used] {
        const QPoint point = e->position().toPoint();
        // Qt counts a turn away from the user as positive; the host's steps go down.
        const QPoint steps = -e->angleDelta() / kWheelNotch;
        KeyboardState::Forwarding forwarding(*e);
        used = events.MouseWheel && events.MouseWheel(point.x(), point.y(), steps.x(), steps.y());
    });
    // A wheel the host leaves alone may still scroll what holds the control.
    e->setAccepted(used);
}
