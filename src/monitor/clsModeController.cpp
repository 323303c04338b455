#include "monitor/clsModeController.h"

#include "monitor/SettingsKeys.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"

#include "core/RuntimeException.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Settings.h"
#include "platform/Clock.h"

#include <algorithm>

namespace {
using gDataFile::clsT_Settings;

constexpr qint64 kAlarm = 1;
constexpr qint64 kWarning = 2;
constexpr qint64 kCaution = 3;
// The longest extra any controller adds to an end (Caution after an alarm-range flash).
constexpr double kLongestExtraSeconds = 120.0;

bool IsStateMode(qint64 mode) {
    return mode >= kAlarm && mode <= kCaution;
}
} // namespace

clsModeController::Keys clsModeController::KeysOf(qint64 mode) {
    namespace K = SettingsKeys;
    switch (mode) {
    case kAlarm:
        return {K::LastAlarmFlash, K::AlarmModeToEnd, K::AlarmLastModeID};
    case kWarning:
        return {K::LastWarningFlash, K::WarningModeToEnd, K::WarningLastModeID};
    case kCaution:
        return {K::LastCautionFlash, K::CautionModeToEnd, K::CautionLastModeID};
    default:
        return {QLatin1String(), QLatin1String(), QLatin1String()};
    }
}

clsModeController::clsModeController(qint64 mode, itrMain& main) : oMain(main), oMode(mode) {
    dtmAlarmToEnd = Clock::totalSecondsNow();
    dLastFlash = 0;
    Init();
}

clsModeController::~clsModeController() = default;

bool clsModeController::KeepsState() const {
    return IsStateMode(oMode);
}

cSystemSettings& clsModeController::Settings() const {
    return *checked(oMain.GetSysSettings(), "settings object");
}

double clsModeController::PeriodSeconds() const {
    return Settings().GetModeChangeTimerSeconds();
}

void clsModeController::Init() {
    if (!KeepsState())
        return;
    const double now = Clock::totalSecondsNow();
    const QString location = oMain.Location();
    const Keys keys = KeysOf(oMode);

    dLastFlash = clsT_Settings::DoubleValue(keys.lastFlash, location, 0.0);
    dtmAlarmToEnd = clsT_Settings::DoubleValue(keys.endTime, location, 0.0);
    bInAlarm = dtmAlarmToEnd > now;
    iLastRecordID = clsT_Settings::IntegerValue(keys.periodId, location, 0);

    oModeRecord.reset();
    if (iLastRecordID < 1)
        return;
    auto row = gDataFile::clsT_Mode::Find(location, iLastRecordID);
    if (!row)
        return; // an active period then goes on without a row
    if (bInAlarm) {
        row->bRestarted = true;
        oModeRecord = std::move(row);
        return;
    }
    // The period ended while no controller ran: it stopped at its stored end, not now.
    // An end before the start (the clock was set back meanwhile) closes it empty.
    const double start = row->dtmstart.isValid() ? TotalSeconds::fromDateTime(row->dtmstart) : dtmAlarmToEnd;
    row->dtmstop = TotalSeconds::toDateTime(std::max(dtmAlarmToEnd, start));
    row->CalcDuration();
    row->Save();
}

void clsModeController::StampLastFlash(double totalSeconds) {
    // Each controller stamps its own key and those of the wider ranges.
    const QString location = oMain.Location();
    for (qint64 mode = oMode; mode <= kCaution; ++mode)
        clsT_Settings::setDoubleValue(KeysOf(mode).lastFlash, location, totalSeconds);
}

void clsModeController::SetFlash(const QDateTime& time, bool /*flag*/) {
    ApplyFlash(time, 0.0, 0.0);
}

void clsModeController::ApplyFlash(const QDateTime& time, double extraWhenActive, double extraWhenEntering) {
    if (!time.isValid())
        throw NilObjectException(QStringLiteral("The flash has no time."));
    const double flash = TotalSeconds::fromDateTime(time);
    if (KeepsState())
        StampLastFlash(flash);
    dLastFlash = flash;

    if (bInAlarm) {
        dtmAlarmToEnd = flash + PeriodSeconds() + extraWhenActive;
        clsT_Settings::setDoubleValue(KeysOf(oMode).endTime, oMain.Location(), dtmAlarmToEnd);
        if (oModeRecord)
            oModeRecord->Save();
        return;
    }
    if (oMode == kAlarm)
        AlarmThreshold(time, extraWhenEntering);
    else
        NonAlarmThreshold(time, extraWhenEntering);
}

void clsModeController::AlarmThreshold(const QDateTime& time, double extraSeconds) {
    const QString location = oMain.Location();
    const cSystemSettings& settings = Settings();
    const qint64 minutes = settings.iModeChangeTimer;
    const qint64 dataMode = settings.GetDataMode();

    qint64 sum = gDataFile::clsT_Comm::CountLastXMinutes(location, kAlarm, minutes, time, dataMode);
    // The ranges nest, so a closer flash counts once more in every wider range taken.
    if (settings.iAlarmRangeSetting == 1 || settings.iAlarmRangeSetting == 2)
        sum += gDataFile::clsT_Comm::CountLastXMinutes(location, kWarning, minutes, time, dataMode);
    if (settings.iAlarmRangeSetting == 2)
        sum += gDataFile::clsT_Comm::CountLastXMinutes(location, kCaution, minutes, time, dataMode);

    if (Settings().iAlarmModeThreshold <= sum)
        AlarmSet(time, extraSeconds);
}

void clsModeController::NonAlarmThreshold(const QDateTime& time, double extraSeconds) {
    if (!KeepsState() || oMode == kAlarm)
        return;
    const cSystemSettings& settings = Settings();
    const qint64 count = gDataFile::clsT_Comm::CountLastXMinutes(
        oMain.Location(), oMode, settings.iModeChangeTimer, time, settings.GetDataMode());
    if (count >= 1)
        AlarmSet(time, extraSeconds);
}

void clsModeController::AlarmSet(const QDateTime& time, double extraSeconds) {
    if (bInAlarm)
        return;
    const QString location = oMain.Location();
    const Keys keys = KeysOf(oMode);
    bInAlarm = true;
    dtmAlarmToEnd = TotalSeconds::fromDateTime(time) + PeriodSeconds() + extraSeconds;

    auto row = std::make_unique<gDataFile::clsT_Mode>();
    row->iMode = oMode;
    row->dtmstart = time;
    // Kept with the station's location, so the restart lookup by location finds it again.
    row->sLocation = location;
    row->Save();
    iLastRecordID = row->imode_id;
    oModeRecord = std::move(row);

    clsT_Settings::setDoubleValue(keys.endTime, location, dtmAlarmToEnd);
    clsT_Settings::setIntegerValue(keys.periodId, location, iLastRecordID);
}

void clsModeController::BoundEndAfterClockJump(double now) {
    // A flash that already happened accounts for its end, however long the timer was then
    // (a timer shortened since takes effect at the next flash). Without one, an end beyond
    // the longest period means the clock has gone back since the end was set.
    if (dLastFlash > 0 && dLastFlash <= now)
        return;
    const double longest = PeriodSeconds() + kLongestExtraSeconds;
    if (dtmAlarmToEnd - now <= longest)
        return;
    dtmAlarmToEnd = now + longest;
    clsT_Settings::setDoubleValue(KeysOf(oMode).endTime, oMain.Location(), dtmAlarmToEnd);
}

double clsModeController::TimeLeftInAlarm() {
    if (!bInAlarm)
        return 0;
    const double now = Clock::totalSecondsNow();
    BoundEndAfterClockJump(now);
    if (now >= dtmAlarmToEnd) {
        AlarmReset(now);
        return 0;
    }
    return dtmAlarmToEnd - now;
}

void clsModeController::AlarmReset(double time) {
    bInAlarm = false;
    if (oModeRecord) {
        // A late ask (the clock jumped ahead, the program stalled) stops the period at its
        // end, and a clock set back never stops it before its start.
        const double start =
            oModeRecord->dtmstart.isValid() ? TotalSeconds::fromDateTime(oModeRecord->dtmstart) : time;
        const double stop = std::max(start, std::min(time, dtmAlarmToEnd));
        oModeRecord->dtmstop = TotalSeconds::toDateTime(stop);
        oModeRecord->CalcDuration();
        oModeRecord->Save();
        oModeRecord.reset();
    }
    iLastRecordID = 0;
    clsT_Settings::setIntegerValue(KeysOf(oMode).periodId, oMain.Location(), 0);
}

double clsModeController::GetDuration() {
    double running = 0;
    if (oModeRecord && oModeRecord->dtmstart.isValid()) {
        // A period that began yesterday counts only from the start of today, as a closed one does.
        const double from = std::max(TotalSeconds::fromDateTime(oModeRecord->dtmstart),
                                     TotalSeconds::fromDateTime(gDataFile::clsT_Mode::StartOfToday()));
        running = std::max(0.0, Clock::totalSecondsNow() - from);
    }
    return gDataFile::clsT_Mode::GetLast24Hours(oMain.Location(), oMode) + running;
}

void clsModeController::Reset() {
    if (KeepsState())
        clsT_Settings::setDoubleValue(KeysOf(oMode).lastFlash, oMain.Location(), 0.0);
    dLastFlash = 0;
    bInAlarm = false;
    dtmAlarmToEnd = 0;
    oModeRecord.reset();
}
