/*
 * Checks the station's TCP links against real loopback sockets: the simulator output server, the
 * outgoing tunnel, the custom output and the rule for stored port numbers. A test puts a port into
 * the preferences or hands it to the link, lets waitFor() run until the awaited state is reached,
 * then compares exact bytes, log lines and recorded notices. Retry and timeout ticks are called
 * directly, so waits of up to 30 seconds are read from the timer's interval and not sat through.
 * The links treat errors alike: a lasting condition is shown once, and is shown again after the
 * link has worked in between. The parameterized suites at the end feed good, bad and missing
 * values to PortFromPreferences().
 */
#include "MonitorConnectionsFixture.h"

#include "core/UnhandledExceptions.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/HandWrittenPreferences.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace {

using MonitorConnectionsTcpTest = MonitorConnectionsFixture;

// One pair for the mapping test: the error Qt reports and the number the station shows and logs
// for it.
struct ErrorRow {
    QAbstractSocket::SocketError qt;
    int code;
};

// The numbers are not unique: a refused connection and an unknown error both give 100, so the Qt
// error cannot be recovered from the number. The tests below meet 105 for a port in use and 100
// for a refusal.
TEST(SocketErrorCodeTest, MapsQtErrorsOntoTheStationsNumbers) {
    const ErrorRow rows[] = {
        {QAbstractSocket::RemoteHostClosedError, 102}, {QAbstractSocket::HostNotFoundError, 103},
        {QAbstractSocket::SocketTimeoutError, 22},     {QAbstractSocket::ConnectionRefusedError, 100},
        {QAbstractSocket::AddressInUseError, 105},     {QAbstractSocket::UnknownSocketError, 100},
    };
    for (const ErrorRow& row : rows) {
        // Adds the Qt error's value to a failure message, since all rows fail on the same source
        // line.
        SCOPED_TRACE(static_cast<int>(row.qt));
        EXPECT_EQ(SocketErrorCode::fromQt(row.qt), row.code);
    }
}

// A client of the simulator output server, keeping all it receives.
struct Client {
    // Connecting the signal after connectToHost() loses nothing, because data is delivered later,
    // once the event loop runs. The lambda holds this, so a Client has to stay where it was made.
    explicit Client(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { data += socket.readAll(); });
    }
    QTcpSocket socket;
    // Grows for as long as the client lives, so a comparison with it covers everything sent since
    // the connection.
    QByteArray data;
};

// ---- Simulator output server ----

TEST_F(MonitorConnectionsTcpTest, SimulatorServerListensOnTheDefaultPortAndLogsWhere) {
    {
        // The probe finds out whether the default port is free and gives it back at the end of the
        // block, before the server under test asks for it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 6784))
            GTEST_SKIP() << "port 6784 is taken on this machine";
    }
    links->TCPSimulatorInit();

    EXPECT_TRUE(links->simulatorListening());
    // The test stores no port, so this is the default the server falls back on.
    EXPECT_EQ(links->simulatorPort(), 6784);
    EXPECT_EQ(logMessages(),
              QStringList{QStringLiteral("TCP Tunnel Listening at Address 127.0.0.1 Port 6784")});
}

TEST_F(MonitorConnectionsTcpTest, SimulatorServerSendsLinesToItsClientAndServesTheNextAfterItLeaves) {
    const quint16 port = freePort();
    // Stored before TCPSimulatorInit(), which takes the port to listen on from the preferences.
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, port);
    links->TCPSimulatorInit();
    ASSERT_TRUE(links->simulatorListening());

    // Held by pointer so that the test can destroy this client halfway through and watch the
    // server recover.
    auto first = std::make_unique<Client>(port);
    // Waits for the server's side of the connection. The client may count as connected earlier,
    // and a line written before the server has taken it in would be dropped.
    ASSERT_TRUE(waitFor([&] { return links->simulatorClientConnected(); }));
    links->SimulatorWrite(QStringLiteral("UC\r\n"));
    ASSERT_TRUE(waitFor([&] { return first->data.size() >= 4; }));
    EXPECT_EQ(first->data, QByteArray("UC\r\n"));

    first->socket.disconnectFromHost();
    first.reset();
    ASSERT_TRUE(waitFor([&] { return !links->simulatorClientConnected(); }));
    // Without a client a line is dropped and nothing is reported.
    links->SimulatorWrite(QStringLiteral("TA\r\n"));

    Client second(port);
    ASSERT_TRUE(waitFor([&] { return links->simulatorClientConnected(); }));
    links->SimulatorWrite(QStringLiteral("UA\r\n"));
    ASSERT_TRUE(waitFor([&] { return second.data.size() >= 4; }));
    // The exact match also proves that the line written while nobody was connected was not kept:
    // it would have arrived here ahead of UA.
    EXPECT_EQ(second.data, QByteArray("UA\r\n"));

    EXPECT_TRUE(dialogs.plain.isEmpty());
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    // A client that leaves is no fault of the server, which goes on listening; the retry timer is
    // for a failed listen.
    EXPECT_FALSE(links->simulatorRelistenTimer().isActive());
    // The single entry is the one about listening; clients coming and going add none.
    EXPECT_EQ(logMessages().size(), 1);
}

TEST_F(MonitorConnectionsTcpTest, SimulatorServerKeepsServingTheFirstClientWhenASecondConnects) {
    const quint16 port = freePort();
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, port);
    links->TCPSimulatorInit();

    Client first(port);
    ASSERT_TRUE(waitFor([&] { return links->simulatorClientConnected(); }));
    Client second(port);
    bool secondClosed = false;
    // Connected before the event loop has run for this socket, so the close cannot slip by unseen.
    QObject::connect(&second.socket, &QTcpSocket::disconnected, [&] { secondClosed = true; });
    // Once the second client is closed, the server has dealt with it, and the write below tests
    // the state that remains.
    ASSERT_TRUE(waitFor([&] { return secondClosed; }));

    links->SimulatorWrite(QStringLiteral("UW\r\n"));
    ASSERT_TRUE(waitFor([&] { return first.data.size() >= 4; }));
    EXPECT_EQ(first.data, QByteArray("UW\r\n"));
    EXPECT_TRUE(second.data.isEmpty());
    EXPECT_TRUE(dialogs.plain.isEmpty());
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
}

TEST_F(MonitorConnectionsTcpTest, SimulatorServerDropsWhatItsClientSends) {
    const quint16 port = freePort();
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, port);
    links->TCPSimulatorInit();
    Client client(port);
    ASSERT_TRUE(waitFor([&] { return links->simulatorClientConnected(); }));

    const QByteArray flood(1024 * 1024, 'x');
    client.socket.write(flood);
    // An empty write buffer means that the bytes have gone to the system, not that the server has
    // read them; the settling time after it is for the server.
    ASSERT_TRUE(waitFor([&] { return client.socket.bytesToWrite() == 0; }));
    settle(200);

    links->SimulatorWrite(QStringLiteral("UC\r\n"));
    ASSERT_TRUE(waitFor([&] { return client.data.size() >= 4; }));
    // Nothing of the 1 MiB comes back as an echo, and the link still carries lines the other way.
    EXPECT_EQ(client.data, QByteArray("UC\r\n"));
    EXPECT_EQ(logMessages().size(), 1);
}

TEST_F(MonitorConnectionsTcpTest, SimulatorServerHoldsOnlyALittleForAClientThatStopsReading) {
    const quint16 port = freePort();
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, port);
    links->TCPSimulatorInit();
    QTcpSocket stalled;
    // With room for one byte Qt stops taking data from the system, so the backlog grows through
    // the system's buffers back to the server.
    stalled.setReadBufferSize(1);
    stalled.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return links->simulatorClientConnected(); }));

    const QString line = QStringLiteral("UC\r\n");
    // Offers 2,000,000 lines of 4 bytes, 8,000,000 bytes in all, to a client that does not read.
    for (int i = 0; i < 2'000'000; ++i) {
        links->SimulatorWrite(line);
        // Lets the sockets work after every 10,000 lines, or 40,000 bytes. Without this the
        // backlog would come from a loop that never ran and not from the stalled client.
        if (i % 10'000 == 0)
            QCoreApplication::processEvents();
    }

    // The limit is 131,072 bytes, a small part of what was offered: lines beyond it are dropped
    // and not queued, and the client stays connected.
    EXPECT_LT(links->simulatorUnsentBytes(), 128 * 1024);
    EXPECT_TRUE(links->simulatorClientConnected());
}

TEST_F(MonitorConnectionsTcpTest, SimulatorServerOnATakenPortShowsTheErrorOnceAndRetriesWithBackoff) {
    QTcpServer squatter;
    // Port 0 lets the system pick a free port, which the squatter then keeps occupied.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, squatter.serverPort());

    links->TCPSimulatorInit();

    EXPECT_FALSE(links->simulatorListening());
    // Reported without a box that would hold the main window's keys.
    EXPECT_TRUE(dialogs.plain.isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    ASSERT_EQ(dialogs.selfClosing.size(), 1);
    // 105 is the number for an address in use.
    EXPECT_EQ(dialogs.selfClosing[0].header, QStringLiteral("Simulator TCP Output.  Error:105"));
    EXPECT_EQ(dialogs.selfClosing[0].seconds, MonitorConnections::kErrorNoticeSeconds);
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("Simulator TCP Output.  Error:105")});
    // This reference is read to the end of the test, past CloseAll() and a second
    // TCPSimulatorInit(), so the timer has to remain the same object throughout.
    const QTimer& retry = links->simulatorRelistenTimer();
    ASSERT_TRUE(retry.isActive());

    // The wait doubles with each failure and is capped: after 16000 comes 30000 where doubling
    // would give 32000, and it stays there.
    const int delays[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int delay : delays) {
        // Read before the tick, so the first round sees the wait set by the failed
        // TCPSimulatorInit() and the later rounds the one set by the tick before.
        EXPECT_EQ(retry.interval(), delay);
        links->simulatorRelistenTick();
        ASSERT_TRUE(retry.isActive());
    }
    EXPECT_EQ(dialogs.selfClosing.size(), 1) << "a given error shows once until the server recovers";
    EXPECT_EQ(logMessages().size(), 1) << "and is logged once";

    // Read while the squatter still listens; after close() the port number is gone.
    const quint16 port = squatter.serverPort();
    squatter.close();
    links->simulatorRelistenTick();
    EXPECT_TRUE(links->simulatorListening());
    EXPECT_FALSE(retry.isActive());
    // The recovery adds its own line, which names the port that was taken until now.
    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("Simulator TCP Output.  Error:105"),
                                          QStringLiteral("TCP Tunnel Listening at Address 127.0.0.1 Port ") +
                                              QString::number(port)}));

    // Once it has recovered, the next failure starts from a second again and shows again.
    links->CloseAll();
    QTcpServer again;
    // Occupies the port once more. CloseAll() has to have released it, or this listen would fail.
    ASSERT_TRUE(again.listen(QHostAddress::LocalHost, port));
    links->TCPSimulatorInit();
    EXPECT_EQ(retry.interval(), 1000);
    // The successful listen in between cleared the memory of the error, so the same 105 counts as
    // a new condition.
    EXPECT_EQ(dialogs.selfClosing.size(), 2);
    EXPECT_TRUE(dialogs.plain.isEmpty());
}

// ---- Tunnel ----

TEST_F(MonitorConnectionsTcpTest, TunnelLogsItsConnectionAndCarriesLinesExactly) {
    LoopbackPeer peer;
    links->TunnelConnect(QStringLiteral("127.0.0.1"), peer.port());
    // Both ends are awaited: the tunnel has to stand, and the peer needs an entry in its list
    // before received[0] may be read.
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && !peer.received.isEmpty(); }));

    links->TunnelWrite(QStringLiteral("TA\r\nUA\r\n"));
    ASSERT_TRUE(waitFor([&] { return peer.received[0].size() >= 8; }));
    // Both lines went out in one write and arrive unaltered, with their own line ends and nothing
    // added.
    EXPECT_EQ(peer.received[0], QByteArray("TA\r\nUA\r\n"));
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("TCPTunnel Connected to: 127.0.0.1")});
}

TEST_F(MonitorConnectionsTcpTest, TunnelPeerClosingBringsAQuietReconnectionAfterASecond) {
    LoopbackPeer peer;
    links->TunnelConnect(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && peer.sockets.size() == 1; }));

    // Closes the connections but goes on listening, so the reconnection below finds the peer
    // ready.
    peer.closeAll();
    const QTimer& retry = links->tunnelReconnectTimer();
    ASSERT_TRUE(waitFor([&] { return retry.isActive(); }));
    // The first wait after a loss is one second.
    EXPECT_EQ(retry.interval(), 1000);
    // While it is down a line is dropped.
    links->TunnelWrite(QStringLiteral("TX\r\n"));

    // Stands for the timer running out, which saves the test the second.
    links->tunnelReconnectTick();
    // The second socket has to be there before received[1] may be read.
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && peer.sockets.size() == 2; }));
    links->TunnelWrite(QStringLiteral("TB\r\n"));
    ASSERT_TRUE(waitFor([&] { return peer.received[1].size() >= 4; }));
    // TX was written while the tunnel was down. Had it been queued, it would stand before TB on
    // the new connection.
    EXPECT_EQ(peer.received[1], QByteArray("TB\r\n"));

    // Both connections are logged with the same text; the loss between them leaves no line and, as
    // checked next, no notice.
    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("TCPTunnel Connected to: 127.0.0.1"),
                                          QStringLiteral("TCPTunnel Connected to: 127.0.0.1")}));
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
}

TEST_F(MonitorConnectionsTcpTest, TunnelComesBackAfterItsPeerRestartsWithTheBackOffDoubling) {
    LoopbackPeer peer;
    links->TunnelConnect(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && peer.sockets.size() == 1; }));

    // The peer goes away: the attempts to come back are refused for a while.
    peer.stop();
    // Closing the connections after the listening has stopped leaves no moment in which a
    // reconnection could still be accepted.
    peer.closeAll();
    const QTimer& retry = links->tunnelReconnectTimer();
    ASSERT_TRUE(waitFor([&] { return retry.isActive(); }));
    EXPECT_EQ(retry.interval(), 1000);
    // Each value is the wait that follows one more refused attempt, starting from the 1000 checked
    // above. Doubling 16000 would give 32000, so the cap of 30000 applies, and the repeated entry
    // shows that it holds.
    for (const int expected : {2000, 4000, 8000, 16000, 30000, 30000}) {
        links->tunnelReconnectTick();
        // A refusal arrives through the event loop, so the timer becomes active again some time
        // after the tick.
        ASSERT_TRUE(waitFor([&] { return retry.isActive(); })) << "before the wait of " << expected << " ms";
        EXPECT_EQ(retry.interval(), expected);
    }
    // Six refused attempts in a row make one notice.
    EXPECT_EQ(dialogs.selfClosing.size(), 1);

    ASSERT_TRUE(peer.restart());
    // No new TunnelConnect() is needed: the tunnel remembers where it was connected and tries
    // there again.
    links->tunnelReconnectTick();
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && peer.sockets.size() == 2; }));
    links->TunnelWrite(QStringLiteral("TA\r\n"));
    ASSERT_TRUE(waitFor([&] { return peer.received[1] == "TA\r\n"; }));

    // Once it stands again, the next loss starts from a second.
    peer.closeAll();
    ASSERT_TRUE(waitFor([&] { return retry.isActive(); }));
    EXPECT_EQ(retry.interval(), 1000);
}

TEST_F(MonitorConnectionsTcpTest, TunnelOtherErrorIsLoggedShownOnceForAMinuteAndLeavesItDown) {
    // Nobody listens on this port, so the attempt is refused at once. The tunnel has not stood
    // yet, and that decides the outcome: a refusal on a first connection leaves it down, while the
    // test above has refusals after a loss retried.
    const quint16 port = freePort();
    links->TunnelConnect(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return !logMessages().isEmpty(); }));
    // Gives a retry or a second notice time to appear if one were wrongly on its way.
    settle(50);

    EXPECT_FALSE(links->tunnelConnected());
    EXPECT_FALSE(links->tunnelReconnectTimer().isActive());
    EXPECT_EQ(logMessages(),
              QStringList{QStringLiteral("Serial Port TCP/IP Tunnel Error.  Error Number: 100")});
    ASSERT_EQ(dialogs.selfClosing.size(), 1);
    EXPECT_EQ(dialogs.selfClosing[0].header, QStringLiteral("A Serial Port TCP/IP Tunnel error occurred."));
    EXPECT_EQ(dialogs.selfClosing[0].message, QStringLiteral("Error Number: 100"));
    // In seconds, the unit of the field.
    EXPECT_EQ(dialogs.selfClosing[0].seconds, 60);

    // Initialized again, it fails the same way: logged again, not shown again.
    links->TunnelConnect(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return logMessages().size() == 2; }));
    settle(50);
    // The log has two entries by now but the notice count has not moved: the log takes each
    // failure, the notice just the first of a run.
    EXPECT_EQ(dialogs.selfClosing.size(), 1);

    // After it has stood once, the same error shows again.
    LoopbackPeer peer;
    links->TunnelConnect(QStringLiteral("127.0.0.1"), peer.port());
    // Reaching this state clears the remembered error, which is what lets the notice appear again
    // below.
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected(); }));
    // Points the standing tunnel at the dead port; the new attempt is refused like the first.
    links->TunnelConnect(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return dialogs.selfClosing.size() == 2; }));
}

TEST_F(MonitorConnectionsTcpTest, TunnelDropsEverythingThePeerSends) {
    LoopbackPeer peer;
    links->TunnelConnect(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && peer.sockets.size() == 1; }));

    QByteArray garbage(2 * 1024 * 1024, '\0');
    // Since 31 is odd, the low byte of i * 31 runs through all 256 values before it repeats: 0,
    // 31, 62 and so on, with i = 9 giving 279 - 256 = 23. Line ends and zero bytes are therefore
    // among what the tunnel has to ignore.
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 31);
    peer.sockets[0]->write(garbage);
    ASSERT_TRUE(waitFor([&] { return peer.sockets[0]->bytesToWrite() == 0; }));
    settle(200);

    links->TunnelWrite(QStringLiteral("UC\r\n"));
    ASSERT_TRUE(waitFor([&] { return peer.received[0].size() >= 4; }));
    // None of the 2 MiB is sent back, and the tunnel still carries a line after it.
    EXPECT_EQ(peer.received[0], QByteArray("UC\r\n"));
    EXPECT_EQ(logMessages().size(), 1);
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
}

// ---- Custom output ----

TEST_F(MonitorConnectionsTcpTest, CustomOutputSendsEachTextAsOneLineOnAConnectionOfItsOwn) {
    LoopbackPeer peer;
    // The texts have no line ends; unlike SerialWrite() and TunnelWrite(), this output adds CR and
    // LF itself.
    const QStringList texts{QStringLiteral("TA"), QStringLiteral("TAE"), QStringLiteral("TW")};
    for (const QString& text : texts)
        links->CustomOutputSend(QStringLiteral("127.0.0.1"), peer.port(), text);

    // Three entries at the peer mean three connections, one for each text. The size also has to be
    // 3 before received[2] is read below.
    ASSERT_TRUE(waitFor([&] { return links->customOutputPending() == 0 && peer.received.size() == 3; }));
    ASSERT_TRUE(waitFor([&] { return peer.received[2].size() >= 4; }));
    // The peer lists its connections as they came in, so this checks the order of sending as well.
    EXPECT_EQ(peer.received, (QList<QByteArray>{"TA\r\n", "TAE\r\n", "TW\r\n"}));
    // Each connection was closed by the sender once its text had gone.
    ASSERT_TRUE(waitFor([&] {
        // Going through a const view keeps the loop from detaching, and so copying, the shared
        // list.
        for (QTcpSocket* socket : std::as_const(peer.sockets)) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    }));
    EXPECT_TRUE(dialogs.plain.isEmpty());
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
}

TEST_F(MonitorConnectionsTcpTest, CustomOutputToAPeerThatRefusesShowsTheErrorOnceAndGoesOn) {
    // A port with no listener, so both texts sent to it meet a refusal.
    const quint16 closedPort = freePort();
    links->CustomOutputSend(QStringLiteral("127.0.0.1"), closedPort, QStringLiteral("TA"));
    links->CustomOutputSend(QStringLiteral("127.0.0.1"), closedPort, QStringLiteral("TAE"));
    // Falling to 0 shows that a refused text is given up and not kept for another try; the second
    // text was still attempted after the first had failed.
    ASSERT_TRUE(waitFor([&] { return links->customOutputPending() == 0; }));
    // A modal box here would hold the main window's keys, and so the sensor messages, for as
    // long as nobody answers it: the refusal goes to the log and to the self-closing notice.
    EXPECT_TRUE(dialogs.plain.isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    // Two refusals with the same number make one notice, and one log entry below.
    ASSERT_EQ(dialogs.selfClosing.size(), 1);
    EXPECT_EQ(dialogs.selfClosing[0].header, QStringLiteral("Custom TCP Output.  Error:100"));
    EXPECT_EQ(dialogs.selfClosing[0].seconds, MonitorConnections::kErrorNoticeSeconds);
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("Custom TCP Output.  Error:100")});

    LoopbackPeer peer;
    links->CustomOutputSend(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("TC"));
    ASSERT_TRUE(waitFor([&] { return !peer.received.isEmpty() && peer.received[0].size() >= 4; }));
    EXPECT_EQ(peer.received[0], QByteArray("TC\r\n"));
    // The text that goes through is not reported; both counts stay where the refusals left them.
    EXPECT_EQ(dialogs.selfClosing.size(), 1);
    EXPECT_EQ(logMessages().size(), 1);

    // Once a text has gone through, the next refusal is a new condition.
    links->CustomOutputSend(QStringLiteral("127.0.0.1"), closedPort, QStringLiteral("TCE"));
    // The success in between cleared the remembered error, so a refusal with the same number is
    // shown again.
    ASSERT_TRUE(waitFor([&] { return dialogs.selfClosing.size() == 2; }));
    // Here the log follows the notice: repeats are left out of both. The tunnel differs, as it
    // logs each failure.
    EXPECT_EQ(logMessages().size(), 2);
}

TEST_F(MonitorConnectionsTcpTest, CustomOutputThatCannotConnectInTimeIsGivenUpQuietly) {
    LoopbackPeer peer;
    // 192.0.2.0/24 is reserved for documentation: nothing answers there.
    links->CustomOutputSend(QStringLiteral("192.0.2.1"), 9, QStringLiteral("TF"));
    links->CustomOutputSend(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("TFE"));
    // Checked before the event loop runs: the second text waits behind the one that cannot
    // connect.
    ASSERT_EQ(links->customOutputPending(), 2);

    // Stands for the time limit running out. The text under way is given up and the queue moves on
    // to the next one.
    links->customOutputTimeoutTick();
    ASSERT_TRUE(waitFor([&] { return !peer.received.isEmpty() && peer.received[0].size() >= 5; }));
    // TFE and its line end make the 5 bytes awaited, and TF does not appear in front of them.
    EXPECT_EQ(peer.received[0], QByteArray("TFE\r\n"));
    EXPECT_TRUE(dialogs.plain.isEmpty());
    // A timeout stays silent, whereas the refusal in the test above was logged and shown.
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
}

// ---- Closing and faults ----

TEST_F(MonitorConnectionsTcpTest, CloseAllEndsEveryConnectionAndRetry) {
    LoopbackPeer peer;
    QTcpServer squatter;
    // Keeps the simulator server from listening, so that CloseAll() meets a pending retry as well
    // as a standing tunnel.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, squatter.serverPort());
    links->TCPSimulatorInit();
    links->TunnelConnect(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected(); }));
    ASSERT_TRUE(links->simulatorRelistenTimer().isActive());

    // Has to stop both kinds of activity at once; the checks below look at each link in turn.
    links->CloseAll();

    EXPECT_FALSE(links->simulatorRelistenTimer().isActive());
    EXPECT_FALSE(links->tunnelReconnectTimer().isActive());
    EXPECT_FALSE(links->tunnelConnected());
    EXPECT_FALSE(links->simulatorListening());
    ASSERT_TRUE(waitFor([&] { return peer.sockets[0]->state() != QAbstractSocket::ConnectedState; }));
    // The end of the tunnel's own connection may be reported a little later through the event
    // loop. The timer is looked at again after that, when a mistaken reconnection would have
    // started.
    settle(50);
    EXPECT_FALSE(links->tunnelReconnectTimer().isActive())
        << "a close from this side is not a lost connection";
}

TEST_F(MonitorConnectionsTcpTest, AFailingLogWriteInAHandlerStaysOutOfTheEventLoop) {
    int handled = 0;
    // The handler is shared by the whole process and holds a reference to a local variable, so it
    // has to be taken out again before the test ends.
    UnhandledExceptions::setHandler([&](const std::exception*) { ++handled; });
    LoopbackPeer peer;
    // With the data file reset, the log line that a new tunnel connection writes fails inside the
    // connection's handler.
    gDataFile::ResetForTesting();
    links->TunnelConnect(QStringLiteral("127.0.0.1"), peer.port());
    // An EXPECT and not an ASSERT: the test has to go on after a failure, so that the next line
    // removes the handler.
    EXPECT_TRUE(waitFor([&] { return handled == 1; }));
    UnhandledExceptions::setHandler({});
    // The failed log entry does not cost the connection: the tunnel stands although its line could
    // not be written.
    EXPECT_TRUE(links->tunnelConnected());
}

TEST_F(MonitorConnectionsTcpTest, LogEventWritesAStampedTabSeparatedLine) {
    MonitorConnections::LogEvent(QStringLiteral("Port reset"));
    // LogEvent() puts the stamp, the tab and the line end into the message itself, whereas the
    // messages compared in the tests above have none of these.
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("2024-06-03 12:00:00\tPort reset\r\n")});
}

// A port stored by hand or in a damaged preferences file: only a real port is taken, never a
// value cut down to 16 bits (70000 would open 4464).
struct StoredPortCase {
    // Becomes part of the test's name, so it is limited to letters, digits and underscores.
    const char* name;
    qint64 stored;
    // The stored value when it is a real port, otherwise the 6784 passed as the fallback.
    quint16 expected;
    bool refused;
};

class StoredPortTest : public MonitorConnectionsFixture, public ::testing::WithParamInterface<StoredPortCase> {};

TEST_P(StoredPortTest, OnlyAPortFromOneTo65535IsTakenAndARefusalIsLoggedOnce) {
    const StoredPortCase& c = GetParam();
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, c.stored);
    // The cases count the rows added from here on, so entries made earlier do not matter.
    const qint64 logged = rowCount(QStringLiteral("t_log"));
    EXPECT_EQ(MonitorConnections::PortFromPreferences(PreferenceKeys::SIMPORT, 6784), c.expected);
    // The second reading has to give the same port without a second log entry, which the row count
    // below confirms.
    EXPECT_EQ(MonitorConnections::PortFromPreferences(PreferenceKeys::SIMPORT, 6784), c.expected);
    EXPECT_EQ(rowCount(QStringLiteral("t_log")) - logged, c.refused ? 1 : 0);
}

// The limits are tried from both sides: 1 and 65535 are taken, 0 and 65536 refused. Cut down to 16
// bits, several of the refused values would look like usable ports: 70000 would become 4464, -5
// would become 65531 and 99999999999 would become 59391. The whole value therefore has to be
// checked before it is narrowed.
INSTANTIATE_TEST_SUITE_P(Ports, StoredPortTest,
                         ::testing::Values(StoredPortCase{"zero_lets_the_system_choose", 0, 6784, true},
                                           StoredPortCase{"lowest", 1, 1, false},
                                           StoredPortCase{"highest", 65535, 65535, false},
                                           StoredPortCase{"one_above", 65536, 6784, true},
                                           StoredPortCase{"would_wrap_to_4464", 70000, 6784, true},
                                           StoredPortCase{"negative", -5, 6784, true},
                                           StoredPortCase{"beyond_32_bits", 99999999999LL, 6784, true}),
                         [](const ::testing::TestParamInfo<StoredPortCase>& param) {
                             // GoogleTest appends this name to the test's, so a failing case can
                             // be told by its name and not by a number.
                             return std::string(param.param.name);
                         });

// The same rule for the three ports, whatever the stored value's type: the simulator output
// server falls back on its default port; the tunnel and the custom output, which have none,
// get 0 and make no connection.
struct StoredPortKindCase {
    const char* name;
    // Puts the value under the given key by whatever route the case needs: as an integer, as text,
    // as raw preference file content, or not at all.
    std::function<void(const QString& key)> store;
    // 0 means that the caller has no default port.
    quint16 fallback;
    quint16 expected;
    const char* logged; // empty: nothing logged
};

// Prints the name alone, which is enough to identify the case; the stored function has no readable
// form.
void PrintTo(const StoredPortKindCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredPortKindTest : public MonitorConnectionsFixture,
                           public ::testing::WithParamInterface<StoredPortKindCase> {};

TEST_P(StoredPortKindTest, ARefusedPortIsLoggedOnceAndNeverOpened) {
    const StoredPortKindCase& c = GetParam();
    // Each case reads a key of its own: the refusals logged are remembered for the run.
    const QString key = QStringLiteral("PortCase_") + QLatin1String(c.name);
    c.store(key);

    // A result of 0 tells a caller without a default to make no connection.
    EXPECT_EQ(MonitorConnections::PortFromPreferences(key, c.fallback), c.expected);
    EXPECT_EQ(MonitorConnections::PortFromPreferences(key, c.fallback), c.expected);
    // The expected text holds %1 where the key belongs, so the case with a stored "abc" and a
    // default names PortCase_text_with_default.
    const QString logged = QString::fromUtf8(c.logged).arg(key);
    EXPECT_EQ(logMessages(), logged.isEmpty() ? QStringList{} : QStringList{logged});
}

// Text is refused even when it reads as a number, such as "7001". In a hand-written integer,
// blanks around the digits and a leading plus are accepted, while 12x, 7001.5 and 7e3 are refused
// whole and not read up to the first odd character. The log quotes what was stored, with a line
// break turned into a blank so that the entry stays on one line. A missing value is silent when
// there is a default and logged when there is none.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredPortKindTest,
    ::testing::Values(
        StoredPortKindCase{"integer_zero_with_default",
                           [](const QString& k) { Preferences::setIntegerValue(k, 0); }, 6784, 6784,
                           "The port 0 stored for %1 is outside 1 to 65535; port 6784 is used"},
        StoredPortKindCase{"integer_zero_without_default",
                           [](const QString& k) { Preferences::setIntegerValue(k, 0); }, 0, 0,
                           "The port 0 stored for %1 is outside 1 to 65535; no connection is made"},
        StoredPortKindCase{"wide_without_default",
                           [](const QString& k) { Preferences::setIntegerValue(k, 70000); }, 0, 0,
                           "The port 70000 stored for %1 is outside 1 to 65535; no connection is made"},
        StoredPortKindCase{"text_with_default",
                           [](const QString& k) { Preferences::setStringValue(k, QStringLiteral("abc")); },
                           6784, 6784, "The port \"abc\" stored for %1 is not a number; port 6784 is used"},
        StoredPortKindCase{"text_without_default",
                           [](const QString& k) { Preferences::setStringValue(k, QStringLiteral("abc")); }, 0,
                           0, "The port \"abc\" stored for %1 is not a number; no connection is made"},
        StoredPortKindCase{"number_as_text",
                           [](const QString& k) { Preferences::setStringValue(k, QStringLiteral("7001")); },
                           0, 0,
                           "The port \"7001\" stored for %1 is text, not a number; no connection is made"},
        StoredPortKindCase{"text_with_a_line_break",
                           [](const QString& k) { Preferences::setStringValue(k, QStringLiteral("70\n01")); },
                           0, 0, "The port \"70 01\" stored for %1 is not a number; no connection is made"},
        StoredPortKindCase{"damaged_integer_without_default",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>abc</integer>"); },
                           0, 0, "The port \"abc\" stored for %1 is not a number; no connection is made"},
        StoredPortKindCase{"damaged_integer_with_default",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>abc</integer>"); },
                           6784, 6784, "The port \"abc\" stored for %1 is not a number; port 6784 is used"},
        StoredPortKindCase{"empty_integer_without_default",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer></integer>"); }, 0,
                           0, "The port \"\" stored for %1 is not a number; no connection is made"},
        StoredPortKindCase{"wide_integer_in_the_file",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>70000</integer>"); },
                           0, 0, "The port 70000 stored for %1 is outside 1 to 65535; no connection is made"},
        // A number followed by more is no number, whatever it starts with.
        StoredPortKindCase{"number_then_letters_with_default",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>12x</integer>"); },
                           6784, 6784, "The port \"12x\" stored for %1 is not a number; port 6784 is used"},
        StoredPortKindCase{"number_then_letters_without_default",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>7001x</integer>"); },
                           0, 0, "The port \"7001x\" stored for %1 is not a number; no connection is made"},
        StoredPortKindCase{
            "fraction_in_the_file",
            [](const QString& k) { loadHandWrittenPreference(k, "<integer>7001.5</integer>"); }, 0, 0,
            "The port \"7001.5\" stored for %1 is not a number; no connection is made"},
        StoredPortKindCase{"exponent_in_the_file",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>7e3</integer>"); },
                           6784, 6784, "The port \"7e3\" stored for %1 is not a number; port 6784 is used"},
        StoredPortKindCase{
            "blanks_around_a_good_integer",
            [](const QString& k) { loadHandWrittenPreference(k, "<integer>\n  7001 \n</integer>"); }, 0, 7001,
            ""},
        StoredPortKindCase{"signed_good_integer",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>+7001</integer>"); },
                           0, 7001, ""},
        StoredPortKindCase{"good_integer_in_the_file",
                           [](const QString& k) { loadHandWrittenPreference(k, "<integer>7001</integer>"); },
                           0, 7001, ""},
        StoredPortKindCase{"missing_with_default", [](const QString&) {}, 6784, 6784, ""},
        StoredPortKindCase{"missing_without_default", [](const QString&) {}, 0, 0,
                           "No port is stored for %1; no connection is made"},
        StoredPortKindCase{"good_without_default",
                           [](const QString& k) { Preferences::setIntegerValue(k, 7001); }, 0, 7001, ""}),
    [](const ::testing::TestParamInfo<StoredPortKindCase>& param) { return std::string(param.param.name); });

} // namespace
