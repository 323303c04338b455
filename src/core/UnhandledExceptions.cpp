/*
 * Passes an exception caught at an entry point to one process-wide handler, or to the debug log
 * when none is set. The handler is stored under a mutex, copied out for each exception and run on
 * the catching thread.
 */
#include "core/UnhandledExceptions.h"

#include "core/modGlobals_text.h"

#include <QDebug>
#include <QMutex>

namespace {
QMutex gMutex;
UnhandledExceptions::Handler gHandler;

void logException(const char* context, const std::exception* error) {
    if (error)
        qWarning().noquote() << context << modGlobals::TypeOfException(error)
                             << QString::fromUtf8(error->what());
    else
        qWarning().noquote() << context << "an exception of unknown kind";
}

// Returns a copy so the lock is released before the handler runs; a handler that called setHandler
// under it would deadlock, as the mutex is not recursive.
UnhandledExceptions::Handler currentHandler() {
    QMutexLocker lock(&gMutex);
    return gHandler;
}

void deliver(const UnhandledExceptions::Handler& handler, const std::exception* error) {
    if (handler)
        handler(error);
    else
        logException("Unhandled exception:", error);
}
} // namespace

void UnhandledExceptions::setHandler(Handler handler) {
    QMutexLocker lock(&gMutex);
    gHandler = std::move(handler);
}

void UnhandledExceptions::handleCurrent() noexcept {
    try {
        const Handler handler = currentHandler();
        try {
            // Rethrows the caller's exception to recover its type; with none active, this would
            // end in std::terminate.
            throw;
        } catch (const std::exception& error) {
            deliver(handler, &error);
        } catch (...) {
            deliver(handler, nullptr);
        }
    } catch (const std::exception& error) {
        logException("The handler of unhandled exceptions failed:", &error);
    } catch (...) {
        logException("The handler of unhandled exceptions failed:", nullptr);
    }
}
