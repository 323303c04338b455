/*
 * Checks the e-mail address rules, the choice of one IP address from a list, and the lookup and
 * trial opening of serial ports. The address rules and the choice are tested on fixed inputs. The
 * other tests depend on the computer: they compare with what Qt lists, use pseudo-terminals made
 * by SocatPair, or skip when no suitable port is found.
 */
#include "core/modGlobals_checks.h"

#include "SocatPair.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ValidEmailAdress, AcceptsAddresses) {
    // 63 letters must still pass as a top-level domain, while the rejecting test below uses 64, so
    // the two tests together fix the upper limit.
    const QString tld63(63, QLatin1Char('a'));
    const QString good[] = {
        QStringLiteral("a@b.de"),
        QStringLiteral("a.b@example.com"),
        QStringLiteral("x+y@mail.co.uk"),
        QStringLiteral("a@b.info"),
        QStringLiteral("a@b.museum"),  // more than four letters at the end
        QStringLiteral("a.b-c@d.com"), // "-" after the first dot of the local part
        QStringLiteral("john.doe@example.com"),
        QStringLiteral("x@mail.example.info"),
        QStringLiteral("first-last@x.org"),
        QStringLiteral("first.last-name@x.org"), // "-" after the first dot too
        QStringLiteral("a+tag_1@sub-domain.example.museum"),
        QStringLiteral("UPPER@EXAMPLE.COM"),
        QStringLiteral("a@b.") + tld63,
    };
    for (const QString& address : good)
        EXPECT_TRUE(modGlobals::ValidEmailAdress(address)) << address.toStdString();
}

TEST(ValidEmailAdress, RejectsWhatIsNoAddress) {
    const QString tld64(64, QLatin1Char('a'));
    const QString bad[] = {
        QString(),
        QStringLiteral("a@b.c"),        // one-letter top-level domain
        QStringLiteral("a@b.") + tld64, // too long a top-level domain
        QStringLiteral("ab.com"),       // no "@"
        QStringLiteral("ab.example.com"),
        QStringLiteral("a b@c.com"),
        QStringLiteral("a b@example.com"), // blank
        QStringLiteral("a@example.com "),  // trailing blank
        QStringLiteral("a@example.com\n"), // the end of the text is the end
        QStringLiteral("a@example.com\r\n"),
        QStringLiteral("\na@example.com"),
        QStringLiteral("a@example.com\nBcc: b@example.org"),
        QStringLiteral("a..b@example.com"),
        QStringLiteral(".a@example.com"),
        QStringLiteral("a@example"),
        QStringLiteral("a@.com"),
        QStringLiteral("a@example.c0m"),
        QStringLiteral("a@@example.com"),
        QStringLiteral("a@b@example.com"),
    };
    for (const QString& address : bad)
        EXPECT_FALSE(modGlobals::ValidEmailAdress(address)) << address.toStdString();
}

TEST(ChooseTCPIPAddress, PrefersTheFirstNonLoopbackIPv4) {
    // Keeps the addresses in the order given, because the order decides the result in the checks
    // below.
    const auto list = [](std::initializer_list<const char*> texts) {
        QList<QHostAddress> out;
        for (const char* t : texts)
            out << QHostAddress(QString::fromLatin1(t));
        return out;
    };
    EXPECT_EQ(modGlobals::ChooseTCPIPAddress({}), QString());
    // Without a non-loopback IPv4 address the first entry is expected, so swapping these two
    // addresses in the next check swaps the result.
    EXPECT_EQ(modGlobals::ChooseTCPIPAddress(list({"127.0.0.1", "::1"})), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(modGlobals::ChooseTCPIPAddress(list({"::1", "127.0.0.1"})), QStringLiteral("::1"));
    EXPECT_EQ(modGlobals::ChooseTCPIPAddress(list({"127.0.0.1", "fe80::1", "192.168.1.5", "10.0.0.2"})),
              QStringLiteral("192.168.1.5"));
    EXPECT_EQ(modGlobals::ChooseTCPIPAddress(list({"2001:db8::5", "127.0.0.1"})),
              QStringLiteral("2001:db8::5"));
}

TEST(GetTCPIPAddress, GivesOneOfThisComputersAddresses) {
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    const QString address = modGlobals::GetTCPIPAddress();
    if (all.isEmpty()) {
        EXPECT_EQ(address, QString());
        return;
    }
    // Which address is chosen depends on the computer, so the test asks only that it is one of the
    // listed ones. Comparing QHostAddress values instead of texts keeps differences in notation
    // out of it.
    EXPECT_TRUE(all.contains(QHostAddress(address))) << address.toStdString();
}

// Gives each test its own pair of pseudo-terminals, started when the fixture is constructed. A
// skip in SetUp() keeps the test body from running, so the tests may take both ends for granted.
class IsSerialPortAvailableTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pair.ready())
            GTEST_SKIP() << "socat could not make a pseudo-terminal pair";
    }
    SocatPair pair;
};

TEST_F(IsSerialPortAvailableTest, OpensAFreePortByDevicePathAndClosesIt) {
    EXPECT_TRUE(modGlobals::IsSerialPortAvailable(pair.endA()));
    // Not left open: the port can be opened (exclusively) right after the check, and checked again.
    QSerialPort port(pair.endA());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    // Must come before the second check, since a port held open counts as unavailable, even when
    // this same process holds it.
    port.close();
    EXPECT_TRUE(modGlobals::IsSerialPortAvailable(pair.endA()));
}

TEST_F(IsSerialPortAvailableTest, PortInUseIsNotAvailable) {
    // Stays open to the end of the test, so that end A is in use during both checks.
    QSerialPort holder(pair.endA());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    EXPECT_FALSE(modGlobals::IsSerialPortAvailable(pair.endA()));
    // The other end is a separate port.
    EXPECT_TRUE(modGlobals::IsSerialPortAvailable(pair.endB()));
}

TEST(IsSerialPortAvailable, MissingOrUnfitPortIsNotAvailable) {
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("not-a-port"));
    QFile file(plainFile);
    // Opening for writing creates the file, which gives a path that exists but is no serial port.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_FALSE(modGlobals::IsSerialPortAvailable(QString()));
    EXPECT_FALSE(modGlobals::IsSerialPortAvailable(QStringLiteral("NoSuchPort")));
    EXPECT_FALSE(modGlobals::IsSerialPortAvailable(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(modGlobals::IsSerialPortAvailable(plainFile));
}

TEST(FindSerialPort, GivesTheDeviceOfAListedPortInAnyLetterCaseAndAnUnlistedDeviceAsItStands) {
    QTemporaryDir dir;
    EXPECT_EQ(modGlobals::FindSerialPort(QString()), QString());
    EXPECT_EQ(modGlobals::FindSerialPort(QStringLiteral("NoSuchPort")), QString());
    EXPECT_EQ(modGlobals::FindSerialPort(dir.filePath(QStringLiteral("missing"))), QString());
    // A relative name is a port's name, never a path.
    EXPECT_EQ(modGlobals::FindSerialPort(QStringLiteral(".")), QString());

    SocatPair pair;
    // A condition instead of a skip, because the checks of listed ports further down do not need
    // socat.
    if (pair.ready()) {
        // The expected result is the link's own path, not the device the link points to.
        EXPECT_EQ(modGlobals::FindSerialPort(pair.endA()), pair.endA());
    }

    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (ports.isEmpty())
        GTEST_SKIP() << "this computer lists no serial port";
    const QSerialPortInfo& listed = ports.first();
    // The name is looked up without regard to case, but the result is the system location exactly
    // as Qt reports it, not the upper-case text passed in.
    EXPECT_EQ(modGlobals::FindSerialPort(listed.portName().toUpper()), listed.systemLocation());
    EXPECT_EQ(modGlobals::FindSerialPort(listed.systemLocation()), listed.systemLocation());
}

TEST(IsSerialPortAvailable, PortNamesMatchInAnyLetterCase) {
    // A listed port may be in use or closed to this user, so the first one that opens serves for
    // the comparison. Returning from the loop there means that the skip at the end is reached only
    // when no port could be opened.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!modGlobals::IsSerialPortAvailable(info.portName()))
            continue;
        EXPECT_TRUE(modGlobals::IsSerialPortAvailable(info.portName().toUpper()));
        EXPECT_TRUE(modGlobals::IsSerialPortAvailable(info.portName().toLower()));
        return;
    }
    GTEST_SKIP() << "no serial port of this computer can be opened";
}

} // namespace
