/*
 * Drives the station's serial output over a socat pair of linked pseudo-terminals: the station
 * opens end A by the name held in the preferences, and a plain QSerialPort on end B plays the
 * device at the far end. A test sets the preference, runs setUpSerial() and judges the outcome
 * from host.open, the log, the recorded dialogs and the bytes that readFar() collects. The derived
 * fixtures reuse this set-up for names that cannot be opened and for a port taken between check
 * and open. The last test works on a cSerial directly, without the station around it. Where socat
 * cannot make the pair, the tests are skipped.
 */
#include "MonitorConnectionsFixture.h"

#include "core/SocatPair.h"

#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <memory>

#include <sys/ioctl.h>

namespace {

// Bytes the kernel holds for a reader of the descriptor, not yet read.
int unread(int descriptor) {
    int count = 0;
    // A failed query gives -1 and not 0, so a comparison with 0 cannot mistake a bad descriptor
    // for an empty one.
    return ioctl(descriptor, FIONREAD, &count) == 0 ? count : -1;
}

class MonitorConnectionsSerialTest : public MonitorConnectionsFixture {
protected:
    void SetUp() override {
        // The base goes first because it provides links, host and the dialog records that the
        // tests below work on.
        MonitorConnectionsFixture::SetUp();
        pair = std::make_unique<SocatPair>();
        // GTEST_SKIP returns from this function alone; a derived SetUp() carries on and has to ask
        // IsSkipped() itself.
        if (!pair->ready())
            GTEST_SKIP() << "socat could not make a pseudo-terminal pair";
    }
    void TearDown() override {
        // The station and the far end let go of their ports before the pair is taken down. In the
        // reverse order the station's open port would see its device vanish, which is the
        // condition one test below creates on purpose.
        links.reset();
        peer.reset();
        pair.reset();
        MonitorConnectionsFixture::TearDown();
    }

    void usePort(const QString& name) { Preferences::setStringValue(PreferenceKeys::SerialPortName, name); }

    void setUpSerial() {
        // The port object has to exist before a port is set on it. Afterwards links->serial() is
        // valid even when no port could be opened, and the tests rely on that when they ask it
        // isOpen().
        links->SerialInitiaize();
        links->SerialSetPort();
    }

    // The far end of the line, open for reading.
    QSerialPort& far() {
        // Opened at the first call and kept, so tests that never look at the far end leave it
        // closed. The check is an EXPECT because the ASSERT macros return without a value, which a
        // function returning a reference cannot do.
        if (!peer) {
            peer = std::make_unique<QSerialPort>(pair->endB());
            EXPECT_TRUE(peer->open(QIODevice::ReadWrite)) << peer->errorString().toStdString();
        }
        return *peer;
    }

    // Gathers bytes until the expected number is there or the wait runs out, then listens a little
    // longer so that surplus bytes are caught too. With 2 expected and "TF\r\n" sent, the result
    // has 4 bytes and the caller's comparison fails. On a timeout it returns what did arrive,
    // which the failure message then shows.
    QByteArray readFar(qsizetype expected) {
        QByteArray data;
        waitFor([&] {
            data += far().readAll();
            return data.size() >= expected;
        });
        settle(50);
        data += far().readAll();
        return data;
    }

    std::unique_ptr<SocatPair> pair;
    // Null until far() is first called.
    std::unique_ptr<QSerialPort> peer;
};

TEST_F(MonitorConnectionsSerialTest, OpensTheNamedPortWithTheLineSettingsAndWritesTextUnchanged) {
    usePort(pair->endA());
    // Brings up the reader before the station can write its first byte.
    far();
    setUpSerial();

    ASSERT_TRUE(host.open);
    cSerial* serial = links->serial();
    ASSERT_NE(serial, nullptr);
    EXPECT_TRUE(serial->isOpen());
    // QSerialPort starts out at 9600 baud without flow control, so 2400 and software control show
    // that the station's own settings reached the port.
    EXPECT_EQ(serial->baudRate(), 2400);
    EXPECT_EQ(serial->dataBits(), QSerialPort::Data8);
    EXPECT_EQ(serial->parity(), QSerialPort::NoParity);
    EXPECT_EQ(serial->stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(serial->flowControl(), QSerialPort::SoftwareControl);

    links->SerialWrite(QStringLiteral("TA\r\nUA\r\n"));
    // Two lines of two letters plus CR and LF each make the 8 bytes awaited.
    EXPECT_EQ(readFar(8), QByteArray("TA\r\nUA\r\n"));
    // Callers add the line ends; nothing is added here.
    links->SerialWrite(QStringLiteral("TF"));
    EXPECT_EQ(readFar(2), QByteArray("TF"));

    EXPECT_TRUE(logMessages().isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(MonitorConnectionsSerialTest, WithoutANamedPortNothingIsOpenedLoggedOrShown) {
    // An empty name stands for a port that was never chosen. Unlike a name that cannot be opened,
    // it is no error, so the log and the three dialog records all stay empty.
    usePort(QString());
    setUpSerial();
    EXPECT_FALSE(host.open);
    EXPECT_FALSE(links->serial()->isOpen());
    // With no port open the write has to return quietly; the checks after it would catch a log
    // line or a dialog it caused.
    links->SerialWrite(QStringLiteral("TA\r\n"));
    EXPECT_TRUE(logMessages().isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    EXPECT_TRUE(dialogs.plain.isEmpty());
}

// A port chosen once and gone since (unplugged, renamed), or a device that is no serial port:
// the station says so as for any port it cannot open, and the notice is for live data only.
struct MissingPortCase {
    const char* name;
    // Goes into host.mode; the tests expect the notice for 0 and none for other values.
    qint64 dataMode;
};
// GoogleTest finds this function by the argument's type and uses it to describe the parameter in
// failure messages, in place of a dump of its bytes.
void PrintTo(const MissingPortCase& c, std::ostream* os) {
    *os << c.name << " data mode " << c.dataMode;
}
class MonitorConnectionsMissingPortTest : public MonitorConnectionsSerialTest,
                                          public ::testing::WithParamInterface<MissingPortCase> {};

TEST_P(MonitorConnectionsMissingPortTest, IsLoggedOnceAndShownInLiveData) {
    const MissingPortCase& c = GetParam();
    // Set before setUpSerial(), since the decision to show the notice is taken while the port is
    // being set.
    host.mode = c.dataMode;
    const QString name = QString::fromLatin1(c.name);
    usePort(name);

    setUpSerial();

    EXPECT_FALSE(host.open);
    EXPECT_FALSE(links->serial()->isOpen());
    // Comparing the whole list also proves that the failure was logged a single time.
    EXPECT_EQ(logMessages(), QStringList{name + QStringLiteral(" is NOT available.")});
    EXPECT_TRUE(dialogs.asked.isEmpty());
    if (c.dataMode == 0) {
        ASSERT_EQ(dialogs.selfClosing.size(), 1);
        EXPECT_EQ(dialogs.selfClosing[0].header, QStringLiteral("A serial port error occurred."));
        EXPECT_EQ(dialogs.selfClosing[0].message, QStringLiteral("Unable to open serial port."));
    } else {
        EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    }
    links->SerialWrite(QStringLiteral("TA\r\n"));
    EXPECT_TRUE(dialogs.plain.isEmpty());
}

// Covers a device path that does not exist, a bare name, and /dev/null, which exists but is no
// serial port. Modes 1 and 2 repeat two of these names to show that the log line stays while the
// notice goes.
INSTANTIATE_TEST_SUITE_P(Names, MonitorConnectionsMissingPortTest,
                         ::testing::Values(MissingPortCase{"/dev/ttyNOPE0", 0}, MissingPortCase{"NOPORT9", 0},
                                           MissingPortCase{"/dev/null", 0}, MissingPortCase{"/dev/ttyNOPE0", 1},
                                           MissingPortCase{"/dev/null", 2}));

TEST_F(MonitorConnectionsSerialTest, APortInUseFailsTheCheckAndIsLoggedAsNotAvailable) {
    // QSerialPort opens a port for exclusive use, so while this object lives the station cannot
    // have the same end. The name is a good one here, and only the use by another makes the check
    // fail.
    QSerialPort holder(pair->endA());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    usePort(pair->endA());

    setUpSerial();

    EXPECT_FALSE(host.open);
    EXPECT_EQ(logMessages(), QStringList{pair->endA() + QStringLiteral(" is NOT available.")});
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// The check passes, then the port is taken before it is opened.
class MonitorConnectionsSerialOpenFailsTest : public MonitorConnectionsSerialTest,
                                              public ::testing::WithParamInterface<qint64> {
protected:
    void SetUp() override {
        MonitorConnectionsSerialTest::SetUp();
        // The base may have skipped for want of a pair; the assertions and set-up that follow
        // would be pointless then.
        if (IsSkipped())
            return;
        MonitorConnections::Options passing = options();
        // Answers yes for whatever name is asked, which carries the station past the check to an
        // open that the test's holder makes fail. The other options stay as the fixture gives
        // them.
        passing.serialPortAvailable = [](const QString&) {
            return true;
        };
        links = std::make_unique<MonitorConnections>(host, passing);
    }
};

TEST_P(MonitorConnectionsSerialOpenFailsTest, NeverCountsAsOpenAndAlertsOnlyInLiveDataMode) {
    host.mode = GetParam();
    QSerialPort holder(pair->endA());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    usePort(pair->endA());

    setUpSerial();

    EXPECT_FALSE(host.open);
    // The wording tells the two failures apart: "is NOT available." comes from the check, "could
    // not be opened." from the open itself.
    EXPECT_EQ(logMessages(), QStringList{pair->endA() + QStringLiteral(" could not be opened.")});
    // The port is opened as the station starts, unattended: no box waits for an answer.
    EXPECT_TRUE(dialogs.asked.isEmpty());
    if (GetParam() == 0) {
        ASSERT_EQ(dialogs.selfClosing.size(), 1);
        EXPECT_EQ(dialogs.selfClosing[0].header, QStringLiteral("A serial port error occurred."));
        EXPECT_EQ(dialogs.selfClosing[0].message, QStringLiteral("Unable to open serial port."));
        EXPECT_EQ(dialogs.selfClosing[0].seconds, MonitorConnections::kErrorNoticeSeconds);
    } else {
        EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    }
    // Writes are skipped without a word.
    links->SerialWrite(QStringLiteral("TA\r\n"));
    EXPECT_TRUE(dialogs.plain.isEmpty());
}

// Of the four modes, 0 is the one for which the test expects a notice; 1, 2 and 3 must leave just
// the log line.
INSTANTIATE_TEST_SUITE_P(DataModes, MonitorConnectionsSerialOpenFailsTest, ::testing::Values(0, 1, 2, 3));

TEST_F(MonitorConnectionsSerialTest, SettingThePortAgainClosesTheOpenOneFirst) {
    usePort(pair->endA());
    setUpSerial();
    ASSERT_TRUE(host.open);
    // Kept to show below that setting a port again reuses the same object, so a pointer obtained
    // earlier still points at the port in use.
    cSerial* first = links->serial();

    // With an empty name the call closes the open port and opens nothing in its place, which makes
    // the closing visible by itself.
    usePort(QString());
    links->SerialSetPort();

    EXPECT_FALSE(host.open);
    EXPECT_EQ(links->serial(), first);
    EXPECT_FALSE(first->isOpen());

    // The same port opens again: the earlier open left no lock behind.
    usePort(pair->endA());
    links->SerialSetPort();
    EXPECT_TRUE(host.open);
    links->SerialWrite(QStringLiteral("UB\r\n"));
    EXPECT_EQ(readFar(4), QByteArray("UB\r\n"));
}

TEST_F(MonitorConnectionsSerialTest, WritesAreSkippedOnceTheObjectIsDroppedOrTheFlagIsDown) {
    usePort(pair->endA());
    far();
    setUpSerial();
    ASSERT_TRUE(host.open);

    // The port itself stays open here; lowering the flag alone has to be enough to stop a write.
    host.open = false;
    links->SerialWrite(QStringLiteral("X1\r\n"));
    host.open = true;
    // A line written after the skipped one arrives alone: the line keeps its order.
    links->SerialWrite(QStringLiteral("M1\r\n"));
    // Had X1 been sent after all, it would stand before M1 and the comparison would fail. This
    // proves the skip without waiting for something not to happen.
    EXPECT_EQ(readFar(4), QByteArray("M1\r\n"));

    // The flag is still up at this point, so it is the absence of the port object that has to stop
    // the next write.
    links->SerialDrop();
    links->SerialWrite(QStringLiteral("X2\r\n"));
    // The dropped object closed the port, so the test may write on it in the station's place.
    QSerialPort stand(pair->endA());
    ASSERT_TRUE(stand.open(QIODevice::ReadWrite)) << stand.errorString().toStdString();
    stand.write("M2\r\n");
    ASSERT_TRUE(stand.waitForBytesWritten(TimeRoom::ms(5000)));
    // M2 travels the same line as X2 would have, so its arriving alone shows that X2 was never
    // sent.
    EXPECT_EQ(readFar(4), QByteArray("M2\r\n"));
    EXPECT_TRUE(host.open) << "dropping the port leaves the flag as it was";
}

TEST_F(MonitorConnectionsSerialTest, BytesArrivingOnTheLineAreReadAndDropped) {
    usePort(pair->endA());
    setUpSerial();
    ASSERT_TRUE(host.open);
    cSerial* serial = links->serial();
    int errors = 0;
    QObject::connect(serial, &cSerial::ErrorRaised, [&] { ++errors; });
    // The port reads only from the descriptor into its buffer, and the station's handler reads
    // only from that buffer: what the buffer holds as the handler starts is what it takes.
    qint64 taken = 0;
    // Wraps the handler the station installed: the capture copies it before the assignment
    // replaces it. The count is taken before station() runs because that call empties the buffer.
    serial->DataAvailable = [serial, &taken, station = serial->DataAvailable] {
        taken += serial->bytesAvailable();
        station();
    };

    // A plain letter is used because software flow control takes the XON and XOFF bytes for
    // itself, which would spoil the count.
    const QByteArray burst(64 * 1024, 'Z');
    far().write(burst);
    ASSERT_TRUE(far().waitForBytesWritten(TimeRoom::ms(5000)));
    ASSERT_TRUE(waitFor([&] { return taken >= burst.size(); }, 20000)) << taken << " bytes taken";

    // The wait ends at 65536 bytes or more; equality then rules out bytes that were left in the
    // buffer and counted twice.
    EXPECT_EQ(taken, burst.size());
    EXPECT_EQ(unread(int(serial->handle())), 0);
    EXPECT_EQ(serial->bytesAvailable(), 0);
    EXPECT_EQ(errors, 0) << "the container's handlers replace the signals";
    // The line still works for sending.
    links->SerialWrite(QStringLiteral("UC\r\n"));
    EXPECT_EQ(readFar(4), QByteArray("UC\r\n"));
    EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(MonitorConnectionsSerialTest, ALineThatDisappearsLeavesTheStationRunningAndSilent) {
    usePort(pair->endA());
    setUpSerial();
    ASSERT_TRUE(host.open);
    int errors = 0;
    // Listens to Qt's own signal, which is emitted whether or not the station has put its
    // callbacks on the port.
    QObject::connect(links->serial(), &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError error) {
        // Qt emits this signal with NoError as well, when an error state is cleared.
        if (error != QSerialPort::NoError)
            ++errors;
    });

    // Takes the device away while the station still has its end open.
    pair.reset();
    // Nothing here calls a closing method: the station has to notice the loss and close the port
    // by itself.
    ASSERT_TRUE(waitFor([&] { return !links->serial()->isOpen(); }));
    links->SerialWrite(QStringLiteral("TA\r\n"));
    // A port left open on a vanished device would raise an error on every pass of the loop.
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();

    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(dialogs.plain.isEmpty());
    // The name comes from the port object because the pair, which knew it as endA(), no longer
    // exists.
    EXPECT_EQ(logMessages(), QStringList{links->serial()->portName() +
                                         QStringLiteral(" was closed: the serial device is gone.")});
    EXPECT_FALSE(links->serial()->isOpen());
    // The loss may raise a few errors before the port is closed, so a small number is allowed. An
    // error on each of the 20 passes would go far beyond it.
    EXPECT_LE(errors, 3) << "a vanished device must not keep the event loop busy";
}

// Runs the same exchange twice on one cSerial, first with no callback and then with one. The
// signal stays connected in the second round, so a count of 0 means that the callback took its
// place, not that nobody was listening.
TEST(cSerialTest, RaisesItsSignalsOnlyWhenNoCallbackIsSet) {
    SocatPair pair;
    if (!pair.ready())
        GTEST_SKIP() << "socat could not make a pseudo-terminal pair";
    cSerial serial;
    serial.setPortName(pair.endA());
    ASSERT_TRUE(serial.open(QIODevice::ReadWrite));
    QSerialPort far(pair.endB());
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));

    int raised = 0;
    int called = 0;
    QObject::connect(&serial, &cSerial::DataAvailableRaised, [&] {
        ++raised;
        serial.readAll();
    });
    far.write("1");
    far.waitForBytesWritten(TimeRoom::ms(2000));
    // waitForReadyRead() delivers the notification from within the call, so the handler has run by
    // the time it returns and no event loop is needed.
    ASSERT_TRUE(serial.waitForReadyRead(TimeRoom::ms(5000)));
    EXPECT_GE(raised, 1);

    // Clears the first round's count, so that the check below speaks for the second byte alone.
    raised = 0;
    serial.DataAvailable = [&] {
        ++called;
        serial.readAll();
    };
    far.write("2");
    far.waitForBytesWritten(TimeRoom::ms(2000));
    ASSERT_TRUE(serial.waitForReadyRead(TimeRoom::ms(5000)));
    EXPECT_EQ(raised, 0);
    EXPECT_GE(called, 1);
}

} // namespace
