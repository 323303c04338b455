#include "monitor/cSystemSettings.h"

#include "monitor/SettingsKeys.h"
#include "monitor/itrMain.h"

#include "app/core/RuntimeException.h"
#include "app/core/modGlobals_checks.h"
#include "app/core/modGlobals_time.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SQLiteDatabase.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "fulgara.monitor.settings")

namespace {
using gDataFile::clsT_Settings;
namespace Keys = SettingsKeys;

constexpr qint64 kDefaultModeChangeTimer = 30;
constexpr qint64 kDefaultDataMode = 1;
constexpr qint64 kDefaultAutoSize = 2;
constexpr qint64 kDefaultAlarmRangeSetting = 0;
constexpr qint64 kDefaultAlarmModeThreshold = 1;
constexpr qint64 kDefaultSoundChoice = 1;
constexpr bool kDefaultLightningAlert = true;
constexpr bool kDefaultKilometers = false;
constexpr qint64 kDefaultDataAutoRepeat = 0;
constexpr char kLocationStem[] = "Fulgara Simulator";

// The data mode of whatever settings object the owner holds now (normally this one).
QString OwnersDataMode(const itrMain& main) {
    const cSystemSettings* current = main.GetSysSettings();
    return current ? QString::number(current->GetDataMode()) : QStringLiteral("(none)");
}

// The record layer of the data file when this thread may write through it; nullptr without
// a data file, or with one this thread cannot write through.
PXR_ActiveRecord::DatabaseAdapter* WritingRecordLayer() {
    const std::shared_ptr<SQLiteDatabase> db = gDataFile::gDB();
    if (!db || db->OpenMode() != SQLiteDatabase::Mode::ReadWrite || !db->OwnedByCurrentThread())
        return nullptr;
    return PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType()).get();
}
} // namespace

cSystemSettings::cSystemSettings(itrMain& main, AddressSource addressSource)
    : oMain(main), mAddressSource(std::move(addressSource)) {
    if (!mAddressSource)
        mAddressSource = [] {
            return modGlobals::GetTCPIPAddress();
        };
}

std::unique_ptr<PXR_ActiveRecord::TransactionGuard> cSystemSettings::FirstStartDefaults() {
    // Any later start finds its rows and writes nothing: it takes no write lock, which
    // another connection may hold.
    PXR_ActiveRecord::DatabaseAdapter* adapter = WritingRecordLayer();
    if (!adapter || clsT_Settings::Count() != 0)
        return nullptr;
    return std::make_unique<PXR_ActiveRecord::TransactionGuard>(*adapter);
}

double cSystemSettings::GetModeChangeTimerSeconds() const {
    return static_cast<double>(iModeChangeTimer * 60);
}

QString cSystemSettings::DefaultLocationName(const QString& address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() == 4)
        return QLatin1String(kLocationStem) + QLatin1Char('.') + parts.at(3);
    return QLatin1String(kLocationStem);
}

void cSystemSettings::LoadPrefs() {
    qCDebug(lcSettings) << "======= SysSettings LOAD =======";
    const QString location = oMain.Location();
    const std::unique_ptr<PXR_ActiveRecord::TransactionGuard> defaults = FirstStartDefaults();

    // Read with "now" as default, so the very first load stores the moment it ran.
    dtmAppStart =
        TotalSeconds::toDateTime(clsT_Settings::DoubleValue(Keys::appstart, location, modGlobals::Now()));

    iDataMode = 0;
    if (Preferences::BooleanValue(PreferenceKeys::FirstRun, PreferenceKeys::kDefaultFirstRun)) {
        // A fresh installation starts in demo data; the table learns it at the next save.
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        iDataMode = kDefaultDataMode;
    } else {
        iDataMode = clsT_Settings::IntegerValue(Keys::data_mod, location, kDefaultDataMode);
    }

    sLocationName =
        Preferences::StringValue(PreferenceKeys::DEMOlocation_name, DefaultLocationName(mAddressSource()));
    iModeChangeTimer =
        clsT_Settings::IntegerValue(Keys::mode_change_timer, location, kDefaultModeChangeTimer);
    qCDebug(lcSettings).noquote() << QStringLiteral("SysSettings LOAD:  mode_change_timer=") +
                                         QString::number(iModeChangeTimer) + QStringLiteral(" Data Mode: ") +
                                         OwnersDataMode(oMain);

    iAlarmModeThreshold =
        clsT_Settings::IntegerValue(Keys::alarm_mode_threshold, location, kDefaultAlarmModeThreshold);
    iAlarmRangeSetting =
        clsT_Settings::IntegerValue(Keys::alarm_range_setting, location, kDefaultAlarmRangeSetting);
    iAutoSize = clsT_Settings::IntegerValue(Keys::auto_size, location, kDefaultAutoSize);
    iSystemFailureAlert =
        clsT_Settings::IntegerValue(Keys::system_failure_alert, location, kDefaultSoundChoice);
    iAlarmModeActive = clsT_Settings::IntegerValue(Keys::alarm_mode_active, location, kDefaultSoundChoice);
    iAlarmModeCleared = clsT_Settings::IntegerValue(Keys::alarm_mode_cleared, location, kDefaultSoundChoice);
    iWarningModeActive =
        clsT_Settings::IntegerValue(Keys::warning_mode_active, location, kDefaultSoundChoice);
    iWarningModeCleared =
        clsT_Settings::IntegerValue(Keys::warning_mode_cleared, location, kDefaultSoundChoice);
    iCautionModeActive =
        clsT_Settings::IntegerValue(Keys::caution_mode_active, location, kDefaultSoundChoice);
    iCautionModeCleared =
        clsT_Settings::IntegerValue(Keys::caution_mode_cleared, location, kDefaultSoundChoice);
    bPlayLightningAlert =
        clsT_Settings::BooleanValue(Keys::lightning_alert, location, kDefaultLightningAlert);
    bKilometers = clsT_Settings::BooleanValue(Keys::kilometers, location, kDefaultKilometers);

    iDataAutoRepeat = Preferences::IntegerValue(PreferenceKeys::data_autoRepeat, kDefaultDataAutoRepeat);
    if (defaults)
        defaults->Commit();
    qCDebug(lcSettings) << "======= SysSettings END =======";
}

void cSystemSettings::SavePrefs() {
    const QString location = oMain.Location();

    clsT_Settings::setIntegerValue(Keys::data_mod, location, iDataMode);
    clsT_Settings::setIntegerValue(Keys::mode_change_timer, location, iModeChangeTimer);
    qCDebug(lcSettings).noquote() << QStringLiteral("SysSettings Save:  mode_change_timer=") +
                                         QString::number(iModeChangeTimer) + QStringLiteral(" Data Mode: ") +
                                         OwnersDataMode(oMain);

    clsT_Settings::setIntegerValue(Keys::alarm_mode_threshold, location, iAlarmModeThreshold);
    clsT_Settings::setIntegerValue(Keys::alarm_range_setting, location, iAlarmRangeSetting);
    clsT_Settings::setIntegerValue(Keys::auto_size, location, iAutoSize);
    clsT_Settings::setIntegerValue(Keys::system_failure_alert, location, iSystemFailureAlert);
    clsT_Settings::setIntegerValue(Keys::alarm_mode_active, location, iAlarmModeActive);
    clsT_Settings::setIntegerValue(Keys::alarm_mode_cleared, location, iAlarmModeCleared);
    clsT_Settings::setIntegerValue(Keys::warning_mode_active, location, iWarningModeActive);
    clsT_Settings::setIntegerValue(Keys::warning_mode_cleared, location, iWarningModeCleared);
    clsT_Settings::setIntegerValue(Keys::caution_mode_active, location, iCautionModeActive);
    clsT_Settings::setIntegerValue(Keys::caution_mode_cleared, location, iCautionModeCleared);
    clsT_Settings::setBooleanValue(Keys::lightning_alert, location, bPlayLightningAlert);
    clsT_Settings::setBooleanValue(Keys::kilometers, location, bKilometers);

    // A transaction that the record layer holds open belongs to its holder, who stores more
    // with these rows and commits once; committing here would end it early. Any other open
    // one is closed, so the save is durable when this returns.
    SQLiteDatabase& db = *checked(gDataFile::gDB().get(), "data file connection");
    if (db.TransactionLevel() > 0)
        return;
    if (db.InTransaction())
        db.Commit();
    SavePreferences();
}

void cSystemSettings::SavePreferences() {
    Preferences::setStringValue(PreferenceKeys::DEMOlocation_name, sLocationName);
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, iDataAutoRepeat);
}
