// The tunnel and the custom output to a host given by name: the name is looked up on a thread
// of the program's own, and a lookup the system refused a thread is tried again, so that the
// connection stands and no text is lost once threads can start.
#include "MonitorConnectionsFixture.h"

#include "support/Ipv6Loopback.h"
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

    // The tunnel and the custom output given `host` each reach a peer of their own listening on
    // `listen` and deliver their text; the tunnel's connection is logged with the address it
    // reached, and nothing is shown.
    void expectBothReach(const QString& host, const QHostAddress& listen, const char* reached) {
        LoopbackPeer tunnelPeer(listen);
        LoopbackPeer customPeer(listen);
        const qsizetype logged = logMessages().size();
        links->TunnelConnect(host, tunnelPeer.port());
        links->CustomOutputSend(host, customPeer.port(), QStringLiteral("TA"));
        ASSERT_TRUE(waitFor([&] { return links->tunnelConnected() && links->customOutputPending() == 0; }));
        links->TunnelWrite(QStringLiteral("UA\r\n"));
        ASSERT_TRUE(waitFor([&] {
            return tunnelPeer.received.value(0) == "UA\r\n" && customPeer.received.value(0) == "TA\r\n";
        }));
        EXPECT_EQ(logMessages().mid(logged),
                  QStringList{QStringLiteral("TCPTunnel Connected to: ") + QLatin1String(reached)});
        EXPECT_TRUE(dialogs.selfClosing.isEmpty());
        links->TunnelDisconnect();
    }
};

const QString kLocalName = QStringLiteral("localhost");

TEST_F(MonitorConnectionsLookup, TunnelAndCustomOutputReachAPeerByName) {
    ASSERT_NO_FATAL_FAILURE(expectBothReach(kLocalName, QHostAddress(QHostAddress::LocalHost), "127.0.0.1"));
}

// A name written in other than ASCII reaches its peer as it does through Qt's own sockets.
TEST_F(MonitorConnectionsLookup, TunnelAndCustomOutputReachAPeerByANonAsciiName) {
    for (const QString& name : {QStringLiteral("bücher.test"), QStringLiteral("BÜCHER.test")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NO_FATAL_FAILURE(expectBothReach(name, QHostAddress(QHostAddress::LocalHost), "127.0.0.1"));
    }
}

// A name no one knows, and a host no one could know, fail as the socket's own lookup fails:
// error 103, logged and shown.
TEST_F(MonitorConnectionsLookup, AnUnknownHostIsHostNotFound) {
    for (const QString& unknown : {QStringLiteral("no-such-host.test"), QStringLiteral("bü cher.test"),
                                   QStringLiteral("[not-ipv6]"), QStringLiteral("[127.0.0.1]"), QString()}) {
        SCOPED_TRACE(unknown.toStdString());
        // Each error is shown once per connection's life: each host gets connections of its own.
        links = std::make_unique<MonitorConnections>(host, options());
        dialogs.selfClosing.clear();
        const qsizetype logged = logMessages().size();
        links->TunnelConnect(unknown, 6784);
        ASSERT_TRUE(waitFor([&] { return logMessages().size() > logged; }, 30000));
        EXPECT_FALSE(links->tunnelConnected());
        EXPECT_EQ(logMessages().mid(logged),
                  QStringList{QStringLiteral("Serial Port TCP/IP Tunnel Error.  Error Number: 103")});
        ASSERT_EQ(dialogs.selfClosing.size(), 1);
        EXPECT_EQ(dialogs.selfClosing[0].message, QStringLiteral("Error Number: 103"));

        links->CustomOutputSend(unknown, 6784, QStringLiteral("TA"));
        ASSERT_TRUE(waitFor([&] { return links->customOutputPending() == 0; }, 30000));
        // The text is given up, as for any connection error.
        ASSERT_EQ(logMessages().size(), logged + 2);
        EXPECT_TRUE(logMessages().last().endsWith(QStringLiteral("103")))
            << logMessages().last().toStdString();
    }
}

// An IPv6 peer written bare, as the operator would, or in brackets, as in a URL.
TEST_F(MonitorConnectionsLookup, TunnelAndCustomOutputReachAnIpv6PeerWrittenEitherWay) {
    if (!Ipv6Loopback::usable())
        GTEST_SKIP() << Ipv6Loopback::kSkipReason;
    for (const QString& address : {QStringLiteral("::1"), QStringLiteral("[::1]")}) {
        SCOPED_TRACE(address.toStdString());
        ASSERT_NO_FATAL_FAILURE(expectBothReach(address, QHostAddress(QHostAddress::LocalHostIPv6), "::1"));
    }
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
    const bool arrived =
        waitFor([&] { return links->tunnelConnected() && customPeer.received.value(0) == "TA\r\n"; }, 30000);
    const bool quiet = dialogs.selfClosing.isEmpty() &&
                       logMessages() == QStringList{QStringLiteral("TCPTunnel Connected to: 127.0.0.1")};
    if (!arrived || !quiet)
        fprintf(stderr, "again: tunnel %d, custom %s, notices %d, log %s\n", links->tunnelConnected(),
                customPeer.received.value(0).constData(), int(dialogs.selfClosing.size()),
                qPrintable(logMessages().join(u'|')));
    _exit(waiting && arrived && quiet ? LimitedChild::kCaseHeld : 1);
}

} // namespace
