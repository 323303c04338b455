// The key-instruction window in front of the real main window and its monitor container.
// The sensor panel has a text constant named like GoogleTest's FAIL macro; this file never
// uses the macro.
#include <gtest/gtest.h>
#undef FAIL
#include "DataFileFixture.h"
#include "StationWaits.h"

#include "datafile/clsT_Settings.h"
#include "monitor/MonitorConnections.h"
#include "monitor/SettingsKeys.h"
#include "monitor/cSystemSettings.h"
#include "monitor/ccMainSerial.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "ui/dialogs/winSimulator.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/winMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace {
using station_waits::waitFor;
using station_waits::freePort;

// Runs the key window against a real main window. Data mode and connection preferences are read as
// the main window starts, so a test stores them first and then calls openMain; legend() needs the
// container that openMain brings.
class KeyInstructionsTest : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        // OpenInstructions reaches the key window through the openers, so they are set before any
        // test body runs; TearDown empties them again.
        installKeyInstructionsOpener();
    }
    void TearDown() override {
        if (window)
            window->close();
        // The QPointer is null if closing has already destroyed the window, and deleting null does
        // nothing.
        delete window.data();
        // A test without a main window has nothing that closes the key window for it, so one still
        // open is deleted here and cannot leak into the next test.
        if (winSimulator* open = winSimulator::openInstance())
            delete open;
        QApplication::processEvents();
        MonitorWindows::openers().keyInstructions = nullptr;
        MonitorWindows::openers().closeAtShutdown = nullptr;
        DataFileFixture::TearDown();
    }

    // The mode goes into the data file before the window is built, so the window starts up in it.
    void openMain(qint64 dataMode) {
        gDataFile::clsT_Settings::setIntegerValue(SettingsKeys::data_mod, QString(), dataMode);
        window = new winMain(false);
        QApplication::processEvents();
    }
    ccMainSerial& container() { return *window->container(); }

    // Data mode on the simulator output server at a free port, with one client connected.
    void openWithSimulatorClient(qint64 dataMode) {
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
        Preferences::setIntegerValue(PreferenceKeys::SIMPORT, freePort());
        openMain(dataMode);
        // A failed ASSERT leaves only this helper, not the test that called it; the test then runs
        // on and fails at its own checks.
        ASSERT_TRUE(container().connections()->simulatorListening());
        client.connectToHost(QHostAddress::LocalHost, container().connections()->simulatorPort());
        ASSERT_TRUE(waitFor([&] { return container().connections()->simulatorClientConnected(); }));
    }
    // Opens the window by the container's own route, or brings back the one already open. It
    // returns a reference, where ASSERT macros cannot be used, so a missing window is thrown and
    // GoogleTest reports the exception as a failure.
    winSimulator& legend() {
        container().OpenInstructions();
        winSimulator* open = winSimulator::openInstance();
        if (!open)
            throw std::runtime_error("no key window");
        return *open;
    }
    // Bytes add up in got across calls and the wait ends as soon as atLeast are there, so a test
    // expecting a second message clears got first. A wait that times out is not reported here: the
    // short result fails the caller's comparison.
    QByteArray received(QTcpSocket& socket, int atLeast) {
        waitFor([&] {
            got += socket.readAll();
            return got.size() >= atLeast;
        });
        return got;
    }
    // The logged messages in the order they were inserted, one query per row; an empty table gives
    // an empty list.
    QStringList comms() const {
        QStringList result;
        const qint64 count = rowCount(QStringLiteral("t_comm"));
        for (qint64 i = 0; i < count; ++i)
            result << cell(QStringLiteral("SELECT msg FROM t_comm ORDER BY rowid LIMIT 1 OFFSET ?"), {i})
                          .toString();
        return result;
    }

    QPointer<winMain> window;
    QTcpSocket client;
    QByteArray got;
};

TEST_F(KeyInstructionsTest, TheLegendPairsEachKeyWithItsSensorMessage) {
    openMain(2);
    winSimulator& keys = legend();
    const QStringList messages = {QStringLiteral("Battery-Low"),     QStringLiteral("Pass Self-test"),
                                  QStringLiteral("Caution"),         QStringLiteral("Warning"),
                                  QStringLiteral("Alarm"),           QStringLiteral("Fail Self-test"),
                                  QStringLiteral("Alarm Mode Exit"), QStringLiteral("Caution_Exit")};
    const QStringList letters = {QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("C"),
                                 QStringLiteral("W"), QStringLiteral("A"), QStringLiteral("F"),
                                 QStringLiteral("E"), QStringLiteral("X")};
    for (int i = 0; i < winSimulator::kKeyCount; ++i) {
        EXPECT_EQ(keys.rowMessages[static_cast<size_t>(i)]->text(), messages[i]);
        EXPECT_EQ(keys.stKey[static_cast<size_t>(i)]->text(), letters[i]);
        // Each key sits on its message's line.
        EXPECT_EQ(keys.stKey[static_cast<size_t>(i)]->y(), keys.rowMessages[static_cast<size_t>(i)]->y());
    }
    // Row 6 is the E key, the one that sends "UR" in the client test below.
    EXPECT_EQ(keys.rowDescriptions[6]->text(), QStringLiteral("Sends Alarm Mode Reset to Receiver"));
    EXPECT_EQ(keys.StaticText10->text(), QStringLiteral("Key"));
    // An index outside the eight keeps its text.
    keys.stKey_Open(8);
    // The valid indexes are 0 to 7, so 8 and -1 are the nearest ones outside at either end.
    keys.stKey_Open(-1);
    EXPECT_EQ(keys.stKey[7]->text(), QStringLiteral("X"));
}

TEST_F(KeyInstructionsTest, TitleAndTextFollowTheDataModeAndASecondOpeningShowsTheSameWindow) {
    openMain(1);
    winSimulator& demo = legend();
    EXPECT_EQ(demo.windowTitle(), QStringLiteral("Demo Mode"));
    EXPECT_TRUE(demo.stMessage->text().startsWith(QStringLiteral("The Demo Mode setting is intended")));
    EXPECT_TRUE(demo.isVisible());

    // The mode is changed in the running container's settings, so the next opening sees it without
    // a new main window.
    container().GetSysSettings()->iDataMode = 2;
    winSimulator& again = legend();
    EXPECT_EQ(&again, &demo);
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Simulation Mode"));
    EXPECT_TRUE(again.stMessage->text().startsWith(QStringLiteral("Simulation Mode is designed")));
    int count = 0;
    // Counts the key windows among all open ones, which would also show a second window that
    // openInstance does not return.
    for (WindowMenuWindow* open : WindowMenuWindow::openWindows())
        count += qobject_cast<winSimulator*>(open) ? 1 : 0;
    EXPECT_EQ(count, 1);

    // Data modes 0 and 3 leave an open window as it was.
    container().GetSysSettings()->iDataMode = 3;
    EXPECT_EQ(legend().windowTitle(), QStringLiteral("Simulation Mode"));
}

// Mode 3 leaves an open window's text alone, as the test above shows, but a new window has no
// earlier text to keep and so takes the simulation one.
TEST_F(KeyInstructionsTest, ANewWindowInTunnelModeShowsTheSimulationText) {
    openMain(3);
    EXPECT_EQ(legend().windowTitle(), QStringLiteral("Simulation Mode"));
}

TEST_F(KeyInstructionsTest, KeysReachTheSimulatorClientOnceASecond) {
    openWithSimulatorClient(2);
    winSimulator& keys = legend();

    QTest::keyClick(&keys, Qt::Key_C, Qt::NoModifier);
    // Four bytes make one message: "U", the letter, carriage return and line feed.
    EXPECT_EQ(received(client, 4), QByteArray("UC\r\n"));
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UC")});

    // Within the second (the clock stands still): no bytes, no row.
    got.clear();
    QTest::keyClick(&keys, Qt::Key_W, Qt::NoModifier);
    // This is real time for stray bytes to arrive; the test's clock does not move, so the second
    // is not used up by it.
    QTest::qWait(100);
    EXPECT_TRUE(client.readAll().isEmpty());
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UC")});

    // "E" only sends.
    clock.advance(1.0);
    QTest::keyClick(&keys, Qt::Key_E, Qt::NoModifier);
    // Exactly one second on the clock is enough for the next key. The bytes carry "R" although the
    // key is "E", and the log still holds only the first message.
    EXPECT_EQ(received(client, 4), QByteArray("UR\r\n"));
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UC")});
}

// The clock stands still between the two presses, so if Shift alone began the one-second wait, the
// "C" after it would be dropped and nothing would arrive.
TEST_F(KeyInstructionsTest, AModifierAloneUsesUpNoKey) {
    openWithSimulatorClient(2);
    winSimulator& keys = legend();
    QTest::keyClick(&keys, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(&keys, Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(received(client, 4), QByteArray("UC\r\n"));
}

TEST_F(KeyInstructionsTest, AHeldKeyRepeatingIsTakenOnceASecond) {
    openWithSimulatorClient(2);
    winSimulator& keys = legend();
    // The presses fall at 0.0, 0.1, 0.2, 0.3 and 0.4 seconds, all within one second of the first;
    // those after the first are marked as auto-repeat.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), i > 0);
        QApplication::sendEvent(&keys, &press);
        clock.advance(0.1);
    }
    EXPECT_EQ(received(client, 4), QByteArray("UA\r\n"));
    // received returns at the first four bytes, so a further wait is needed to catch a second
    // message that comes late.
    QTest::qWait(50);
    got += client.readAll();
    EXPECT_EQ(got, QByteArray("UA\r\n"));
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UA")});
}

TEST_F(KeyInstructionsTest, ANonLatinLetterIsPassedOnAndStartsTheWait) {
    openWithSimulatorClient(2);
    winSimulator& keys = legend();
    // The event is built by hand so that it carries the accented letter as its text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
    QApplication::sendEvent(&keys, &press);
    QTest::keyClick(&keys, Qt::Key_C, Qt::NoModifier); // within the second the letter began
    QTest::qWait(100);
    EXPECT_TRUE(client.readAll().isEmpty());
    EXPECT_TRUE(comms().isEmpty());
}

// A client is connected here as well, so its silence comes from the data mode and not from a
// missing receiver. The key still takes effect inside the program: it is logged and moves the
// system mode to caution.
TEST_F(KeyInstructionsTest, InDemoModeAKeyIsLoggedButNothingIsSent) {
    openWithSimulatorClient(1);
    winSimulator& keys = legend();
    QTest::keyClick(&keys, Qt::Key_C, Qt::NoModifier);
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UC")});
    QTest::qWait(100);
    EXPECT_TRUE(client.readAll().isEmpty());
    EXPECT_EQ(container().GetSystemMode(), ccMainSerial::kCaution);
}

TEST_F(KeyInstructionsTest, InTunnelModeXReachesTheTunnelsFarEnd) {
    QTcpServer peer;
    // Port 0 lets the system pick a free one. The peer must listen before the main window opens,
    // since the tunnel connects to the port stored below.
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kTCPTunnel);
    Preferences::setStringValue(PreferenceKeys::TunnelAddress, QStringLiteral("127.0.0.1"));
    Preferences::setIntegerValue(PreferenceKeys::TunnelPort, peer.serverPort());
    openMain(3);
    // Both ends are waited for: the tunnel may report itself connected before the peer has the
    // connection queued, and nextPendingConnection would then return null.
    ASSERT_TRUE(waitFor(
        [&] { return container().connections()->tunnelConnected() && peer.hasPendingConnections(); }));
    // The socket belongs to the server and is deleted with it.
    QTcpSocket* far = peer.nextPendingConnection();
    ASSERT_NE(far, nullptr);
    QTest::keyClick(&legend(), Qt::Key_X, Qt::NoModifier);
    EXPECT_EQ(received(*far, 4), QByteArray("UX\r\n"));
    // In this mode the key goes out through the tunnel and leaves no row in the log.
    EXPECT_TRUE(comms().isEmpty());
}

TEST_F(KeyInstructionsTest, ClosingTheMainWindowClosesTheLegend) {
    openMain(2);
    QPointer<winSimulator> keys = &legend();
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(winSimulator::openInstance(), nullptr);
    // The object may outlive its entry as the open instance; qWait also carries out deferred
    // deletions, which processEvents need not do.
    QTest::qWait(10);
    EXPECT_TRUE(keys.isNull());
}

TEST_F(KeyInstructionsTest, WithoutAMainWindowAKeyGoesNowhere) {
    // There is no container to ask, so the opener is called directly with data mode 2.
    MonitorWindows::openers().keyInstructions(2);
    winSimulator* keys = winSimulator::openInstance();
    ASSERT_NE(keys, nullptr);
    // False says the key was not taken; the real key press after it shows the same through the
    // event path, with no row logged.
    EXPECT_FALSE(keys->Event_KeyDown(QStringLiteral("C")));
    QTest::keyClick(keys, Qt::Key_C, Qt::NoModifier);
    EXPECT_EQ(rowCount(QStringLiteral("t_comm")), 0);
}
} // namespace
