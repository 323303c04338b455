#include "platform/WorkerStart.h"

#include <QThread>
#include <QtDebug>

#include <system_error>

namespace WorkerStart {

bool start(std::thread& worker, std::function<void()> work) {
    try {
        worker = std::thread(std::move(work));
        return true;
    } catch (const std::system_error& e) {
        qWarning("Fulgara Simulator: a thread could not be started (%s)", e.what());
        return false;
    }
}

bool start(QThread& thread) {
    thread.start();
    // A refused start leaves the thread neither running nor finished (Qt has logged why); a
    // thread that started may already have ended by now, and then reports itself finished.
    return thread.isRunning() || thread.isFinished();
}

} // namespace WorkerStart
