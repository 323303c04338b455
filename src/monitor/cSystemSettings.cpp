#include "monitor/cSystemSettings.h"

#include "monitor/SettingsKeys.h"
#include "monitor/itrMain.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_checks.h"
#include "core/modGlobals_time.h"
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
#include <QSet>

#include <cmath>
#include <exception>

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

// What the settings dialogs and the data-mode choice can store. A value outside, or a text
// that is no whole number, was not written by them (a damaged or hand-edited data file):
// the default then stands in, since a timer of 0 would end each mode as it starts and one
// of a billion minutes would never end it.
struct IntegerSetting {
    QLatin1String key;
    qint64 defaultValue;
    qint64 lowest;
    qint64 highest;
};
constexpr qint64 kShortestModeChangeTimer = 2;
constexpr qint64 kLongestModeChangeTimer = 120;
constexpr IntegerSetting kDataModeSetting{Keys::data_mod, kDefaultDataMode, 0, 3};
constexpr IntegerSetting kModeChangeTimerSetting{Keys::mode_change_timer, kDefaultModeChangeTimer,
                                                 kShortestModeChangeTimer, kLongestModeChangeTimer};
constexpr qint64 kFewestAlarmFlashes = 1;
constexpr qint64 kMostAlarmFlashes = 8;
constexpr IntegerSetting kAlarmModeThresholdSetting{Keys::alarm_mode_threshold, kDefaultAlarmModeThreshold,
                                                    kFewestAlarmFlashes, kMostAlarmFlashes};
constexpr IntegerSetting kRangeSetting{Keys::alarm_range_setting, kDefaultAlarmRangeSetting, 0, 2};
constexpr IntegerSetting kAutoSizeSetting{Keys::auto_size, kDefaultAutoSize, 0, 2};
// System Failure has no silent choice.
constexpr IntegerSetting kSystemFailureAlertSetting{Keys::system_failure_alert, kDefaultSoundChoice, 1, 2};
constexpr qint64 kLowestDataAutoRepeat = 0;
constexpr qint64 kHighestDataAutoRepeat = 3;
// A stored text longer than this is cut in the log line.
constexpr qsizetype kLoggedTextLength = 40;

IntegerSetting SoundSetting(QLatin1String key) {
    return {key, kDefaultSoundChoice, 0, 2};
}

// One line however odd the stored text: cut short, its control characters blanked. It goes
// to the application log, where the Error Log report shows it, and once for each object: the
// container loads its settings twice as it starts, and the second load must not repeat it.
void LogRefused(QSet<QString>& logged, QLatin1String key, const QString& text, const QString& usedInstead) {
    QString shown =
        text.size() > kLoggedTextLength ? text.left(kLoggedTextLength) + QStringLiteral("...") : text;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    const QString line = QStringLiteral("Stored setting %1 = \"%2\" is not valid; %3 is used instead.")
                             .arg(key, shown, usedInstead);
    if (logged.contains(line))
        return;
    logged.insert(line);
    qCWarning(lcSettings).noquote() << line;
    // Loading goes on whatever becomes of the log row: the fallback is what matters.
    try {
        gDataFile::dbLog_Insert(line, QString());
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "The application log could not take the line:" << error.what();
    }
}

// The stored whole number when it lies in the setting's range; otherwise its default. A
// missing row is stored with the default, as every settings read does.
qint64 ReadInteger(QSet<QString>& logged, const IntegerSetting& setting, const QString& location) {
    const QString text =
        clsT_Settings::StringValue(setting.key, location, clsT_Settings::IntegerText(setting.defaultValue));
    bool ok = false;
    // Decimal digits with an optional sign only: "30.5", "1e3" and "12abc" are no timer
    // this program wrote. Values past 64 bits fail here too.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (ok && value >= setting.lowest && value <= setting.highest)
        return value;
    LogRefused(logged, setting.key, text, QString::number(setting.defaultValue));
    return setting.defaultValue;
}

// The first load's moment, or now when the stored one is no moment of the years 1 to 9999.
double ReadAppStart(QSet<QString>& logged, const QString& location) {
    const double now = modGlobals::Now();
    const QString nowText = clsT_Settings::DoubleText(now);
    const QString text = clsT_Settings::StringValue(Keys::appstart, location, nowText);
    // The stored text keeps a tenth of a second; the first load gives the moment unrounded.
    if (text == nowText)
        return now;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    static const double earliest = TotalSeconds::fromDateTime(QDateTime(QDate(1, 1, 1), QTime(0, 0, 0)));
    static const double latest =
        TotalSeconds::fromDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    if (ok && std::isfinite(value) && value >= earliest && value <= latest)
        return value;
    LogRefused(logged, Keys::appstart, text, QStringLiteral("the present moment"));
    return now;
}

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
    return static_cast<double>(modGlobals::MinutesToSeconds(iModeChangeTimer));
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
    dtmAppStart = TotalSeconds::toDateTime(ReadAppStart(mLoggedRefusals, location));

    iDataMode = 0;
    if (Preferences::BooleanValue(PreferenceKeys::FirstRun, PreferenceKeys::kDefaultFirstRun)) {
        // A fresh installation starts in demo data; the table learns it at the next save.
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        iDataMode = kDefaultDataMode;
    } else {
        iDataMode = ReadInteger(mLoggedRefusals, kDataModeSetting, location);
    }

    sLocationName =
        Preferences::StringValue(PreferenceKeys::DEMOlocation_name, DefaultLocationName(mAddressSource()));
    iModeChangeTimer = ReadInteger(mLoggedRefusals, kModeChangeTimerSetting, location);
    qCDebug(lcSettings).noquote() << QStringLiteral("SysSettings LOAD:  mode_change_timer=") +
                                         QString::number(iModeChangeTimer) + QStringLiteral(" Data Mode: ") +
                                         OwnersDataMode(oMain);

    iAlarmModeThreshold = ReadInteger(mLoggedRefusals, kAlarmModeThresholdSetting, location);
    iAlarmRangeSetting = ReadInteger(mLoggedRefusals, kRangeSetting, location);
    iAutoSize = ReadInteger(mLoggedRefusals, kAutoSizeSetting, location);
    iSystemFailureAlert = ReadInteger(mLoggedRefusals, kSystemFailureAlertSetting, location);
    iAlarmModeActive = ReadInteger(mLoggedRefusals, SoundSetting(Keys::alarm_mode_active), location);
    iAlarmModeCleared = ReadInteger(mLoggedRefusals, SoundSetting(Keys::alarm_mode_cleared), location);
    iWarningModeActive = ReadInteger(mLoggedRefusals, SoundSetting(Keys::warning_mode_active), location);
    iWarningModeCleared = ReadInteger(mLoggedRefusals, SoundSetting(Keys::warning_mode_cleared), location);
    iCautionModeActive = ReadInteger(mLoggedRefusals, SoundSetting(Keys::caution_mode_active), location);
    iCautionModeCleared = ReadInteger(mLoggedRefusals, SoundSetting(Keys::caution_mode_cleared), location);
    bPlayLightningAlert =
        clsT_Settings::BooleanValue(Keys::lightning_alert, location, kDefaultLightningAlert);
    bKilometers = clsT_Settings::BooleanValue(Keys::kilometers, location, kDefaultKilometers);

    iDataAutoRepeat = Preferences::IntegerValue(PreferenceKeys::data_autoRepeat, kDefaultDataAutoRepeat);
    if (iDataAutoRepeat < kLowestDataAutoRepeat || iDataAutoRepeat > kHighestDataAutoRepeat) {
        LogRefused(mLoggedRefusals, PreferenceKeys::data_autoRepeat, QString::number(iDataAutoRepeat),
                   QString::number(kDefaultDataAutoRepeat));
        iDataAutoRepeat = kDefaultDataAutoRepeat;
    }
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
