// Simulator keys: the rate limit, the key table, and the lines sent on each connection.
#include "ContainerFixture.h"

#include "core/SocatPair.h"
#include "monitor/cSystemSettings.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// The tests press keys on a running container and compare up to three results: the bytes that a
// connected peer receives, the rows that comms() lists and the mode or sensor states of the
// station. The client socket and its buffer live for one test, so bytes gathered by several waits
// add up. Tests of the rate limit call HandleKeyDown directly and move the clock themselves.
class KeysTest : public ContainerFixture {
protected:
    // Data mode 2 on the simulator output server at a free port, with one client connected.
    void startWithSimulatorClient(qint64 dataMode = 2) {
        configure({.dataMode = dataMode});
        // The method and the port must be stored before start(), because start-up opens the
        // connection from them.
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
        Preferences::setIntegerValue(PreferenceKeys::SIMPORT, freePort());
        start();
        ASSERT_TRUE(container->connections()->simulatorListening());
        client.connectToHost(QHostAddress::LocalHost, container->connections()->simulatorPort());
        // connectToHost only begins the connection. A key pressed before the container has
        // accepted the client would have nobody to send its line to.
        ASSERT_TRUE(waitFor([&] { return container->connections()->simulatorClientConnected(); }));
    }
    // Appends to got instead of returning just the new bytes, as TCP may deliver a line in pieces.
    // A timeout is not reported here: the caller gets what has arrived, and its comparison fails.
    // atLeast is a lower bound, so more bytes can come back.
    QByteArray clientReceived(int atLeast) {
        waitFor([&] {
            got += client.readAll();
            return got.size() >= atLeast;
        });
        return got;
    }
    QTcpSocket client;
    QByteArray got;
};

TEST_F(KeysTest, KeyCOnTheSimulatorServerGivesTheClientOneLineOneRowAndCaution) {
    startWithSimulatorClient();
    EXPECT_TRUE(key(QStringLiteral("c")));
    EXPECT_EQ(clientReceived(4), QByteArray("UC\r\n"));
    // The wait above ends as soon as four bytes are in. This pause gives a repeated line time to
    // arrive, so the second comparison shows that the line was sent once.
    settle(50);
    got += client.readAll();
    EXPECT_EQ(got, QByteArray("UC\r\n"));
    ASSERT_EQ(comms(), QStringList{QStringLiteral("UC")});
    EXPECT_EQ(cell(QStringLiteral("SELECT IsTest FROM t_comm")).toInt(), 1);
    // A null and an empty location both pass, since QString() equals an empty string.
    EXPECT_EQ(cell(QStringLiteral("SELECT Location FROM t_comm")).toString(), QString());
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::LastFlash, 0), PreferenceKeys::kFlashCaution);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kCaution);
}

TEST_F(KeysTest, SerialDataRepeatTwoSendsTheAnnouncementBeforeTheKeysLine) {
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    // With a repeat of 2 the key's line is preceded by one that has T in place of U, so key A
    // gives TA and then UA.
    configure({.dataMode = 2, .dataRepeat = 2});
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
    Preferences::setStringValue(PreferenceKeys::SerialPortName, pair.endA());
    start();
    ASSERT_TRUE(container->serialPortOpen());
    QSerialPort far(pair.endB());
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));

    EXPECT_TRUE(key(QStringLiteral("A")));
    QByteArray line;
    waitFor([&] {
        // The far end has to be given time to take in its bytes. Short waits of 10 ms let waitFor
        // check the size in between; two lines of four bytes make the eight.
        far.waitForReadyRead(10);
        line += far.readAll();
        return line.size() >= 8;
    });
    EXPECT_EQ(line, QByteArray("TA\r\nUA\r\n"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
}

TEST_F(KeysTest, ASecondKeyWithinASecondIsSwallowedAndOneASecondLaterIsTaken) {
    startWithSimulatorClient();
    // C is taken at 0 s, W is swallowed at 0.5 s and P is taken at 1.0 s. P shows two rules:
    // exactly one second is enough, and a swallowed key does not restart the window, or P would
    // come just 0.5 s after W.
    EXPECT_TRUE(container->HandleKeyDown(QStringLiteral("C")));
    clock.advance(0.5);
    EXPECT_TRUE(container->HandleKeyDown(QStringLiteral("W"))); // swallowed
    clock.advance(0.5);
    EXPECT_TRUE(container->HandleKeyDown(QStringLiteral("P"))); // one second after the first
    EXPECT_EQ(comms(), (QStringList{QStringLiteral("UC"), QStringLiteral("UP")}));
    EXPECT_EQ(clientReceived(8), QByteArray("UC\r\nUP\r\n"));
}

TEST_F(KeysTest, AnUnknownKeyLogsNothingButStartsTheWindow) {
    startWithSimulatorClient();
    EXPECT_FALSE(container->HandleKeyDown(QStringLiteral("Q")));
    clock.advance(0.5);
    // A swallowed key returns true although it stores nothing, so true does not mean that a row
    // was written.
    EXPECT_TRUE(container->HandleKeyDown(QStringLiteral("C"))); // swallowed by Q's window
    EXPECT_TRUE(comms().isEmpty());
    settle(50);
    EXPECT_TRUE(client.readAll().isEmpty());
    // Texts that are not exactly one letter of the table match nothing.
    for (const QString& text : {QStringLiteral("CC"), QStringLiteral(" "), QString(), QStringLiteral("é")}) {
        // A full second puts each text outside the window of the one before. Inside it the text
        // would be swallowed and return true, and the key table would not be tested.
        clock.advance(1.0);
        EXPECT_FALSE(container->HandleKeyDown(text)) << text.toStdString();
    }
    EXPECT_TRUE(comms().isEmpty());
}

TEST_F(KeysTest, DemoDataModeAppliesKeysButSendsNothing) {
    // A client is connected here too, so the silence checked below comes from the data mode and
    // not from a lack of anyone to send to.
    startWithSimulatorClient(1);
    EXPECT_TRUE(key(QStringLiteral("A")));
    EXPECT_FALSE(key(QStringLiteral("E")));
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UA")});
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    settle(50);
    EXPECT_TRUE(client.readAll().isEmpty());
}

TEST_F(KeysTest, KeyEOnTheTunnelInDataModeThreeSendsURAndLogsNothing) {
    QTcpServer peer;
    // Port 0 lets the system pick a free port, which serverPort() then reports. The peer must
    // listen before start(), because the container is the side that connects.
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    configure({.dataMode = 3});
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kTCPTunnel);
    Preferences::setStringValue(PreferenceKeys::TunnelAddress, QStringLiteral("127.0.0.1"));
    Preferences::setIntegerValue(PreferenceKeys::TunnelPort, peer.serverPort());
    start();
    ASSERT_TRUE(
        waitFor([&] { return peer.hasPendingConnections() || container->connections()->tunnelConnected(); }));
    ASSERT_TRUE(waitFor([&] { return container->connections()->tunnelConnected(); }));
    // The socket belongs to peer, which deletes it.
    QTcpSocket* far = peer.nextPendingConnection();
    ASSERT_NE(far, nullptr);
    // False means that the key changed no state, not that nothing was sent: both keys return
    // false, yet each sends a line. E goes out as UR, while x goes out as its own capital letter.
    EXPECT_FALSE(key(QStringLiteral("E")));
    EXPECT_FALSE(key(QStringLiteral("x")));
    QByteArray data;
    waitFor([&] {
        data += far->readAll();
        return data.size() >= 8;
    });
    EXPECT_EQ(data, QByteArray("UR\r\nUX\r\n"));
    EXPECT_TRUE(comms().isEmpty());
}

// Each applied key's effect on the sensor lamps and the station.
struct KeyCase {
    const char* key;
    const char* message;
    // Expected states after the key; -1 stands for no report so far.
    int communication, selfTest, battery;
};
// GoogleTest finds this function by its name and argument type and uses it to describe the
// parameter. Without it a failure would show the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key " << c.key;
}
// Each key gets a container of its own, so no state is left over from the key before.
class KeyTableTest : public ContainerFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, SetsTheSensorStates) {
    const KeyCase& c = GetParam();
    configure({});
    start();
    EXPECT_TRUE(key(QString::fromLatin1(c.key)));
    EXPECT_EQ(comms(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(container->GetSensorCommunicationState(), c.communication);
    EXPECT_EQ(container->GetSensorTestState(), c.selfTest);
    EXPECT_EQ(container->Get_SensorBatteryState(), c.battery);
}

// Each of these keys sets communication to 1, P also sets self-test and battery to 1, F sets
// self-test to 0 and b sets battery to 0. The lower-case b and w show that case does not matter.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest,
                         ::testing::Values(KeyCase{"b", "UL", 1, -1, 0}, KeyCase{"P", "UP", 1, 1, 1},
                                           KeyCase{"F", "UF", 1, 0, -1}, KeyCase{"C", "UC", 1, -1, -1},
                                           KeyCase{"w", "UW", 1, -1, -1}, KeyCase{"A", "UA", 1, -1, -1}));

TEST_F(KeysTest, SelfTestPassStoresItsMomentAndAlarmFlashEndsTheInsufficientData) {
    configure({});
    start();
    EXPECT_TRUE(container->IsDataIsInsufficient());
    // Read before the key is pressed, so that it is the moment at which the key is handled.
    const double at = TotalSeconds::fromDateTime(clock.now());
    key(QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(Preferences::DoubleValue(PreferenceKeys::LastSensorSelfPass, 0), at);
    key(QStringLiteral("C"));
    key(QStringLiteral("W"));
    EXPECT_TRUE(container->IsDataIsInsufficient());
    key(QStringLiteral("A"));
    EXPECT_FALSE(container->IsDataIsInsufficient());
}

TEST_F(KeysTest, FlashSoundFollowsTheSetting) {
    configure({});
    start();
    key(QStringLiteral("C"));
    EXPECT_EQ(player.count(MonitorSound::Flash), 1);
    // Changed on the live settings object, so it must count from the next key without another
    // Initialize. The flash is still stored: two rows, but one sound.
    container->GetSysSettings()->bPlayLightningAlert = false;
    key(QStringLiteral("C"));
    EXPECT_EQ(player.count(MonitorSound::Flash), 1);
    EXPECT_EQ(comms().size(), 2);
}

TEST_F(KeysTest, AClockSetBackDoesNotHoldKeysOff) {
    configure({});
    start();
    EXPECT_TRUE(key(QStringLiteral("C")));
    // The time since the last key is now about minus one hour. A plain test for less than one
    // second would swallow every key until the clock had caught up.
    clock.advance(-3600);
    EXPECT_TRUE(key(QStringLiteral("P")));
    EXPECT_EQ(comms(), (QStringList{QStringLiteral("UC"), QStringLiteral("UP")}));
}
// Shift pressed alone before a capital reaches the container as a key of its own, without
// text: it must not use up the second that the letter needs.
TEST_F(KeysTest, AModifierPressedAloneLeavesTheSecondToTheLetter) {
    configure({});
    start();
    // Searching direct children only keeps line edits deeper inside the panels from being found
    // instead.
    QWidget* const hidden = container->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* receiver : {static_cast<QWidget*>(container.get()), hidden}) {
        ASSERT_NE(receiver, nullptr);
        // Shift and the letter arrive at the same clock moment, so the letter would be swallowed
        // if Shift had started the window. Two rows at the end show that both receivers let it
        // through.
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::sendEvent(receiver, &shift);
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_C, Qt::ShiftModifier, QStringLiteral("C"));
        QCoreApplication::sendEvent(receiver, &letter);
        clock.advance(1);
    }
    EXPECT_EQ(comms(), (QStringList{QStringLiteral("UC"), QStringLiteral("UC")}));
}
} // namespace
