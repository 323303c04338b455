#pragma once

#include "core/UnhandledExceptions.h"

// The boundary of the controls' event entry points: host code they call (paint, open,
// click handlers) may throw, and no exception may cross the Qt event loop. What escapes the
// work goes to the application's unhandled-exception handling, like that of any other entry
// point, so there is one handler to install and one fallback.
namespace EventGuard {
template <typename Work> void run(Work&& work) noexcept {
    try {
        work();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}
} // namespace EventGuard
