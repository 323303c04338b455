#include "richtext/model/RXCustomTimer.h"

#include "app/core/UnhandledExceptions.h"
#include "richtext/model/RXCustom.h"

RXCustomTimer::RXCustomTimer(RXCustom* owner) : obj(owner) {
    connect(this, &QTimer::timeout, this, [this] {
        // A firing is an entry point of the event loop: nothing thrown may cross it.
        try {
            Action();
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
}

void RXCustomTimer::Action() {
    if (obj)
        obj->callIdle();
}
