/*
 * Checks the texts a ccSettings panel shows, the windows its buttons open and the picture it
 * draws. The fixture joins the panel to a host that supplies a settings object and an e-mail
 * engine, on top of a data file. Tests change the rule in those settings, or store setup and
 * recipient rows, then call the panel's Update methods and read its labels. The button tests
 * replace the window openers with recording functions and send mouse events to the shown panel.
 * Openers, exception handler and translations are shared by the whole process, so TearDown puts
 * them back after each test.
 */
#include "ui/main/MonitorWindows.h"
#include "ui/main/ccSettings.h"

#include "DataFileFixture.h"

#include "app/controls/SimpleButton.h"
#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "datafile/SecretProtector.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "mail/clsMail.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "strings/Localized.h"
#include "support/TimeRoom.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace {

// These four are compared letter for letter with the label, so their spelling must stay exactly as
// the panel writes it.
const QString kTurnedOff = QStringLiteral("Email Notificatons Turned Off");
const QString kTestOnly = QStringLiteral("Disabled (Test EMails Only)");
const QString kNotYet = QStringLiteral("Not Yet Configured");
const QString kConfigured = QStringLiteral("Configured for Notifications");

// The setup row with a complete server unless the caller takes parts away.
struct MailSetup {
    bool enabled = true;
    bool testMode = false;
    QString from = QStringLiteral("station@example.org");
    bool authentication = false;
    QString password;
};

// Which recipient row addRecipient stores. The kinds differ in what they switch off, so each one
// isolates a single reason for a recipient to count or not.
enum class Recipient { None, EveryEventEveryDay, NoWeekday, NoEventButReminders, NoEventOnlyTestFlag };

// The monitor container as the panel sees it: a settings object and an e-mail engine.
class SettingsHost : public itrMain {
public:
    QString Location() const override { return {}; }
    // Hands out a plain pointer while the host keeps ownership. After a reset it returns null,
    // which is how tests take the settings or the engine away from the panel.
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    clsMail* MailEngine() const override { return engine.get(); }

    std::unique_ptr<cSystemSettings> settings;
    std::unique_ptr<clsMail> engine;
};

class SettingsPanelFixture : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        // Copied before a test installs its own functions, so that TearDown can restore them.
        savedOpeners = MonitorWindows::openers();
        host.settings = std::make_unique<cSystemSettings>(host, [] { return QStringLiteral("10.0.0.57"); });
        host.settings->LoadPrefs();
        host.engine = std::make_unique<clsMail>();
        // With the timer stopped the engine does no periodic work of its own while a test runs;
        // the panel's questions to it are the calls that matter here.
        host.engine->timer()->stop();
        panel.setOMain(&host);
    }
    // Handlers and openers installed by the tests capture local variables by reference, so they
    // must not outlast the test. The engine is released before the base class tears down the data
    // file it was created on.
    void TearDown() override {
        MonitorWindows::openers() = savedOpeners;
        UnhandledExceptions::setHandler({});
        LocalizedStrings::clearTranslations();
        LocalizedStrings::setCurrentLanguage({});
        host.engine.reset();
        DataFileFixture::TearDown();
    }

    // Changes the live settings object and not the stored row, so the new rule counts from the
    // panel's next update without reloading.
    void setRule(qint64 threshold, qint64 minutes, qint64 range) {
        host.settings->iAlarmModeThreshold = threshold;
        host.settings->iModeChangeTimer = minutes;
        host.settings->iAlarmRangeSetting = range;
    }

    // Overwrites the setup row with a server and port that are the same in every case. Whether the
    // server counts as complete then depends on the from address, the login flag and the password
    // alone.
    static void store(const MailSetup& s) {
        auto setup = gDataFile::clsT_Setup::Get();
        setup->sEMailServer = QStringLiteral("127.0.0.1");
        setup->iEMailPort = 25;
        setup->sEMailFromAddress = s.from;
        setup->bEMailEnabled = s.enabled;
        setup->bEMailTestMode = s.testMode;
        setup->bEMailAuthenticationRequired = s.authentication;
        setup->sEMailUserName = s.authentication ? QStringLiteral("user") : QString();
        setup->sEMailPassword = s.password;
        setup->Save();
    }

    // EveryEventEveryDay saves a new profile with its default flags plus an address. The other
    // kinds start from the same defaults and clear the weekdays or the eight enter and exit
    // events.
    static void addRecipient(Recipient kind) {
        if (kind == Recipient::None)
            return;
        gDataFile::clsT_UserProfile r;
        r.sEmail = QStringLiteral("duty@example.org");
        if (kind == Recipient::NoWeekday)
            r.bSunday = r.bMOnday = r.bTuesday = r.bWednesday = r.bThursday = r.bFriday = r.bSaturday = false;
        if (kind == Recipient::NoEventButReminders || kind == Recipient::NoEventOnlyTestFlag) {
            r.bAlarmEnter = r.bAlarmExit = r.bWarningEnter = r.bWarningExit = false;
            r.bCautionEnter = r.bCautionExit = r.bFailureEnter = r.bFailureExit = false;
        }
        if (kind == Recipient::NoEventButReminders)
            r.iAlarmStatusFrequency = 10;
        if (kind == Recipient::NoEventOnlyTestFlag)
            r.bTestEmail = true;
        r.Save();
    }

    // A failed ASSERT leaves this helper but not the test that called it; the test is marked as
    // failed and runs on.
    void execute(const QString& sql) const {
        db().SQLExecute(sql);
        ASSERT_FALSE(db().Error()) << db().ErrorMessage().toStdString();
    }

    QString alarmText() const { return panel.alarmSettingsLabel()->text(); }
    QString notificationText() const { return panel.notificationsLabel()->text(); }

    // Declared before the panel, so it is destroyed after it: the panel holds a plain pointer to
    // this host.
    SettingsHost host;
    ccSettings panel;
    MonitorWindows::Openers savedOpeners;
};

// ---- the alarm rule ----

struct SentenceCase {
    qint64 threshold;
    qint64 minutes;
    // Selects the text for the last placeholder: 0 is the Alarm Range, 1 adds Warning, 2 adds
    // Caution. Other numbers, such as 3 or -1, leave it empty and the sentence ends in "in .".
    qint64 range;
    const char* sentence;
};

// Names the case in the test's name rather than its bytes.
void PrintTo(const SentenceCase& c, std::ostream* os) {
    *os << c.threshold << " / " << c.minutes << " min / range " << c.range;
}

class AlarmSentence : public SettingsPanelFixture, public ::testing::WithParamInterface<SentenceCase> {};

TEST_P(AlarmSentence, FillsTheTemplateFromTheSettings) {
    setRule(GetParam().threshold, GetParam().minutes, GetParam().range);
    panel.UpdateAlarmSettingsText();
    EXPECT_EQ(alarmText(), QString::fromUtf8(GetParam().sentence));
}

// The plural starts above one: 2 gives "flashes are", while 1, 0 and -3 give "flash is". Numbers
// are written without group separators, as 1234567 shows, and negative ones go in unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rules, AlarmSentence,
    ::testing::Values(
        SentenceCase{
            2, 15, 1,
            "Alarm Mode is active when 2 lightning flashes are detected in the past 15 minutes in Alarm "
            "and Warning Ranges."},
        SentenceCase{
            1, 30, 0,
            "Alarm Mode is active when 1 lightning flash is detected in the past 30 minutes in Alarm "
            "Range."},
        SentenceCase{
            5, 60, 2,
            "Alarm Mode is active when 5 lightning flashes are detected in the past 60 minutes in Alarm, "
            "Warning and Caution Ranges."},
        SentenceCase{
            0, 30, 0,
            "Alarm Mode is active when 0 lightning flash is detected in the past 30 minutes in Alarm "
            "Range."},
        SentenceCase{
            -3, -1, 0,
            "Alarm Mode is active when -3 lightning flash is detected in the past -1 minutes in Alarm "
            "Range."},
        SentenceCase{1, 30, 3,
                     "Alarm Mode is active when 1 lightning flash is detected in the past 30 minutes in ."},
        SentenceCase{1, 30, -1,
                     "Alarm Mode is active when 1 lightning flash is detected in the past 30 minutes in ."},
        SentenceCase{
            1234567, 30, 0,
            "Alarm Mode is active when 1234567 lightning flashes are detected in the past 30 minutes in "
            "Alarm Range."}));

// Until the first update the label shows the raw template with its placeholders. Other tests use
// that to see that an update which failed has written nothing.
TEST_F(SettingsPanelFixture, StartsWithTheBuildTextsAndAFreshDataFileGivesTheDefaultRule) {
    EXPECT_EQ(
        alarmText(),
        QStringLiteral("Alarm Mode is active when %1 lightning %2 detected in the past %3 minutes in %4."));
    EXPECT_EQ(panel.networkSettingsLabel()->text(),
              QStringLiteral("Networking is disabled in Fulgara Simulator"));
    EXPECT_EQ(notificationText(), QStringLiteral("No notifications are configured."));
    panel.UpdateAlarmSettingsText();
    EXPECT_EQ(alarmText(),
              QStringLiteral("Alarm Mode is active when 1 lightning flash is detected in the past 30 "
                             "minutes in Alarm Range."));
}

TEST_F(SettingsPanelFixture, EachPlaceholderIsFilledAtItsFirstPlaceOnly) {
    // A translation may name a placeholder twice; the later one stays as written.
    LocalizedStrings::setCurrentLanguage(QStringLiteral("xx"));
    LocalizedStrings::setTranslation(QStringLiteral("xx"), QStringLiteral("ccSettings.Alarm_Mode"),
                                     QStringLiteral("%1/%1 %2 %3 %4 %4"));
    LocalizedStrings::setTranslation(QStringLiteral("xx"), QStringLiteral("ccSettings.flash_is"),
                                     QStringLiteral("has %3"));
    // Filling runs in order, one place at a time. "%1/%1 %2 %3 %4 %4" becomes "1/%1 %2 %3 %4 %4",
    // then "1/%1 has %3 %3 %4 %4", then "1/%1 has 30 %3 %4 %4", and the range takes the first %4.
    // QString::arg would replace every occurrence of a number, so it cannot simply be swapped in.
    setRule(1, 30, 0);
    panel.UpdateAlarmSettingsText();
    // The "%3" brought in by the flash text is the first one when minutes are filled.
    EXPECT_EQ(alarmText(), QStringLiteral("1/%1 has 30 %3 Alarm Range %4"));
}

TEST_F(SettingsPanelFixture, TheSentenceIsWrittenOnlyWhenItChangesBeyondLetterCase) {
    setRule(2, 15, 1);
    panel.UpdateAlarmSettingsText();
    // The panel compares with the sentence it produced last, not with what the label holds now.
    // That is why a text set from outside survives an update with the same rule.
    panel.alarmSettingsLabel()->setText(QStringLiteral("untouched"));
    panel.UpdateAlarmSettingsText();
    EXPECT_EQ(alarmText(), QStringLiteral("untouched"));

    // The same sentence in other letters counts as unchanged.
    LocalizedStrings::setCurrentLanguage(QStringLiteral("xx"));
    LocalizedStrings::setTranslation(
        QStringLiteral("xx"), QStringLiteral("ccSettings.Alarm_Mode"),
        QStringLiteral("ALARM MODE IS ACTIVE WHEN %1 LIGHTNING %2 DETECTED IN THE "
                       "PAST %3 MINUTES IN %4."));
    panel.UpdateAlarmSettingsText();
    EXPECT_EQ(alarmText(), QStringLiteral("untouched"));
    LocalizedStrings::setCurrentLanguage({});

    // A new threshold changes a digit in the sentence, which is a difference beyond letter case,
    // so the label is written again.
    setRule(3, 15, 1);
    panel.UpdateAlarmSettingsText();
    EXPECT_EQ(alarmText(),
              QStringLiteral("Alarm Mode is active when 3 lightning flashes are detected in the past "
                             "15 minutes in Alarm and Warning Ranges."));
}

TEST_F(SettingsPanelFixture, TheRuleNeedsAHostWithSettings) {
    ccSettings orphan;
    EXPECT_THROW(orphan.UpdateAlarmSettingsText(), NilObjectException);
    // The host is still set, but it now returns null settings. The exception must come before the
    // label is touched, so the template is still there afterwards.
    host.settings.reset();
    EXPECT_THROW(panel.UpdateAlarmSettingsText(), NilObjectException);
    EXPECT_EQ(
        alarmText(),
        QStringLiteral("Alarm Mode is active when %1 lightning %2 detected in the past %3 minutes in %4."));
}

// ---- the notification state ----

struct NotificationCase {
    // Also used as the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    bool enabled;
    bool testMode;
    const char* from;
    bool authentication;
    const char* password;
    // Cast back to Recipient before the row is stored; the constants below hold the enum's values
    // as int.
    int recipient; // Recipient
    // Points at one of the namespace's text constants, which outlive the cases.
    const QString* expected;
};

void PrintTo(const NotificationCase& c, std::ostream* os) {
    *os << c.name;
}

class NotificationState : public SettingsPanelFixture,
                          public ::testing::WithParamInterface<NotificationCase> {};

// Setup and recipient are stored first and the panel is updated once afterwards, so each case
// checks the result of a single pass over the stored state.
TEST_P(NotificationState, FollowsTheSetupTheServerAndTheRecipients) {
    const NotificationCase& c = GetParam();
    MailSetup setup;
    setup.enabled = c.enabled;
    setup.testMode = c.testMode;
    setup.from = QString::fromUtf8(c.from);
    setup.authentication = c.authentication;
    setup.password = QString::fromUtf8(c.password);
    store(setup);
    addRecipient(static_cast<Recipient>(c.recipient));
    panel.UpdateNotificationSettings();
    EXPECT_EQ(notificationText(), *c.expected);
}

constexpr int kNone = static_cast<int>(Recipient::None);
constexpr int kValid = static_cast<int>(Recipient::EveryEventEveryDay);
constexpr int kNoDay = static_cast<int>(Recipient::NoWeekday);
constexpr int kReminders = static_cast<int>(Recipient::NoEventButReminders);
constexpr int kTestFlag = static_cast<int>(Recipient::NoEventOnlyTestFlag);
const char kFrom[] = "station@example.org";

// The cases show the order of the checks. Test mode wins even when e-mail is disabled; next come a
// disabled setup and an incomplete server, which read as turned off. Only then does the recipient
// decide between "Not Yet Configured" and configured. A reminder frequency is enough to count, the
// test flag alone is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationState,
    ::testing::Values(
        NotificationCase{"EmailOff", false, false, kFrom, false, "", kValid, &kTurnedOff},
        NotificationCase{"TestModeOnly", false, true, kFrom, false, "", kValid, &kTestOnly},
        NotificationCase{"EnabledInTestMode", true, true, kFrom, false, "", kValid, &kTestOnly},
        NotificationCase{"NoFromAddress", true, false, "", false, "", kValid, &kTurnedOff},
        NotificationCase{"LoginWithoutPassword", true, false, kFrom, true, "", kValid, &kTurnedOff},
        NotificationCase{"LoginWithPassword", true, false, kFrom, true, "pw", kValid, &kConfigured},
        NotificationCase{"NoRecipient", true, false, kFrom, false, "", kNone, &kNotYet},
        NotificationCase{"RecipientWithoutWeekday", true, false, kFrom, false, "", kNoDay, &kNotYet},
        NotificationCase{"OnlyTheTestFlag", true, false, kFrom, false, "", kTestFlag, &kNotYet},
        NotificationCase{"RemindersCount", true, false, kFrom, false, "", kReminders, &kConfigured},
        NotificationCase{"Configured", true, false, kFrom, false, "", kValid, &kConfigured}),
    [](const ::testing::TestParamInfo<NotificationCase>& param) { return std::string(param.param.name); });

TEST_F(SettingsPanelFixture, WithoutASetupRowEmailIsOffEverySecond) {
    store(MailSetup{});
    addRecipient(Recipient::EveryEventEveryDay);
    // The stored setup and recipient would give the configured text, so the result below can only
    // come from the missing row. Three rounds show that repeated updates neither throw nor bring
    // the setup back.
    execute(QStringLiteral("DELETE FROM t_setup"));
    for (int second = 0; second < 3; ++second) {
        ASSERT_NO_THROW(panel.UpdateNotificationSettings());
        EXPECT_EQ(notificationText(), kTurnedOff);
    }
}

TEST_F(SettingsPanelFixture, RecipientsAreReadOnlyWhileNotificationsAreActive) {
    // With the recipients' table gone, reading it fails: only the active state may try.
    MailSetup noFrom;
    noFrom.from.clear();
    store(noFrom);
    // Works as a tripwire: an update that touches the recipients now throws. The first one, with
    // no from address, must stop before that point.
    execute(QStringLiteral("DROP TABLE t_userprofiles"));
    ASSERT_NO_THROW(panel.UpdateNotificationSettings());
    EXPECT_EQ(notificationText(), kTurnedOff);
    // A complete setup makes the state active, so the recipients are read and the failure reaches
    // the caller. The label keeps the text of the last update that succeeded.
    store(MailSetup{});
    EXPECT_THROW(panel.UpdateNotificationSettings(), DatabaseExceptionBase);
    EXPECT_EQ(notificationText(), kTurnedOff);
}

TEST_F(SettingsPanelFixture, AHostWithoutAnEngineOrNoHostCountsAsNoServer) {
    store(MailSetup{});
    addRecipient(Recipient::EveryEventEveryDay);
    panel.UpdateNotificationSettings();
    EXPECT_EQ(notificationText(), kConfigured);
    // The stored rows still describe a complete setup; the text falls back to turned off merely
    // because there is no engine left to ask about the server.
    host.engine.reset();
    panel.UpdateNotificationSettings();
    EXPECT_EQ(notificationText(), kTurnedOff);

    ccSettings orphan;
    orphan.UpdateNotificationSettings();
    EXPECT_EQ(orphan.notificationsLabel()->text(), kTurnedOff);
}

// The panel is updated every second: showing the state opens no password, however long,
// nor copies it: the whole setup row is never read for it.
TEST_F(SettingsPanelFixture, TheNotificationStateOpensNoPassword) {
    MailSetup setup;
    setup.authentication = true;
    setup.password = QString(100000, u'p');
    store(setup);
    addRecipient(Recipient::EveryEventEveryDay);
    // Both counters are read after the rows are stored, so opens and reads caused by the
    // preparation do not count. The checks at the end compare against these values and not against
    // zero.
    const qint64 before = gDataFile::SecretProtector::OpenCount();
    const qint64 fullReads = gDataFile::clsT_Setup::FullReadCount();
    for (int second = 0; second < 20; ++second) {
        panel.UpdateNotificationSettings();
        // Asking the engine inside the loop puts its own server check under the same limit: it too
        // must get by without opening the password or reading the full row.
        ASSERT_TRUE(host.engine->IsServerSetup());
    }
    EXPECT_EQ(notificationText(), kConfigured);
    EXPECT_EQ(gDataFile::SecretProtector::OpenCount(), before);
    EXPECT_EQ(gDataFile::clsT_Setup::FullReadCount(), fullReads);
}

TEST_F(SettingsPanelFixture, TheNotificationTextIsWrittenOnlyWhenItChanges) {
    store(MailSetup{});
    panel.UpdateNotificationSettings();
    EXPECT_EQ(notificationText(), kNotYet);
    // As with the alarm sentence, the comparison is with the panel's last own text, so the planted
    // one stays until the state really changes. The recipient added below moves it from "Not Yet
    // Configured" to configured.
    panel.notificationsLabel()->setText(QStringLiteral("untouched"));
    panel.UpdateNotificationSettings();
    EXPECT_EQ(notificationText(), QStringLiteral("untouched"));
    addRecipient(Recipient::EveryEventEveryDay);
    panel.UpdateNotificationSettings();
    EXPECT_EQ(notificationText(), kConfigured);
}

// ---- the network note ----

TEST_F(SettingsPanelFixture, NetworkNotesCompareEachWithItsOwnLastText) {
    // An empty time is shown as "Never".
    panel.UpdateNetworkSettings(QString());
    EXPECT_EQ(panel.networkSettingsLabel()->text(), QStringLiteral("Last communication received at Never"));
    panel.UpdateSerialNetworkSettings(3);
    EXPECT_EQ(panel.networkSettingsLabel()->text(),
              QStringLiteral("Networking enabled.  There are 3 clients monitoring this location."));
    panel.UpdateNetworkSettings(QStringLiteral("2024-06-03 12:00:00"));
    EXPECT_EQ(panel.networkSettingsLabel()->text(),
              QStringLiteral("Last communication received at 2024-06-03 12:00:00"));
    // The serial note's own last text is unchanged, so the label keeps the other note.
    panel.UpdateSerialNetworkSettings(3);
    EXPECT_EQ(panel.networkSettingsLabel()->text(),
              QStringLiteral("Last communication received at 2024-06-03 12:00:00"));

    // Switching the preference off changes the serial note itself, so it no longer equals its last
    // text and replaces the other note, although the client count is still 3.
    Preferences::setBooleanValue(QStringLiteral("AllowOthersToMonitor"), false);
    panel.UpdateSerialNetworkSettings(3);
    EXPECT_EQ(panel.networkSettingsLabel()->text(), QStringLiteral("Fulgara Simulator network is disabled."));
}

TEST_F(SettingsPanelFixture, TextHoldingMarkupIsShownAsWritten) {
    const QString markup = QStringLiteral("<b>12:00</b><img src=\"x.png\">");
    panel.UpdateNetworkSettings(markup);
    EXPECT_EQ(panel.networkSettingsLabel()->text(),
              QStringLiteral("Last communication received at ") + markup);
    LocalizedStrings::setCurrentLanguage(QStringLiteral("xx"));
    LocalizedStrings::setTranslation(QStringLiteral("xx"), QStringLiteral("ccSettings.Alarm_Range"),
                                     QStringLiteral("<i>Alarm</i> Range"));
    // The markup comes in through a translated range name here, so texts put together from
    // translations are covered as well as those passed in by a caller.
    panel.UpdateAlarmSettingsText();
    EXPECT_TRUE(alarmText().endsWith(QStringLiteral("in <i>Alarm</i> Range.")));
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    // findChildren goes through all levels of child widgets. The fixed count makes a newly added
    // label fail here until somebody has looked at its text format.
    EXPECT_EQ(labels.size(), 6);
    for (const QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

// ---- the buttons ----

class SettingsButtons : public SettingsPanelFixture {
protected:
    // The mouse events need a visible window, so the panel is shown and awaited. A failed ASSERT
    // in SetUp keeps the test body from running.
    void SetUp() override {
        SettingsPanelFixture::SetUp();
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, TimeRoom::ms(5000)));
    }
    // Press and release share one point, (10, 10), which lies inside the 49 by 19 button, so the
    // pair counts as a click.
    static void click(SimpleButton* button) {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    }
};

TEST_F(SettingsButtons, EachButtonOpensItsWindowForTheHost) {
    QList<itrMain*> settingsCalls;
    QList<itrMain*> notificationCalls;
    // Starts as the arrow, so a wait cursor found later can only have been recorded while the
    // opener was running.
    Qt::CursorShape pointerWhileOpening = Qt::ArrowCursor;
    MonitorWindows::openers().systemSettings = [&](itrMain& main) {
        settingsCalls.append(&main);
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            pointerWhileOpening = cursor->shape();
    };
    MonitorWindows::openers().notifications = [&](itrMain& main) {
        notificationCalls.append(&main);
    };

    click(panel.systemSettingsButton());
    EXPECT_EQ(settingsCalls, QList<itrMain*>{&host});
    EXPECT_EQ(pointerWhileOpening, Qt::WaitCursor);
    // A null override cursor means that the wait cursor set for the opening has been taken off
    // again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(notificationCalls.isEmpty());

    click(panel.notificationsButton());
    EXPECT_EQ(notificationCalls, QList<itrMain*>{&host});
    EXPECT_EQ(settingsCalls.size(), 1);

    // Without an application object there is no preferences window to show.
    click(panel.networkSettingsButton());
    EXPECT_EQ(settingsCalls.size(), 1);
    EXPECT_EQ(notificationCalls.size(), 1);
}

TEST_F(SettingsButtons, OpenersNotInstalledOrNoHostOpenNothing) {
    MonitorWindows::openers().systemSettings = nullptr;
    MonitorWindows::openers().notifications = nullptr;
    // Counting reports tells a quiet click from one that called an empty function and had the
    // exception caught: std::function throws when it is called without a target.
    int reported = 0;
    UnhandledExceptions::setHandler([&](const std::exception*) { ++reported; });
    click(panel.systemSettingsButton());
    click(panel.notificationsButton());
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    int opened = 0;
    MonitorWindows::openers().systemSettings = [&](itrMain&) {
        ++opened;
    };
    MonitorWindows::openers().notifications = [&](itrMain&) {
        ++opened;
    };
    // Openers are installed this time and the host is missing. They take the host by reference, so
    // the panel must not call them without one.
    panel.setOMain(nullptr);
    click(panel.systemSettingsButton());
    click(panel.notificationsButton());
    EXPECT_EQ(opened, 0);
}

TEST_F(SettingsButtons, AFailingDialogIsReportedAndThePointerComesBack) {
    // Qt does not support exceptions leaving an event handler, so the button has to catch this one
    // and pass it to the handler, exactly once. The wait cursor must come off on this path too.
    MonitorWindows::openers().systemSettings = [](itrMain&) {
        throw std::runtime_error("dialog failed");
    };
    int reported = 0;
    UnhandledExceptions::setHandler([&](const std::exception*) { ++reported; });
    click(panel.systemSettingsButton());
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- what it looks like ----

TEST_F(SettingsPanelFixture, DrawsItsPicturesDividersAndTexts) {
    store(MailSetup{});
    addRecipient(Recipient::EveryEventEveryDay);
    setRule(2, 15, 1);
    panel.UpdateAlarmSettingsText();
    panel.UpdateNotificationSettings();
    // grab renders the panel without showing it on screen.
    const QImage shot = panel.grab().toImage();
    // Every coordinate below rests on this size, with one image pixel to each panel unit, so a
    // mismatch ends the test at once.
    ASSERT_EQ(shot.size(), QSize(230, 300));
    shot.save(QDir::current().filePath(QStringLiteral("SettingsPanel.png")));

    // The sunken dividers.
    EXPECT_EQ(shot.pixelColor(100, 94), QColor(187, 187, 187));
    // Each divider is a grey row with a white one directly beneath, here 94 and 95; the second
    // begins at 189. At x = 100 the sample lies clear of icons and buttons.
    EXPECT_EQ(shot.pixelColor(100, 95), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(100, 189), QColor(187, 187, 187));
    // The three icons and the three edit buttons are drawn where they belong.
    for (const QRect& place : {QRect(14, 10, 16, 17), QRect(14, 105, 16, 17), QRect(14, 200, 16, 17),
                               QRect(156, 8, 49, 19), QRect(156, 103, 49, 19), QRect(156, 198, 49, 19)}) {
        // Counts fully opaque pixels; QRect's bottom and right belong to the rectangle, hence the
        // inclusive loops. More than a quarter must be opaque: over 68 of the 272 pixels of an
        // icon, over 232 of the 931 of a button.
        int opaque = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                opaque += qAlpha(shot.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, place.width() * place.height() / 4) << place.x() << "," << place.y();
    }
}

TEST(SettingsPanelPictures, EachPictureIsShippedInItsSize) {
    // Looks in the Resources folder beside the test program, so the pictures must have been copied
    // there before this runs.
    const QDir resources(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources"));
    const QList<std::pair<QString, QSize>> pictures = {
        {QStringLiteral("editOn.png"), QSize(49, 19)},
        {QStringLiteral("editOff.png"), QSize(49, 19)},
        {QStringLiteral("generalSettings.png"), QSize(16, 17)},
        {QStringLiteral("networkSettings.png"), QSize(16, 17)},
        {QStringLiteral("notifictionSettings.png"), QSize(16, 17)},
    };
    for (const auto& [name, size] : pictures) {
        // A file that is missing or unreadable gives a null image with size 0 by 0, so the size
        // check reports that as well, with the file's name.
        const QImage image(resources.filePath(name));
        EXPECT_EQ(image.size(), size) << name.toStdString();
        EXPECT_TRUE(image.hasAlphaChannel()) << name.toStdString();
    }
    // The two button pictures must differ, or a press would show nothing.
    EXPECT_NE(QImage(resources.filePath(QStringLiteral("editOn.png"))),
              QImage(resources.filePath(QStringLiteral("editOff.png"))));
}

} // namespace
