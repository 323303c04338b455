#include "app/core/PXR_Thread.h"

#include "app/core/UnhandledExceptions.h"
#include "app/core/modGlobals_text.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {
// Ends the work at a check point after a Kill. Deliberately not a std::exception: work that
// catches std::exception for its own errors must not swallow the kill.
struct ThreadKilled {};

const QString kStart = QStringLiteral("Start");
const QString kKilled = QStringLiteral("Killed");
const QString kFinished = QStringLiteral("Finished");

void logRunError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning().noquote() << "PXR_Thread: the work ended with" << modGlobals::TypeOfException(e)
                             << QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << "PXR_Thread: the work ended with an exception of unknown kind";
    }
}

template <typename T> std::optional<T> takeFirst(std::deque<T>& queue) {
    if (queue.empty())
        return std::nullopt;
    std::optional<T> first(std::move(queue.front()));
    queue.pop_front();
    return first;
}
} // namespace

class PXR_Thread::Worker final : public QThread {
public:
    explicit Worker(PXR_Thread& owner) : mOwner(owner) {}

protected:
    void run() override { mOwner.Event_Run(); }

private:
    PXR_Thread& mOwner;
};

PXR_Thread::PXR_Thread(QObject* parent) : QObject(parent) {
}

PXR_Thread::~PXR_Thread() {
    Kill();
    Wait();
}

void PXR_Thread::setRunHandler(RunHandler handler) {
    mRunHandler = std::move(handler);
}

bool PXR_Thread::Run() {
    if (mWorker && mWorker->isRunning()) {
        if (!KillRequested())
            return false;
        mWorker->wait();
    }
    mKillRequested.store(false, std::memory_order_release);
    {
        QMutexLocker lock(&mLock);
        mLastError = nullptr;
    }
    if (!mWorker)
        mWorker = std::make_unique<Worker>(*this);
    mWorker->start();
    return true;
}

void PXR_Thread::Kill() {
    if (State() != kRunning)
        return;
    mKillRequested.store(true, std::memory_order_release);
    mWorker->requestInterruption();
}

int PXR_Thread::State() const {
    return mWorker && mWorker->isRunning() ? kRunning : kNotRunning;
}

bool PXR_Thread::Wait(int msecs) {
    if (!mWorker)
        return true;
    return mWorker->wait(msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs));
}

void PXR_Thread::UpdateUI(const QVariantMap& data) {
    PushUIUpdate(data);
}

void PXR_Thread::CheckPoint() const {
    if (KillRequested())
        throw ThreadKilled{};
}

void PXR_Thread::Sleep(int msecs) const {
    // Short slices, so that a Kill ends a long sleep promptly.
    constexpr int kSliceMs = 10;
    QDeadlineTimer deadline(std::max(msecs, 0));
    while (!KillRequested() && !deadline.hasExpired())
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kSliceMs, deadline.remainingTime())));
    CheckPoint();
}

std::exception_ptr PXR_Thread::lastError() const {
    QMutexLocker lock(&mLock);
    return mLastError;
}

void PXR_Thread::Event_Run() {
    PushEvent(kStart);
    if (mRunHandler) {
        try {
            mRunHandler(*this);
        } catch (const ThreadKilled&) {
            PushEvent(kKilled);
        } catch (...) {
            // Kept for the owner and logged; the run still ends in "Killed" and "Finished".
            const std::exception_ptr error = std::current_exception();
            {
                QMutexLocker lock(&mLock);
                mLastError = error;
            }
            logRunError(error);
            PushEvent(kKilled);
        }
    }
    PushEvent(kFinished);
}

void PXR_Thread::PushEvent(const QString& name) {
    QMutexLocker lock(&mLock);
    arsEvents.push_back(name);
    armDispatch();
}

void PXR_Thread::PushUIUpdate(const QVariantMap& data) {
    QMutexLocker lock(&mLock);
    arUIUpdates.push_back(data);
    armDispatch();
}

// Called with mLock held. One delivery per burst: pushes made before the pass finds both
// queues empty ride on it.
void PXR_Thread::armDispatch() {
    if (mDispatchArmed)
        return;
    mDispatchArmed = true;
    QMetaObject::invokeMethod(this, &PXR_Thread::DispatchEvents, Qt::QueuedConnection);
}

void PXR_Thread::DispatchEvents() {
    const QPointer<PXR_Thread> self(this);
    try {
        for (;;) {
            // Each item is taken under the lock and raised after it, so a handler that kills
            // and waits for the worker cannot block a worker that is pushing.
            std::optional<QString> name;
            {
                QMutexLocker lock(&mLock);
                name = takeFirst(arsEvents);
            }
            if (name) {
                emit HandleEvent(*name);
                if (!self)
                    return; // a handler closed the owner, and this thread with it
            }
            std::optional<QVariantMap> data;
            {
                QMutexLocker lock(&mLock);
                data = takeFirst(arUIUpdates);
            }
            if (data) {
                emit UIUpdate(*data);
                if (!self)
                    return;
            }
            // Checked after raising, so what a handler pushed meanwhile rides on this pass.
            QMutexLocker lock(&mLock);
            if (arsEvents.empty() && arUIUpdates.empty()) {
                mDispatchArmed = false;
                return;
            }
        }
    } catch (...) {
        UnhandledExceptions::handleCurrent();
        if (!self)
            return;
        // The rest goes on in a fresh pass rather than waiting for a push that may never come:
        // the owner relies on "Finished" to leave its busy state.
        QMutexLocker lock(&mLock);
        mDispatchArmed = false;
        if (!arsEvents.empty() || !arUIUpdates.empty())
            armDispatch();
    }
}
