// Start-up, settings refresh, shut-down, the display refresh and the status push texts.
#include "ContainerFixture.h"

#include "core/SocatPair.h"

#include "mail/clsMail.h"

#include "monitor/cSystemSettings.h"
#include "monitor/clsModeControllerWarning.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/ccLocation.h"
// The panel names a text FAIL, as the test framework names a macro.
#pragma push_macro("FAIL")
#undef FAIL
#include "ui/main/ccSenserStatus.h"
#pragma pop_macro("FAIL")

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace {
// The tests take a container through start(), Initialize(), Update() and Event_Close() and check
// what each step leaves behind: log rows, timers, connections, controllers and child geometry.
// Stored preferences are set before the start or the Initialize that reads them, while changes to
// the live settings object count at once. Window openers are shared by the whole program, so a
// test that installs one removes it again.
class StartupTest : public ContainerFixture {};

TEST_F(StartupTest, InitializeLogsStartsTheTimerAndResetsTheSensor) {
    configure({});
    start();
    EXPECT_TRUE(logMessages().contains(QStringLiteral("System Settings Server Startup")));
    EXPECT_TRUE(container->tmrUpdate().isActive());
    EXPECT_EQ(container->tmrUpdate().interval(), 1000);
    // Qt's coarse timers may be off by five percent of their interval, which would eat into the
    // small tolerance of the one-second cycle.
    EXPECT_EQ(container->tmrUpdate().timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(container->bInitialized());
    EXPECT_TRUE(container->IsDataIsInsufficient());
    // No sensor report has arrived yet, which is -1; 0 would mean that communication was lost.
    EXPECT_EQ(container->GetSensorCommunicationState(), -1);
    EXPECT_NE(container->GetSysSettings(), nullptr);
    EXPECT_NE(container->GetAlarmController(), nullptr);
    EXPECT_NE(container->GetWarningController(), nullptr);
    EXPECT_NE(container->GetCautionController(), nullptr);
    EXPECT_EQ(container->dtmNow(), clock.now().toLocalTime());
    EXPECT_EQ(container->ccLocation1()->msLocation(), container->GetSysSettings()->sLocationName);
    EXPECT_EQ(container->Name(), container->GetSysSettings()->sLocationName);
    EXPECT_TRUE(container->Location().isEmpty());
}

// How many settings rows each commit of the connection carried (commits without any left out).
struct SettingsRowsPerCommit {
    int sinceCommit = 0;
    std::vector<int> commits;

    // Called by SQLite when a statement starts to run; for this kind of trace the last argument is
    // the SQL text. The match is on the start of the text, so an insert worded differently would
    // not be counted.
    static int statement(unsigned, void* self, void*, void* sql) {
        if (QByteArray(static_cast<const char*>(sql)).trimmed().startsWith("INSERT INTO t_settings"))
            ++static_cast<SettingsRowsPerCommit*>(self)->sinceCommit;
        return 0;
    }
    // Must return 0, because any other value makes SQLite turn the commit into a rollback.
    static int commit(void* self) {
        auto& counts = *static_cast<SettingsRowsPerCommit*>(self);
        if (counts.sinceCommit > 0)
            counts.commits.push_back(std::exchange(counts.sinceCommit, 0));
        return 0;
    }
};

// A first start stores the default of every setting and timer it reads; one commit each would
// be a disk sync each.
TEST_F(StartupTest, FirstInitializeStoresEveryDefaultWithOneCommit) {
    // The table must be empty, so that every row found later was stored by this start.
    ASSERT_EQ(rowCount(QStringLiteral("t_settings")), 0);
    SettingsRowsPerCommit rows;
    sqlite3_trace_v2(db().Handle(), SQLITE_TRACE_STMT, &SettingsRowsPerCommit::statement, &rows);
    sqlite3_commit_hook(db().Handle(), &SettingsRowsPerCommit::commit, &rows);
    start();
    // Both callbacks hold the address of the local rows, so they are taken off before it goes out
    // of scope.
    sqlite3_trace_v2(db().Handle(), 0, nullptr, nullptr);
    sqlite3_commit_hook(db().Handle(), nullptr, nullptr);

    const qint64 stored = rowCount(QStringLiteral("t_settings"));
    EXPECT_GT(stored, 20);
    // One entry equal to the row count proves a single commit. If 25 rows were stored in two
    // commits, the list would be something like {10, 15}; a row inserted twice would make the
    // numbers differ as well.
    EXPECT_EQ(rows.commits, std::vector<int>{int(stored)});
    EXPECT_TRUE(container->bInitialized());
}

TEST_F(StartupTest, GettersAnswerNothingBeforeInitialize) {
    ccMainSerial::Options options;
    options.soundPlayer = &player;
    ccMainSerial bare(std::move(options), nullptr);
    EXPECT_EQ(bare.GetSysSettings(), nullptr);
    EXPECT_EQ(bare.GetAlarmController(), nullptr);
    EXPECT_TRUE(bare.Name().isEmpty());
    EXPECT_FALSE(bare.tmrUpdate().isActive());
    // A key before start-up is reported, never a crash.
    bare.oMail()->timer()->stop();
    // The inner catch accepts either outcome, a normal return or a standard exception. An
    // exception of another type fails the test.
    EXPECT_NO_THROW({
        try {
            bare.HandleKeyDown(QStringLiteral("C"));
        } catch (const std::exception&) {
        }
    });
}

TEST_F(StartupTest, ForceDemoIsClearedByEveryInitialize) {
    configure({});
    start();
    // Set after start(), so it is the Initialize below that has to clear it.
    container->setBForceDemo(true);
    container->Initialize(false);
    EXPECT_FALSE(container->bForceDemo());
}

TEST_F(StartupTest, ReinitializeKeepsTheModeAndReplacesControllers) {
    configure({});
    start();
    key(QStringLiteral("W"));
    container->Initialize(false);
    EXPECT_GT(container->GetWarningController()->TimeLeftInAlarm(), 0); // restored from the data file
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kWarning);
    // Every Initialize writes its own startup row: one from start() and one from the call above.
    EXPECT_EQ(logMessages().count(QStringLiteral("System Settings Server Startup")), 2);
}

TEST_F(StartupTest, NoConnectionMethodOpensNothingButStillRuns) {
    configure({});
    // An unknown method number is not an error: neither the server nor the serial port opens, and
    // the update timer runs all the same.
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, 9);
    start();
    EXPECT_FALSE(container->connections()->simulatorListening());
    EXPECT_FALSE(container->serialPortOpen());
    EXPECT_TRUE(container->tmrUpdate().isActive());
}

TEST_F(StartupTest, ReinitializeReopensTheSerialPortAndLeavesTheServerListening) {
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    const quint16 port = freePort();
    configure({.dataMode = 2});
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, port);
    // Stored ahead for the second half of the test, where just the method changes.
    Preferences::setStringValue(PreferenceKeys::SerialPortName, pair.endA());
    start();
    ASSERT_TRUE(container->connections()->simulatorListening());

    // A stored change takes effect with the next Initialize, which reads the preferences again.
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
    container->Initialize(false);
    EXPECT_TRUE(container->serialPortOpen());
    container->Initialize(false); // the port is closed and released before it opens again
    EXPECT_TRUE(container->serialPortOpen());
    EXPECT_NE(container->connections()->serial(), nullptr);
    // The server from the first start stays on its port although the method now names the serial
    // port, so a change of method does not close it.
    EXPECT_TRUE(container->connections()->simulatorListening());
    EXPECT_EQ(container->connections()->simulatorPort(), port);

    QSerialPort far(pair.endB());
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));
    // After two openings the port must still carry data, not just report itself open. Comparing
    // the whole buffer also shows that the line arrives once.
    key(QStringLiteral("C"));
    QByteArray line;
    waitFor([&] {
        far.waitForReadyRead(10);
        line += far.readAll();
        return line.size() >= 4;
    });
    EXPECT_EQ(line, QByteArray("UC\r\n"));
}

TEST_F(StartupTest, ClosingStopsTimersClosesSocketsAndLogsTheShutdown) {
    configure({.dataMode = 2});
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, freePort());
    int closedWindows = 0;
    // The openers capture local counters by reference, so they are set back to nullptr below,
    // before those counters go out of scope.
    MonitorWindows::openers().closeAtShutdown = [&] {
        ++closedWindows;
    };
    int closedReportManagers = 0;
    MonitorWindows::openers().closeReportManagers = [&] {
        ++closedReportManagers;
    };
    start();
    ASSERT_TRUE(container->connections()->simulatorListening());
    // Gives the shutdown a repeating timer to stop: with this setting key W puts the repeat mode
    // at 2, which the assertion confirms before closing.
    container->GetSysSettings()->iWarningModeActive = 2;
    key(QStringLiteral("W"));
    ASSERT_EQ(container->GetTimerRepeatMode(), 2);
    // Called directly, so the container still exists afterwards and its timers and sockets can be
    // examined.
    container->Event_Close();
    MonitorWindows::openers().closeAtShutdown = nullptr;
    MonitorWindows::openers().closeReportManagers = nullptr;
    EXPECT_FALSE(container->tmrUpdate().isActive());
    EXPECT_EQ(container->GetTimerRepeatMode(), 0);
    EXPECT_FALSE(container->connections()->simulatorListening());
    EXPECT_EQ(closedWindows, 1);
    EXPECT_EQ(closedReportManagers, 1);
    EXPECT_TRUE(logMessages().contains(QStringLiteral("System Settings Server Shutdown")));
}

TEST_F(StartupTest, OpenInstructionsPassesTheDataMode) {
    configure({.dataMode = 2});
    start();
    QList<qint64> opened;
    MonitorWindows::openers().keyInstructions = [&](qint64 mode) {
        opened.append(mode);
    };
    EXPECT_TRUE(container->_UtilityShowSimulatorInstructions_Action());
    // The menu action and this direct call both reach the installed opener with the current data
    // mode, hence the two entries of 2.
    container->OpenInstructions();
    MonitorWindows::openers().keyInstructions = nullptr;
    EXPECT_EQ(opened, (QList<qint64>{2, 2}));
    // Without an installed opener nothing happens.
    EXPECT_TRUE(container->_UtilityCustomTCPIPMessagesSetup_Action());
}

TEST_F(StartupTest, ChildrenKeepTheirRectanglesAndLockedEdges) {
    configure({});
    start();
    EXPECT_EQ(container->size(), QSize(910, 586));
    EXPECT_EQ(container->ccLocation1()->geometry(), QRect(10, 8, 720, 65));
    EXPECT_EQ(container->ccSenserStatus1()->geometry(), QRect(730, 278, 170, 190));
    // Qt holds back the resize event of a hidden widget until it is shown, so the children would
    // not move without this.
    container->show();
    // The window grows by 100 in both directions. The location panel is locked left and right and
    // widens from 720 to 820. The sensor panel is locked top and right, so it keeps its size and
    // moves from x 730 to 830. The extra height changes neither.
    container->resize(1010, 686);
    EXPECT_EQ(container->ccLocation1()->geometry(), QRect(10, 8, 820, 65));         // left and right
    EXPECT_EQ(container->ccSenserStatus1()->geometry(), QRect(830, 278, 170, 190)); // top and right
    // The field ends 86 pixels above the top edge (-108 + 22), so it can hold the keyboard focus
    // without being seen.
    EXPECT_EQ(container->focusField()->geometry(), QRect(68, -108, 80, 22));
}

TEST_F(StartupTest, KeysTypedIntoTheHiddenFieldReachTheStation) {
    configure({});
    start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    // The field hands the key on to the station instead of inserting it, which is why its text
    // stays empty.
    QCoreApplication::sendEvent(container->focusField(), &press);
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UC")});
    EXPECT_TRUE(container->focusField()->text().isEmpty());
    // Without this second the next key would fall into the window of the first and be swallowed.
    clock.advance(1);
    QKeyEvent own(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("P"));
    QCoreApplication::sendEvent(container.get(), &own);
    EXPECT_EQ(comms(), (QStringList{QStringLiteral("UC"), QStringLiteral("UP")}));
}

TEST_F(StartupTest, UpdateRunsOncePerSecondWithASmallTolerance) {
    configure({});
    start();
    const QDateTime first = container->dtmNow();
    tick(0.5);
    EXPECT_EQ(container->dtmNow(), first); // too early
    // Together with the 0.5 s above this makes 0.97 s since the last run. The skipped tick did not
    // move the starting point, or only 0.47 s would have passed.
    tick(0.47);
    EXPECT_NE(container->dtmNow(), first); // a tick a little early still runs
    const QDateTime second = container->dtmNow();
    container->Update(true);
    EXPECT_EQ(container->dtmNow(), second); // forced, at the same moment
    tick(-3600);
    EXPECT_LT(container->dtmNow(), second); // a clock set back does not stop the cycle
}

TEST_F(StartupTest, SensorStatesAgeAfterTwoHoursWithoutReport) {
    configure({});
    start();
    key(QStringLiteral("P"));
    // Two hours are 7200 s. The ticks of 7199 s and 2 s put the two checks on either side of that
    // limit.
    tick(7199);
    EXPECT_EQ(container->GetSensorTestState(), 1);
    tick(2);
    // The states age differently: communication drops to 0, as lost, while self-test and battery
    // go back to -1, as not reported.
    EXPECT_EQ(container->GetSensorCommunicationState(), 0);
    EXPECT_EQ(container->GetSensorTestState(), -1);
    EXPECT_EQ(container->Get_SensorBatteryState(), -1);
}

TEST_F(StartupTest, PushTexts) {
    configure({});
    start();
    key(QStringLiteral("B")); // communication 1, battery 0, self-test no report
    const QString sensor = container->GetPushSensorMode();
    EXPECT_TRUE(sensor.startsWith(
        QStringLiteral("iSensorCommunicationState:1%iSensorTestState:-1%iSensorBatteryState:0%")))
        << sensor.toStdString();
    // The percent sign divides the fields, so the text has to stay on one line with exactly six of
    // them.
    EXPECT_EQ(sensor.count(QLatin1Char('%')), 6);
    EXPECT_FALSE(sensor.contains(QLatin1Char('\n')));

    const QString next = container->GetPushNextModeData();
    // Seven breaks and none at the end make eight lines. A reader that splits at the breaks gets
    // no empty last entry.
    EXPECT_EQ(next.count(QStringLiteral("\r\n")), 7);
    EXPECT_FALSE(next.endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(next.contains(QStringLiteral("\r\nAlarmTime:0\r\nWarningTime:0\r\nCautionTime:0\r\n")))
        << next.toStdString();
    // The battery key is not an alarm flash, so the data still counts as insufficient.
    EXPECT_TRUE(next.contains(QStringLiteral("DataInSufficient:True")));

    const QString elapsed = container->GetPushModeElapsedTimeData(0);
    // No flash has started a mode yet, so each of the three, in the order alarm, warning, caution,
    // shows zero seconds rather than an empty line.
    EXPECT_EQ(elapsed, QStringLiteral("0\r\n0\r\n0"));
}
} // namespace
