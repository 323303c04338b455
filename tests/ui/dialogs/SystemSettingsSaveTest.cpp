/*
 * Drives the system settings dialog through OK and checks what reaches the log table, the settings
 * table, the preferences and the live settings object. A typical test opens the dialog through the
 * fixture, edits controls, presses OK, then compares the new log rows and stored values with
 * expected text. The parameterized cases pair an edit with its rows and with a check that runs
 * after a reload. Two tests make SQLite refuse a write by trigger, to show that a save is kept
 * whole or not at all. The last test shares one string list between recording classes around the
 * dialog, which pins the order of refresh, reopening and initialization.
 */
#include "SystemSettingsFixture.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "monitor/SettingsKeys.h"
#include "platform/DesktopServices.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace {

using SaveTest = SystemSettingsFixture;

// The fallback text tells a missing key apart from a location name that was stored empty.
QString locationPref() {
    return Preferences::StringValue(PreferenceKeys::DEMOlocation_name, QStringLiteral("(none)"));
}

TEST_F(SaveTest, ChangedTimerIsLoggedStoredRefreshedAndTheDialogCloses) {
    // Shown and then hidden, so that the visibility check at the end can pass only if confirming
    // the dialog brought the main window back.
    FakeMainWindow mainWindow;
    mainWindow.show();
    mainWindow.hide();
    // A QPointer turns null when its object is deleted, so the dialog can be tested after OK even
    // if closing destroyed it.
    QPointer<winSystemSettings> d = &Open();
    modGlobals::SetFromText(d->cbModeChangeTimer, QStringLiteral("45"));
    PressOK(*d);

    EXPECT_EQ(NewLogRows(), QStringList{QStringLiteral("System Settings Demo: Mode Change Timer:  45")});
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("45"));
    EXPECT_EQ(host.settings->iModeChangeTimer, 45);
    EXPECT_EQ(host.refreshCalls, 1);
    EXPECT_TRUE(Closed(d));
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// OK with no edit is still a full save: the refresh runs and the dialog closes, but the log stays
// silent because rows are written for differences.
TEST_F(SaveTest, NothingChangedWritesNoRowButStillSavesAndRefreshes) {
    QPointer<winSystemSettings> d = &Open();
    PressOK(*d);
    EXPECT_TRUE(NewLogRows().isEmpty());
    EXPECT_EQ(host.refreshCalls, 1);
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(locationPref(), QStringLiteral("Fulgara Simulator.57"));
}

// One change made in the dialog and the rows, stored key and field it gives.
struct ChangeCase {
    const char* name;
    // Plain function pointers accept only lambdas without captures, so a case can use
    // namespace-scope names such as kPrefix but no local state.
    void (*change)(winSystemSettings&);
    QStringList rows;
    void (*check)(const cSystemSettings&);
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure; without
// it the struct would appear as raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangeTest : public SystemSettingsFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, EachChangeWritesItsRowsAndStoresTheValue) {
    const ChangeCase& c = GetParam();
    winSystemSettings& d = Open();
    c.change(d);
    PressOK(d);
    // Compared before Reload, because loading can add log rows of its own when it replaces a
    // stored value by a fallback.
    EXPECT_EQ(NewLogRows(), c.rows);
    // Read back from storage, not from the object the dialog edited.
    Reload();
    c.check(*host.settings);
}

// The word before the colon is the name of the data mode, so this prefix fits rows logged in Demo
// mode. A case that changes the mode has to spell out its own prefix.
const QString kPrefix = QStringLiteral("System Settings Demo: ");

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeTest,
    ::testing::Values(
        ChangeCase{"EmptiedLocation",
                   [](winSystemSettings& d) { d.txtLocationName->clear(); },
                   {kPrefix + QStringLiteral("Location Name:  Kestrow Sensor")},
                   [](const cSystemSettings& s) {
                       // A cleared field does not store an empty name: the fallback name is put in
                       // its place, and the log row shows that fallback too.
                       EXPECT_EQ(s.sLocationName, QStringLiteral("Kestrow Sensor"));
                   }},
        ChangeCase{
            "LetterCaseOnly",
            [](winSystemSettings& d) { d.txtLocationName->setText(QStringLiteral("FULGARA simulator.57")); },
            {},
            [](const cSystemSettings& s) {
                // The comparison that decides about logging ignores letter case, while the save
                // does not: no row is expected, yet the new spelling is stored.
                EXPECT_EQ(s.sLocationName, QStringLiteral("FULGARA simulator.57"));
            }},
        ChangeCase{"BlanksOnlyLocation",
                   [](winSystemSettings& d) { d.txtLocationName->setText(QStringLiteral("   ")); },
                   {kPrefix + QStringLiteral("Location Name:     ")},
                   [](const cSystemSettings& s) {
                       // Blanks count as a name and are not trimmed. The expected row ends in five
                       // blanks: two that separate label and value, then the three typed.
                       EXPECT_EQ(s.sLocationName, QStringLiteral("   "));
                   }},
        ChangeCase{"Kilometers",
                   [](winSystemSettings& d) { d.pmDistanceUnit->setCurrentIndex(1); },
                   {kPrefix + QStringLiteral("Unit of Distance:  Kilometers")},
                   [](const cSystemSettings& s) {
                       EXPECT_TRUE(s.bKilometers);
                   }},
        ChangeCase{"FlashSoundOff",
                   [](winSystemSettings& d) { d.cbLightningAlert->setCurrentIndex(1); },
                   {kPrefix + QStringLiteral("Lightning Flash Beeper:  Off")},
                   [](const cSystemSettings& s) {
                       EXPECT_FALSE(s.bPlayLightningAlert);
                   }},
        ChangeCase{"SeveralInTableOrder",
                   [](winSystemSettings& d) {
                       // The controls are changed in another order than the rows are expected in:
                       // auto size is set first but logged third. The rows follow the dialog's
                       // fixed order, not the order of the edits.
                       d.chkAutoSize->setCurrentIndex(0);
                       d.cbAlarmRangeSetting->setCurrentIndex(2);
                       d.cbAlarmModeThreshold->setCurrentIndex(7);
                       d.cbCautionModeCleared->setCurrentIndex(0);
                       d.cbSystemFailureAlert->setCurrentIndex(0);
                   },
                   {kPrefix + QStringLiteral("Alarm Count Threshold:  8"),
                    kPrefix + QStringLiteral("Alarm Range Setting:  Alarm, Warning and Caution Ranges"),
                    kPrefix + QStringLiteral("Auto Size:  Max"),
                    kPrefix + QStringLiteral("System Failure:  Repeated"),
                    kPrefix + QStringLiteral("Caution Mode Cleared:  Repeated")},
                   [](const cSystemSettings& s) {
                       // A popup's row number is not always the stored value. Row 7 of the
                       // threshold gives 8, row 2 of the alarm range gives 2, and row 0 of the two
                       // alert popups, "Repeated", gives 2.
                       EXPECT_EQ(s.iAlarmModeThreshold, 8);
                       EXPECT_EQ(s.iAlarmRangeSetting, 2);
                       EXPECT_EQ(s.iAutoSize, 0);
                       EXPECT_EQ(s.iSystemFailureAlert, 2);
                       EXPECT_EQ(s.iCautionModeCleared, 2);
                   }},
        ChangeCase{"DataRepeatIsStoredUnlogged",
                   [](winSystemSettings& d) { d.cbDataRepeat->setCurrentIndex(3); },
                   {},
                   [](const cSystemSettings& s) {
                       // The repeat setting is saved like the others but has no log row, so the
                       // list of expected rows is empty although the value changed.
                       EXPECT_EQ(s.iDataAutoRepeat, 3);
                   }},
        ChangeCase{"DataModeRowNamesTheNewMode",
                   [](winSystemSettings& d) {
                       // Qt still selects the row and emits the change signal on a disabled combo
                       // box, so the new row is in place before the popup is enabled again for OK.
                       d.cbDataMode->setEnabled(false);
                       d.cbDataMode->setCurrentIndex(1);
                       d.cbDataMode->setEnabled(true);
                   },
                   {QStringLiteral("System Settings Simulation: Data Mode:  Simulation")},
                   [](const cSystemSettings& s) {
                       // Row 1 stands for mode 2, since the rows begin at mode 1. The log row
                       // already carries the new mode's name in its prefix, not the one the dialog
                       // was opened with.
                       EXPECT_EQ(s.iDataMode, 2);
                   }}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

// Stored values that match no row: what OK makes of them.
TEST_F(SaveTest, ValuesWithoutARow) {
    // 50 passes the load unchanged but is not among the timer's rows, which sets it apart from the
    // two values below that loading replaces.
    StoreAndReload(SettingsKeys::mode_change_timer, 50);
    StoreAndReload(SettingsKeys::system_failure_alert, 0);
    StoreAndReload(SettingsKeys::alarm_mode_threshold, 9);
    // Loading replaced the two out of range; a caller can still put them in the fields.
    host.settings->iSystemFailureAlert = 0;
    host.settings->iAlarmModeThreshold = 9;
    // The loads above logged their fallbacks; what follows is what OK logs.
    logRowsBefore = cell(QStringLiteral("SELECT MAX(log_id) FROM t_log")).toLongLong();
    PressOK(Open());
    // The timer falls from 50 to 30 and the threshold from 9 to 1, and both count as changes. The
    // failure alert of 0 gives no row and is stored as 0 again, as the last check shows.
    EXPECT_EQ(NewLogRows(), (QStringList{kPrefix + QStringLiteral("Mode Change Timer:  30"),
                                         kPrefix + QStringLiteral("Alarm Count Threshold:  1")}));
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("30"));
    EXPECT_EQ(StoredSetting(SettingsKeys::alarm_mode_threshold), QStringLiteral("1"));
    EXPECT_EQ(StoredSetting(SettingsKeys::system_failure_alert), QStringLiteral("0"));
}

// Mode 0 has no row in the popup, so no name can be taken from it and the prefix keeps a bare
// blank before the colon. The stored 0 must survive OK rather than be overwritten from a popup
// without a selection.
TEST_F(SaveTest, DataModeWithoutARowLeavesTheModeNameEmpty) {
    StoreAndReload(SettingsKeys::data_mod, 0);
    winSystemSettings& d = Open();
    modGlobals::SetFromText(d.cbModeChangeTimer, QStringLiteral("45"));
    PressOK(d);
    EXPECT_EQ(NewLogRows(), QStringList{QStringLiteral("System Settings : Mode Change Timer:  45")});
    EXPECT_EQ(StoredSetting(SettingsKeys::data_mod), QStringLiteral("0"));
}

TEST_F(SaveTest, OddLocationNamesAreStoredAndLoggedAsTyped) {
    // Markup, quotes, a backslash, SQL text and non-Latin scripts must pass through unescaped and
    // unaltered. The last name has 50 characters and is still stored whole.
    const QStringList names = {QStringLiteral("<b>Ridge</b> &amp; <i>Vale</i>"),
                               QStringLiteral("O'Brien \"North\" \\ Field"),
                               QStringLiteral("x'); DROP TABLE t_log; --"),
                               QString::fromUtf8("Гроза 雷雨 عاصفة"), QString(50, QLatin1Char('n'))};
    for (const QString& name : names) {
        // Moving the baseline on every pass keeps the rows of earlier names out of the comparison,
        // so exactly one row is expected per name.
        logRowsBefore = cell(QStringLiteral("SELECT MAX(log_id) FROM t_log")).toLongLong();
        winSystemSettings& d = Open();
        d.txtLocationName->setText(name);
        PressOK(d);
        EXPECT_EQ(NewLogRows(), QStringList{kPrefix + QStringLiteral("Location Name:  ") + name});
        EXPECT_EQ(locationPref(), name);
        EXPECT_EQ(host.settings->sLocationName, name);
    }
    // The log table must still exist and hold rows after the name containing a DROP TABLE
    // statement was saved as plain text.
    EXPECT_EQ(rowCount(QStringLiteral("t_log")) > 0, true);
}

TEST_F(SaveTest, LocationNameLongerThanTheFieldIsShownAndStoredCut) {
    // This one character takes two QChars, a surrogate pair. After 49 letters it would occupy
    // places 50 and 51, so a cut at 50 would leave half of it; the expected text drops the pair
    // whole and keeps 49 letters.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    host.settings->sLocationName = QString(49, QLatin1Char('a')) + face + QStringLiteral("tail");
    winSystemSettings& d = Open();
    EXPECT_EQ(d.txtLocationName->text(), QString(49, QLatin1Char('a')));
    PressOK(d);
    EXPECT_EQ(locationPref(), QString(49, QLatin1Char('a')));
}

// Both dialogs are open before either is confirmed, so both have loaded a timer of 30.
TEST_F(SaveTest, TwoDialogsConfirmedOneAfterTheOther) {
    QPointer<winSystemSettings> first = &Open();
    QPointer<winSystemSettings> second = &Open();
    modGlobals::SetFromText(first->cbModeChangeTimer, QStringLiteral("45"));
    PressOK(*first);
    EXPECT_TRUE(Closed(first));
    // The second still shows the 30 it loaded: against the settings as the first stored
    // them, that is a change back.
    PressOK(*second);
    EXPECT_TRUE(Closed(second));
    EXPECT_EQ(NewLogRows(), (QStringList{kPrefix + QStringLiteral("Mode Change Timer:  45"),
                                         kPrefix + QStringLiteral("Mode Change Timer:  30")}));
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("30"));
    EXPECT_EQ(host.refreshCalls, 2);
}

TEST_F(SaveTest, RefusedWriteStoresNothingPutsTheFieldsBackAndKeepsTheDialogOpen) {
    // RAISE(ABORT) undoes the failing statement but leaves an open transaction open. The dialog
    // therefore has to roll back itself, which the InTransaction check further down confirms.
    db().SQLExecute(QStringLiteral("CREATE TRIGGER refuse_settings BEFORE UPDATE ON t_settings "
                                   "BEGIN SELECT RAISE(ABORT, 'settings are locked for the test'); END"));
    ASSERT_FALSE(db().Error());
    QList<QUrl> shownToTheUser;
    // Records the URL instead of handing it to the desktop; returning true reports it as opened.
    // One URL is expected for the one failure.
    DesktopServices::installOpener([&shownToTheUser](const QUrl& url) {
        shownToTheUser.append(url);
        return true;
    });
    const QString storedKilometers = StoredSetting(SettingsKeys::kilometers);
    const QString storedLocation = locationPref();
    const qint64 storedRepeat = Preferences::IntegerValue(PreferenceKeys::data_autoRepeat, -1);
    QPointer<winSystemSettings> d = &Open();
    // The edits cover both stores: timer and distance unit live in the settings table, location
    // and data repeat in the preferences. A database rollback cannot undo preferences, so they are
    // compared separately.
    d->txtLocationName->setText(QStringLiteral("Ridge North"));
    modGlobals::SetFromText(d->cbModeChangeTimer, QStringLiteral("45"));
    d->pmDistanceUnit->setCurrentIndex(1);
    d->cbDataRepeat->setCurrentIndex(2);
    PressOK(*d);

    EXPECT_TRUE(NewLogRows().isEmpty());
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("30"));
    EXPECT_EQ(StoredSetting(SettingsKeys::kilometers), storedKilometers);
    EXPECT_EQ(locationPref(), storedLocation);
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::data_autoRepeat, -1), storedRepeat);
    // The live object has to return to its old values as well, or the running program would use
    // settings that were not stored.
    EXPECT_EQ(host.settings->iModeChangeTimer, 30);
    EXPECT_FALSE(host.settings->bKilometers);
    EXPECT_EQ(host.settings->sLocationName, QStringLiteral("Fulgara Simulator.57"));
    EXPECT_EQ(host.settings->iDataAutoRepeat, 0);
    EXPECT_EQ(host.refreshCalls, 0);
    EXPECT_FALSE(Closed(d));
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The system settings could not be saved."));
    EXPECT_TRUE(dialogs.asked[0].explanation.contains(QStringLiteral("settings are locked for the test")));
    EXPECT_FALSE(db().InTransaction());
    QFile log(PXR_clsBugReporter::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("The system settings could not be saved.")));
    EXPECT_TRUE(logged.contains(QStringLiteral("settings are locked for the test")));
    EXPECT_EQ(shownToTheUser.size(), 1);
    DesktopServices::installOpener({});

    // Once the data file takes writes again, the same OK goes through.
    db().SQLExecute(QStringLiteral("DROP TRIGGER refuse_settings"));
    // Pressed again without touching a control, so the dialog must have kept what was typed. The
    // three rows also depend on the live fields having been put back: had the timer stayed at 45,
    // OK would find no difference to log.
    PressOK(*d);
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(NewLogRows(), (QStringList{kPrefix + QStringLiteral("Location Name:  Ridge North"),
                                         kPrefix + QStringLiteral("Mode Change Timer:  45"),
                                         kPrefix + QStringLiteral("Unit of Distance:  Kilometers")}));
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("45"));
    EXPECT_EQ(locationPref(), QStringLiteral("Ridge North"));
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::data_autoRepeat, -1), 2);
}

// Here the settings table accepts writes and the log insert fails. The timer must still read 30,
// which holds only if settings and log rows share one transaction.
TEST_F(SaveTest, RefusedLogRowStoresNothingEither) {
    db().SQLExecute(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON t_log "
                                   "BEGIN SELECT RAISE(ABORT, 'log is full'); END"));
    QPointer<winSystemSettings> d = &Open();
    modGlobals::SetFromText(d->cbModeChangeTimer, QStringLiteral("45"));
    DesktopServices::installOpener([](const QUrl&) { return true; });
    PressOK(*d);
    DesktopServices::installOpener({});
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("30"));
    EXPECT_EQ(host.settings->iModeChangeTimer, 30);
    EXPECT_FALSE(Closed(d));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked[0].explanation.contains(QStringLiteral("log is full")));
}

// The program around the dialog: the data file opened again and the main window's container
// initialized again, each step written to one log.
class ProgramServices final : public AppServices {
public:
    // Keeps a reference to the caller's list, so the list must outlive this object.
    explicit ProgramServices(QStringList& log) : mLog(log) {}
    // Notes the call first and then really opens the data file again, so the checks after OK run
    // against a reopened database.
    DbOpenResult dbOpen() override {
        mLog << QStringLiteral("dbOpen");
        return gDataFile::dbOpen() ? DbOpenResult::Opened : DbOpenResult::Failed;
    }
    void commitDatabase() override {}
    QString databaseFilePath() const override { return {}; }
    void dbLog_Insert(const QString&, const QString&) override {}
    void ClearLog() override {}
    IMainWindow* createMainWindow(bool) override { return nullptr; }
    void showPreferences(IMonitorContainer*) override {}
    void showReportManager() override {}

private:
    QStringList& mLog;
};

class ProgramContainer final : public IMonitorContainer {
public:
    explicit ProgramContainer(QStringList& log) : mLog(log) {}
    void setBForceDemo(bool) override {}
    // Records the call without starting a station, which is enough to test its place in the order.
    void Initialize(bool) override { mLog << QStringLiteral("Initialize"); }

private:
    QStringList& mLog;
};

class ProgramMainWindow final : public WindowMenuWindow, public IMainWindow {
public:
    explicit ProgramMainWindow(QStringList& log) : container(log) {}
    QWidget* window() override { return this; }
    // Hands out a pointer to a member, valid as long as this window exists.
    IMonitorContainer* ccMainSerial1() override { return &container; }
    void RestoreAndBringToFront(bool) override {}
    ProgramContainer container;
};

TEST_F(SaveTest, AfterTheCommitTheStationRefreshesThenTheProgramStartsItAgain) {
    // Declared first and so destroyed last, since the services, the container and the refresh
    // callback all refer to it.
    QStringList log;
    ProgramServices services(log);
    App app(services);
    ProgramMainWindow mainWindow(log);
    mainWindow.show();
    // Runs inside the dialog's save and reads the timer from storage at that moment. An entry of
    // 45 right after the refresh shows that the value was stored before the callback.
    host.onRefresh = [&] {
        log << QStringLiteral("RefreshSettings");
        // What the container is handed must already be stored for everyone to read.
        log << StoredSetting(SettingsKeys::mode_change_timer);
    };

    QPointer<winSystemSettings> d = &Open();
    modGlobals::SetFromText(d->cbModeChangeTimer, QStringLiteral("45"));
    PressOK(*d);

    // The reopening and the initialization come after the refresh, and each happens once; a
    // repeated or swapped step would change the list.
    EXPECT_EQ(log, (QStringList{QStringLiteral("RefreshSettings"), QStringLiteral("45"),
                                QStringLiteral("dbOpen"), QStringLiteral("Initialize")}));
    EXPECT_TRUE(Closed(d));
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(NewLogRows(), QStringList{kPrefix + QStringLiteral("Mode Change Timer:  45")});
}

} // namespace
