/*
 * Checks when Alarm, Warning and Caution begin and end after a flash, and what is stored about
 * them. Flashes go in through the fixture, which hands them to the controllers; the tests then
 * move the clock and ask for the time left, and that question is what closes a mode whose end has
 * come. Results are read both from the controllers and from the stored settings and mode rows.
 */
#include "MonitorFixture.h"

#include "datafile/clsT_Mode.h"

namespace {

using gDataFile::clsT_Mode;

// Starts each test with a timer of 30 minutes, threshold 1 and range setting 0, and with the
// controllers already built.
class ModesTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        Configure(30);
        BuildControllers();
    }
    // Goes from a settings key to the mode row whose id it holds. A key without a stored value
    // reads as id 0.
    std::unique_ptr<clsT_Mode> RowOf(const char* idKey) {
        return clsT_Mode::Find(QString(), StoredSetting(QString::fromLatin1(idKey)).toLongLong());
    }
};

// With timer T, one "UA" at t: Alarm until t+60T, Warning 60 s later, Caution 60 s after
// that; each period recorded with its own mode, and each ends at the ask at its end.
class OneAlarmFlashTest : public ModesTest, public ::testing::WithParamInterface<qint64> {};

TEST_P(OneAlarmFlashTest, ModesEndOneMinuteApartAndArePutOnRecord) {
    const qint64 T = GetParam();
    // The controllers were built while the timer was 30, so for T = 2 or 120 the ends below are
    // right only if the timer is read when the flash arrives.
    Configure(T);
    const QDateTime t = Today(10, 0);
    Flash(QStringLiteral("UA"), t);

    // The timer is in minutes and the ends are in seconds. With T = 30, Alarm ends at 10:30,
    // Warning at 10:31 and Caution at 10:32.
    const double alarmEnd = Seconds(t) + 60.0 * T;
    EXPECT_EQ(alarm->GetAlarmEnds(), alarmEnd);
    EXPECT_EQ(warning->GetAlarmEnds(), alarmEnd + 60);
    EXPECT_EQ(caution->GetAlarmEnds(), alarmEnd + 120);
    EXPECT_EQ(StoredDouble(QStringLiteral("AlarmModeToEnd")), alarmEnd);
    EXPECT_EQ(StoredDouble(QStringLiteral("WarningModeToEnd")), alarmEnd + 60);
    EXPECT_EQ(StoredDouble(QStringLiteral("CautionModeToEnd")), alarmEnd + 120);

    const struct {
        const char* idKey;
        qint64 mode;
    } open[] = {{"AlarmLastModeID", 1}, {"WarningLastModeID", 2}, {"CautionLastModeID", 3}};
    for (const auto& o : open) {
        auto row = RowOf(o.idKey);
        ASSERT_TRUE(row) << o.idKey;
        EXPECT_EQ(row->iMode, o.mode);
        EXPECT_EQ(row->dtmstart, t);
        EXPECT_FALSE(row->dtmstop.isValid());
    }
    // The ids are taken while the periods are open, so the rows can be found later whatever the
    // keys hold by then.
    const qint64 ids[] = {StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong(),
                          StoredSetting(QStringLiteral("WarningLastModeID")).toLongLong(),
                          StoredSetting(QStringLiteral("CautionLastModeID")).toLongLong()};

    // The clock stops at each end in turn and that mode is asked there, because the row is closed
    // by the ask. Asking Warning only at 10:32 would not test its end at 10:31.
    clock.set(TotalSeconds::toDateTime(alarmEnd));
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_DOUBLE_EQ(warning->TimeLeftInAlarm(), 60.0);
    EXPECT_DOUBLE_EQ(caution->TimeLeftInAlarm(), 120.0);
    clock.advance(60);
    EXPECT_EQ(warning->TimeLeftInAlarm(), 0);
    EXPECT_DOUBLE_EQ(caution->TimeLeftInAlarm(), 60.0);
    clock.advance(60);
    EXPECT_EQ(caution->TimeLeftInAlarm(), 0);

    // The index follows ids: 0 is Alarm, 1 Warning, 2 Caution. With T = 30 the durations are 1800,
    // 1860 and 1920 seconds.
    for (int i = 0; i < 3; ++i) {
        auto row = clsT_Mode::Find(QString(), ids[i]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->dtmstop, TotalSeconds::toDateTime(alarmEnd + 60.0 * i));
        EXPECT_EQ(row->dDuration, 60.0 * T + 60.0 * i);
    }
    EXPECT_DOUBLE_EQ(alarm->GetDuration(), 60.0 * T);
    EXPECT_DOUBLE_EQ(warning->GetDuration(), 60.0 * T + 60);
    EXPECT_DOUBLE_EQ(caution->GetDuration(), 60.0 * T + 120);
}

INSTANTIATE_TEST_SUITE_P(Timers, OneAlarmFlashTest, ::testing::Values(2, 30, 120));

// One message at 10:00:00 with T = 30 (threshold 1, range setting 0): the end each mode
// gets (seconds after 10:00:00), or -1 when the mode is not entered.
struct EndCase {
    const char* code;
    int alarmEnd, warningEnd, cautionEnd;
};

class EndByMessageTest : public ModesTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndByMessageTest, EndsCarryTheExtraOfTheMessageRange) {
    const EndCase& c = GetParam();
    Flash(QString::fromLatin1(c.code), Today(10, 0));
    const double t = Seconds(Today(10, 0));
    const struct {
        clsModeController* controller;
        int end;
        const char* name;
    } expected[] = {{alarm.get(), c.alarmEnd, "alarm"},
                    {warning.get(), c.warningEnd, "warning"},
                    {caution.get(), c.cautionEnd, "caution"}};
    for (const auto& e : expected) {
        // An end of -1 stands for a mode not entered; there is then no end to compare, so only the
        // state is checked.
        EXPECT_EQ(e.controller->IsInAlarm(), e.end >= 0) << e.name;
        if (e.end >= 0) {
            EXPECT_EQ(e.controller->GetAlarmEnds(), t + e.end) << e.name;
        }
    }
}

// 30 minutes are 1800 seconds, given to the narrowest mode the message belongs to, and each wider
// mode gets 60 more. "UW" therefore gives Warning 1800 and Caution 1860. The last argument names
// each case after its code.
INSTANTIATE_TEST_SUITE_P(Table, EndByMessageTest,
                         ::testing::Values(EndCase{"UA", 1800, 1860, 1920}, EndCase{"UW", -1, 1800, 1860},
                                           EndCase{"UC", -1, -1, 1800}),
                         [](const auto& p) { return std::string(p.param.code); });

TEST_F(ModesTest, EachFlashSetsTheEndFromItsOwnTime) {
    Flash(QStringLiteral("UA"), Today(10, 0));
    // A farther flash brings Caution's end forward.
    Flash(QStringLiteral("UC"), Today(10, 0, 30));
    // 10:00:30 plus 30 minutes, although the "UA" had already put Caution's end at 10:32.
    EXPECT_EQ(caution->GetAlarmEnds(), Seconds(Today(10, 30, 30)));
    // A warning-range flash while Warning runs after a "UA" drops the 60 s.
    Flash(QStringLiteral("UW"), Today(10, 1));
    EXPECT_EQ(warning->GetAlarmEnds(), Seconds(Today(10, 31)));
    EXPECT_EQ(caution->GetAlarmEnds(), Seconds(Today(10, 32)));
    // With range setting 0 the "UW" does not reach the alarm controller, so its end stays as the
    // "UA" set it.
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 30)));
    // One row for each mode: later flashes move the end of the running period and open no new one.
    EXPECT_EQ(clsT_Mode::Count(), 3);
}

TEST_F(ModesTest, ThresholdTwoEntersCautionAndWarningButNotAlarm) {
    // One "UA" falls short of a threshold of 2, which holds back Alarm only; Caution and Warning
    // are entered on the first flash.
    Configure(30, 2, 0);
    Flash(QStringLiteral("UA"), Today(10, 0));
    EXPECT_TRUE(caution->IsInAlarm());
    EXPECT_TRUE(warning->IsInAlarm());
    EXPECT_FALSE(alarm->IsInAlarm());
}

TEST_F(ModesTest, EachControllerStampsItsOwnAndTheWiderLastFlashKeysOnly) {
    const double t = Seconds(Today(10, 0));
    // Calls one controller directly, not through Flash, which would hand the message to Caution as
    // well and hide who wrote which key.
    warning->SetFlash(Today(10, 0), false);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastWarningFlash")), t);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastCautionFlash")), t);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastAlarmFlash")), 0);

    const double later = Seconds(Today(10, 5));
    caution->SetFlash(Today(10, 5), false, false);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastCautionFlash")), later);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastWarningFlash")), t);

    // Resetting Warning clears its own key only; Caution keeps its 10:05 stamp, both stored and as
    // the controller reports it.
    warning->Reset();
    EXPECT_EQ(StoredDouble(QStringLiteral("LastWarningFlash")), 0);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastCautionFlash")), later);
    EXPECT_EQ(warning->LastFlash(), 0);
    EXPECT_EQ(caution->LastFlash(), later);
}

TEST_F(ModesTest, TimeInModeSumsOnlyTheControllersOwnMode) {
    Flash(QStringLiteral("UC"), Today(9, 0));
    clock.set(Today(9, 30));
    // This ask closes the period at 9:30. The half hour up to 10:00 is then outside the mode, so
    // the sum is 1800 seconds and not 3600.
    EXPECT_EQ(caution->TimeLeftInAlarm(), 0);
    clock.set(Today(10, 0));
    EXPECT_DOUBLE_EQ(caution->GetDuration(), 1800.0);
    EXPECT_EQ(warning->GetDuration(), 0);
    EXPECT_EQ(alarm->GetDuration(), 0);
}

} // namespace
