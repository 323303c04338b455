/*
 * Keeps one reminder timer per address for as long as Alarm lasts. Follow() acts only when the
 * state differs from mInAlarm: entering asks for the recipients and passes them to Start(),
 * leaving runs StopAll(). StopAll() itself leaves mInAlarm alone, so after a direct call during
 * Alarm, Follow() starts timers again only once it has seen false and then true.
 */
#include "monitor/clsAlarmStateTimers.h"

clsAlarmStateTimers::clsAlarmStateTimers(IAlarmStateMailer& mailer,
                                         clsAlarmStateTimer::LastModeSource lastSystemMode, QObject* parent)
    : QObject(parent), mMailer(mailer), mLastSystemMode(std::move(lastSystemMode)) {
}

clsAlarmStateTimers::~clsAlarmStateTimers() {
    StopAll();
}

void clsAlarmStateTimers::Follow(bool inAlarm, const RecipientsSource& recipients) {
    if (inAlarm == mInAlarm)
        return;
    if (inAlarm) {
        // Marked first: a failing lookup is not retried on every tick of this period.
        mInAlarm = true;
        if (recipients)
            Start(recipients());
    } else {
        mInAlarm = false;
        StopAll();
    }
}

bool clsAlarmStateTimers::HasTimerFor(const QString& email) const {
    for (const auto& timer : aroAlarmStateTimers)
        if (timer->Email().compare(email, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int clsAlarmStateTimers::Start(const gDataFile::UserProfiles& recipients) {
    int started = 0;
    for (const auto& recipient : recipients) {
        if (!recipient || recipient->iAlarmStatusFrequency < 1)
            continue;
        const QString email = recipient->sEmail.trimmed();
        // Timers added earlier in this loop count too: an address listed with frequencies 0, 5 and
        // 10 gets one timer, of 5 minutes.
        if (email.isEmpty() || HasTimerFor(email))
            continue;
        aroAlarmStateTimers.push_back(std::make_unique<clsAlarmStateTimer>(
            email, recipient->iAlarmStatusFrequency, mMailer, mLastSystemMode));
        ++started;
    }
    return started;
}

void clsAlarmStateTimers::StopAll() {
    while (!aroAlarmStateTimers.empty()) {
        aroAlarmStateTimers.back()->StopTimer();
        aroAlarmStateTimers.pop_back();
    }
}
