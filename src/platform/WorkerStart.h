#pragma once

#include <functional>
#include <thread>

class QThread;

// The one way the program starts a thread of its own. The system refuses new threads for a
// while when its task or address-space limits are used up; a refused start says so instead of
// throwing or leaving a thread object that looks started, so that its caller keeps the work
// waiting, reports it in words and starts it again once threads can start.
namespace WorkerStart {

// Runs `work` on a new thread held by `worker` (which must not hold one). False when the system
// refused the thread: `work` never runs and `worker` holds nothing.
[[nodiscard]] bool start(std::thread& worker, std::function<void()> work);

// Starts `thread`. False when the system refused it: the thread then neither runs nor has
// finished, and a later start may succeed.
[[nodiscard]] bool start(QThread& thread);

} // namespace WorkerStart
