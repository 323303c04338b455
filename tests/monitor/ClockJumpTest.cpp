/*
 * Moves a controllable clock under the alarm, warning and caution controllers and checks the end,
 * time left and recorded length of their periods. The jump tests start from 30-minute periods and
 * one flash at 10:00, then set the clock and ask TimeLeftInAlarm(). Tests that read a mode row do
 * so only after that call, when the period should have been closed. The last test does the same
 * across the end of summer time.
 */
#include "MonitorFixture.h"

#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Settings.h"
#include "support/LocalZone.h"

namespace {

using gDataFile::clsT_Mode;

// The clock moves by itself (set by hand, synchronised, resumed after a suspend): no
// controller may crash, run a period for ever, or record a negative or inflated length.
class ClockJumpTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        Configure(30);
        BuildControllers();
        Flash(QStringLiteral("UA"), Today(10, 0));
        alarmRow = StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong();
    }
    // Seconds in the longest of the three periods: the caution ends two minutes after the alarm,
    // so 1800 + 120 = 1920.
    static constexpr double kLongest = 30 * 60 + 120;
    qint64 alarmRow = 0;
};

TEST_F(ClockJumpTest, AJumpFarAheadClosesThePeriodAtItsEnd) {
    clock.set(Today(10, 0).addDays(1));
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_EQ(caution->TimeLeftInAlarm(), 0);
    auto row = clsT_Mode::Find(QString(), alarmRow);
    // The row stops at the period's own end, 10:30, not at the moment a day later when the end is
    // noticed.
    EXPECT_EQ(row->dtmstop, Today(10, 30));
    EXPECT_EQ(row->dDuration, 1800);
}

TEST_F(ClockJumpTest, AJumpBackStillEndsWithinOnePeriodAndNeverRecordsANegativeLength) {
    // Measured against the old end of 10:30, 9000 seconds would be left at 08:00; the limit of
    // 1920 holds only if the end is pulled in.
    clock.set(Today(8, 0));
    for (clsModeController* c :
         {static_cast<clsModeController*>(alarm.get()), static_cast<clsModeController*>(warning.get()),
          static_cast<clsModeController*>(caution.get())}) {
        const double left = c->TimeLeftInAlarm();
        EXPECT_GT(left, 0);
        EXPECT_LE(left, kLongest);
        EXPECT_GE(c->GetDuration(), 0);
    }
    clock.advance(kLongest);
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_EQ(warning->TimeLeftInAlarm(), 0);
    EXPECT_EQ(caution->TimeLeftInAlarm(), 0);
    for (const auto& row : clsT_Mode::List()) {
        ASSERT_TRUE(row->dtmstop.isValid());
        EXPECT_GE(row->dtmstop, row->dtmstart);
        EXPECT_GE(row->dDuration, 0);
    }
}

TEST_F(ClockJumpTest, AFlashStampedBeforeThePeriodStartKeepsItSane) {
    clock.set(Today(9, 0));
    Flash(QStringLiteral("UA"), Today(9, 0));
    // The new end, 09:30, lies before the 10:00 at which the row was opened; a plain subtraction
    // would record -1800 seconds.
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(9, 30)));
    clock.set(Today(9, 30));
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    auto row = clsT_Mode::Find(QString(), alarmRow);
    EXPECT_GE(row->dDuration, 0);
    EXPECT_GE(row->dtmstop, row->dtmstart);
}

TEST_F(ClockJumpTest, AStoredEndFarAheadIsPulledInAfterARestart) {
    // Stored while the clock ran a year ahead.
    gDataFile::clsT_Settings::setDoubleValue(QStringLiteral("LastAlarmFlash"), QString(),
                                             Seconds(Today(10, 0).addYears(1)));
    gDataFile::clsT_Settings::setDoubleValue(QStringLiteral("AlarmModeToEnd"), QString(),
                                             Seconds(Today(10, 30).addYears(1)));
    clock.set(Today(10, 10));
    BuildControllers();
    ASSERT_TRUE(alarm->IsInAlarm());
    EXPECT_LE(alarm->TimeLeftInAlarm(), kLongest);
    clock.advance(kLongest);
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    auto row = clsT_Mode::Find(QString(), alarmRow);
    // Ten minutes had passed between the flash at 10:00 and the restart at 10:10, and at most one
    // full period may follow: 600 + 1920 = 2520.
    EXPECT_LE(row->dDuration, 10 * 60 + kLongest);
}

TEST_F(ClockJumpTest, AShorterTimerLeavesTheRunningPeriodsEndAlone) {
    clock.set(Today(10, 5));
    main.settings->iModeChangeTimer = 2;
    // The ends stay at 10:30 and 10:32, so at 10:05 there are 1500 and 1620 seconds left, although
    // the new timer of two minutes has already been exceeded.
    EXPECT_DOUBLE_EQ(alarm->TimeLeftInAlarm(), 25 * 60.0);
    EXPECT_DOUBLE_EQ(caution->TimeLeftInAlarm(), 27 * 60.0);
}

} // namespace

namespace {

// Ends are absolute moments: the hour that repeats when summer time ends neither shortens
// nor lengthens a period.
class SummerTimeEndTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        Configure(30);
        BuildControllers();
    }
    LocalZone zone{"Europe/Berlin"};
};

TEST_F(SummerTimeEndTest, APeriodAcrossTheRepeatedHourLastsItsRealLength) {
    // 02:50 summer time; thirty real minutes later the clocks read 02:20 winter time.
    const QDateTime flash = QDateTime(QDate(2026, 10, 25), QTime(0, 50), Qt::UTC).toLocalTime();
    clock.set(flash);
    Flash(QStringLiteral("UA"), flash);
    const qint64 rowId = StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong();

    clock.advance(1799);
    EXPECT_DOUBLE_EQ(alarm->TimeLeftInAlarm(), 1.0);
    clock.advance(1);
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_DOUBLE_EQ(warning->TimeLeftInAlarm(), 60.0);
    auto row = gDataFile::clsT_Mode::Find(QString(), rowId);
    ASSERT_TRUE(row);
    // Subtracting the wall-clock readings, 02:50 from 02:20, would give -1800 instead.
    EXPECT_EQ(row->dDuration, 1800);
}

} // namespace
