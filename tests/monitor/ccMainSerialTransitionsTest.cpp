// Mode changes as the outside sees them: transition rows, custom output lines, e-mails,
// reminders and sounds.
#include "ContainerFixture.h"

#include "core/SocatPair.h"

#include "app/controls/SimpleButton.h"

#include "datafile/clsT_Setup.h"
#include "mail/clsMail.h"
#include "monitor/cSystemSettings.h"
#include "platform/DialogService.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/SQLiteDatabase.h"
#include "ui/main/ccReport.h"

#include <QSerialPort>

#include <memory>
#include <string>
#include <tuple>

namespace {
const QString kAlarm = QStringLiteral("Alarm");
const QString kAlarmExit = QStringLiteral("Alarm Exit");
const QString kWarning = QStringLiteral("Warning");
const QString kWarningExit = QStringLiteral("Warning Exit");
const QString kCaution = QStringLiteral("Caution");
const QString kCautionExit = QStringLiteral("Caution Exit");
const QString kFailure = QStringLiteral("Failure");
const QString kAllClear = QStringLiteral("No Lightning Detected");

// Adds the listening end for the custom TCP output to the station fixture. The tests press sensor
// keys, move the fake clock and compare complete lists of rows and lines, so a surplus or
// misplaced entry fails just as a missing one does.
class TransitionsTest : public ContainerFixture {
protected:
    // Every line the peer got, one per connection, once `count` connections have finished.
    QList<QByteArray> peerLines(int count) {
        // A connection counts as finished once its bytes end in CR LF. The result of the wait is
        // not checked here: after a timeout the caller's comparison fails and prints what did
        // arrive. The short settle afterwards gives an unexpected extra connection time to appear
        // in the list.
        waitFor([&] {
            int complete = 0;
            for (const QByteArray& r : std::as_const(peer.received))
                complete += r.endsWith("\r\n") ? 1 : 0;
            return complete >= count;
        });
        settle(50);
        return peer.received;
    }
    LoopbackPeer peer;
};

// Someone at the station who takes 48 seconds to answer any box, on the fake clock: a box
// shown inside a mode decision would hold the decision that long.
class SlowPerson final : public DialogService {
public:
    // Registers itself for its own lifetime and passes nullptr on the way out, so the service
    // keeps no pointer to an object that lives on a test's stack.
    explicit SlowPerson(FakeClock& clock) : mClock(clock) { DialogService::install(this); }
    ~SlowPerson() override { DialogService::install(nullptr); }

    // Every question gets the same answer, but only after the 48 seconds have gone by on the fake
    // clock.
    int ask(const Message&) override {
        answer();
        return kAction;
    }
    // A self-closing notice waits for nobody, so it is recorded without counting as answered and
    // without moving the clock. That is how a test tells it from a box that holds up its caller.
    void showSelfClosing(const QString& header, const QString&, int) override { notices << header; }
    void showPlain(const QString&) override { answer(); }
    QString openFileName(QObject*, const QString&, const QString&) override { return {}; }
    QString saveFileName(QObject*, const QString&, const QString&, const QString&) override { return {}; }

    int answered = 0;
    QStringList notices;

private:
    void answer() {
        ++answered;
        mClock.advance(48);
    }
    FakeClock& mClock;
};

// One flash fixes the whole way down: with 2 minutes set, Alarm lasts to 120 s, Warning to 180 s
// and Caution to 240 s. The probes sit one second before each end and exactly on it, because the
// end no longer belongs to the mode: at 119 it is Alarm, at 120 already Warning.
TEST_F(TransitionsTest, OneAlarmFlashStepsDownThroughEveryModeAtItsTime) {
    configure({.modeChangeMinutes = 2});
    configureMail();
    customOutputTo(peer);
    start();
    const QDateTime t0 = clock.now();
    key(QStringLiteral("A"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);

    // Moves the clock to an offset from t0 rather than by a step, so the probes do not add up, and
    // runs one mode decision there.
    const auto at = [&](double seconds) {
        clock.set(t0.addMSecs(static_cast<qint64>(seconds * 1000)));
        container->Update(false);
        return container->GetSystemMode();
    };
    EXPECT_EQ(at(119), ccMainSerial::kAlarm);
    EXPECT_EQ(at(120), ccMainSerial::kWarning);
    EXPECT_EQ(at(179), ccMainSerial::kWarning);
    EXPECT_EQ(at(180), ccMainSerial::kCaution);
    EXPECT_EQ(at(239), ccMainSerial::kCaution);
    EXPECT_EQ(at(240), ccMainSerial::kAllClear);

    // The last step has its own order: All Clear is written before the Caution exit, while on the
    // steps above the exit comes before the entry of the next mode.
    EXPECT_EQ(transitions(),
              (QStringList{kAlarm, kAlarmExit, kWarning, kWarningExit, kCaution, kAllClear, kCautionExit}));
    // Seven rows but six lines, since reaching All Clear sends no text of its own.
    EXPECT_EQ(peerLines(6),
              (QList<QByteArray>{"TA\r\n", "TAE\r\n", "TW\r\n", "TWE\r\n", "TC\r\n", "TCE\r\n"}));
    // The test flag is on all seven rows, including those written by later decisions when no key
    // was pressed.
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_transition WHERE IsTest = 1")).toInt(), 7);
    // Alarm entry, then on each step down the exit of the mode left takes the place of the
    // entry of the next: Alarm exit, Warning exit, Caution exit.
    EXPECT_EQ(emails(), 4);
}

TEST_F(TransitionsTest, SilentSensorFailsTheStationAndASelfTestPassClearsIt) {
    configure({});
    configureMail();
    customOutputTo(peer);
    start();
    // Exactly 7200 s of silence is still accepted. The failure comes with the next tick, 1.5 s
    // further on, and brings one row, one line, one e-mail and one sound.
    tick(7200);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAllClear);
    tick(1.5);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kFailure);
    EXPECT_EQ(container->sFailureReason(), QStringLiteral("Sensor Comm FAIL"));
    EXPECT_EQ(container->GetSensorCommunicationState(), 0);
    EXPECT_EQ(transitions(), QStringList{kFailure});
    EXPECT_EQ(peerLines(1), QList<QByteArray>{"TF\r\n"});
    EXPECT_EQ(emails(), 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT Subject FROM t_email")).toString(),
              QStringLiteral("Sensor Comm FAIL"));
    EXPECT_EQ(player.count(MonitorSound::Fail), 1);

    // A passed self-test ends the failure with a plain All Clear row. There is no exit row for
    // Failure, yet the return does queue a second e-mail.
    key(QStringLiteral("P"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAllClear);
    EXPECT_EQ(transitions(), (QStringList{kFailure, kAllClear}));
    EXPECT_EQ(emails(), 2);
    // Nothing signals that a line did not come, so the test allows some time before it counts the
    // connections again.
    settle(100);
    EXPECT_EQ(peer.received.size(), 1); // the return to All Clear is not announced
}

// Going up replaces the lower mode without closing it: an exit would show as a third row, a "TCE"
// line or a third e-mail.
TEST_F(TransitionsTest, StepUpFromCautionToWarningRunsNoExit) {
    configure({});
    configureMail();
    customOutputTo(peer);
    start();
    key(QStringLiteral("C"));
    key(QStringLiteral("W"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kWarning);
    EXPECT_EQ(transitions(), (QStringList{kCaution, kWarning}));
    EXPECT_EQ(peerLines(2), (QList<QByteArray>{"TC\r\n", "TW\r\n"}));
    EXPECT_EQ(emails(), 2); // Caution entry, Warning entry; no Caution exit
}

TEST_F(TransitionsTest, AMissingMailSettingNeitherHoldsNorDelaysTheModeChanges) {
    configure({.modeChangeMinutes = 2});
    configureMail();
    auto setup = gDataFile::clsT_Setup::Get();
    // Only the server is blanked and saved, after the rest of the mail setup has been prepared, so
    // it is the one setting changed from the test above that queues four e-mails.
    setup->sEMailServer.clear();
    setup->Save();
    customOutputTo(peer);
    // Installed before start(), so a box shown while the station starts would be counted in
    // answered as well.
    SlowPerson person(clock);
    start();
    const QDateTime t0 = clock.now();
    key(QStringLiteral("A"));
    ASSERT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    // The Alarm row carries the second of the flash, not the time of an answer.
    EXPECT_EQ(cell(QStringLiteral("SELECT occurred FROM t_transition ORDER BY rowid LIMIT 1")),
              cell(QStringLiteral("SELECT occurred FROM t_comm ORDER BY rowid LIMIT 1")));
    EXPECT_EQ(peerLines(1), (QList<QByteArray>{"TA\r\n"}));

    // The clock is set from t0 each time, so a decision held for 48 s would not shift the later
    // probes. The Alarm row's time above and the answered counter below are what reveal a hold.
    const auto at = [&](double seconds) {
        clock.set(t0.addMSecs(static_cast<qint64>(seconds * 1000)));
        container->Update(false);
        return container->GetSystemMode();
    };
    EXPECT_EQ(at(120), ccMainSerial::kWarning);
    EXPECT_EQ(at(180), ccMainSerial::kCaution);
    EXPECT_EQ(at(240), ccMainSerial::kAllClear);
    EXPECT_EQ(transitions(),
              (QStringList{kAlarm, kAlarmExit, kWarning, kWarningExit, kCaution, kAllClear, kCautionExit}));
    EXPECT_EQ(peerLines(6),
              (QList<QByteArray>{"TA\r\n", "TAE\r\n", "TW\r\n", "TWE\r\n", "TC\r\n", "TCE\r\n"}));

    // Nobody had to answer anything; the missing server was told once, without a wait, and
    // the notifications it stopped were not queued.
    EXPECT_EQ(person.answered, 0);
    EXPECT_EQ(person.notices, QStringList{clsMail::EMailConfigurationError()});
    EXPECT_EQ(emails(), 0);
    // The same walk through the modes queues four e-mails when the server is set. Here the missing
    // server leaves a single log entry for the whole walk, not one for each e-mail stopped.
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE ?"),
                   {QStringLiteral("%Server is not configured properly%")})
                  .toInt(),
              1);
}

TEST_F(TransitionsTest, WithoutAnEMailSetupRowNoMailIsQueuedAndNothingFails) {
    configure({});
    configureMail();
    // Removes the row altogether, which differs from the blank server above: the code that loads
    // the setup finds no record. reportedErrors at the end proves that this raises nothing.
    db().SQLExecute(QStringLiteral("DELETE FROM t_setup"));
    start();
    key(QStringLiteral("A"));
    key(QStringLiteral("B"));
    // Sets Failure directly, because a sensor report does not displace Alarm while it has time
    // left; the reminder test further down shows this with F. The rows then hold no Alarm exit:
    // Failure cuts the Alarm off.
    container->setOSystemMode(ccMainSerial::kFailure);
    EXPECT_EQ(transitions(), (QStringList{kAlarm, kFailure}));
    EXPECT_EQ(emails(), 0);
    EXPECT_TRUE(reportedErrors.isEmpty());
}

// One row of the table: how many counted flashes make an Alarm, which distances count towards it,
// the keys pressed in order, and the mode expected after the last one.
struct RangeCase {
    qint64 threshold;
    qint64 range;
    const char* keys;
    qint64 mode;
};
// GoogleTest finds this overload by the argument's type and uses it to describe a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << "threshold " << c.threshold << " range " << c.range << " keys " << c.keys;
}
class RangeTest : public ContainerFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, AlarmFollowsThresholdAndRangeSetting) {
    const RangeCase& c = GetParam();
    configure({.threshold = c.threshold, .rangeSetting = c.range});
    start();
    for (const char* k = c.keys; *k; ++k)
        key(QString(QLatin1Char(*k)));
    EXPECT_EQ(container->GetSystemMode(), c.mode) << c.keys;
}

// With threshold 2 the first A gives only Warning and the second reaches Alarm. The range setting
// decides which flashes count: at 0 a W stays Warning, at 1 it raises Alarm, and a C needs 2 to do
// so, staying Caution at 1.
INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest,
                         ::testing::Values(RangeCase{2, 0, "A", ccMainSerial::kWarning},
                                           RangeCase{2, 0, "AA", ccMainSerial::kAlarm},
                                           RangeCase{1, 1, "W", ccMainSerial::kAlarm},
                                           RangeCase{1, 0, "W", ccMainSerial::kWarning},
                                           RangeCase{1, 2, "C", ccMainSerial::kAlarm},
                                           RangeCase{1, 1, "C", ccMainSerial::kCaution}));

// The reason is compared only when the expected mode is Failure, so a case that ends in another
// mode can leave it empty.
struct FailureCase {
    const char* keys;
    qint64 mode;
    const char* reason;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << "keys " << c.keys;
}
class FailureReasonTest : public ContainerFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureReasonTest, SensorReportsDecideTheFailureAndItsReason) {
    const FailureCase& c = GetParam();
    configure({});
    start();
    for (const char* k = c.keys; *k; ++k)
        key(QString(QLatin1Char(*k)));
    EXPECT_EQ(container->GetSystemMode(), c.mode) << c.keys;
    if (c.mode == ccMainSerial::kFailure) {
        EXPECT_EQ(container->sFailureReason(), QString::fromLatin1(c.reason));
    }
}

// In "PFB" the low battery ends up as the reason although F has already failed the sensor. In "BP"
// the passed self-test clears the battery failure and the station is back at All Clear.
INSTANTIATE_TEST_SUITE_P(Reasons, FailureReasonTest,
                         ::testing::Values(FailureCase{"B", ccMainSerial::kFailure, "Sensor Battery Low"},
                                           FailureCase{"F", ccMainSerial::kFailure, "Sensor Test Fail"},
                                           FailureCase{"PFB", ccMainSerial::kFailure, "Sensor Battery Low"},
                                           FailureCase{"BP", ccMainSerial::kAllClear, ""}));

// Reminders belong to the Alarm mode, not to the health of the sensor. The count stays at 1
// through the failed self-test and falls to 0 only when the mode itself becomes Failure.
TEST_F(TransitionsTest, RemindersStopWhenSystemFailureInterruptsAlarm) {
    configure({});
    configureMail(5);
    start();
    key(QStringLiteral("A"));
    EXPECT_EQ(container->AlarmStateTimerCount(), 1);
    key(QStringLiteral("F")); // the self-test fails, yet Alarm still has time left
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(container->AlarmStateTimerCount(), 1);
    container->setOSystemMode(ccMainSerial::kFailure);
    EXPECT_EQ(container->AlarmStateTimerCount(), 0);
    EXPECT_EQ(container->GetLastStyemMode(), ccMainSerial::kFailure);
}

TEST_F(TransitionsTest, AFailedTransitionRowStillAnnouncesAndChangesTheMode) {
    configure({});
    customOutputTo(peer);
    start();
    // Dropped after start(), so the station comes up normally and the write of the transition row
    // is what fails. The error must be reported, while the mode, the last mode and the output line
    // go on as usual.
    db().SQLExecute(QStringLiteral("DROP TABLE t_transition"));
    key(QStringLiteral("A"));
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(container->GetLastStyemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(peerLines(1), QList<QByteArray>{"TA\r\n"});
    EXPECT_FALSE(reportedErrors.isEmpty());
    EXPECT_EQ(comms(), QStringList{QStringLiteral("UA")}); // the message row is not lost
}

TEST_F(TransitionsTest, ModeSoundsFollowTheSettings) {
    configure({});
    start();
    // Changed on the live settings object after start(), so the Warning entry has to read the
    // current value. The 2 comes back as the repeat mode and stays until ClearRepeat() sets it to
    // 0.
    container->GetSysSettings()->iWarningModeActive = 2;
    key(QStringLiteral("W"));
    EXPECT_EQ(player.count(MonitorSound::ModeChange), 1);
    EXPECT_EQ(container->GetTimerRepeatMode(), 2);
    container->ClearRepeat();
    EXPECT_EQ(container->GetTimerRepeatMode(), 0);
    EXPECT_FALSE(restoreCalls.isEmpty());
}

TEST_F(TransitionsTest, AKeyDeliveredWhileTheWindowIsRaisedStartsNoSecondDecisionInside) {
    configure({});
    start();
    // Runs in the middle of entering Caution and delivers the alarm flash from there, one second
    // later on the fake clock. A decision started inside would enter Alarm before Caution was
    // complete.
    onRestore = [this] {
        clock.advance(1.0);
        container->HandleKeyDown(QStringLiteral("A"));
    };
    key(QStringLiteral("C"));
    // Caution is entered to the end first; the decision after it sees the alarm flash.
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(transitions(), (QStringList{kCaution, kAlarm}));
    EXPECT_EQ(comms(), (QStringList{QStringLiteral("UC"), QStringLiteral("UA")}));
    EXPECT_TRUE(reportedErrors.isEmpty()) << reportedErrors.join(QLatin1Char(';')).toStdString();
}

TEST_F(TransitionsTest, SettingTheModeOutsideTheRangeChangesNothing) {
    configure({});
    start();
    // A value outside the known modes is ignored, not forced to the nearest one: the mode stays
    // and no row is written.
    container->setOSystemMode(7);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAllClear);
    EXPECT_TRUE(transitions().isEmpty());
}
} // namespace

namespace {
// Which serial data-repeat settings carry the announcements, and the serial text as stored.
struct SerialCase {
    qint64 dataRepeat;
    const char* serialAlarmText; // null: the default
    // The exact bytes on the line, line end included; an empty string means that nothing may
    // arrive.
    const char* expected;
};
// A null text is printed as "(default)", both because a null pointer must not be streamed and to
// keep it apart from the case with an empty text.
void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << "repeat " << c.dataRepeat << " text '" << (c.serialAlarmText ? c.serialAlarmText : "(default)")
        << "'";
}
class SerialAnnouncementTest : public ContainerFixture, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(SerialAnnouncementTest, EnteringAlarmOnTheSerialLine) {
    const SerialCase& c = GetParam();
    // Two linked pseudo-terminals: the station opens one end and the test reads the other.
    // Declared before the far port, the pair is destroyed after it.
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    configure({.dataMode = 1, .dataRepeat = c.dataRepeat}); // demo data: no sensor line of its own
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
    Preferences::setStringValue(PreferenceKeys::SerialPortName, pair.endA());
    // Null leaves the preference alone, so the default text applies. An empty string is stored as
    // such and is a case of its own.
    if (c.serialAlarmText)
        Preferences::setStringValue(PreferenceKeys::CustomSerialAlarm,
                                    QString::fromLatin1(c.serialAlarmText));
    start();
    QSerialPort far(pair.endB());
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));
    key(QStringLiteral("A"));
    QByteArray line;
    const QByteArray expected(c.expected);
    // The port is read inside the condition, a little on each pass. With an expected text the wait
    // ends once enough bytes are there. With none the condition is never true, so the full,
    // shorter time passes and any byte that came in fails the comparison.
    waitFor(
        [&] {
            far.waitForReadyRead(10);
            line += far.readAll();
            return !expected.isEmpty() && line.size() >= expected.size();
        },
        expected.isEmpty() ? 300 : 5000);
    EXPECT_EQ(line, expected);
}

// Settings 0 and 1 keep the line silent, 2 and 3 send the announcement. An empty text still sends
// a bare line end, and blanks around a text go out unchanged.
INSTANTIATE_TEST_SUITE_P(DataRepeat, SerialAnnouncementTest,
                         ::testing::Values(SerialCase{0, nullptr, ""}, SerialCase{1, nullptr, ""},
                                           SerialCase{2, nullptr, "TA\r\n"}, SerialCase{3, nullptr, "TA\r\n"},
                                           SerialCase{2, "", "\r\n"},
                                           SerialCase{2, " siren 1 ", " siren 1 \r\n"}));

// Unlike the serial line, the TCP output skips a text made only of blanks. Caution comes first, so
// a connection for it would be an extra entry ahead of " W on ". Both transition rows are written
// all the same.
TEST_F(TransitionsTest, BlankTcpTextMakesNoConnectionAndSurroundingBlanksAreKept) {
    configure({});
    customOutputTo(peer);
    Preferences::setStringValue(PreferenceKeys::CustomCaution, QStringLiteral("   "));
    Preferences::setStringValue(PreferenceKeys::CustomWarning, QStringLiteral(" W on "));
    start();
    key(QStringLiteral("C"));
    key(QStringLiteral("W"));
    EXPECT_EQ(peerLines(1), QList<QByteArray>{" W on \r\n"});
    EXPECT_EQ(transitions(), (QStringList{kCaution, kWarning}));
}

TEST_F(TransitionsTest, CustomOutputOffSendsNothing) {
    configure({});
    customOutputTo(peer);
    // Everything else stays set up for the peer, so this switch alone has to keep the output
    // quiet.
    Preferences::setBooleanValue(PreferenceKeys::CustomTCPEnabled, false);
    start();
    key(QStringLiteral("A"));
    settle(150);
    EXPECT_TRUE(peer.received.isEmpty());
    EXPECT_EQ(transitions(), QStringList{kAlarm});
}
} // namespace

namespace {
// The three ways the station takes new settings while it runs.
enum class Refresh {
    SystemSettingsOk, // the settings refresh, then the station starts again
    PreferencesOk,    // the station starts again
    HistoryReset,     // the statistics panel's reset, confirmed
};
// Supplies the second half of the generated test names. HistoryReset is handled by the default
// branch, so every path returns a string.
const char* nameOf(Refresh how) {
    switch (how) {
    case Refresh::SystemSettingsOk:
        return "SystemSettingsOk";
    case Refresh::PreferencesOk:
        return "PreferencesOk";
    default:
        return "HistoryReset";
    }
}

// Everything the outside hears of the modes: transition rows, e-mails, the custom TCP output
// and the serial line (data repeat "Mode Change"), on demo data so that keys themselves are
// not sent down the line.
class RefreshTest : public ContainerFixture {
protected:
    // A skip here leaves out the test body, but TearDown still runs and must cope with a far port
    // that was never opened.
    void SetUp() override {
        ContainerFixture::SetUp();
        pair = std::make_unique<SocatPair>();
        if (!pair->ready())
            GTEST_SKIP() << "socat could not make a pseudo-terminal pair";
    }
    // The far port closes first, then the base fixture is torn down, and the pair goes last
    // because both sides use its pseudo-terminals.
    void TearDown() override {
        far.reset();
        ContainerFixture::TearDown();
        pair.reset();
    }

    // Takes the station by value so that the data repeat can be set to 2 whatever the caller
    // passed. The port preferences have to be in place before start(), which is when the station
    // connects.
    void startWithOutputs(Station station) {
        station.dataRepeat = 2;
        configure(station);
        configureMail();
        customOutputTo(peer);
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
        Preferences::setStringValue(PreferenceKeys::SerialPortName, pair->endA());
        start();
        far = std::make_unique<QSerialPort>(pair->endB());
        ASSERT_TRUE(far->open(QIODevice::ReadWrite)) << far->errorString().toStdString();
    }

    void refresh(Refresh how) {
        switch (how) {
        case Refresh::SystemSettingsOk:
            container->RefreshSettings(false);
            container->Initialize(false);
            break;
        case Refresh::PreferencesOk:
            container->Initialize(false);
            break;
        case Refresh::HistoryReset:
            // The answer must be waiting before the button's signal goes out, because the
            // confirmation is asked while that signal is handled.
            dialogs.queueAnswer(kResetAnswer);
            emit container->ccReport1()->cSimpleButton1->Action();
            break;
        }
    }

    // The texts the custom output sent since the last call. A marker follows them through the
    // same queue, so everything sent before it has arrived when it has.
    QList<QByteArray> tcpTexts() {
        container->connections()->CustomOutputSend(QStringLiteral("127.0.0.1"), peer.port(), kMark);
        // After an earlier call the last entry is still the old marker. Without the size check the
        // wait would accept it at once and miss the new texts.
        EXPECT_TRUE(waitFor([&] {
            return !peer.received.isEmpty() && peer.received.size() > tcpSeen &&
                   peer.received.last() == kMark + "\r\n";
        }));
        // Takes what lies between the last call and the marker. On the first call "TA" and the
        // marker make 2 entries, so mid(0, 1) gives "TA" and tcpSeen becomes 2. With "TAE", "TW"
        // and a marker added there are 5, and mid(2, 2) gives those two.
        const QList<QByteArray> texts = peer.received.mid(tcpSeen, peer.received.size() - tcpSeen - 1);
        tcpSeen = peer.received.size();
        return texts;
    }

    // The bytes of the serial line since the last call, up to a marker written after them.
    QByteArray serialBytes() {
        container->connections()->SerialWrite(QString::fromLatin1(kMark) + QStringLiteral("\r\n"));
        QByteArray line;
        EXPECT_TRUE(waitFor([&] {
            far->waitForReadyRead(10);
            line += far->readAll();
            return line.endsWith(kMark + "\r\n");
        })) << line.toStdString();
        // Cuts the 4 marker bytes and the 2 of its line end, so "TA\r\nMARK\r\n" becomes "TA\r\n".
        // No position is kept as for TCP, since reading removes the bytes from the port.
        line.chop(kMark.size() + 2);
        return line;
    }

    // A mode period without a stop time is one that is still running.
    qint64 openPeriods() const {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_mode WHERE stop IS NULL")).toLongLong();
    }

    static constexpr int kResetAnswer = 2; // the box's cancel button, captioned "Reset"
    static inline const QByteArray kMark = "MARK";
    LoopbackPeer peer;
    // How many entries of peer.received earlier calls have dealt with, markers included; the list
    // itself is never shortened here.
    qsizetype tcpSeen = 0;
    std::unique_ptr<SocatPair> pair;
    std::unique_ptr<QSerialPort> far;
};

struct SameModeCase {
    const char* keys;
    qint64 mode;
    const char* entryText; // what the outside heard on entering it
};
using SameModeParam = std::tuple<SameModeCase, Refresh>;
class RefreshSameModeTest : public RefreshTest, public ::testing::WithParamInterface<SameModeParam> {};

// Enters the mode, takes a record of all that the outside has seen, refreshes in one of the three
// ways and expects the same record afterwards.
TEST_P(RefreshSameModeTest, NothingIsAnnouncedWrittenOrSentWhenTheModeStays) {
    const auto& [c, how] = GetParam();
    startWithOutputs({});
    for (const char* k = c.keys; *k; ++k)
        key(QString(QLatin1Char(*k)));
    ASSERT_EQ(container->GetSystemMode(), c.mode);
    const QByteArray entry = QByteArray(c.entryText) + "\r\n";
    // These two checks also empty both outputs, so the same calls after the refresh return only
    // what the refresh caused.
    ASSERT_EQ(tcpTexts(), QList<QByteArray>{entry});
    ASSERT_EQ(serialBytes(), entry);
    const QStringList rows = transitions();
    const qint64 mails = emails();
    const qint64 periods = rowCount(QStringLiteral("t_mode"));
    const qint64 open = openPeriods();
    // The counts alone would miss a running period whose start was rewritten, so its start time is
    // kept for comparison too.
    const QVariant openStart = cell(QStringLiteral("SELECT start FROM t_mode WHERE stop IS NULL"));

    refresh(how);
    // Two further decisions after the refresh, so an announcement that is merely put off to a
    // later tick is caught as well.
    tick(1);
    tick(1);

    EXPECT_EQ(container->GetSystemMode(), c.mode);
    EXPECT_EQ(transitions(), rows);
    EXPECT_EQ(emails(), mails);
    EXPECT_EQ(tcpTexts(), QList<QByteArray>{});
    EXPECT_EQ(serialBytes(), QByteArray());
    EXPECT_EQ(rowCount(QStringLiteral("t_mode")), periods);
    EXPECT_EQ(openPeriods(), open);
    EXPECT_EQ(cell(QStringLiteral("SELECT start FROM t_mode WHERE stop IS NULL")), openStart);
    EXPECT_TRUE(reportedErrors.isEmpty()) << reportedErrors.join(QLatin1Char(';')).toStdString();
}

// Builds names such as "Alarm_PreferencesOk". Each pair of mode and refresh gives a different
// name, as GoogleTest requires within a suite.
std::string sameModeName(const ::testing::TestParamInfo<SameModeParam>& param) {
    const SameModeCase& c = std::get<0>(param.param);
    const char* mode = c.mode == ccMainSerial::kAlarm     ? "Alarm"
                       : c.mode == ccMainSerial::kWarning ? "Warning"
                       : c.mode == ccMainSerial::kCaution ? "Caution"
                                                          : "Failure";
    return std::string(mode) + "_" + nameOf(std::get<1>(param.param));
}

// Four modes with three kinds of refresh make twelve tests. B is the key for Failure because a low
// battery fails the station at once.
INSTANTIATE_TEST_SUITE_P(Modes, RefreshSameModeTest,
                         ::testing::Combine(::testing::Values(SameModeCase{"A", ccMainSerial::kAlarm, "TA"},
                                                              SameModeCase{"W", ccMainSerial::kWarning, "TW"},
                                                              SameModeCase{"C", ccMainSerial::kCaution, "TC"},
                                                              SameModeCase{"B", ccMainSerial::kFailure, "TF"}),
                                            ::testing::Values(Refresh::SystemSettingsOk, Refresh::PreferencesOk,
                                                              Refresh::HistoryReset)),
                         sameModeName);

// The Alarm period ran out while the settings dialog was open: the refresh finds Warning, and
// the change is the ordinary one, with its exit and entry once.
TEST_F(RefreshTest, AModeThatEndedMeanwhileChangesOnceThroughTheOrdinaryTransition) {
    startWithOutputs({.modeChangeMinutes = 2});
    key(QStringLiteral("A"));
    ASSERT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    ASSERT_EQ(tcpTexts(), QList<QByteArray>{"TA\r\n"});
    ASSERT_EQ(serialBytes(), QByteArray("TA\r\n"));
    ASSERT_EQ(emails(), 1);

    // 125 s is past the Alarm end at 120 and before the Warning end at 180. Moving the clock
    // decides nothing by itself, so the refresh is the first to meet the change.
    clock.advance(125);
    refresh(Refresh::SystemSettingsOk);
    tick(1);

    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kWarning);
    EXPECT_EQ(transitions(), (QStringList{kAlarm, kAlarmExit, kWarning}));
    EXPECT_EQ(tcpTexts(), (QList<QByteArray>{"TAE\r\n", "TW\r\n"}));
    EXPECT_EQ(serialBytes(), QByteArray("TAE\r\nTW\r\n"));
    EXPECT_EQ(emails(), 2); // the Alarm exit; stepping down from Alarm mails no Warning entry
}

// The controllers count flashes when they come: a threshold raised in Alarm leaves the period
// its stored end, so the refresh announces nothing and the Alarm ends there, once.
TEST_F(RefreshTest, ARaisedThresholdEndsAlarmOnceAtItsEndAndCountsFromTheNextFlash) {
    startWithOutputs({.modeChangeMinutes = 2});
    key(QStringLiteral("A"));
    ASSERT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    ASSERT_EQ(tcpTexts(), QList<QByteArray>{"TA\r\n"});
    ASSERT_EQ(serialBytes(), QByteArray("TA\r\n"));

    // As the settings dialog stores it.
    cSystemSettings& settings = *container->GetSysSettings();
    settings.iAlarmModeThreshold = 5;
    settings.SavePrefs();
    settings.LoadPrefs();
    refresh(Refresh::SystemSettingsOk);
    tick(1);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kAlarm);
    EXPECT_EQ(transitions(), QStringList{kAlarm});
    EXPECT_EQ(tcpTexts(), QList<QByteArray>{});
    EXPECT_EQ(emails(), 1);

    // Together with the tick of 1 s above this is 121 s after the flash: past the stored Alarm end
    // at 120 and still within Warning.
    tick(120);
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kWarning);
    tick(1);
    EXPECT_EQ(transitions(), (QStringList{kAlarm, kAlarmExit, kWarning}));
    EXPECT_EQ(tcpTexts(), (QList<QByteArray>{"TAE\r\n", "TW\r\n"}));
    EXPECT_EQ(serialBytes(), QByteArray("TAE\r\nTW\r\n"));
    EXPECT_EQ(emails(), 2);

    // The next alarm flash is counted against the new threshold.
    key(QStringLiteral("A"));
    // At the start of the test a single A was enough for Alarm. Now it is one of the five needed,
    // so the mode stays Warning.
    EXPECT_EQ(container->GetSystemMode(), ccMainSerial::kWarning);
}
} // namespace
