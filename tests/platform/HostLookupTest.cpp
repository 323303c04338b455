// A host name is looked up as Qt's own sockets look it up: by its ASCII form, the only form a
// name service knows. The stand-in name service answers the ASCII forms only, as a real one does.
#include "platform/HostLookup.h"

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

} // namespace
