#include "app/controls/EventGuard.h"

#include <QDebug>

namespace {
EventGuard::Handler& installedHandler() {
    static EventGuard::Handler handler;
    return handler;
}
} // namespace

void EventGuard::setUnhandledExceptionHandler(Handler handler) {
    installedHandler() = std::move(handler);
}

void EventGuard::report(const std::exception* error) noexcept {
    try {
        if (installedHandler()) {
            installedHandler()(error);
            return;
        }
        qWarning().noquote() << "unhandled exception in a control:" << (error ? error->what() : "unknown");
    } catch (...) {
        // The handler of last resort failed; there is nobody left to tell.
    }
}
