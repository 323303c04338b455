/*
 * Checks the conversion between date-times and seconds counted from 1904 UTC, and that a FakeClock
 * stands in for the system clock only while it exists.
 */
#include "platform/Clock.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

// From 1904 to 1970 there are 66 years with 17 leap days: 24107 days of 86400 seconds give
// 2082844800.
TEST(TotalSeconds, CountsFrom1904Utc) {
    const QDateTime epoch1970(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(TotalSeconds::fromDateTime(epoch1970), 2082844800.0);
    const QDateTime start1904(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(TotalSeconds::fromDateTime(start1904), 0.0);
}

TEST(TotalSeconds, RoundTripsThroughLocalTime) {
    const QDateTime moment(QDate(2017, 9, 22), QTime(16, 38, 5), Qt::LocalTime);
    const double s = TotalSeconds::fromDateTime(moment);
    EXPECT_EQ(TotalSeconds::toDateTime(s), moment);
    EXPECT_EQ(TotalSeconds::toDateTime(s).timeSpec(), Qt::LocalTime);
}

TEST(Clock, FakeClockReplacesSystemClockWhileInstalled) {
    const QDateTime start(QDate(2024, 3, 10), QTime(1, 30), Qt::UTC);
    {
        FakeClock fake(start);
        EXPECT_EQ(Clock::instance().now(), start);
        // The step is in seconds and keeps its fraction, so 90.5 moves the clock by 90500
        // milliseconds.
        fake.advance(90.5);
        EXPECT_EQ(Clock::instance().now(), start.addMSecs(90500));
        EXPECT_DOUBLE_EQ(Clock::totalSecondsNow(), TotalSeconds::fromDateTime(start) + 90.5);
    }
    // The system clock is back: it is near the real time, not the fake one.
    EXPECT_GT(Clock::instance().now().date().year(), 2024);
}
