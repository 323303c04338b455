/*
 * Gives each monitor test a settings object loaded over the data file and a clock fixed at 10:00,
 * then feeds flashes to the controllers in the container's order. SetUp builds no controllers, so
 * a test calls BuildControllers before its first Flash. Restart saves, drops and rebuilds the
 * whole set from storage.
 */
#include "MonitorFixture.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/Preferences.h"

void MonitorFixture::SetUp() {
    DataFileFixture::SetUp();
    clock.set(Today(10, 0));
    LoadSettings();
}

void MonitorFixture::TearDown() {
    // The controllers are built on main, so they go before the settings object that main hands
    // out.
    DropControllers();
    main.settings.reset();
    DataFileFixture::TearDown();
}

void MonitorFixture::LoadSettings() {
    // The container stores the new object before loading it.
    main.settings = std::make_unique<cSystemSettings>(main, [] { return QString::fromLatin1(kAddress); });
    main.settings->LoadPrefs();
}

void MonitorFixture::Configure(qint64 modeChangeTimer, qint64 threshold, qint64 rangeSetting) {
    main.settings->iModeChangeTimer = modeChangeTimer;
    main.settings->iAlarmModeThreshold = threshold;
    main.settings->iAlarmRangeSetting = rangeSetting;
}

void MonitorFixture::BuildControllers() {
    DropControllers();
    caution = std::make_unique<clsModeControllerCaution>(main);
    warning = std::make_unique<clsModeControllerWarning>(main);
    alarm = std::make_unique<clsModeController>(1, main);
}

void MonitorFixture::DropControllers() {
    alarm.reset();
    warning.reset();
    caution.reset();
}

void MonitorFixture::Restart() {
    // Saving comes first: the settings object is destroyed below, and values changed only in
    // memory would be lost.
    main.settings->SavePrefs();
    Preferences::Save();
    DropControllers();
    main.settings.reset();
    gDataFile::ResetForTesting();
    Preferences::Reset();

    Preferences::Load();
    // A failed open returns here, with the settings object and the controllers still null.
    ASSERT_TRUE(gDataFile::dbOpen());
    LoadSettings();
    BuildControllers();
}

void MonitorFixture::Flash(const QString& code, const QDateTime& time) {
    gDataFile::clsT_Comm::AddComm(main.Location(), code, time, false);
    const bool isAlarm = code == QLatin1String("UA");
    const bool isWarning = code == QLatin1String("UW");
    // The two flags are true, true for "UA", false, true for "UW" and false, false for "UC".
    caution->SetFlash(time, isAlarm, isAlarm || isWarning);
    if (isAlarm || isWarning)
        warning->SetFlash(time, isAlarm);
    // Range setting 0 lets only "UA" through to the alarm controller, 1 adds "UW", and 2 adds "UC"
    // too.
    const qint64 range = main.settings->iAlarmRangeSetting;
    if (isAlarm || (isWarning && range >= 1) || (code == QLatin1String("UC") && range == 2))
        alarm->SetFlash(time, false);
}

QDateTime MonitorFixture::Today(int hour, int minute, int second) {
    return QDateTime(QDate(2024, 6, 3), QTime(hour, minute, second));
}

double MonitorFixture::Seconds(const QDateTime& moment) {
    return TotalSeconds::fromDateTime(moment);
}

QVariant MonitorFixture::StoredSetting(const QString& key) const {
    return cell(QStringLiteral("SELECT VarValue FROM t_settings WHERE VarName = ? AND Location = ?"),
                {key, main.location});
}

double MonitorFixture::StoredDouble(const QString& key) const {
    return gDataFile::clsT_Settings::DoubleFromText(StoredSetting(key).toString());
}
