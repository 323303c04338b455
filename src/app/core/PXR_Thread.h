#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

class QThread;

// The in-house worker thread. The owner gives it the work (the Run handler, on a worker thread)
// and hears of its progress on the main thread through two signals: HandleEvent with "Start",
// "Killed" and "Finished", and UIUpdate with each dictionary that the work passed to UpdateUI.
//
// Names and dictionaries wait in two queues, each kept in its own order. A delivery pass takes
// one name and then one dictionary per cycle until both are empty, so the two interleave by
// cycle, not by the moment of their push: with "Start", "Finished" and D1, D2 waiting, the
// owner hears Start, D1, Finished, D2. An owner must therefore not take "Finished" to mean
// that every dictionary has arrived.
//
// Owners connect to the signals with themselves as context, so a window that closed meanwhile
// receives nothing. Create the object on the main thread: deliveries run on its thread.
class PXR_Thread : public QObject {
    Q_OBJECT
public:
    using RunHandler = std::function<void(PXR_Thread& thread)>;

    // Framework thread states that State() reports.
    static constexpr int kRunning = 0;
    static constexpr int kNotRunning = 4;

    explicit PXR_Thread(QObject* parent = nullptr);
    // Asks a running work to stop and waits for it.
    ~PXR_Thread() override;

    // The work, run on the worker thread once per start. Without one a start only reports
    // "Start" and "Finished". Set it while the thread is not running.
    void setRunHandler(RunHandler handler);

    // Starts the work on a new run. A thread that is still stopping after Kill is waited for
    // first; a thread that is running and not asked to stop is left alone (returns false).
    bool Run();
    // Asks the work to stop: its next CheckPoint (or Sleep) ends it, and the run reports
    // "Killed" then "Finished". Nothing happens when the thread is not running.
    void Kill();
    // kRunning while a run is under way, else kNotRunning.
    int State() const;
    // Waits up to `msecs` (-1: without limit) for the current run to end; true when none runs.
    bool Wait(int msecs = -1);

    // For the work, on the worker thread:
    // queues `data` for UIUpdate on the main thread.
    void UpdateUI(const QVariantMap& data);
    // Ends the work here when a Kill has been asked for.
    void CheckPoint() const;
    bool KillRequested() const { return mKillRequested.load(std::memory_order_acquire); }
    // Waits `msecs` unless a Kill comes first; then a check point.
    void Sleep(int msecs) const;

    // The exception that ended the last run, or null (a run that ended normally or was killed).
    std::exception_ptr lastError() const;

signals:
    void HandleEvent(const QString& name);
    void UIUpdate(const QVariantMap& data);

private:
    class Worker;

    void Event_Run();
    void PushEvent(const QString& name);
    void PushUIUpdate(const QVariantMap& data);
    void DispatchEvents();
    void armDispatch();

    RunHandler mRunHandler;
    std::unique_ptr<Worker> mWorker;
    std::atomic<bool> mKillRequested{false};

    mutable QMutex mLock; // guards both queues, the arming flag and the last error
    std::deque<QString> arsEvents;
    std::deque<QVariantMap> arUIUpdates;
    bool mDispatchArmed = false;
    std::exception_ptr mLastError;
};
