#pragma once

#include "monitor/clsAlarmStateTimer.h"

#include "datafile/clsT_UserProfile.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The alarm-state timers of one Alarm period, one per subscribed recipient. Follow() is
// given the station's Alarm state at every mode decision, so the timers start once on
// entering Alarm and stop whenever the station is no longer in Alarm, whatever ended it.
class clsAlarmStateTimers : public QObject {
    Q_OBJECT
public:
    using RecipientsSource = std::function<gDataFile::UserProfiles()>;

    clsAlarmStateTimers(IAlarmStateMailer& mailer, clsAlarmStateTimer::LastModeSource lastSystemMode,
                        QObject* parent = nullptr);
    ~clsAlarmStateTimers() override;

    // In Alarm: starts the period's timers the first time (recipients asked only then). Out
    // of Alarm: stops and drops every timer.
    void Follow(bool inAlarm, const RecipientsSource& recipients);
    // One timer per recipient that has none yet (addresses compared without letter case)
    // and a frequency of at least 1 minute. Returns how many started.
    int Start(const gDataFile::UserProfiles& recipients);
    // Stops every timer, last first, and drops it.
    void StopAll();

    int Count() const { return static_cast<int>(aroAlarmStateTimers.size()); }
    clsAlarmStateTimer* At(int index) const {
        return aroAlarmStateTimers.at(static_cast<size_t>(index)).get();
    }

private:
    bool HasTimerFor(const QString& email) const;

    IAlarmStateMailer& mMailer;
    clsAlarmStateTimer::LastModeSource mLastSystemMode;
    std::vector<std::unique_ptr<clsAlarmStateTimer>> aroAlarmStateTimers;
    bool mInAlarm = false;
};
