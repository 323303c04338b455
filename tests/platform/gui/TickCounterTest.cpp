#include "platform/gui/TickCounter.h"

#include "platform/gui/FakeTickCounter.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

TEST(TickCounterTest, MonotonicCounterCountsSixtiethsOfASecond) {
    const TickCounter& counter = TickCounter::instance();
    const qint64 before = counter.ticks();
    QThread::msleep(60);
    const qint64 after = counter.ticks();
    EXPECT_GE(after - before, 3);  // 60 ms is 3.6 ticks
    EXPECT_LE(after - before, 60); // and far less than a second's worth, even on a busy machine
}

TEST(TickCounterTest, InstalledCounterReplacesTheMonotonicOneForItsLifetime) {
    {
        FakeTickCounter fake;
        EXPECT_EQ(TickCounter::instance().ticks(), 1);
        EXPECT_EQ(TickCounter::instance().ticks(), 2);
    }
    EXPECT_EQ(dynamic_cast<const FakeTickCounter*>(&TickCounter::instance()), nullptr);
}
