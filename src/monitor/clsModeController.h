#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QString>

#include <memory>

class itrMain;
class cSystemSettings;

namespace gDataFile {
class clsT_Mode;
}

// Decides when a station mode begins and ends from the flashes it is given and the
// mode-change timer. Built for Alarm (1) with the threshold rule; the Warning and Caution
// controllers derive from it and add their end extras.
//
// It holds no timer: a period ends at the first TimeLeftInAlarm asked at or after its end.
// Its state lives in three settings keys and one open t_mode row, so a controller built
// later (restart, re-initialization) takes up a running period or closes one that ended
// meanwhile at its stored end.
class clsModeController {
public:
    // Restores the state at once (Init).
    clsModeController(qint64 mode, itrMain& main);
    virtual ~clsModeController();

    clsModeController(const clsModeController&) = delete;
    clsModeController& operator=(const clsModeController&) = delete;

    // Total seconds of the end of the running period, or of the last one.
    double GetAlarmEnds() const { return dtmAlarmToEnd; }
    // Seconds in the mode today, the running period included.
    double GetDuration();
    void Init();
    bool IsInAlarm() const { return bInAlarm; }
    // Total seconds of the last flash; 0 when there is none.
    double LastFlash() const { return dLastFlash; }
    // Forgets the last flash and leaves the mode without closing its row; the end-time and
    // period-id keys stay, so a controller built later restores from them.
    void Reset();
    // The flag is not read. The Warning and Caution controllers hide this with forms that
    // take the flash's range; through a base reference their end extras would be lost.
    void SetFlash(const QDateTime& time, bool flag);
    // Seconds until the end while active, else 0; ends the period once the end is reached.
    double TimeLeftInAlarm();

    qint64 Mode() const { return oMode; }

    struct Keys {
        QLatin1String lastFlash;
        QLatin1String endTime;
        QLatin1String periodId;
    };
    // The keys of a mode; empty names for a mode that keeps no state.
    static Keys KeysOf(qint64 mode);

protected:
    // Stamps the flash and either moves the end (active) or runs the entering rule (idle).
    // `extraWhenActive` is added to the end of an active period, `extraWhenEntering` to the
    // end of a period this flash begins.
    void ApplyFlash(const QDateTime& time, double extraWhenActive, double extraWhenEntering);

private:
    void StampLastFlash(double totalSeconds);
    void AlarmReset(double time);
    void AlarmSet(const QDateTime& time, double extraSeconds);
    void AlarmThreshold(const QDateTime& time, double extraSeconds);
    void NonAlarmThreshold(const QDateTime& time, double extraSeconds);
    // Pulls in an end that no steady clock could have left this far ahead (the clock went
    // back), so the mode still ends within one full period.
    void BoundEndAfterClockJump(double now);

    cSystemSettings& Settings() const;
    double PeriodSeconds() const;
    bool KeepsState() const;

    bool bInAlarm = false;
    double dLastFlash = 0;
    double dtmAlarmToEnd = 0;
    qint64 iLastRecordID = 0;
    itrMain& oMain;
    const qint64 oMode;
    std::unique_ptr<gDataFile::clsT_Mode> oModeRecord;
};
