/*
 * Follows the settings object through a first start, later starts, saving, release and a lost data
 * file, comparing its fields with what reached the settings table and the preferences. Load builds
 * a new object with a supplied address and runs LoadPrefs on it; Stored then looks into the table
 * behind the object's back. The current object lives in main.settings, so another Load destroys
 * the previous one, and references to it end there. Several tests use this to show that a value
 * came from storage and not from memory.
 */
#include "MonitorFixture.h"

#include "monitor/SettingsKeys.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <sqlite3.h>

namespace {

// Nothing is loaded before a test begins, so each test decides itself what the first load finds.
class SettingsTest : public DataFileFixture {
protected:
    // Members of a fixture outlive TearDown, so without the reset the settings object would still
    // exist while the base class takes the data file down.
    void TearDown() override {
        main.settings.reset();
        DataFileFixture::TearDown();
    }
    // The address is captured by value, so the supplier still works after this call returns. The
    // returned reference is good only until the next Load or reset.
    cSystemSettings& Load(const QString& address = QStringLiteral("10.0.0.57")) {
        main.settings = std::make_unique<cSystemSettings>(main, [address] { return address; });
        main.settings->LoadPrefs();
        return *main.settings;
    }
    // Selects by key alone, so the result is definite only while one location has stored that key.
    // A key without a row gives an invalid QVariant.
    QVariant Stored(const QString& key) const {
        return cell(QStringLiteral("SELECT VarValue FROM t_settings WHERE VarName = ?"), {key});
    }
    FakeMain main;
};

struct StoredDefault {
    const char* key;
    const char* text;
};

TEST_F(SettingsTest, FirstStartForcesDemoDataAndStoresEveryDefault) {
    const cSystemSettings& s = Load();

    EXPECT_EQ(s.iDataMode, 1);
    // The fallback passed here is true, so a false answer shows that the load itself wrote the
    // flag.
    EXPECT_FALSE(Preferences::BooleanValue(PreferenceKeys::FirstRun, true));
    EXPECT_EQ(s.sLocationName, QStringLiteral("Fulgara Simulator.57"));
    EXPECT_EQ(s.iModeChangeTimer, 30);
    EXPECT_EQ(s.iAlarmModeThreshold, 1);
    EXPECT_EQ(s.iAlarmRangeSetting, 0);
    EXPECT_EQ(s.iAutoSize, 2);
    EXPECT_EQ(s.iSystemFailureAlert, 1);
    EXPECT_EQ(s.iAlarmModeActive, 1);
    EXPECT_EQ(s.iAlarmModeCleared, 1);
    EXPECT_EQ(s.iWarningModeActive, 1);
    EXPECT_EQ(s.iWarningModeCleared, 1);
    EXPECT_EQ(s.iCautionModeActive, 1);
    EXPECT_EQ(s.iCautionModeCleared, 1);
    EXPECT_TRUE(s.bPlayLightningAlert);
    EXPECT_FALSE(s.bKilometers);
    EXPECT_EQ(s.iDataAutoRepeat, 0);
    EXPECT_EQ(TotalSeconds::fromDateTime(s.dtmAppStart), Clock::totalSecondsNow());

    const StoredDefault defaults[] = {
        {"mode_change_timer", "30"},  {"alarm_mode_threshold", "1"}, {"alarm_range_setting", "0"},
        {"auto_size", "2"},           {"system_failure_alert", "1"}, {"alarm_mode_active", "1"},
        {"alarm_mode_cleared", "1"},  {"warning_mode_active", "1"},  {"warning_mode_cleared", "1"},
        {"caution_mode_active", "1"}, {"caution_mode_cleared", "1"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(Stored(QString::fromLatin1(d.key)).toString(), QString::fromLatin1(d.text)) << d.key;
    // Booleans and the app start are compared through the parsers, which leaves their exact
    // spelling in the table open.
    EXPECT_TRUE(
        gDataFile::clsT_Settings::BooleanFromText(Stored(QStringLiteral("lightning_alert")).toString()));
    EXPECT_FALSE(gDataFile::clsT_Settings::BooleanFromText(Stored(QStringLiteral("kilometers")).toString()));
    EXPECT_EQ(gDataFile::clsT_Settings::DoubleFromText(Stored(QStringLiteral("appstart")).toString()),
              Clock::totalSecondsNow());
    // The forced data mode reaches the table only with a save.
    EXPECT_FALSE(Stored(QStringLiteral("data_mod")).isValid());
    main.settings->SavePrefs();
    EXPECT_EQ(Stored(QStringLiteral("data_mod")).toString(), QStringLiteral("1"));
}

// Each default stored on its own would be a commit, and a disk sync, of its own.
TEST_F(SettingsTest, FirstLoadStoresEveryDefaultWithOneCommit) {
    int commits = 0;
    // SQLite calls the hook for each commit on this connection. A lambda without captures converts
    // to the C callback, so the counter travels through the void pointer; returning 0 lets the
    // commit go ahead, anything else would roll it back.
    sqlite3_commit_hook(
        db().Handle(),
        [](void* count) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &commits);
    Load();
    // The hook holds the address of a local variable, so it must be removed before the test
    // returns.
    sqlite3_commit_hook(db().Handle(), nullptr, nullptr);

    EXPECT_EQ(commits, 1);
    // The eleven integer defaults plus lightning_alert, kilometers and appstart make 14; data_mod
    // is not among them before a save.
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_settings")).toInt(), 14);
}

TEST_F(SettingsTest, LaterStartsReadTheDataModeAndKeepTheFirstAppStart) {
    Load().SavePrefs();
    const double firstStart = Clock::totalSecondsNow();
    // 0 differs from the 1 that a first start forces, so reading 0 back shows that the later start
    // took the table's value.
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("data_mod"), QString(), 0);
    // With an hour in between, an app start written anew would be 3600 seconds off the first one.
    clock.advance(3600);

    const cSystemSettings& again = Load();
    EXPECT_EQ(again.iDataMode, 0);
    EXPECT_EQ(TotalSeconds::fromDateTime(again.dtmAppStart), firstStart);
}

TEST_F(SettingsTest, DefaultLocationNameTakesTheLastPartOfAFourPartAddress) {
    // The number is added only for exactly four parts separated by dots: "10.0.57" has three and
    // "1.2.3.4.5" has five, so both give the bare name.
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"10.0.0.57", "Fulgara Simulator.57"},
        {"192.168.1.200", "Fulgara Simulator.200"},
        {"", "Fulgara Simulator"},
        {"fe80::1", "Fulgara Simulator"},
        {"10.0.57", "Fulgara Simulator"},
        {"1.2.3.4.5", "Fulgara Simulator"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cSystemSettings::DefaultLocationName(QString::fromLatin1(c.address)),
                  QString::fromLatin1(c.name))
            << c.address;
    EXPECT_EQ(Load(QString()).sLocationName, QStringLiteral("Fulgara Simulator"));
}

TEST_F(SettingsTest, AStoredLocationNameWinsOverTheAddress) {
    // The location name is kept in the preferences, not in the settings table.
    Preferences::setStringValue(PreferenceKeys::DEMOlocation_name, QStringLiteral("Hill Top"));
    EXPECT_EQ(Load().sLocationName, QStringLiteral("Hill Top"));
}

TEST_F(SettingsTest, ModeChangeTimerSecondsAreMinutesTimesSixty) {
    cSystemSettings& s = Load();
    for (qint64 minutes : {2, 30, 120}) {
        s.iModeChangeTimer = minutes;
        EXPECT_DOUBLE_EQ(s.GetModeChangeTimerSeconds(), minutes * 60.0);
    }
}

// Every value set here differs from its default, so a field left out of the save or the load would
// show. The active and cleared fields of a pair get 0 and 2, which also exposes swapped keys.
TEST_F(SettingsTest, SaveThenLoadGivesBackEveryField) {
    cSystemSettings& s = Load();
    s.iModeChangeTimer = 45;
    s.iDataMode = 3;
    s.iDataAutoRepeat = 2;
    s.iAutoSize = 0;
    s.iAlarmRangeSetting = 2;
    s.iAlarmModeThreshold = 8;
    s.iSystemFailureAlert = 2;
    s.iAlarmModeActive = 0;
    s.iAlarmModeCleared = 2;
    s.iWarningModeActive = 0;
    s.iWarningModeCleared = 2;
    s.iCautionModeActive = 0;
    s.iCautionModeCleared = 2;
    s.bPlayLightningAlert = false;
    s.bKilometers = true;
    s.sLocationName = QStringLiteral("Ridge 'North'");
    s.SavePrefs();

    // This replaces the object behind s, so only r may be used from here on.
    const cSystemSettings& r = Load();
    EXPECT_EQ(r.iModeChangeTimer, 45);
    EXPECT_EQ(r.iDataMode, 3);
    EXPECT_EQ(r.iDataAutoRepeat, 2);
    EXPECT_EQ(r.iAutoSize, 0);
    EXPECT_EQ(r.iAlarmRangeSetting, 2);
    EXPECT_EQ(r.iAlarmModeThreshold, 8);
    EXPECT_EQ(r.iSystemFailureAlert, 2);
    EXPECT_EQ(r.iAlarmModeActive, 0);
    EXPECT_EQ(r.iAlarmModeCleared, 2);
    EXPECT_EQ(r.iWarningModeActive, 0);
    EXPECT_EQ(r.iWarningModeCleared, 2);
    EXPECT_EQ(r.iCautionModeActive, 0);
    EXPECT_EQ(r.iCautionModeCleared, 2);
    EXPECT_FALSE(r.bPlayLightningAlert);
    EXPECT_TRUE(r.bKilometers);
    EXPECT_EQ(r.sLocationName, QStringLiteral("Ridge 'North'"));
}

TEST_F(SettingsTest, SaveCommitsAnOpenTransactionAndNeverWritesAppStart) {
    cSystemSettings& s = Load();
    const QString appStart = Stored(QStringLiteral("appstart")).toString();
    // SavePrefs has to end this transaction itself; otherwise the new timer would stay invisible
    // to the connection that Stored reads through.
    db().SQLExecute(QStringLiteral("BEGIN"));
    s.iModeChangeTimer = 5;
    // Moves the app start in memory only. The stored text must stay as it was, since a save leaves
    // that key out.
    s.dtmAppStart = s.dtmAppStart.addDays(-10);
    s.SavePrefs();

    // Read through another connection: only committed rows are seen.
    EXPECT_EQ(Stored(QStringLiteral("mode_change_timer")).toString(), QStringLiteral("5"));
    EXPECT_EQ(Stored(QStringLiteral("appstart")).toString(), appStart);
}

TEST_F(SettingsTest, SettingsAreKeptPerLocation) {
    // The location has to be set before Load, because it decides which rows the load reads.
    main.location = QStringLiteral("north");
    cSystemSettings& north = Load();
    north.iModeChangeTimer = 10;
    north.SavePrefs();

    main.location = QStringLiteral("south");
    // South has no rows of its own yet and gets the default 30, not north's 10. Loading it must
    // not disturb north either, which the next load checks.
    EXPECT_EQ(Load().iModeChangeTimer, 30);
    main.location = QStringLiteral("north");
    EXPECT_EQ(Load().iModeChangeTimer, 10);
}

TEST_F(SettingsTest, ReleasingTheObjectWritesNothing) {
    Load().SavePrefs();
    {
        cSystemSettings& s = Load();
        // 99 lies within the timer's range, so if the release did write it, the check below would
        // find 99 in place of 30.
        s.iModeChangeTimer = 99;
        s.sLocationName = QStringLiteral("changed");
        main.settings.reset();
    }
    EXPECT_EQ(Stored(QStringLiteral("mode_change_timer")).toString(), QStringLiteral("30"));
    EXPECT_EQ(Preferences::StringValue(PreferenceKeys::DEMOlocation_name, {}),
              QStringLiteral("Fulgara Simulator.57"));

    // Nor does one whose load never ran: its zeros must not reach the stores.
    main.settings = std::make_unique<cSystemSettings>(main);
    main.settings.reset();
    EXPECT_EQ(Stored(QStringLiteral("mode_change_timer")).toString(), QStringLiteral("30"));
}

TEST_F(SettingsTest, WithoutADataFileLoadAndSaveRaise) {
    // The data file is dropped before the object is made. Construction must still succeed; only
    // the load and the save raise.
    gDataFile::ResetForTesting();
    main.settings = std::make_unique<cSystemSettings>(main, [] { return QString(); });
    EXPECT_ANY_THROW(main.settings->LoadPrefs());
    EXPECT_ANY_THROW(main.settings->SavePrefs());
}

} // namespace
