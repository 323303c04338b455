#include "platform/gui/TickCounter.h"

#include "platform/gui/FakeTickCounter.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

// The ticks counted are held between the time that surely passed between the two readings and
// the time around them, however long a busy machine took for either.
TEST(TickCounterTest, MonotonicCounterCountsSixtiethsOfASecond) {
    const TickCounter& counter = TickCounter::instance();
    QElapsedTimer around;
    around.start();
    const qint64 before = counter.ticks();
    QElapsedTimer between;
    between.start();
    QThread::msleep(60);
    const qint64 surely = between.elapsed();
    const qint64 after = counter.ticks();
    const qint64 atMost = around.elapsed();
    // A tick is a sixtieth of a second; the readings and the timers each drop a fraction.
    EXPECT_GE(after - before, surely * 60 / 1000 - 1);
    EXPECT_LE(after - before, atMost * 60 / 1000 + 2);
    EXPECT_GE(after - before, 3); // 60 ms is 3.6 ticks
}

TEST(TickCounterTest, InstalledCounterReplacesTheMonotonicOneForItsLifetime) {
    {
        FakeTickCounter fake;
        EXPECT_EQ(TickCounter::instance().ticks(), 1);
        EXPECT_EQ(TickCounter::instance().ticks(), 2);
    }
    EXPECT_EQ(dynamic_cast<const FakeTickCounter*>(&TickCounter::instance()), nullptr);
}
