#include "core/PXR_Thread.h"

#include "core/UnhandledExceptions.h"
#include "core/modGlobals_text.h"
#include "platform/WorkerStart.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <set>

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

struct PXR_Thread::RunState {
    quint64 number = 0;
    std::atomic<bool> kill{false};
    std::atomic<bool> ended{false};
};

// What the owner and its runs share. It outlives the owner as long as a run holds it, so a
// run whose owner is gone still has somewhere to push (into nothing).
struct PXR_Thread::Core {
    QMutex lock; // guards everything below
    PXR_Thread* owner = nullptr;
    quint64 latest = 0; // the number of the latest run; only its pushes are kept
    std::shared_ptr<RunState> current;
    std::deque<QString> events;
    std::deque<QVariantMap> updates;
    bool armed = false;
    std::exception_ptr lastError;

    bool accepts(const RunState& run) const { return owner && run.number == latest; }

    void push(const RunState& run, const QString& name) {
        QMutexLocker locker(&lock);
        if (!accepts(run))
            return;
        events.push_back(name);
        arm();
    }

    void push(quint64 runNumber, const QVariantMap& data) {
        QMutexLocker locker(&lock);
        if (!owner || runNumber != latest)
            return;
        updates.push_back(data);
        arm();
    }

    // With the lock held. One delivery per burst: pushes made before the pass finds both
    // queues empty ride on it. The owner cannot go meanwhile: its destructor takes the lock.
    void arm() {
        if (armed || !owner)
            return;
        armed = true;
        QMetaObject::invokeMethod(owner, &PXR_Thread::DispatchEvents, Qt::QueuedConnection);
    }
};

// One run's thread. It belongs to the main thread's registry, not to the thread object, so a
// run outlives an owner that went and the quit can still wait for it.
class PXR_Thread::Worker final : public QThread {
public:
    Worker(std::shared_ptr<Core> core, std::shared_ptr<RunState> run, RunHandler handler)
        : mCore(std::move(core)), mRun(std::move(run)), mHandler(std::move(handler)) {
        QMutexLocker lock(&registryLock());
        registry().insert(this);
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }
    ~Worker() override {
        QMutexLocker lock(&registryLock());
        registry().erase(this);
    }

    void askToStop() { mRun->kill.store(true, std::memory_order_release); }

    static QMutex& registryLock() {
        static QMutex lock;
        return lock;
    }
    static std::set<Worker*>& registry() {
        static std::set<Worker*> workers;
        return workers;
    }

protected:
    void run() override {
        PXR_Thread side(mCore, mRun);
        mCore->push(*mRun, kStart);
        if (mHandler) {
            try {
                mHandler(side);
            } catch (const ThreadKilled&) {
                mCore->push(*mRun, kKilled);
            } catch (...) {
                // Kept for the owner and logged; the run still ends in "Killed" and "Finished".
                const std::exception_ptr error = std::current_exception();
                {
                    QMutexLocker lock(&mCore->lock);
                    if (mCore->accepts(*mRun))
                        mCore->lastError = error;
                }
                logRunError(error);
                mCore->push(*mRun, kKilled);
            }
        }
        // Ended before "Finished" can arrive, so that an owner who hears it may start again.
        mRun->ended.store(true, std::memory_order_release);
        mCore->push(*mRun, kFinished);
    }

private:
    std::shared_ptr<Core> mCore;
    std::shared_ptr<RunState> mRun;
    RunHandler mHandler;
};

PXR_Thread::PXR_Thread(QObject* parent) : QObject(parent), mCore(std::make_shared<Core>()) {
    mCore->owner = this;
}

PXR_Thread::PXR_Thread(std::shared_ptr<Core> core, std::shared_ptr<RunState> run)
    : mCore(std::move(core)), mRunSide(std::move(run)) {
}

PXR_Thread::~PXR_Thread() {
    if (mRunSide)
        return;
    QMutexLocker lock(&mCore->lock);
    mCore->owner = nullptr;
    if (mCore->current)
        mCore->current->kill.store(true, std::memory_order_release);
    mCore->events.clear();
    mCore->updates.clear();
}

void PXR_Thread::setRunHandler(RunHandler handler) {
    mRunHandler = std::move(handler);
}

PXR_Thread::RunResult PXR_Thread::Run() {
    if (mRunSide)
        return RunResult::AlreadyRunning;
    const std::shared_ptr<RunState> previous = run();
    if (previous && !previous->ended.load(std::memory_order_acquire) &&
        !previous->kill.load(std::memory_order_acquire))
        return RunResult::AlreadyRunning;
    auto next = std::make_shared<RunState>();
    // Held across the start, so that the new run's first push waits until the run is the
    // latest; a refused start then has changed nothing of what the owner hears.
    QMutexLocker lock(&mCore->lock);
    next->number = mCore->latest + 1;
    auto worker = std::make_unique<Worker>(mCore, next, mRunHandler);
    if (!WorkerStart::start(*worker))
        return RunResult::Refused; // never ran: it leaves the registry as it goes
    // From here on nothing of an earlier run is delivered: what waits is dropped, and its
    // later pushes carry an old number.
    mCore->latest = next->number;
    mCore->current = next;
    mCore->events.clear();
    mCore->updates.clear();
    mCore->lastError = nullptr;
    mWorker = worker.release(); // deletes itself once finished
    return RunResult::Started;
}

void PXR_Thread::Kill() {
    const std::shared_ptr<RunState> r = run();
    if (!r || r->ended.load(std::memory_order_acquire))
        return;
    r->kill.store(true, std::memory_order_release);
}

int PXR_Thread::State() const {
    const std::shared_ptr<RunState> r = run();
    return r && !r->ended.load(std::memory_order_acquire) ? kRunning : kNotRunning;
}

bool PXR_Thread::Wait(int msecs) {
    if (mRunSide || !mWorker)
        return true;
    return mWorker->wait(msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs));
}

void PXR_Thread::WaitForStoppingRuns() {
    std::set<Worker*> workers;
    {
        QMutexLocker lock(&Worker::registryLock());
        workers = Worker::registry();
    }
    for (Worker* worker : workers)
        worker->askToStop();
    for (Worker* worker : workers) {
        worker->wait();
        // The loop that would delete it on its "finished" may never run again.
        delete worker;
    }
}

int PXR_Thread::RunsUnderWay() {
    QMutexLocker lock(&Worker::registryLock());
    return int(std::count_if(Worker::registry().begin(), Worker::registry().end(),
                             [](const Worker* worker) { return worker->isRunning(); }));
}

std::shared_ptr<PXR_Thread::RunState> PXR_Thread::run() const {
    if (mRunSide)
        return mRunSide;
    QMutexLocker lock(&mCore->lock);
    return mCore->current;
}

void PXR_Thread::UpdateUI(const QVariantMap& data) {
    quint64 number = 0;
    if (mRunSide) {
        number = mRunSide->number;
    } else {
        QMutexLocker lock(&mCore->lock);
        number = mCore->latest;
    }
    mCore->push(number, data);
}

bool PXR_Thread::KillRequested() const {
    const std::shared_ptr<RunState> r = run();
    return r && r->kill.load(std::memory_order_acquire);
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
    QMutexLocker lock(&mCore->lock);
    return mCore->lastError;
}

void PXR_Thread::DispatchEvents() {
    const QPointer<PXR_Thread> self(this);
    Core& core = *mCore;
    try {
        for (;;) {
            // Each item is taken under the lock and raised after it, so a handler that kills
            // and waits for the worker cannot block a worker that is pushing.
            std::optional<QString> name;
            {
                QMutexLocker lock(&core.lock);
                name = takeFirst(core.events);
            }
            if (name) {
                emit HandleEvent(*name);
                if (!self)
                    return; // a handler closed the owner, and this thread with it
            }
            std::optional<QVariantMap> data;
            {
                QMutexLocker lock(&core.lock);
                data = takeFirst(core.updates);
            }
            if (data) {
                emit UIUpdate(*data);
                if (!self)
                    return;
            }
            // Checked after raising, so what a handler pushed meanwhile rides on this pass.
            QMutexLocker lock(&core.lock);
            if (core.events.empty() && core.updates.empty()) {
                core.armed = false;
                return;
            }
        }
    } catch (...) {
        UnhandledExceptions::handleCurrent();
        if (!self)
            return;
        // The rest goes on in a fresh pass rather than waiting for a push that may never come:
        // the owner relies on "Finished" to leave its busy state.
        QMutexLocker lock(&core.lock);
        core.armed = false;
        if (!core.events.empty() || !core.updates.empty())
            core.arm();
    }
}
