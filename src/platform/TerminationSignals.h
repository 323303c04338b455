#pragma once

#include <functional>

// Turns the termination requests of the system (SIGTERM, SIGINT, SIGHUP) into a call on the
// main thread, so that a program asked to end leaves its event loop normally and still saves
// what it saves on quit. The signal handler only writes a byte to a pipe; the call itself runs
// from the event loop. Call it once the application object exists.
namespace TerminationSignals {
// Installs the handlers once; later calls replace the callback. False when the pipe or a
// handler cannot be set up (the system's default action then stays in force).
bool install(std::function<void()> onTerminate);
} // namespace TerminationSignals
