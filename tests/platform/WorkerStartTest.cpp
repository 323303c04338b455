/*
 * Checks that WorkerStart starts a std::thread and a QThread, and that it reports a refusal when
 * no thread can be had. The refusal is tried in a child process, since the address-space limit
 * holds for a whole process. The child tries both starts under the limit, lifts it, and starts the
 * same two objects again. Its exit code is the verdict: kCaseHeld when both halves held, 1 when
 * either did not, 2 when a limit could not be changed.
 */
#include "platform/WorkerStart.h"

#include "support/LimitedChild.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace {

// Counts its runs, as the work of a QThread.
class BodyThread final : public QThread {
public:
    explicit BodyThread(std::atomic<int>& runs) : mRuns(runs) {}

protected:
    void run() override { ++mRuns; }

private:
    std::atomic<int>& mRuns;
};

TEST(WorkerStart, StartedWorkRuns) {
    std::atomic<int> runs{0};
    std::thread worker;
    ASSERT_TRUE(WorkerStart::start(worker, [&runs] { ++runs; }));
    worker.join();
    BodyThread thread(runs);
    ASSERT_TRUE(WorkerStart::start(thread));
    ASSERT_TRUE(thread.wait());
    EXPECT_EQ(runs.load(), 2);
}

TEST(WorkerStart, RefusedStartSaysSoAndStartsOnceThreadsCanStartAgain) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("WorkerStart.DISABLED_Refused"), {}));
}

// The child's side of the test above.
TEST(WorkerStart, DISABLED_Refused) {
    constexpr long kRoom = 64;
    constexpr rlim_t kHangSeconds = 20;
    std::atomic<int> runs{0};
    BodyThread thread(runs);
    if (!LimitedChild::limitWithoutNewThreads(kRoom, kHangSeconds))
        _exit(2);
    std::thread worker;
    const bool stdStarted = WorkerStart::start(worker, [&runs] { ++runs; });
    const bool qtStarted = WorkerStart::start(thread);
    // A refusal must leave both objects as if never started, since both are used again below.
    const bool refusedCleanly = !stdStarted && !worker.joinable() && !qtStarted && !thread.isRunning() &&
                                !thread.isFinished() && runs.load() == 0;
    if (!refusedCleanly)
        fprintf(stderr, "refused: std %d (joinable %d), Qt %d (running %d), runs %d\n", stdStarted,
                worker.joinable(), qtStarted, thread.isRunning(), runs.load());
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);
    const bool stdAgain = WorkerStart::start(worker, [&runs] { ++runs; });
    if (stdAgain)
        worker.join();
    const bool qtAgain = WorkerStart::start(thread) && thread.wait();
    // The join and the wait come first, so the count is final: none from the refused starts and
    // one from each later one, 2 in all.
    const bool startedAgain = stdAgain && qtAgain && runs.load() == 2;
    if (!startedAgain)
        fprintf(stderr, "again: std %d, Qt %d, runs %d\n", stdAgain, qtAgain, runs.load());
    _exit(refusedCleanly && startedAgain ? LimitedChild::kCaseHeld : 1);
}

} // namespace
