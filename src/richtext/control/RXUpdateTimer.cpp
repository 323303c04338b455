/*
 * Brings the control up to date fully at both ends of the timer's run and only as needed in
 * between.
 */
#include "richtext/control/RXUpdateTimer.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/control/RichText.h"

RXUpdateTimer::RXUpdateTimer(RichText* parent) : parentControl(parent) {
    connect(this, &QTimer::timeout, this, [this] { EventGuard::run([this] { Action(); }); });
}

RXUpdateTimer::~RXUpdateTimer() {
    parentControl = nullptr;
}

void RXUpdateTimer::start() {
    setInterval(kPeriodMs);
    QTimer::start();
    checked(parentControl, "control")->update(true, true);
}

void RXUpdateTimer::stop() {
    QTimer::stop();
    checked(parentControl, "control")->update(true, true);
}

// Calls updateDraw, not update, so a tick with nothing pending does not force a full composition.
void RXUpdateTimer::Action() {
    checked(parentControl, "control")->updateDraw();
}
