#include "platform/paint/PaintThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace PaintThreads {

namespace {

// Threads start within microseconds at start-up; a start that takes this long has failed.
constexpr int kStartMilliseconds = 30000;

} // namespace

bool keepStarted() {
    QThreadPool* pool = QThreadPool::globalInstance();
    // A thread that expired would have to be started again when the next blend comes.
    pool->setExpiryTimeout(-1);
    const int count = std::max(1, pool->maxThreadCount());
    pool->setMaxThreadCount(count);
    // Each task holds its thread until every one has arrived, so each runs on a thread of its
    // own and the pool ends up with `count` threads waiting for work.
    auto arrived = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i)
        pool->start([arrived, release] {
            arrived->release();
            release->acquire();
        });
    const bool all = arrived->tryAcquire(count, kStartMilliseconds);
    release->release(count);
    if (!all)
        qWarning("Fulgara Simulator: the drawing threads could not all be started");
    return all;
}

} // namespace PaintThreads
