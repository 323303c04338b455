// What the station meets in the field: key bursts, floods and garbage on its links, peers
// that come and go at once, a port already taken, a serial device pulled out, an output peer
// that never reads, a clock set back, a data file that fails. Each time the station keeps
// running, says what happened, and keeps every message row it accepted.
#include "ContainerFixture.h"

#include "core/SocatPair.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/SQLiteDatabase.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace {
// Bytes a socket holds: for `request` FIONREAD those come in and not yet read, for SIOCOUTQ
// those sent and not yet acknowledged by the peer's kernel.
int held(qintptr descriptor, unsigned long request) {
    int count = 0;
    return ioctl(int(descriptor), request, &count) == 0 ? count : -1;
}

class BadInputTest : public ContainerFixture {
protected:
    void useSimulatorServer(quint16 port) {
        configure({.dataMode = 2});
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
        Preferences::setIntegerValue(PreferenceKeys::SIMPORT, port);
    }
    void useTunnel(quint16 port) {
        configure({.dataMode = 3});
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kTCPTunnel);
        Preferences::setStringValue(PreferenceKeys::TunnelAddress, QStringLiteral("127.0.0.1"));
        Preferences::setIntegerValue(PreferenceKeys::TunnelPort, port);
    }
    // The station still decides and logs: a key a second later is applied.
    void expectStillRunning(const QString& keyText = QStringLiteral("P")) {
        const qsizetype before = comms().size();
        clock.advance(1.0);
        EXPECT_TRUE(container->HandleKeyDown(keyText));
        EXPECT_EQ(comms().size(), before + 1);
        EXPECT_TRUE(container->tmrUpdate().isActive());
    }
};

TEST_F(BadInputTest, AKeyBurstKeepsOneKeyASecondAndEveryRowOfThem) {
    configure({});
    start();
    int consumed = 0;
    for (int i = 0; i < 200; ++i) {
        consumed += container->HandleKeyDown(QStringLiteral("C")) ? 1 : 0;
        clock.advance(0.1);
    }
    EXPECT_EQ(consumed, 200);
    EXPECT_EQ(comms().size(), 20);
}

TEST_F(BadInputTest, GarbageFloodOnTheTunnelIsDroppedAndNeverLogged) {
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    useTunnel(peer.serverPort());
    start();
    ASSERT_TRUE(
        waitFor([&] { return container->connections()->tunnelConnected() && peer.hasPendingConnections(); }));
    QTcpSocket* far = peer.nextPendingConnection();
    QByteArray garbage(1 << 20, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 131) ^ (i >> 3));
    garbage.replace("UA", "xx"); // nothing in it may look like a message anyway
    for (int i = 0; i < 8; ++i)
        far->write(garbage);
    ASSERT_TRUE(waitFor([&] { return far->bytesToWrite() == 0; }, 10000));
    // The station's end of the tunnel: the one socket of its links connected to the peer.
    QTcpSocket* station = nullptr;
    for (QTcpSocket* socket : container->connections()->findChildren<QTcpSocket*>())
        if (socket->state() == QAbstractSocket::ConnectedState && socket->localPort() == far->peerPort())
            station = socket;
    ASSERT_NE(station, nullptr);
    // Every byte reached the station's kernel, and the station has read all of them.
    ASSERT_TRUE(waitFor(
        [&] {
            return held(far->socketDescriptor(), SIOCOUTQ) == 0 && held(station->socketDescriptor(), FIONREAD) == 0 &&
                   station->bytesAvailable() == 0;
        },
        20000));
    EXPECT_TRUE(comms().isEmpty());
    EXPECT_TRUE(container->connections()->tunnelConnected());
    expectStillRunning(QStringLiteral("A"));
    QByteArray line;
    waitFor([&] {
        line += far->readAll();
        return line.contains("UA\r\n");
    });
    EXPECT_TRUE(line.endsWith("UA\r\n"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
}

TEST_F(BadInputTest, TunnelPeerClosingIsReconnectedAndLoggedAgain) {
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    useTunnel(peer.serverPort());
    start();
    ASSERT_TRUE(waitFor([&] { return peer.hasPendingConnections(); }));
    QTcpSocket* first = peer.nextPendingConnection();
    first->write("UA\r\nUC\r\n");
    first->close();
    ASSERT_TRUE(waitFor([&] { return !container->connections()->tunnelConnected(); }));
    container->connections()->tunnelReconnectTick();
    ASSERT_TRUE(waitFor([&] { return container->connections()->tunnelConnected(); }));
    EXPECT_EQ(logMessages().count(QStringLiteral("TCPTunnel Connected to: 127.0.0.1")), 2);
    EXPECT_TRUE(comms().isEmpty());
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    expectStillRunning();
}

TEST_F(BadInputTest, PeersThatConnectAndCloseAtOnceLeaveTheServerServingTheNext) {
    const quint16 port = freePort();
    useSimulatorServer(port);
    start();
    EXPECT_TRUE(logMessages().contains(
        QStringLiteral("TCP Tunnel Listening at Address 127.0.0.1 Port %1").arg(port)));
    for (int i = 0; i < 20; ++i) {
        QTcpSocket hit;
        hit.connectToHost(QHostAddress::LocalHost, port);
        hit.waitForConnected(TimeRoom::ms(2000));
        hit.abort();
    }
    settle(100);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return container->connections()->simulatorClientConnected(); }));
    expectStillRunning(QStringLiteral("W"));
    QByteArray got;
    waitFor([&] {
        got += client.readAll();
        return got.size() >= 4;
    });
    EXPECT_EQ(got, QByteArray("UW\r\n"));
    EXPECT_LE(dialogs.plain.size(), 1);
}

TEST_F(BadInputTest, SimulatorPortAlreadyTakenStillRunsTheStation) {
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    useSimulatorServer(squatter.serverPort());
    start();
    EXPECT_FALSE(container->connections()->simulatorListening());
    EXPECT_TRUE(container->connections()->simulatorRelistenTimer().isActive());
    expectStillRunning(QStringLiteral("C"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kCaution);
    EXPECT_LE(dialogs.plain.size(), 1);
}

TEST_F(BadInputTest, SerialDeviceThatDisappearsStopsTheLineNotTheStation) {
    auto pair = std::make_unique<SocatPair>();
    ASSERT_TRUE(pair->ready());
    configure({.dataMode = 2, .dataRepeat = 2});
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
    Preferences::setStringValue(PreferenceKeys::SerialPortName, pair->endA());
    start();
    ASSERT_TRUE(container->serialPortOpen());
    pair.reset(); // socat ends: both pseudo-terminals go away
    ASSERT_TRUE(waitFor([&] { return !container->connections()->serial()->isOpen(); }));
    for (const char* k : {"C", "W", "A", "P"}) {
        clock.advance(1.0);
        EXPECT_TRUE(container->HandleKeyDown(QString::fromLatin1(k)));
        settle(20);
    }
    EXPECT_EQ(comms(), (QStringList{"UC", "UW", "UA", "UP"}));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(transitions(), (QStringList{"Caution", "Warning", "Alarm"}));
}

TEST_F(BadInputTest, CustomOutputPeerThatNeverReadsOrRefusesDoesNotHoldTheModes) {
    // A peer that accepts and then never reads nor closes.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    configure({});
    Preferences::setBooleanValue(PreferenceKeys::CustomTCPEnabled, true);
    Preferences::setStringValue(PreferenceKeys::CustomTCPAddress, QStringLiteral("127.0.0.1"));
    Preferences::setIntegerValue(PreferenceKeys::CustomTCPPort, mute.serverPort());
    start();
    key(QStringLiteral("C"));
    key(QStringLiteral("W"));
    key(QStringLiteral("A"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    // Then nobody listens at all.
    const quint16 closed = freePort();
    Preferences::setIntegerValue(PreferenceKeys::CustomTCPPort, closed);
    container->setOSystemMode(ccMainSerial::kAllClear);
    waitFor([&] { return container->connections()->customOutputPending() == 0; }, 8000);
    EXPECT_EQ(transitions(),
              (QStringList{"Caution", "Warning", "Alarm", "No Lightning Detected", "Alarm Exit"}));
    // Nothing waits for an answer while the modes go on.
    EXPECT_TRUE(dialogs.plain.isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    expectStillRunning();
}

// A hand-edited preferences file with port 0 where the tunnel's or the custom output's port
// belongs: nothing connects to port 0 and the refusal is logged once.
TEST_F(BadInputTest, APortOfZeroOpensNoTunnelAndSendsNoCustomOutput) {
    configure({});
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kTCPTunnel);
    Preferences::setStringValue(PreferenceKeys::TunnelAddress, QStringLiteral("127.0.0.1"));
    Preferences::setIntegerValue(PreferenceKeys::TunnelPort, 0);
    Preferences::setBooleanValue(PreferenceKeys::CustomTCPEnabled, true);
    Preferences::setStringValue(PreferenceKeys::CustomTCPAddress, QStringLiteral("127.0.0.1"));
    Preferences::setIntegerValue(PreferenceKeys::CustomTCPPort, 0);
    start();
    key(QStringLiteral("C"));
    EXPECT_EQ(container->connections()->customOutputPending(), 0);
    key(QStringLiteral("W"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kWarning);

    const QStringList log = logMessages();
    EXPECT_EQ(
        log.filter(QStringLiteral("The port 0 stored for TunnelPort is outside 1 to 65535; no connection "
                                  "is made"))
            .size(),
        1);
    EXPECT_EQ(log.filter(QStringLiteral("The port 0 stored for CustomTCPPort is outside 1 to 65535; no "
                                        "connection is made"))
                  .size(),
              1);
    settle();
    EXPECT_FALSE(container->connections()->tunnelConnected());
    EXPECT_TRUE(logMessages().filter(QStringLiteral("Tunnel Error")).isEmpty());
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    expectStillRunning();
}

TEST_F(BadInputTest, ClockSetBackDuringAlarmStillEndsItAndKeepsTheCycle) {
    configure({.modeChangeMinutes = 2});
    start();
    key(QStringLiteral("A"));
    ASSERT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    clock.advance(-3600);
    container->Update(false);
    EXPECT_EQ(container->dtmNow(), clock.now().toLocalTime());
    expectStillRunning(QStringLiteral("P"));
    // Within one full period of the new clock the cascade is over.
    for (int i = 0; i < 400; ++i)
        tick(1.0);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAllClear);
}

TEST_F(BadInputTest, ADataFileErrorAtAKeyIsReportedAndTheStationGoesOn) {
    configure({});
    start();
    db().SQLExecute(QStringLiteral("DROP TABLE t_comm"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    QCoreApplication::sendEvent(container.get(), &press); // must not throw through the event
    EXPECT_FALSE(reportedErrors.isEmpty());
    const qsizetype reported = reportedErrors.size();
    tick(1.0);
    EXPECT_EQ(reportedErrors.size(), reported); // the update itself is sound
    EXPECT_TRUE(container->tmrUpdate().isActive());
}

TEST_F(BadInputTest, AMarkupLocationNameIsShownAsText) {
    configure({});
    Preferences::setStringValue(PreferenceKeys::DEMOlocation_name, QStringLiteral("<b>Pad</b> <img src=x>"));
    start();
    EXPECT_EQ(container->Name(), QStringLiteral("<b>Pad</b> <img src=x>"));
}
} // namespace
