// A new user sets the simulator up through the preferences window of the built program on a
// virtual X display, with the keyboard only: Simulation over a TCP connection on a free port,
// confirmed; then a receiver connects to that port and a key typed into the key window reaches
// it, in this run and in the next. Screenshots of the three windows are saved for a person to
// look at (the texts on them are not read here).

#include "ProgramOnDisplayTest.h"

#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {
using e2e::kWaitMs;
using e2e::pause;
using e2e::waitUntil;
const QString kPrefsTitle = QStringLiteral("^Preferences\\.\\.\\.$");
const QString kChooserTitle = QStringLiteral("^Select Communications Protocol$");
const QString kKeysTitle = QStringLiteral("^Simulation Mode$");

class PreferencesUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        import = tool("import");
        if (xvfb.isEmpty() || xdotool.isEmpty() || import.isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed (scripts/install-deps.sh "
                            "installs them)";
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR)));
    }



    // The whole display, saved under the test's output folder; false when no picture came.
    bool screenshot(const QString& name) {
        const QString path = QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR))
                                 .filePath(QStringLiteral("preferences-%1.png").arg(name));
        QFile::remove(path);
        run(import, {QStringLiteral("-window"), QStringLiteral("root"), path});
        const QImage picture(path);
        return picture.width() == 1280 && picture.height() == 1024;
    }

    // A receiver of the simulated sensor lines on the simulator output server's port.
    bool connectClient(QTcpSocket& client, quint16 port) {
        const bool connected = waitUntil([&] {
            programOutput();
            if (client.state() == QAbstractSocket::UnconnectedState)
                client.connectToHost(QHostAddress::LocalHost, port);
            client.waitForConnected(200);
            return client.state() == QAbstractSocket::ConnectedState;
        });
        if (!connected)
            return false;
        // The server serves one client and turns away any later one: once a second
        // connection is turned away, the server has taken ours (it came first).
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return waitUntil([&] { return probe.state() == QAbstractSocket::UnconnectedState; });
    }
    static QByteArray linesFrom(QTcpSocket& client) {
        QByteArray lines;
        waitUntil([&] {
            lines += client.readAll();
            return lines.size() >= 4;
        });
        // Nothing more follows the line.
        pause(300);
        return lines + client.readAll();
    }

    // The stored data mode of the station (location key empty in this edition); empty when
    // there is none.
    QString storedDataMode() const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader, QStringLiteral("SELECT VarValue FROM t_settings WHERE VarName = ? AND Location = ''"),
            {QStringLiteral("data_mod")});
        return rs.AfterLastRow() ? QString() : rs.Value(1).toString();
    }

    void quitProgram() {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();
    }

    QString import;
};

TEST_F(PreferencesUnderXvfbTest, ANewUserChoosesSimulationOverTCPAndKeysReachTheReceiver) {
    const quint16 port = e2e::freePort();
    ASSERT_NE(port, 0);
    // A fresh data home: nothing is set before the first start.
    startProgram(environment());
    const QString main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();

    // Edit > Preferences... by its shortcut.
    keysTo(main, {QStringLiteral("ctrl+h")});
    const QString prefs = findWindow(kPrefsTitle);
    ASSERT_FALSE(prefs.isEmpty()) << programOutput().toStdString();
    EXPECT_TRUE(screenshot(QStringLiteral("1-window")));

    // The data-mode popup has the keyboard: one row down from Demo is Simulation, which asks
    // for the connection at once.
    keysTo(prefs, {QStringLiteral("Down")});
    const QString chooser = findWindow(kChooserTitle);
    ASSERT_FALSE(chooser.isEmpty()) << programOutput().toStdString();
    // The last row is "TCP Connection"; its port field follows it.
    keysTo(chooser, {QStringLiteral("End"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    xdo({QStringLiteral("type"), QString::number(port)});
    pause(150);
    EXPECT_TRUE(screenshot(QStringLiteral("2-chooser")));
    keysTo(chooser, {QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kChooserTitle)) << programOutput().toStdString();

    // OK: the station starts again with the connection just chosen.
    keysTo(prefs, {QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kPrefsTitle)) << programOutput().toStdString();
    QTcpSocket client;
    ASSERT_TRUE(connectClient(client, port)) << programOutput().toStdString();

    // Utility > Show Demo/Simulator Instructions, reached from the File menu's mnemonic.
    keysTo(main, {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                QStringLiteral("Right"), QStringLiteral("Return")});
    const QString legend = findWindow(kKeysTitle);
    ASSERT_FALSE(legend.isEmpty()) << programOutput().toStdString();
    EXPECT_TRUE(screenshot(QStringLiteral("3-key-window")));
    keysTo(legend, {QStringLiteral("c")});
    EXPECT_EQ(linesFrom(client), QByteArray("UC\r\n")) << programOutput().toStdString();

    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(storedDataMode(), QStringLiteral("2"));

    // The next run starts in simulation on the same port.
    output.clear();
    startProgram(environment());
    const QString again = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(again.isEmpty()) << programOutput().toStdString();
    QTcpSocket second;
    ASSERT_TRUE(connectClient(second, port)) << programOutput().toStdString();
    keysTo(again, {QStringLiteral("c")});
    EXPECT_EQ(linesFrom(second), QByteArray("UC\r\n")) << programOutput().toStdString();
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}
} // namespace
