#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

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
// Every start is a run of its own. Nothing waits for a run to stop: Run after Kill starts the
// next run at once, and destroying the object asks its run to stop and returns. A run that was
// superseded or orphaned so goes on to its next check point, but from the moment a newer run
// starts (or the object goes) nothing of it reaches the owner: no name, no dictionary, no
// error. The work therefore receives a thread object of its own run, valid to the run's end,
// and must reach the owner only through it.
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
    // Asks a running work to stop and returns without waiting for it.
    ~PXR_Thread() override;

    // The work, run on a worker thread once per start; each start takes the handler set at that
    // moment. Without one a start only reports "Start" and "Finished".
    void setRunHandler(RunHandler handler);

    // What Run did.
    enum class RunResult {
        Started,        // a new run is under way
        AlreadyRunning, // the latest run goes on and was not asked to stop: left alone
        Refused,        // the system refused the thread: nothing started and nothing changed
    };
    // Starts a new run. A run that was asked to stop is left to end on its own and is heard of
    // no more; a run that is going and not asked to stop is left alone. A refused start leaves
    // the object as it was before the call (the latest run, if any, is still the one heard of,
    // and none is added to RunsUnderWay), so the owner can say so and the next Run may start.
    [[nodiscard]] RunResult Run();
    // Asks the work to stop: its next CheckPoint (or Sleep) ends it, and the run reports
    // "Killed" then "Finished" unless a newer run has started. Nothing happens when no run goes.
    void Kill();
    // kRunning while the latest run is under way, even when asked to stop, else kNotRunning.
    int State() const;
    // Waits up to `msecs` (-1: without limit) for the latest run to end; true when none runs.
    bool Wait(int msecs = -1);

    // At quit, after the event loop has ended: asks every run still under way, of any thread
    // object alive or gone, to stop, and waits until all have ended.
    static void WaitForStoppingRuns();
    // How many runs have not yet ended, of every thread object.
    static int RunsUnderWay();

    // For the work, on the worker thread (through the object the handler receives):
    // queues `data` for UIUpdate on the main thread.
    void UpdateUI(const QVariantMap& data);
    // Ends the work here when a Kill has been asked for.
    void CheckPoint() const;
    bool KillRequested() const;
    // Waits `msecs` unless a Kill comes first; then a check point.
    void Sleep(int msecs) const;

    // The exception that ended the latest run, or null (a run that ended normally or was killed).
    std::exception_ptr lastError() const;

signals:
    void HandleEvent(const QString& name);
    void UIUpdate(const QVariantMap& data);

private:
    struct Core;
    struct RunState;
    class Worker;

    // The run's own side, made on the worker for the handler.
    PXR_Thread(std::shared_ptr<Core> core, std::shared_ptr<RunState> run);

    // This object's run: its own on the run's side, the latest on the owner's.
    std::shared_ptr<RunState> run() const;
    void DispatchEvents();

    std::shared_ptr<Core> mCore;
    std::shared_ptr<RunState> mRunSide; // set only on a run's side
    RunHandler mRunHandler;
    QPointer<QThread> mWorker; // the latest run's thread, while it exists
};
