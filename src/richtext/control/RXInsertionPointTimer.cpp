/*
 * Drives the caret from a repeating Qt timer, with each timeout run through EventGuard.
 */
#include "richtext/control/RXInsertionPointTimer.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/control/RichText.h"

RXInsertionPointTimer::RXInsertionPointTimer(RichText* parent) : parentControl(parent) {
    connect(this, &QTimer::timeout, this, [this] { EventGuard::run([this] { Action(); }); });
}

void RXInsertionPointTimer::start() {
    setInterval(kPeriodMs);
    QTimer::start();
    checked(parentControl, "control")->blinkCaret(true);
    // Still true although the caret already shows: the firing at 333 ms shows it again, the one at
    // 666 ms hides it.
    state = true;
}

void RXInsertionPointTimer::stop() {
    QTimer::stop();
    checked(parentControl, "control")->blinkCaret(false);
    state = false;
}

void RXInsertionPointTimer::Action() {
    checked(parentControl, "control")->blinkCaret(state);
    state = !state;
}
