#pragma once

#include <exception>
#include <functional>

// The application's handling of an exception that reached an event entry point (a slot, a
// timer, a queued delivery). Exceptions never cross the Qt event loop: each entry point
// catches and hands the exception here, and the program goes on.
namespace UnhandledExceptions {
// Receives the exception; nullptr for one that is not a std::exception.
using Handler = std::function<void(const std::exception* error)>;

// Installs the application's handler; an empty one puts back the fallback, which writes the
// exception to the debug log.
void setHandler(Handler handler);

// Hands the exception being handled to the handler. Call it only inside a catch block.
// Never throws: what the handler itself throws goes to the debug log.
void handleCurrent() noexcept;
} // namespace UnhandledExceptions
