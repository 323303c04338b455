#include "core/PXR_Thread.h"

#include "CapturedMessages.h"

#include "core/UnhandledExceptions.h"
#include "support/LimitedChild.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace {

QVariantMap update(int n) {
    return QVariantMap{{QStringLiteral("n"), n}};
}

// Records what reaches the owner, on which thread, through connections made with the owner
// as context (as a window connects).
class Owner : public QObject {
public:
    explicit Owner(PXR_Thread& thread) {
        connect(&thread, &PXR_Thread::HandleEvent, this, [this](const QString& name) {
            threads << QThread::currentThread();
            log << QStringLiteral("E:") + name;
            if (onEvent)
                onEvent(name);
        });
        connect(&thread, &PXR_Thread::UIUpdate, this, [this](const QVariantMap& data) {
            threads << QThread::currentThread();
            log << QStringLiteral("U:") + data.value(QStringLiteral("n")).toString();
            if (onUpdate)
                onUpdate(data);
        });
    }
    QStringList log;
    QList<QThread*> threads;
    std::function<void(const QString&)> onEvent;
    std::function<void(const QVariantMap&)> onUpdate;
};

// Processes events until the condition holds; false when the time room of a hang ran out.
template <typename Condition> bool waitFor(Condition condition, int msecs = 5000) {
    QDeadlineTimer deadline(TimeRoom::ms(msecs));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the thread to its end without delivering anything yet.
void runToEnd(PXR_Thread& thread) {
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(thread.Wait(TimeRoom::ms(5000)));
}

// One delivery pass, and only what it delivers.
void deliverOnePass(PXR_Thread& thread) {
    QCoreApplication::sendPostedEvents(&thread, QEvent::MetaCall);
}

const QStringList kStartFinished = {QStringLiteral("E:Start"), QStringLiteral("E:Finished")};
const QStringList kStartKilledFinished = {QStringLiteral("E:Start"), QStringLiteral("E:Killed"),
                                          QStringLiteral("E:Finished")};

class RecordedUnhandled {
public:
    RecordedUnhandled() {
        UnhandledExceptions::setHandler([this](const std::exception* e) {
            messages << (e ? QString::fromUtf8(e->what()) : QStringLiteral("?"));
        });
    }
    ~RecordedUnhandled() { UnhandledExceptions::setHandler({}); }
    QStringList messages;
};

TEST(PXR_Thread, WithoutWorkReportsStartAndFinishedOnTheMainThread) {
    PXR_Thread thread;
    Owner owner(thread);
    EXPECT_EQ(thread.State(), PXR_Thread::kNotRunning);
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 2; }));
    EXPECT_EQ(owner.log, kStartFinished);
    for (QThread* t : owner.threads)
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
    EXPECT_EQ(thread.State(), PXR_Thread::kNotRunning);
}

TEST(PXR_Thread, WorkRunsOnTheWorkerAndItsUpdatesFollowInOrderInOnePass) {
    PXR_Thread thread;
    Owner owner(thread);
    QThread* workThread = nullptr;
    thread.setRunHandler([&](PXR_Thread& self) {
        workThread = QThread::currentThread();
        for (int n = 1; n <= 3; ++n)
            self.UpdateUI(update(n));
    });
    runToEnd(thread);
    EXPECT_TRUE(owner.log.isEmpty()); // nothing arrives outside the main thread's event loop
    deliverOnePass(thread);
    EXPECT_EQ(owner.log, (QStringList{"E:Start", "U:1", "E:Finished", "U:2", "U:3"}));
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(thread.lastError(), nullptr);

    // A pass that finds nothing raises nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.log.size(), 5);
}

// Names and updates come from two queues, one of each per cycle of a pass, whatever the order
// of their pushes.
TEST(PXR_Thread, NamesAndUpdatesAlternateOnePerCycle) {
    const struct {
        int updates;
        bool throws;
        QStringList delivered;
    } cases[] = {
        {0, false, {"E:Start", "E:Finished"}},
        {2, false, {"E:Start", "U:1", "E:Finished", "U:2"}},
        {3, false, {"E:Start", "U:1", "E:Finished", "U:2", "U:3"}},
        {1, true, {"E:Start", "U:1", "E:Killed", "E:Finished"}},
        {3, true, {"E:Start", "U:1", "E:Killed", "U:2", "E:Finished", "U:3"}},
    };
    for (const auto& c : cases) {
        PXR_Thread thread;
        Owner owner(thread);
        thread.setRunHandler([&c](PXR_Thread& self) {
            for (int n = 1; n <= c.updates; ++n)
                self.UpdateUI(update(n));
            if (c.throws)
                throw std::runtime_error("work failed");
        });
        runToEnd(thread);
        deliverOnePass(thread);
        EXPECT_EQ(owner.log, c.delivered) << c.updates << (c.throws ? " throwing" : "");
    }
}

TEST(PXR_Thread, UpdateQueuedAfterTheRunComesInTheSamePass) {
    PXR_Thread thread;
    Owner owner(thread);
    thread.setRunHandler([](PXR_Thread& self) { self.UpdateUI(update(1)); });
    runToEnd(thread);
    thread.UpdateUI(update(2)); // after the run's "Finished", before the pass
    deliverOnePass(thread);
    EXPECT_EQ(owner.log, (QStringList{"E:Start", "U:1", "E:Finished", "U:2"}));
}

TEST(PXR_Thread, ItemPushedDuringAPassIsDeliveredByIt) {
    PXR_Thread thread;
    Owner owner(thread);
    owner.onUpdate = [&](const QVariantMap& data) {
        if (data.value(QStringLiteral("n")).toInt() == 1)
            thread.UpdateUI(update(3));
    };
    thread.setRunHandler([](PXR_Thread& self) {
        self.UpdateUI(update(1));
        self.UpdateUI(update(2));
    });
    runToEnd(thread);
    deliverOnePass(thread);
    EXPECT_EQ(owner.log, (QStringList{"E:Start", "U:1", "E:Finished", "U:2", "U:3"}));
}

TEST(PXR_Thread, WorkEndingWithAnExceptionIsKeptAndLogged) {
    RecordedUnhandled unhandled;
    CapturedMessages debugLog;
    PXR_Thread thread;
    Owner owner(thread);
    thread.setRunHandler([](PXR_Thread&) { throw std::runtime_error("disk full"); });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 3; }));
    EXPECT_EQ(owner.log, kStartKilledFinished);

    ASSERT_NE(thread.lastError(), nullptr);
    EXPECT_THROW(std::rethrow_exception(thread.lastError()), std::runtime_error);
    EXPECT_TRUE(debugLog.contains(QStringLiteral("disk full")));
    EXPECT_TRUE(unhandled.messages.isEmpty()); // it surfaces nowhere else
}

TEST(PXR_Thread, KillEndsTheWorkAtItsNextCheckPoint) {
    PXR_Thread thread;
    Owner owner(thread);
    std::atomic<bool> gotPastKill{false};
    // The work's own end, which only a kill that was not heard lets it reach: it shows as
    // gotPastKill, whatever the machine's speed.
    constexpr int kSafetyMs = 10000;
    thread.setRunHandler([&](PXR_Thread& self) {
        QDeadlineTimer safety(TimeRoom::ms(kSafetyMs));
        while (!safety.hasExpired()) {
            // Work that handles its own errors must not swallow the kill.
            try {
                self.Sleep(5);
            } catch (const std::exception&) {
            }
        }
        gotPastKill = true;
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return !owner.log.isEmpty(); }));
    EXPECT_EQ(thread.State(), PXR_Thread::kRunning);
    EXPECT_EQ(thread.Run(), PXR_Thread::RunResult::AlreadyRunning); // already running: left alone

    thread.Kill();
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 3; }, 2 * kSafetyMs));
    EXPECT_EQ(owner.log, kStartKilledFinished);
    EXPECT_FALSE(gotPastKill);
    EXPECT_EQ(thread.lastError(), nullptr); // a kill is no error
    EXPECT_TRUE(thread.Wait(TimeRoom::ms(2000)));
    EXPECT_EQ(thread.State(), PXR_Thread::kNotRunning);
}

// A restart never waits for the run it stops: the stopped run goes on until its own next check
// point, and nothing of it (no name, no dictionary, no error) reaches the owner afterwards.
TEST(PXR_Thread, RunAfterKillStartsAtOnceAndTheOldRunIsHeardOfNoMore) {
    PXR_Thread::WaitForStoppingRuns(); // what earlier tests left
    PXR_Thread thread;
    Owner owner(thread);
    std::atomic<int> runs{0};
    std::atomic<bool> firstReleased{false};
    std::atomic<bool> firstEnded{false};
    thread.setRunHandler([&](PXR_Thread& self) {
        if (++runs == 1) {
            // Deaf to the kill until released, as a long query is.
            while (!firstReleased)
                QThread::yieldCurrentThread();
            self.UpdateUI(update(1));
            firstEnded = true;
            throw std::runtime_error("late failure of the stopped run");
        }
        self.UpdateUI(update(2));
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return !owner.log.isEmpty(); }));
    thread.Kill();
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started); // at once, while the first run is still in its work
    EXPECT_FALSE(firstEnded);
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 4; }));
    // How names and updates interleave depends on when the passes run.
    EXPECT_EQ(owner.log.filter(QStringLiteral("E:")), (QStringList{"E:Start", "E:Start", "E:Finished"}));
    EXPECT_EQ(owner.log.filter(QStringLiteral("U:")), QStringList{"U:2"});
    EXPECT_TRUE(waitFor([] { return PXR_Thread::RunsUnderWay() == 1; })); // the stopped one

    firstReleased = true;
    PXR_Thread::WaitForStoppingRuns();
    EXPECT_TRUE(firstEnded);
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.log.size(), 4);
    EXPECT_EQ(thread.lastError(), nullptr);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(PXR_Thread::RunsUnderWay(), 0);
}

TEST(PXR_Thread, AFinishedRunMayBeFollowedFromItsFinishedNotice) {
    PXR_Thread thread;
    Owner owner(thread);
    int starts = 0;
    owner.onEvent = [&](const QString& name) {
        if (name == QLatin1String("Finished") && ++starts < 3) {
            EXPECT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
        }
    };
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 6; }));
    EXPECT_EQ(owner.log,
              (QStringList{"E:Start", "E:Finished", "E:Start", "E:Finished", "E:Start", "E:Finished"}));
}

TEST(PXR_Thread, KillWhenNotRunningDoesNothing) {
    PXR_Thread thread;
    Owner owner(thread);
    thread.Kill();
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 2; }));
    EXPECT_EQ(owner.log, kStartFinished);
}

TEST(PXR_Thread, ClosedOwnerReceivesNothing) {
    PXR_Thread thread;
    auto closing = std::make_unique<QObject>();
    int reachedClosed = 0;
    QObject::connect(&thread, &PXR_Thread::HandleEvent, closing.get(),
                     [&](const QString&) { ++reachedClosed; });
    QObject::connect(&thread, &PXR_Thread::UIUpdate, closing.get(),
                     [&](const QVariantMap&) { ++reachedClosed; });
    // A window that stays open shows that the deliveries do take place.
    Owner open(thread);
    thread.setRunHandler([](PXR_Thread& self) { self.UpdateUI(update(1)); });
    runToEnd(thread);
    EXPECT_TRUE(open.log.isEmpty());
    closing.reset(); // the window closed while its events waited
    ASSERT_TRUE(waitFor([&] { return open.log.size() == 3; }));
    EXPECT_EQ(reachedClosed, 0);
}

TEST(PXR_Thread, DeletedThreadDropsWhatIsQueued) {
    QObject window;
    QStringList log;
    auto* thread = new PXR_Thread(&window);
    QObject::connect(thread, &PXR_Thread::HandleEvent, &window, [&](const QString& name) { log << name; });
    thread->setRunHandler([](PXR_Thread& self) {
        self.Sleep(20);
        self.UpdateUI(update(1));
    });
    ASSERT_EQ(thread->Run(), PXR_Thread::RunResult::Started);
    delete thread; // asks the work to stop; its queued deliveries go with it
    PXR_Thread::WaitForStoppingRuns();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
}

// Destroying the thread object (its window closed) does not wait for the work, which still
// runs on its own thread object to its next check point; the quit waits for it.
TEST(PXR_Thread, DestroyingDoesNotWaitAndTheQuitWaitsForTheStoppingRun) {
    PXR_Thread::WaitForStoppingRuns();
    std::atomic<bool> release{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> sawKill{false};
    auto thread = std::make_unique<PXR_Thread>();
    thread->setRunHandler([&](PXR_Thread& self) {
        while (!release)
            QThread::yieldCurrentThread();
        sawKill = self.KillRequested();
        try {
            self.CheckPoint();
        } catch (...) {
            stopped = true;
            throw;
        }
    });
    ASSERT_EQ(thread->Run(), PXR_Thread::RunResult::Started);
    thread.reset();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(PXR_Thread::RunsUnderWay(), 1);
    release = true;
    PXR_Thread::WaitForStoppingRuns();
    EXPECT_TRUE(sawKill);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(PXR_Thread::RunsUnderWay(), 0);
}

// At quit every run still going is asked to stop, also one whose owner is still there.
TEST(PXR_Thread, TheQuitStopsRunsStillGoing) {
    PXR_Thread thread;
    Owner owner(thread);
    thread.setRunHandler([](PXR_Thread& self) {
        for (;;)
            self.Sleep(1);
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    PXR_Thread::WaitForStoppingRuns();
    EXPECT_EQ(thread.State(), PXR_Thread::kNotRunning);
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 3; }));
    EXPECT_EQ(owner.log, kStartKilledFinished);
}

TEST(PXR_Thread, HandlerMayCloseTheOwnerAndTheThreadWithIt) {
    auto window = std::make_unique<QObject>();
    QStringList log;
    auto* thread = new PXR_Thread(window.get());
    QObject::connect(thread, &PXR_Thread::HandleEvent, window.get(), [&](const QString& name) {
        log << name;
        window.reset();
    });
    ASSERT_EQ(thread->Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(thread->Wait(TimeRoom::ms(5000)));
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList{QStringLiteral("Start")});
}

TEST(PXR_Thread, FailingHandlerGoesToTheUnhandledHandlingAndTheRestStillArrives) {
    RecordedUnhandled unhandled;
    PXR_Thread thread;
    Owner owner(thread);
    owner.onEvent = [](const QString& name) {
        if (name == QLatin1String("Start"))
            throw std::logic_error("handler failed");
    };
    thread.setRunHandler([](PXR_Thread& self) { self.UpdateUI(update(1)); });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return owner.log.size() == 3; }));
    // The failure ends its cycle before the update; the next pass starts with the next name.
    EXPECT_EQ(owner.log, (QStringList{"E:Start", "E:Finished", "U:1"}));
    EXPECT_EQ(unhandled.messages, QStringList{QStringLiteral("handler failed")});
}

TEST(PXR_Thread, HandlerMayKillAndWaitWhileTheWorkIsPushing) {
    PXR_Thread thread;
    Owner owner(thread);
    bool waited = false;
    owner.onUpdate = [&](const QVariantMap& data) {
        if (data.value(QStringLiteral("n")).toInt() == 1) {
            thread.Kill();
            waited = thread.Wait(TimeRoom::ms(5000));
        }
    };
    thread.setRunHandler([](PXR_Thread& self) {
        for (int n = 1;; ++n) {
            self.UpdateUI(update(n));
            self.Sleep(1);
        }
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(waitFor([&] { return owner.log.contains(QStringLiteral("E:Finished")); }));
    EXPECT_TRUE(waited); // a worker pushing while the handler runs is not held up by it
    QStringList names = owner.log.filter(QStringLiteral("E:"));
    EXPECT_EQ(names, kStartKilledFinished);
}

TEST(PXR_Thread, ARefusedStartLeavesNoRunAndTheNextStartRuns) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("PXR_Thread.DISABLED_Refused"), {}));
}

// The child's side of the test above: no new thread can start, and then they can again.
TEST(PXR_Thread, DISABLED_Refused) {
    constexpr long kRoom = 64;
    constexpr rlim_t kHangSeconds = 20;
    PXR_Thread thread;
    Owner owner(thread);
    std::atomic<int> runs{0};
    thread.setRunHandler([&runs](PXR_Thread& self) {
        ++runs;
        self.UpdateUI(update(1));
    });
    if (!LimitedChild::limitWithoutNewThreads(kRoom, kHangSeconds))
        _exit(2);
    const PXR_Thread::RunResult refused = thread.Run();
    QCoreApplication::processEvents();
    // Nothing of the refused start is left: no run, nothing to wait for, nothing heard.
    const bool refusedCleanly = refused == PXR_Thread::RunResult::Refused &&
                                thread.State() == PXR_Thread::kNotRunning && PXR_Thread::RunsUnderWay() == 0 &&
                                thread.Wait(0) && owner.log.isEmpty() && runs.load() == 0;
    if (!refusedCleanly)
        fprintf(stderr, "refused: result %d, state %d, runs under way %d, heard %s, runs %d\n", int(refused),
                thread.State(), PXR_Thread::RunsUnderWay(), qPrintable(owner.log.join(u',')), runs.load());
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);
    const PXR_Thread::RunResult again = thread.Run();
    const bool ranAgain = again == PXR_Thread::RunResult::Started &&
                          waitFor([&] { return owner.log.size() == 3; }) &&
                          owner.log.first() == QStringLiteral("E:Start") &&
                          owner.log.contains(QStringLiteral("U:1")) &&
                          owner.log.contains(QStringLiteral("E:Finished")) && runs.load() == 1 &&
                          thread.Wait(TimeRoom::ms(5000)) && thread.State() == PXR_Thread::kNotRunning &&
                          waitFor([] { return PXR_Thread::RunsUnderWay() == 0; });
    if (!ranAgain)
        fprintf(stderr, "again: result %d, heard %s, runs %d\n", int(again), qPrintable(owner.log.join(u',')),
                runs.load());
    _exit(refusedCleanly && ranAgain ? LimitedChild::kCaseHeld : 1);
}

} // namespace
