/*
 * Ties a Qt scroll bar to the rich-text control's display position. The first polish opens the bar
 * and starts watching its window; from then on a value change scrolls the target across or down,
 * and only then tells the host. The window's close, the bar's own close or its destruction ends
 * the binding, whichever comes first.
 */
#include "richtext/control/RXCScrollbar.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/control/RichText.h"

#include <QEvent>

#include <algorithm>
#include <limits>

namespace {

// Values past either end stick to that end: 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
int toSliderRange(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

RXCScrollbar::RXCScrollbar(QWidget* parent) : RXCScrollbar(Qt::Vertical, parent) {}

RXCScrollbar::RXCScrollbar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    connect(this, &QAbstractSlider::valueChanged, this, [this] { EventGuard::run([this] { Event_ValueChanged(); }); });
}

RXCScrollbar::~RXCScrollbar() {
    EventGuard::run([this] { Event_Close(); });
}

void RXCScrollbar::setTarget(RichText* control) {
    target = control;
}

void RXCScrollbar::setMaximum(qint64 value) {
    QAbstractSlider::setMaximum(toSliderRange(value));
}

void RXCScrollbar::setValue(qint64 position) {
    QAbstractSlider::setValue(toSliderRange(position));
}

void RXCScrollbar::Event_Open() {
    horizontalScroll = height() < width();
    if (events.Open)
        events.Open();
}

void RXCScrollbar::Event_Close() {
    if (closed)
        return;
    // Set before the handler runs, so a handler that closes the bar again finds the work done.
    closed = true;
    if (events.Close)
        events.Close();
    // Cleared after the Close handler, which can therefore still reach the control.
    target = nullptr;
}

void RXCScrollbar::Event_ValueChanged() {
    RichText& control = *checked(target.data(), "scroll bar's control");
    if (horizontalScroll)
        control.hScroll(value());
    else
        control.vScroll(value());
    if (events.ValueChanged)
        events.ValueChanged();
}

void RXCScrollbar::watchWindow() {
    QWidget* shownIn = window();
    if (shownIn == watchedWindow)
        return;
    if (watchedWindow)
        watchedWindow->removeEventFilter(this);
    // A bar that is its own window needs no filter: its close arrives in event().
    watchedWindow = shownIn != this ? shownIn : nullptr;
    if (watchedWindow)
        watchedWindow->installEventFilter(this);
}

bool RXCScrollbar::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !opened) {
        opened = true;
        EventGuard::run([this] {
            watchWindow();
            Event_Open();
        });
    } else if (e->type() == QEvent::ParentChange && opened) {
        // A bar handed to a control moves into it, perhaps into another window, whose
        // close is then the bar's.
        EventGuard::run([this] { watchWindow(); });
    } else if (e->type() == QEvent::Close && window() == this) {
        EventGuard::run([this] { Event_Close(); });
    }
    return QScrollBar::event(e);
}

bool RXCScrollbar::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Close && watched == watchedWindow)
        EventGuard::run([this] { Event_Close(); });
    return QScrollBar::eventFilter(watched, e);
}
