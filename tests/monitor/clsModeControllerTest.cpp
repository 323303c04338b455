/*
 * Drives the Alarm controller by a hand-set clock and compares its own answers with the stored
 * keys and the clsT_Mode rows. In the tests that call SetFlash directly, the message is stored
 * with AddComm first, because SetFlash is given a time but no message kind. AlarmRuleTest reuses
 * the same fixture to run a table of thresholds and range settings, one sequence of messages per
 * entry.
 */
#include "MonitorFixture.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Mode.h"

#include <vector>

namespace {

using gDataFile::clsT_Mode;

// SetUp puts a 30 minute timer in the settings before the controllers are built, so an Alarm
// entered at 10:00 ends at 10:30 unless a later flash moves it.
class AlarmControllerTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        Configure(30);
        BuildControllers();
    }
    // The mode rows, oldest first.
    std::vector<std::unique_ptr<clsT_Mode>> Rows() { return clsT_Mode::List(); }
};

TEST_F(AlarmControllerTest, FirstStartCreatesItsKeysAndIsIdle) {
    for (const char* key :
         {"LastAlarmFlash", "AlarmModeToEnd", "AlarmLastModeID", "LastWarningFlash", "WarningModeToEnd",
          "WarningLastModeID", "LastCautionFlash", "CautionModeToEnd", "CautionLastModeID"})
        EXPECT_EQ(StoredDouble(QString::fromLatin1(key)), 0.0) << key;
    // An invalid setting would also convert to 0, so this checks that the key is really stored.
    EXPECT_TRUE(StoredSetting(QStringLiteral("AlarmLastModeID")).isValid());
    EXPECT_FALSE(alarm->IsInAlarm());
    EXPECT_EQ(alarm->LastFlash(), 0);
    EXPECT_EQ(alarm->GetAlarmEnds(), 0);
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_EQ(alarm->GetDuration(), 0);
}

// The period starts at 23:50 and is still running at 00:10. Of its 1200 seconds, only the 600
// since midnight belong to today.
TEST_F(AlarmControllerTest, TodaysTimeInModeCountsARunningPeriodFromMidnightOnly) {
    clock.set(Today(0, 0).addSecs(-600));
    FlashNow(QStringLiteral("UA"));
    ASSERT_TRUE(alarm->IsInAlarm());
    clock.set(Today(0, 10));
    EXPECT_DOUBLE_EQ(alarm->GetDuration(), 600.0);
}

TEST_F(AlarmControllerTest, AFlashWhileActiveMovesTheEndAndTheAskAtTheEndClosesThePeriod) {
    FlashNow(QStringLiteral("UA"));
    ASSERT_TRUE(alarm->IsInAlarm());
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 30)));
    auto rows = Rows();
    // One UA through FlashNow leaves three rows, while the rule table below, which flashes only
    // the alarm controller, expects one.
    ASSERT_EQ(rows.size(), 3u);
    // Taken while the period runs, because the key goes back to 0 when the period closes and the
    // row could then no longer be found through it.
    const qint64 alarmRow = StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong();

    clock.set(Today(10, 10));
    FlashNow(QStringLiteral("UA"));
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 40)));
    EXPECT_EQ(StoredDouble(QStringLiteral("AlarmModeToEnd")), Seconds(Today(10, 40)));
    // The second flash extends the running period: the end moves from 10:30 to 10:40, and no row
    // is added.
    EXPECT_EQ(Rows().size(), 3u);

    clock.set(Today(10, 39, 59));
    EXPECT_DOUBLE_EQ(alarm->TimeLeftInAlarm(), 1.0);
    EXPECT_DOUBLE_EQ(alarm->GetDuration(), 2399.0);
    // The end itself is already outside the period: one second remains at 10:39:59, none at 10:40.
    // Asking at that moment is what writes the stop time and the 2400 seconds into the row.
    clock.set(Today(10, 40));
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_FALSE(alarm->IsInAlarm());

    auto row = clsT_Mode::Find(QString(), alarmRow);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->iMode, 1);
    EXPECT_EQ(row->dtmstart, Today(10, 0));
    EXPECT_EQ(row->dtmstop, Today(10, 40));
    EXPECT_EQ(row->dDuration, 2400);
    EXPECT_EQ(StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong(), 0);
    // Closing clears only the row id. The end and the last flash stay readable afterwards.
    EXPECT_EQ(StoredDouble(QStringLiteral("AlarmModeToEnd")), Seconds(Today(10, 40)));
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 40)));
    EXPECT_EQ(alarm->LastFlash(), Seconds(Today(10, 10)));
    EXPECT_DOUBLE_EQ(alarm->GetDuration(), 2400.0);

    // The next flash begins a new period with a row of its own.
    clock.set(Today(11, 0));
    FlashNow(QStringLiteral("UA"));
    EXPECT_TRUE(alarm->IsInAlarm());
    EXPECT_NE(StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong(), alarmRow);
}

// One row of the alarm rule: messages given at offsets (seconds from 10:00:00) with the
// timer at 30 minutes, and whether the last one enters Alarm.
struct RuleCase {
    const char* name;
    qint64 threshold;
    qint64 rangeSetting;
    std::vector<std::pair<int, const char*>> messages;
    bool enters;
};

// WithParamInterface adds just the parameter, since the fixture already derives from GoogleTest's
// Test class.
class AlarmRuleTest : public AlarmControllerTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AlarmRuleTest, EntersWhenTheCountedSumReachesTheThreshold) {
    const RuleCase& c = GetParam();
    // The controllers were built in SetUp, so these values arrive later and must still decide the
    // flashes below.
    Configure(30, c.threshold, c.rangeSetting);
    for (size_t i = 0; i < c.messages.size(); ++i) {
        const QDateTime at = Today(10, 0).addSecs(c.messages[i].first);
        clock.set(at);
        gDataFile::clsT_Comm::AddComm(QString(), QString::fromLatin1(c.messages[i].second), at, false);
        alarm->SetFlash(at, false);
        // Only the last message may enter Alarm; an earlier entry would hide which message reached
        // the threshold.
        if (i + 1 < c.messages.size()) {
            ASSERT_FALSE(alarm->IsInAlarm()) << "entered early at message " << i;
        }
    }
    EXPECT_EQ(alarm->IsInAlarm(), c.enters);
    // The last flash is recorded whether or not the threshold was reached. This line needs at
    // least one message in each case.
    EXPECT_EQ(alarm->LastFlash(), Seconds(Today(10, 0).addSecs(c.messages.back().first)));
    EXPECT_EQ(clsT_Mode::Count(), c.enters ? 1 : 0);
}

// The range setting decides what a message adds to the sum. At 0 a UA adds 1 and a UW nothing; at
// 1 a UW adds 1 and a UA at least 2; at 2 a UC adds 1 and a UA at least 3. The window is the 30
// minute timer with its edge included: at offset 1800 the message at 0 still counts, the one at -1
// does not.
const RuleCase kRuleCases[] = {
    {"T1R0_UA", 1, 0, {{0, "UA"}}, true},
    {"T1R0_UW", 1, 0, {{0, "UW"}}, false},
    {"T3R0_TwoUA", 3, 0, {{0, "UA"}, {60, "UA"}}, false},
    {"T3R0_ThirdUAAtWindowEdge", 3, 0, {{0, "UA"}, {900, "UA"}, {1800, "UA"}}, true},
    {"T3R0_FirstUAOneSecondOutside", 3, 0, {{-1, "UA"}, {900, "UA"}, {1800, "UA"}}, false},
    {"T1R1_UW", 1, 1, {{0, "UW"}}, true},
    {"T2R1_UA", 2, 1, {{0, "UA"}}, true},
    {"T2R1_UW", 2, 1, {{0, "UW"}}, false},
    {"T2R1_TwoUW", 2, 1, {{0, "UW"}, {600, "UW"}}, true},
    {"T3R2_UA", 3, 2, {{0, "UA"}}, true},
    {"T3R2_UW", 3, 2, {{0, "UW"}}, false},
    {"T1R2_UC", 1, 2, {{0, "UC"}}, true},
    {"T2R2_UC", 2, 2, {{0, "UC"}}, false},
    {"T1R5_UWNotCounted", 1, 5, {{0, "UW"}}, false},
    {"T1R0_UCAndUWNotCounted", 1, 0, {{0, "UC"}, {1, "UW"}}, false},
};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, AlarmRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AlarmControllerTest, EveryFlashStampsTheThreeLastFlashKeys) {
    // A single UC adds 1 at range setting 2, far below the threshold of 5, so the stamps come from
    // the flash and not from entering a mode.
    Configure(30, 5, 2);
    FlashNow(QStringLiteral("UC"));
    const double at = Seconds(Today(10, 0));
    EXPECT_FALSE(alarm->IsInAlarm());
    EXPECT_EQ(alarm->LastFlash(), at);
    for (const char* key : {"LastAlarmFlash", "LastWarningFlash", "LastCautionFlash"})
        EXPECT_EQ(StoredDouble(QString::fromLatin1(key)), at) << key;
}

// Reset forgets the period in the controller and zeroes LastAlarmFlash, but leaves the end, the
// row id and the open row stored.
TEST_F(AlarmControllerTest, ResetLeavesTheModeButKeepsTheRowAndItsKeys) {
    FlashNow(QStringLiteral("UA"));
    const qint64 rowId = StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong();
    clock.set(Today(10, 5));
    alarm->Reset();

    EXPECT_FALSE(alarm->IsInAlarm());
    EXPECT_EQ(alarm->LastFlash(), 0);
    EXPECT_EQ(alarm->GetAlarmEnds(), 0);
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastAlarmFlash")), 0);
    EXPECT_EQ(StoredDouble(QStringLiteral("LastWarningFlash")), Seconds(Today(10, 0)));
    EXPECT_EQ(StoredDouble(QStringLiteral("AlarmModeToEnd")), Seconds(Today(10, 30)));
    EXPECT_EQ(StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong(), rowId);
    EXPECT_FALSE(clsT_Mode::Find(QString(), rowId)->dtmstop.isValid());

    // A controller built afterwards takes the period up again from the keys.
    BuildControllers();
    EXPECT_TRUE(alarm->IsInAlarm());
    // From 10:05 to the stored end at 10:30 leaves 25 minutes.
    EXPECT_DOUBLE_EQ(alarm->TimeLeftInAlarm(), 25 * 60.0);
}

TEST_F(AlarmControllerTest, ATimerChangeTakesEffectAtTheNextFlash) {
    FlashNow(QStringLiteral("UA"));
    main.settings->iModeChangeTimer = 2;
    clock.set(Today(10, 1));
    FlashNow(QStringLiteral("UA"));
    // The end is counted anew from the latest flash, so a shorter timer can also bring it forward,
    // here from 10:30 to 10:03.
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 3)));
}

TEST_F(AlarmControllerTest, AControllerOfAnotherModeKeepsNoStateAndNeverBegins) {
    clsModeController other(7, main);
    gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UA"), Today(10, 0), false);
    other.SetFlash(Today(10, 0), false);
    EXPECT_FALSE(other.IsInAlarm());
    EXPECT_EQ(other.TimeLeftInAlarm(), 0);
    EXPECT_EQ(other.GetDuration(), 0);
    // A flash to mode 7 must not stamp the Alarm key either.
    EXPECT_EQ(StoredDouble(QStringLiteral("LastAlarmFlash")), 0);
}

TEST_F(AlarmControllerTest, WithoutASettingsObjectAFlashRaisesInsteadOfCrashing) {
    auto settings = std::move(main.settings);
    gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UA"), Today(10, 0), false);
    EXPECT_ANY_THROW(alarm->SetFlash(Today(10, 0), false));
    EXPECT_ANY_THROW(alarm->SetFlash(QDateTime(), false));
    // The settings go back so that the fixture is complete again when it is torn down.
    main.settings = std::move(settings);
}

} // namespace
