#pragma once

#include <exception>
#include <functional>

// The boundary of the controls' event entry points: host code they call (paint, open,
// click handlers) may throw, and no exception may cross the Qt event loop.
namespace EventGuard {
// Receives an exception that reached a control's entry point; nullptr for one that is
// not a std::exception. The application installs its unhandled-exception handling here;
// until then the exception is written to the debug log.
using Handler = std::function<void(const std::exception* error)>;
void setUnhandledExceptionHandler(Handler handler);

// Hands an exception to the installed handler; never throws.
void report(const std::exception* error) noexcept;

template <typename Work> void run(Work&& work) noexcept {
    try {
        work();
    } catch (const std::exception& error) {
        report(&error);
    } catch (...) {
        report(nullptr);
    }
}
} // namespace EventGuard
