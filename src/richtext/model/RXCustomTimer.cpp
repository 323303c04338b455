#include "richtext/model/RXCustomTimer.h"

#include "core/EventGuard.h"
#include "richtext/model/RXCustom.h"

RXCustomTimer::RXCustomTimer(RXCustom* owner) : obj(owner) {
    // A firing is an entry point of the event loop: nothing thrown may cross it.
    connect(this, &QTimer::timeout, this, [this] { EventGuard::run([this] { Action(); }); });
}

void RXCustomTimer::Action() {
    if (obj)
        obj->callIdle();
}
