/*
 * Checks that alarm, warning and caution periods survive a restart of the program. Each test
 * begins with one flash at 10:00, which opens three rows, then moves the clock and builds the
 * controllers again from what was stored. Depending on the clock, a period must go on with its old
 * end or be closed at that end, and the row count shows that no second row is opened for it.
 */
#include "MonitorFixture.h"

#include "datafile/clsT_Mode.h"

namespace {

using gDataFile::clsT_Mode;

class ModeRestartTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        Configure(30);
        BuildControllers();
        Flash(QStringLiteral("UA"), Today(10, 0));
        // The ids are stored in the order alarm, warning, caution, the same as in Controller(), so
        // one index picks a controller and its row.
        for (const char* key : {"AlarmLastModeID", "WarningLastModeID", "CautionLastModeID"})
            ids.push_back(StoredSetting(QString::fromLatin1(key)).toLongLong());
    }
    // Reads the row afresh on each call, so a test sees what is stored now; the result is null
    // when there is no such row.
    std::unique_ptr<clsT_Mode> Row(int i) {
        return clsT_Mode::Find(QString(), ids.at(static_cast<size_t>(i)));
    }
    clsModeController* Controller(int i) const {
        clsModeController* all[] = {alarm.get(), warning.get(), caution.get()};
        return all[i];
    }
    std::vector<qint64> ids;
};

TEST_F(ModeRestartTest, FutureEndsResumeOnTheSameRows) {
    clock.set(Today(10, 20));
    Restart();
    EXPECT_EQ(main.settings->iModeChangeTimer, 30);

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Controller(i)->IsInAlarm()) << i;
        // Each controller ends a minute after the one before it: for the warning, i = 1, that is
        // 10:31, with 660 seconds left at 10:20.
        EXPECT_EQ(Controller(i)->GetAlarmEnds(), Seconds(Today(10, 30)) + 60 * i);
        EXPECT_DOUBLE_EQ(Controller(i)->TimeLeftInAlarm(), 600.0 + 60 * i);
        // Counted from the flash at 10:00 and not from the restart, hence 1200 seconds at 10:20.
        EXPECT_DOUBLE_EQ(Controller(i)->GetDuration(), 1200.0);
        EXPECT_EQ(Controller(i)->LastFlash(), Seconds(Today(10, 0)));
    }
    EXPECT_EQ(clsT_Mode::Count(), 3);

    // The resumed periods close on their own rows.
    clock.set(Today(10, 32));
    // At 10:32 the caution has just reached its end, which already counts as over.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Controller(i)->TimeLeftInAlarm(), 0);
        auto row = Row(i);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->dtmstop, Today(10, 30 + i));
        EXPECT_EQ(row->dDuration, 1800 + 60 * i);
    }
    EXPECT_EQ(clsT_Mode::Count(), 3);
}

// An open period's row that another program spoiled (a number its column cannot hold) stops no
// restart: the row is left out, left as it is stored and said once, and the period goes on as
// the stored end says, without a row, as it does when the row is gone.
TEST_F(ModeRestartTest, OpenPeriodRowThatCannotBeReadIsLeftOutAndThePeriodGoesOn) {
    db().SQLExecute("UPDATE t_mode SET mode = 1e300 WHERE mode_id = ?", {ids[0]});
    const auto stored = [this] {
        // quote() turns a NULL into text, so one empty column does not make the whole joined
        // string NULL, and a change to any of the four columns shows.
        return cell("SELECT quote(start) || quote(stop) || quote(mode) || quote(duration) FROM t_mode "
                    "WHERE mode_id = ?",
                    {ids[0]})
            .toString();
    };
    const auto said = [this] {
        // The pattern ends with the id and has no wildcard after it, so id 1 does not match a
        // message about id 11.
        return cell("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE ?",
                    {QStringLiteral("A row of t_mode cannot be read % Record ID: %1").arg(ids[0])})
            .toLongLong();
    };
    const QString before = stored();
    clock.set(Today(10, 20));

    Restart();

    ASSERT_TRUE(alarm->IsInAlarm());
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 30)));
    EXPECT_EQ(said(), 1);
    Flash(QStringLiteral("UA"), Today(10, 20));
    // The flash at 10:20 still extends the period by the full 30 minutes, although no readable row
    // belongs to it.
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 50)));
    clock.set(Today(10, 51));
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    EXPECT_FALSE(alarm->IsInAlarm());
    // The other controllers resumed on their own rows.
    EXPECT_EQ(clsT_Mode::Count(), 3);
    ASSERT_TRUE(Row(1));
    Restart();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(said(), 1) << "said once per run, however often met";
}

TEST_F(ModeRestartTest, AFlashAfterTheRestartExtendsTheResumedPeriod) {
    clock.set(Today(10, 20));
    Restart();
    Flash(QStringLiteral("UA"), Today(10, 20));
    EXPECT_EQ(alarm->GetAlarmEnds(), Seconds(Today(10, 50)));
    EXPECT_EQ(clsT_Mode::Count(), 3);
}

TEST_F(ModeRestartTest, PastEndsCloseTheirPeriodsAtTheStoredEnd) {
    clock.set(Today(11, 0));
    Restart();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Controller(i)->IsInAlarm()) << i;
        EXPECT_EQ(Controller(i)->TimeLeftInAlarm(), 0);
        auto row = Row(i);
        ASSERT_TRUE(row);
        // The restart comes at 11:00, but the stop is taken from the stored end: 10:30, 10:31 and
        // 10:32.
        EXPECT_EQ(row->dtmstop, Today(10, 30 + i)) << i;
        EXPECT_EQ(row->dDuration, 1800 + 60 * i);
        EXPECT_DOUBLE_EQ(Controller(i)->GetDuration(), 1800 + 60 * i);
    }
    // The id stays, and a later start closes the same row with the same values.
    EXPECT_EQ(StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong(), ids[0]);
    clock.set(Today(12, 0));
    Restart();
    EXPECT_EQ(Row(0)->dtmstop, Today(10, 30));
    EXPECT_EQ(clsT_Mode::Count(), 3);
}

TEST_F(ModeRestartTest, AMissingRowLeavesTheResumedPeriodWithoutOne) {
    db().SQLExecute(QStringLiteral("DELETE FROM t_mode WHERE mode_id = ?"), {ids[0]});
    clock.set(Today(10, 20));
    BuildControllers();
    EXPECT_TRUE(alarm->IsInAlarm());
    clock.set(Today(10, 30));
    EXPECT_EQ(alarm->TimeLeftInAlarm(), 0);
    // Without a row the stored id is cleared when the period ends, whereas a period closed on its
    // own row keeps its id.
    EXPECT_EQ(StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong(), 0);
    // The two rows left are the warning's and the caution's; none was added in place of the
    // deleted one.
    EXPECT_EQ(clsT_Mode::Count(), 2);
}

} // namespace
