// The built program on a virtual X display, with real key presses: the simulator keys
// reach the station through the main window, the sensor lines go to a client of the
// simulator output server, and the mode announcements to the custom TCP output.
//
// The minutes-long mode cascade (Alarm, Warning, Caution, All Clear with their exit texts)
// is proven with the fake clock in the container's own tests; by default only what a real
// key press starts at once is checked here, so the suite takes seconds, not minutes. With
// FULGARA_E2E_REAL_TIME=1 the cascade also runs on the real clock (about four minutes).

#include "ProgramOnDisplayTest.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
using e2e::kBetweenKeysMs;
using e2e::kWaitMs;
using e2e::pause;
using e2e::VirtualDisplay;
using e2e::waitUntil;

// The custom TCP output's receiver: what each connection carried, in the order they came.
class OutputPeer {
public:
    OutputPeer() {
        mServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection()) {
                const auto index = mTexts.size();
                mTexts.push_back({});
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket, index] { mTexts[index] += socket->readAll(); });
            }
        });
    }
    quint16 port() const { return mServer.serverPort(); }
    const std::vector<QByteArray>& texts() const { return mTexts; }
    bool received(const QByteArray& text) const {
        for (const QByteArray& t : mTexts) {
            if (t == text)
                return true;
        }
        return false;
    }

private:
    QTcpServer mServer;
    std::vector<QByteArray> mTexts;
};

class ProgramUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        if (!findDisplayTools())
            return;
        ASSERT_NO_FATAL_FAILURE(startDisplay());
    }

    // What a user sets before the run: simulation data (mode 2), the simulator output
    // server on `simPort`, and the custom TCP output to `outputPort`.
    void presetStation(quint16 simPort, quint16 outputPort, qint64 modeChangeMinutes = 30) {
        Preferences::Reset();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
        Preferences::setIntegerValue(PreferenceKeys::SIMPORT, simPort);
        Preferences::setBooleanValue(PreferenceKeys::CustomTCPEnabled, true);
        Preferences::setStringValue(PreferenceKeys::CustomTCPAddress, QStringLiteral("127.0.0.1"));
        Preferences::setIntegerValue(PreferenceKeys::CustomTCPPort, outputPort);
        Preferences::Save();
        ASSERT_EQ(Preferences::pLastError(), Preferences::kNoError);
        Preferences::Reset();

        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
        // The station's settings are kept under the location key, empty in this edition.
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("data_mod"), QString(), 2);
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("mode_change_timer"), QString(),
                                                  modeChangeMinutes);
        gDataFile::ResetForTesting();
    }

    void startProgram() { ProgramOnDisplayTest::startProgram(environment()); }

    QString findMainWindow() {
        QString id;
        waitUntil([&] {
            programOutput();
            id = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      e2e::kMainTitle})
                     .section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty() || program.state() == QProcess::NotRunning;
        });
        return id;
    }

    void pressKey(const QString& window, const QString& key) {
        giveKeyboardTo(window);
        xdo({QStringLiteral("key"), key});
    }

    // Rows of the data file's table, each the listed columns joined by "|", in row order.
    QStringList rows(const QString& table, const QString& columns, const QString& idColumn) const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, idColumn));
        QStringList result;
        for (; !rs.AfterLastRow(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 1; i <= rs.FieldCount(); ++i)
                fields << rs.Value(i).toString();
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }
};

TEST_F(ProgramUnderXvfbTest, KeyPressesSendSensorLinesAndModeAnnouncements) {
    OutputPeer announcements;
    const quint16 simPort = e2e::freePort();
    ASSERT_NE(simPort, 0);
    ASSERT_NE(announcements.port(), 0);
    presetStation(simPort, announcements.port());
    startProgram();

    const QString window = findMainWindow();
    ASSERT_FALSE(window.isEmpty()) << programOutput().toStdString();

    // A receiver of the simulated sensor lines, as outside equipment would connect.
    QTcpSocket client;
    ASSERT_TRUE(waitUntil([&] {
        if (client.state() == QAbstractSocket::UnconnectedState)
            client.connectToHost(QHostAddress::LocalHost, simPort);
        client.waitForConnected(200);
        return client.state() == QAbstractSocket::ConnectedState;
    })) << programOutput().toStdString();
    // The server serves one client and turns away any later one: once a second connection
    // is turned away, the server has taken ours (it came first).
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, simPort);
    EXPECT_TRUE(waitUntil([&] { return probe.state() == QAbstractSocket::UnconnectedState; }))
        << "the simulator output server never took its client";
    QByteArray lines;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { lines += client.readAll(); });

    pressKey(window, QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return lines.size() >= 4; })) << programOutput().toStdString();
    EXPECT_TRUE(waitUntil([&] { return announcements.received("TC\r\n"); })) << programOutput().toStdString();
    // Nothing more follows the line.
    pause(300);
    EXPECT_EQ(lines, QByteArray("UC\r\n"));

    pause(kBetweenKeysMs);
    pressKey(window, QStringLiteral("A"));
    ASSERT_TRUE(waitUntil([&] { return lines.size() >= 8; }))
        << lines.toStdString() << announcements.texts().size() << programOutput().toStdString();
    EXPECT_EQ(lines, QByteArray("UC\r\nUA\r\n"));
    EXPECT_TRUE(waitUntil([&] { return announcements.received("TA\r\n"); })) << programOutput().toStdString();
    // Caution stepped up to Alarm: no exit text for the Caution it superseded.
    pause(300);
    std::vector<QByteArray> expected{"TC\r\n", "TA\r\n"};
    EXPECT_EQ(announcements.texts(), expected);

    // A terminated program shuts the station down as a closed window does.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();

    EXPECT_EQ(
        rows(QStringLiteral("t_comm"), QStringLiteral("msg, IsTest, Location"), QStringLiteral("comm_id")),
        QStringList({QStringLiteral("UC|1|"), QStringLiteral("UA|1|")}));
    EXPECT_EQ(
        rows(QStringLiteral("t_transition"), QStringLiteral("description"), QStringLiteral("transition_id")),
        QStringList({QStringLiteral("Caution"), QStringLiteral("Alarm")}));
    const QStringList log =
        rows(QStringLiteral("t_log"), QStringLiteral("LogMessage"), QStringLiteral("log_id"));
    EXPECT_TRUE(log.contains(QStringLiteral("System Settings Server Startup")))
        << log.join(", ").toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("System Settings Server Shutdown")))
        << log.join(", ").toStdString();
}

TEST_F(ProgramUnderXvfbTest, OneAlarmFlashRunsTheWholeCascadeOnTheRealClock) {
    if (qgetenv("FULGARA_E2E_REAL_TIME") != "1")
        GTEST_SKIP() << "four real minutes; set FULGARA_E2E_REAL_TIME=1 (the fake-clock tests of the "
                        "container prove the same cascade)";
    OutputPeer announcements;
    const quint16 simPort = e2e::freePort();
    ASSERT_NE(simPort, 0);
    presetStation(simPort, announcements.port(), 2);
    startProgram();
    const QString window = findMainWindow();
    ASSERT_FALSE(window.isEmpty()) << programOutput().toStdString();

    pressKey(window, QStringLiteral("A"));
    const std::vector<QByteArray> expected{"TA\r\n", "TAE\r\n", "TW\r\n", "TWE\r\n", "TC\r\n", "TCE\r\n"};
    // Alarm 120 s, Warning until 180 s, Caution until 240 s after the flash, whatever the
    // machine's speed; beyond them only a hang.
    constexpr int kCascadeMs = 240000;
    EXPECT_TRUE(waitUntil([&] { return announcements.texts().size() >= expected.size(); },
                          kCascadeMs + TimeRoom::ms(kCascadeMs)))
        << programOutput().toStdString();
    pause(500);
    EXPECT_EQ(announcements.texts(), expected);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(
        rows(QStringLiteral("t_transition"), QStringLiteral("description"), QStringLiteral("transition_id")),
        QStringList({QStringLiteral("Alarm"), QStringLiteral("Alarm Exit"), QStringLiteral("Warning"),
                     QStringLiteral("Warning Exit"), QStringLiteral("Caution"),
                     QStringLiteral("No Lightning Detected"), QStringLiteral("Caution Exit")}));
}
} // namespace
