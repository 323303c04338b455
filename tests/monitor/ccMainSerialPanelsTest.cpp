// The statistics panel and the flash chart inside the running container: what a flash key,
// an update and a history reset show there.
#include "ContainerFixture.h"

#include "app/controls/FlowLabel.h"
#include "app/controls/SimpleButton.h"
#include "core/modGlobals_time.h"
#include "ui/main/ccGraph.h"
#include "ui/main/ccReport.h"

namespace {
constexpr int kResetAnswer = 2; // the box's cancel button, captioned "Reset"
const QString kDash = QStringLiteral("\u2014");

class PanelsTest : public ContainerFixture {
protected:
    // Demo data, shown (the chart builds only for a visible container), then a caution-,
    // a warning- and an alarm-range key a second apart.
    void startAndFlash() {
        configure({.dataMode = 1});
        start();
        container->show();
        ASSERT_TRUE(key(QStringLiteral("C")));
        ASSERT_TRUE(key(QStringLiteral("W")));
        ASSERT_TRUE(key(QStringLiteral("A")));
    }
    ccReport& report() const { return *container->ccReport1(); }
    qint64 startupRows() const {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE LogMessage = ?"),
                    {QStringLiteral("System Settings Server Startup")})
            .toLongLong();
    }
};

TEST_F(PanelsTest, EachFlashKeyRecountsThePanelAndRebuildsTheChart) {
    startAndFlash();
    EXPECT_EQ(report().stXMinFlashCaution->text(), QStringLiteral("3"));
    EXPECT_EQ(report().stXMinFlashWarning->text(), QStringLiteral("2"));
    EXPECT_EQ(report().stXMinFlashAlarm->text(), QStringLiteral("1"));
    EXPECT_EQ(report().stXMinFlashAll->text(), QStringLiteral("3"));

    const auto& buckets = container->ccGraph1()->lastBuckets();
    ASSERT_TRUE(buckets.has_value());
    ASSERT_EQ(buckets->caution.size(), ccGraph::kBuckets);
    // The newest group holds all three flashes, nested by range.
    EXPECT_EQ(buckets->caution.last(), 3);
    EXPECT_EQ(buckets->warning.last(), 2);
    EXPECT_EQ(buckets->alarm.last(), 1);
}

TEST_F(PanelsTest, TheUpdateShowsAgesTimersAndTheTimeInModeOfTheStatusText) {
    startAndFlash();
    tick(90);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_NE(report().stLastAlarmFlash->text(), kDash);
    EXPECT_NE(report().stModeChangeTmrAlarm->text(), kDash);
    EXPECT_TRUE(report().bInAlarm);

    // Alarm, warning, caution: each mode has run since its first flash.
    const QStringList elapsed = container->GetPushModeElapsedTimeData(0).split(QStringLiteral("\r\n"));
    ASSERT_EQ(elapsed.size(), 3);
    for (const QString& seconds : elapsed)
        EXPECT_GE(seconds.toLongLong(), 90) << elapsed.join(QLatin1Char(' ')).toStdString();
}

// The Alarm period keeps its stored end through a reset: the station restarts in Alarm and
// tells nobody of an exit, by row or by sound.
TEST_F(PanelsTest, AResetEmptiesTheHistoryAndRestartsTheStationInTheModeItHeld) {
    startAndFlash();
    ASSERT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    const qint64 startupsBefore = startupRows();
    const int soundsBefore = player.count(MonitorSound::ModeChange);
    const QStringList rowsBefore = transitions();

    dialogs.queueAnswer(kResetAnswer);
    emit report().cSimpleButton1->Action();

    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_comm WHERE isTest = 1")).toLongLong(), 0);
    EXPECT_EQ(startupRows(), startupsBefore + 1);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(player.count(MonitorSound::ModeChange), soundsBefore);
    EXPECT_FALSE(modGlobals::bResettingSystem);

    report().UpdateCounts();
    EXPECT_EQ(report().stXMinFlashAll->text(), QStringLiteral("0"));

    tick(1);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(transitions(), rowsBefore);
}

TEST_F(PanelsTest, ARefusedResetChangesNothing) {
    startAndFlash();
    const qint64 startupsBefore = startupRows();
    dialogs.queueAnswer(0); // Escape
    emit report().cSimpleButton1->Action();
    EXPECT_EQ(comms().size(), 3);
    EXPECT_EQ(startupRows(), startupsBefore);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
}
} // namespace
