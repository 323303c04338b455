// The tunnel and the custom output to a host given by name: the name is looked up on a thread
// of the program's own, and a lookup the system refused a thread is tried again, so that the
// connection stands and no text is lost once threads can start.
#include "MonitorConnectionsFixture.h"

#include "support/LimitedChild.h"
#include "support/StandInNameService.h"

#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Names under "test" are answered by the stand-in name service, which knows the peers' name
// by its ASCII form only, as a real name service does.
class MonitorConnectionsLookup : public MonitorConnectionsFixture {
protected:
    void SetUp() override {
        MonitorConnectionsFixture::SetUp();
        StandInNameService::reset();
        StandInNameService::answer("xn--bcher-kva.test", "127.0.0.1");
    }
    void TearDown() override {
        StandInNameService::reset();
        MonitorConnectionsFixture::TearDown();
    }
};

const QString kLocalName = QStringLiteral("localhost");

TEST_F(MonitorConnectionsLookup, TunnelAndCustomOutputReachAPeerByName) {
    LoopbackPeer tunnelPeer;
    LoopbackPeer customPeer;
    links->TunnelConnect(kLocalName, tunnelPeer.port());
    links->CustomOutputSend(kLocalName, customPeer.port(), QStringLiteral("TA"));
    ASSERT_TRUE(waitFor([&] { return links->tunnelConnected(); }));
    links->TunnelWrite(QStringLiteral("UA\r\n"));
    ASSERT_TRUE(waitFor([&] {
        return tunnelPeer.received.value(0) == "UA\r\n" && customPeer.received.value(0) == "TA\r\n";
    }));
    EXPECT_EQ(links->customOutputPending(), 0);
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("TCPTunnel Connected to: 127.0.0.1")});
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
}

// A name written in other than ASCII reaches its peer as it does through Qt's own sockets.
TEST_F(MonitorConnectionsLookup, TunnelAndCustomOutputReachAPeerByANonAsciiName) {
    for (const QString& name : {QStringLiteral("bücher.test"), QStringLiteral("BÜCHER.test")}) {
        SCOPED_TRACE(name.toStdString());
        LoopbackPeer tunnelPeer;
        LoopbackPeer customPeer;
        const qsizetype logged = logMessages().size();
        links->TunnelConnect(name, tunnelPeer.port());
        links->CustomOutputSend(name, customPeer.port(), QStringLiteral("TA"));
        ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && links->customOutputPending() == 0; }));
        links->TunnelWrite(QStringLiteral("UA\r\n"));
        ASSERT_TRUE(waitFor([&] {
            return tunnelPeer.received.value(0) == "UA\r\n" && customPeer.received.value(0) == "TA\r\n";
        }));
        EXPECT_EQ(logMessages().mid(logged), QStringList{QStringLiteral("TCPTunnel Connected to: 127.0.0.1")});
        EXPECT_TRUE(dialogs.selfClosing.isEmpty());
        links->TunnelDisconnect();
    }
}

// A name no one knows fails as the socket's own lookup failed: error 103, logged and shown.
TEST_F(MonitorConnectionsLookup, AnUnknownNameIsHostNotFound) {
    const QString unknown = QStringLiteral("no-such-host.test");
    links->TunnelConnect(unknown, 6784);
    ASSERT_TRUE(waitFor([&] { return !logMessages().isEmpty(); }, 30000));
    EXPECT_FALSE(links->tunnelConnected());
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("Serial Port TCP/IP Tunnel Error.  Error Number: 103")});
    ASSERT_EQ(dialogs.selfClosing.size(), 1);
    EXPECT_EQ(dialogs.selfClosing[0].message, QStringLiteral("Error Number: 103"));

    links->CustomOutputSend(unknown, 6784, QStringLiteral("TA"));
    ASSERT_TRUE(waitFor([&] { return links->customOutputPending() == 0; }, 30000));
    EXPECT_EQ(logMessages().size(), 2); // the text is given up, as for any connection error
}

TEST(MonitorConnectionsLookupCases, ARefusedLookupIsTriedAgainAndNothingIsLost) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    // The child's temporary folders go in here, so that they go with it whatever it does.
    QTemporaryDir room;
    ASSERT_TRUE(room.isValid());
    EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("MonitorConnectionsLookup.DISABLED_Refused"),
                                      {{QStringLiteral("TMPDIR"), room.path()}}));
}

// The child's side of the test above: no new thread can start, and then they can again.
TEST_F(MonitorConnectionsLookup, DISABLED_Refused) {
    constexpr long kRoom = 128;
    constexpr rlim_t kHangSeconds = 30;
    LoopbackPeer tunnelPeer;
    LoopbackPeer customPeer;
    if (!LimitedChild::limitWithoutNewThreads(kRoom, kHangSeconds))
        _exit(2);
    links->TunnelConnect(kLocalName, tunnelPeer.port());
    links->CustomOutputSend(kLocalName, customPeer.port(), QStringLiteral("TA"));
    // Nothing failed yet: the text waits, nothing is said, and the tunnel tries again.
    const bool waiting = !links->tunnelConnected() && links->tunnelReconnectTimer().isActive() &&
                         links->customOutputPending() == 1 && dialogs.selfClosing.isEmpty() &&
                         logMessages().isEmpty();
    if (!waiting)
        fprintf(stderr, "refused: tunnel %d, retry %d, pending %d, notices %d, log %s\n",
                links->tunnelConnected(), links->tunnelReconnectTimer().isActive(),
                links->customOutputPending(), int(dialogs.selfClosing.size()),
                qPrintable(logMessages().join(u'|')));
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);
    const bool arrived = waitFor(
        [&] { return links->tunnelConnected() && customPeer.received.value(0) == "TA\r\n"; }, 30000);
    const bool quiet = dialogs.selfClosing.isEmpty() &&
                       logMessages() == QStringList{QStringLiteral("TCPTunnel Connected to: 127.0.0.1")};
    if (!arrived || !quiet)
        fprintf(stderr, "again: tunnel %d, custom %s, notices %d, log %s\n", links->tunnelConnected(),
                customPeer.received.value(0).constData(), int(dialogs.selfClosing.size()),
                qPrintable(logMessages().join(u'|')));
    _exit(waiting && arrived && quiet ? LimitedChild::kCaseHeld : 1);
}

} // namespace
