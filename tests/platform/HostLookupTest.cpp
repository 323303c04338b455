// A host name is looked up as Qt's own sockets look it up: by its ASCII form, the only form a
// name service knows. The stand-in name service answers the ASCII forms only, as a real one does.
#include "platform/HostLookup.h"

#include "support/PlainCLocale.h"
#include "support/StandInNameService.h"
#include "support/TimeRoom.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A hang guard: the stand-in answers at once.
constexpr int kAnswerWaitMs = 30000;

// The lookup's answer, none when it never came.
std::optional<QList<QHostAddress>> lookUp(const QString& host) {
    QObject context;
    QEventLoop loop;
    std::optional<QList<QHostAddress>> answer;
    const bool started = HostLookup::start(host, &context, [&](const QList<QHostAddress>& addresses) {
        answer = addresses;
        loop.quit();
    });
    if (!started)
        return std::nullopt;
    QTimer::singleShot(TimeRoom::ms(kAnswerWaitMs), &loop, &QEventLoop::quit);
    loop.exec();
    return answer;
}

class HostLookupNames : public ::testing::Test {
protected:
    // Known by its ASCII form, with no name asked yet.
    static void knowOnlyTheAsciiForm() {
        StandInNameService::reset();
        StandInNameService::answer("xn--bcher-kva.test", "127.0.0.1");
    }
    void SetUp() override { knowOnlyTheAsciiForm(); }
    void TearDown() override { StandInNameService::reset(); }
};

TEST_F(HostLookupNames, ANameIsLookedUpByItsAsciiForm) {
    for (const QString& name : {QStringLiteral("bücher.test"), QStringLiteral("BÜCHER.Test"),
                               QStringLiteral("xn--bcher-kva.test")}) {
        SCOPED_TRACE(name.toStdString());
        knowOnlyTheAsciiForm();
        const auto answer = lookUp(name);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)});
        EXPECT_EQ(StandInNameService::asked().size(), 1);
        EXPECT_EQ(StandInNameService::asked().value(0).toLower(), QByteArray("xn--bcher-kva.test"));
        // Qt's own lookup, which its sockets use, finds the same.
        EXPECT_EQ(QHostInfo::fromName(name).addresses(), *answer);
    }
}

// Never handed to the system as it is written, where it could stand for another name. (Each ends
// in "test", so that the old way of asking reached the stand-in too and never the network.)
TEST_F(HostLookupNames, ANameWithoutAnAsciiFormIsUnknown) {
    const QChar loneSurrogate(char16_t(0xD800));
    for (const QString& name : {QStringLiteral("bü cher.test"), QStringLiteral("bücher..test"),
                               QStringLiteral(".bücher.test"),
                               QStringLiteral("b") + loneSurrogate + QStringLiteral("cher.test"),
                               QString(64, u'ü') + QStringLiteral(".test")}) {
        SCOPED_TRACE(name.toStdString());
        const auto answer = lookUp(name);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->isEmpty());
        EXPECT_TRUE(StandInNameService::asked().isEmpty());
        EXPECT_NE(QHostInfo::fromName(name).error(), QHostInfo::NoError);
    }
}

// A server's address as the operator writes it, read the one way the SMTP server, the tunnel
// and the custom output all read it, and found by the lookup accordingly. Read in the plain C
// locale, as a program started with an empty environment has it: a name's ASCII form must not
// depend on the locale.
TEST_F(HostLookupNames, AnAddressIsReadAsTheOperatorWritesItWhateverTheLocale) {
    const PlainCLocale plain;
    const struct {
        const char* name;
        QString written;
        QString address;  // the literal's, empty for none
        QByteArray ascii; // the name's ASCII form, empty for none
        QList<QHostAddress> found;
    } cases[] = {
        {"bare IPv6", QStringLiteral("::1"), QStringLiteral("::1"), {}, {QHostAddress::LocalHostIPv6}},
        {"IPv6 in brackets",
         QStringLiteral("[::1]"),
         QStringLiteral("::1"),
         {},
         {QHostAddress::LocalHostIPv6}},
        {"IPv4", QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), {}, {QHostAddress::LocalHost}},
        {"ASCII name", QStringLiteral("localhost"), {}, "localhost", {QHostAddress::LocalHost}},
        {"name in other than ASCII",
         QStringLiteral("bücher.test"),
         {},
         "xn--bcher-kva.test",
         {QHostAddress::LocalHost}},
        {"name with no ASCII form", QStringLiteral("bü cher.test"), {}, {}, {}},
        {"brackets round no IPv6 literal", QStringLiteral("[not-ipv6]"), {}, {}, {}},
        {"brackets round an IPv4 literal", QStringLiteral("[127.0.0.1]"), {}, {}, {}},
        {"empty", QString(), {}, {}, {}},
        {"blank", QStringLiteral("   "), {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        knowOnlyTheAsciiForm();
        const HostLookup::Host host = HostLookup::parse(c.written);
        EXPECT_EQ(host.isLiteral(), !c.address.isEmpty());
        EXPECT_EQ(host.address.toString(), c.address);
        EXPECT_EQ(host.name.toLower(), c.ascii);
        EXPECT_EQ(host.isKnown(), !c.address.isEmpty() || !c.ascii.isEmpty());

        const auto answer = lookUp(c.written);
        ASSERT_TRUE(answer.has_value());
        // A name may have more addresses than the one expected (localhost an IPv6 one too).
        for (const QHostAddress& address : c.found)
            EXPECT_TRUE(answer->contains(address)) << address.toString().toStdString();
        if (c.found.isEmpty()) {
            EXPECT_TRUE(answer->isEmpty());
        }
        // Only a name is asked of the name service, and only by its ASCII form.
        const QList<QByteArray> asked = StandInNameService::asked();
        EXPECT_EQ(asked.size(), c.ascii.endsWith(".test") ? 1 : 0);
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked.first().toLower(), c.ascii);
        }
    }
}

} // namespace
