/*
 * Presses the panel's reset button with a prepared answer to its confirmation and checks what the
 * reset leaves in the data file, the controllers, the host and the error log. A confirmed reset
 * deletes the rows marked isTest, closes or zeroes what they leave dangling, logs a startup row
 * and restarts the host. The flag bResettingSystem and the wait cursor are on during that restart
 * and must be off again on every way out. The failure tests make the data file refuse writes and
 * expect the host untouched and the messages still there.
 */
#include "StatisticsFixture.h"

#include "app/controls/SimpleButton.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "datafile/clsT_Mode.h"
#include "platform/DialogService.h"
#include "records/SQLiteDatabase.h"

#include <QFile>

namespace {
// The captions are swapped against the usual roles: the action button's value 1 keeps the history,
// and the cancel button's value 2 erases it.
constexpr int kCancelButton = 1; // the action button, captioned "Cancel"
constexpr int kResetButton = 2;  // the cancel button, captioned "Reset"
constexpr int kClosed = 0;       // Escape or the box closed

// StartupRows compares the whole text, so this must match the logged message exactly.
const QString kStartupRow = QStringLiteral("System Settings Server Startup");
} // namespace

class HistoryResetTest : public StatisticsFixture {
protected:
    void SetUp() override {
        StatisticsFixture::SetUp();
        Configure(30);
        OpenPanel();
    }

    // A caution-, a warning- and an alarm-range flash a minute apart, ending now.
    void ThreeFlashes() {
        Message(QStringLiteral("UC"), Now().addSecs(-120));
        Message(QStringLiteral("UW"), Now().addSecs(-60));
        Message(QStringLiteral("UA"), Now());
    }

    // The user answers the confirmation after pressing the reset button.
    void Reset(int answer) {
        // The answer has to be queued before the signal, because the confirmation is asked while
        // the signal is being delivered. When emit returns the reset is over, so the tests can
        // check its effects at once.
        dialogs.queueAnswer(answer);
        emit panel->cSimpleButton1->Action();
    }

    qint64 StartupRows() const {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE LogMessage = ?"), {kStartupRow})
            .toLongLong();
    }
    // Messages made by the fixture carry isTest = 1, so this is 3 after ThreeFlashes and 0 after a
    // completed reset.
    qint64 MarkedMessages() const {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_comm WHERE isTest = 1")).toLongLong();
    }
    void ExpectFlagAndCursorBack() const {
        EXPECT_FALSE(modGlobals::bResettingSystem);
        // Null means that Qt's stack of override cursors is empty, so a wait cursor set twice and
        // restored once fails here too.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Nothing restarted, the rows kept, the user told and the error log written.
    void ExpectCleanFailure(qint64 markedRows) {
        ExpectFlagAndCursorBack();
        EXPECT_TRUE(host.calls.isEmpty());
        EXPECT_EQ(MarkedMessages(), markedRows);
        // The two boxes are the confirmation and the failure notice. The assertion stops here if a
        // box is missing, before last() reads the wrong one or an empty list.
        ASSERT_EQ(dialogs.asked.size(), 2);
        EXPECT_EQ(dialogs.asked.last().icon, DialogService::Icon::Stop);
        EXPECT_EQ(dialogs.asked.last().message, ccReport::Reset_Failed());
        EXPECT_FALSE(dialogs.asked.last().explanation.isEmpty());
        EXPECT_TRUE(ErrorLog().contains(ccReport::Reset_Failed()));
    }
    QString ErrorLog() const {
        QFile file(PXR_clsBugReporter::LogFilePath());
        // A log that can't be opened reads as empty, which fails the caller's contains check.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(HistoryResetTest, ResetAsksFirstThenClearsTheHistoryAndRestartsTheHost) {
    ThreeFlashes();
    panel->UpdateCounts();
    panel->SetHistorical();
    // "UA" counts as alarm, warning and caution, "UW" as warning and caution, "UC" as caution
    // alone, hence 3, 2 and 1. Without these figures the zeros after the reset would prove
    // nothing.
    ASSERT_EQ(Counts(), (QStringList{"3", "2", "1", "3"}));
    const QString since = panel->stHistoricalSince->text();

    Reset(kResetButton);

    ASSERT_EQ(dialogs.asked.size(), 1);
    const DialogService::Message& box = dialogs.asked.first();
    EXPECT_EQ(box.icon, DialogService::Icon::Question);
    EXPECT_EQ(box.message, QStringLiteral("Confirm Reset"));
    EXPECT_EQ(
        box.explanation,
        QStringLiteral("Are you sure you want to reset the historical data?  This action is undoable."));
    EXPECT_EQ(box.actionCaption, QStringLiteral("Cancel"));
    EXPECT_EQ(box.cancelCaption, QStringLiteral("Reset"));
    EXPECT_TRUE(box.alternateCaption.isEmpty());

    // The host restarted while the flag and the wait cursor were on, in this order.
    EXPECT_EQ(host.calls, (QStringList{"Initialize resetting wait", "RefreshSettings resetting wait"}));
    ExpectFlagAndCursorBack();
    EXPECT_EQ(MarkedMessages(), 0);
    EXPECT_EQ(StartupRows(), 1);
    EXPECT_EQ(alarm->LastFlash(), 0);
    EXPECT_EQ(warning->LastFlash(), 0);
    EXPECT_EQ(caution->LastFlash(), 0);

    // The panel shows it at its next refreshes, the history start as it was.
    panel->tmr_Action();
    EXPECT_EQ(Counts(), (QStringList{"0", "0", "0", "0"}));
    panel->SetHistorical();
    EXPECT_EQ(Ages(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
    EXPECT_EQ(panel->stHistoricalSince->text(), since);
}

TEST_F(HistoryResetTest, AModeStillRunningComesBackAfterTheReset) {
    ThreeFlashes();
    Reset(kResetButton);
    // The end-time keys stay, so the rebuilt controllers take the running modes up again.
    EXPECT_GT(alarm->TimeLeftInAlarm(), 0);
    EXPECT_GT(caution->TimeLeftInAlarm(), 0);
}

TEST_F(HistoryResetTest, CancelEscapeOrClosingChangeNothing) {
    // The 3 belongs to no button: only exactly 2 may reset, not just a value other than Cancel.
    for (int answer : {kCancelButton, kClosed, 3}) {
        ThreeFlashes();
        // Taken anew in each pass, because ThreeFlashes runs again and nothing is cleared between
        // the answers.
        const qint64 marked = MarkedMessages();
        const double lastAlarm = alarm->LastFlash();
        Reset(answer);
        EXPECT_EQ(MarkedMessages(), marked) << answer;
        EXPECT_EQ(alarm->LastFlash(), lastAlarm) << answer;
        EXPECT_TRUE(host.calls.isEmpty()) << answer;
        EXPECT_EQ(StartupRows(), 0) << answer;
        ExpectFlagAndCursorBack();
    }
}

TEST_F(HistoryResetTest, AnEmptyHistoryStillRunsEveryStep) {
    // No flash was logged, so finding nothing to delete must neither count as a failure nor cut
    // the reset short.
    Reset(kResetButton);
    EXPECT_EQ(host.calls.size(), 2);
    EXPECT_EQ(StartupRows(), 1);
}

TEST_F(HistoryResetTest, PressedTwiceItResetsTwiceButNeverInsideItself) {
    ThreeFlashes();
    // A press that arrives while the host restarts (its event loop may run) is ignored.
    host.onInitialize = [this] {
        // This answer goes unused, since the inner call returns before it asks. It equals the one
        // queued for the later press, so that press resets whichever of the two it takes.
        dialogs.queueAnswer(kResetButton);
        panel->HandleReset();
    };
    Reset(kResetButton);
    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(host.calls.size(), 2);

    host.onInitialize = nullptr;
    Message(QStringLiteral("UA"), Now());
    Reset(kResetButton);
    EXPECT_EQ(dialogs.asked.size(), 2);
    // The calls add up over both resets, two for each.
    EXPECT_EQ(host.calls.size(), 4);
    EXPECT_EQ(MarkedMessages(), 0);
    ExpectFlagAndCursorBack();
}

TEST_F(HistoryResetTest, APeriodKeyNamingADeletedRowReadsZero) {
    Message(QStringLiteral("UA"), Now());
    // The flash opened an alarm period in t_mode and stored its id under this key.
    const QString id = StoredSetting(QStringLiteral("AlarmLastModeID")).toString();
    ASSERT_NE(id.toLongLong(), 0);
    // The period row is a test row; its keys are not.
    db().SQLExecute(QStringLiteral("UPDATE t_mode SET isTest = 1 WHERE mode_id = ?"), {id.toLongLong()});

    Reset(kResetButton);

    EXPECT_EQ(
        cell(QStringLiteral("SELECT COUNT(*) FROM t_mode WHERE mode_id = ?"), {id.toLongLong()}).toInt(), 0);
    // The key is set to 0 rather than left pointing at the deleted row.
    EXPECT_EQ(StoredSetting(QStringLiteral("AlarmLastModeID")).toString(), QStringLiteral("0"));
    // The other modes' rows were kept and so are their keys.
    EXPECT_NE(StoredSetting(QStringLiteral("CautionLastModeID")).toString(), QStringLiteral("0"));
}

TEST_F(HistoryResetTest, AnOpenPeriodWhoseKeysWereDeletedIsClosedAtTheResetTime) {
    struct Case {
        const char* name;
        int startOffset; // seconds from now to the period's start
        double duration;
    };
    // A start after the reset (the clock went back since) closes the period empty.
    const Case cases[] = {{"ordinary", -600, 600}, {"clock went back", 300, 0}};
    for (const Case& c : cases) {
        // Removes the period of the previous pass, so the flash below starts from an empty table.
        db().SQLExecute(QStringLiteral("DELETE FROM t_mode"));
        Message(QStringLiteral("UA"), Now());
        const qint64 id = StoredSetting(QStringLiteral("AlarmLastModeID")).toLongLong();
        ASSERT_GT(id, 0);
        auto row = gDataFile::clsT_Mode::Find(main.Location(), id);
        ASSERT_TRUE(row);
        row->dtmstart = Now().addSecs(c.startOffset);
        row->Save();
        // The reverse of the test before: here the keys are marked and get deleted, while the
        // period row stays behind without an end.
        db().SQLExecute(QStringLiteral("UPDATE t_settings SET isTest = 1 WHERE VarName IN "
                                       "('AlarmLastModeID', 'AlarmModeToEnd')"));

        Reset(kResetButton);

        // Read again from the data file, because row still holds the values saved before the
        // reset.
        auto closed = gDataFile::clsT_Mode::Find(main.Location(), id);
        ASSERT_TRUE(closed) << c.name;
        // The stop is never earlier than the start. A start 600 s ago gives a stop at now and a
        // duration of 600; a start 300 s ahead gives a stop equal to the start and a duration of
        // 0.
        EXPECT_EQ(closed->dtmstop, std::max(Now(), Now().addSecs(c.startOffset))) << c.name;
        EXPECT_DOUBLE_EQ(closed->dDuration, c.duration) << c.name;
        host.calls.clear();
    }
}

TEST_F(HistoryResetTest, AStepRefusedByTheDataFileIsReportedAndPutsFlagAndCursorBack) {
    ThreeFlashes();
    // SQLite runs such a trigger once for each row to be deleted, so it needs the three flashes in
    // the table to refuse anything.
    db().SQLExecute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON t_comm "
                                   "BEGIN SELECT RAISE(ABORT, 'deleting refused'); END"));
    Reset(kResetButton);
    ExpectCleanFailure(3);
    EXPECT_TRUE(dialogs.asked.last().explanation.contains(QStringLiteral("deleting refused")));
}

TEST_F(HistoryResetTest, AReadOnlyDataFileFailsTheResetCleanly) {
    ThreeFlashes();
    // Set after the flashes, which have to be written first. Reading still works on this
    // connection, so the marked rows can be counted afterwards.
    db().SQLExecute(QStringLiteral("PRAGMA query_only = ON"));
    Reset(kResetButton);
    ExpectCleanFailure(3);
}

TEST_F(HistoryResetTest, ALockedDataFileFailsTheResetCleanly) {
    // The file is closed and opened again so that the short busy timeout takes effect; a locked
    // write then gives up after about 50 ms.
    gDataFile::ResetForTesting();
    gDataFile::OpenOptions options;
    options.busyTimeoutMs = 50;
    gDataFile::SetOpenOptionsForTesting(options);
    ASSERT_TRUE(gDataFile::dbOpen());
    BuildControllers();
    ThreeFlashes();

    auto other = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadWrite);
    // BEGIN IMMEDIATE takes the write lock at once, without changing a row, so the writes of the
    // reset find the file busy.
    other->SQLExecute(QStringLiteral("BEGIN IMMEDIATE"));
    Reset(kResetButton);
    // Frees the lock only after the reset has failed.
    other->SQLExecute(QStringLiteral("ROLLBACK"));

    ExpectCleanFailure(3);
}
