/*
 * Counts the ticks of a repeating one-minute QTimer and asks the mailer for a message whenever the
 * count reaches the period. The constructor starts the ticking; once mStopped is set nothing here
 * clears it, so later ticks neither count nor send.
 */
#include "monitor/clsAlarmStateTimer.h"

#include "monitor/IAlarmStateMailer.h"

#include "core/UnhandledExceptions.h"

namespace {
constexpr qint64 kAlarmModeNumber = 1;
}

clsAlarmStateTimer::clsAlarmStateTimer(const QString& email, qint64 frequencyMinutes,
                                       IAlarmStateMailer& mailer, LastModeSource lastSystemMode,
                                       QObject* parent)
    : QObject(parent), miMaxMinutes(frequencyMinutes), mEmail(email), mMailer(mailer),
      mLastSystemMode(std::move(lastSystemMode)) {
    mTimer.setInterval(kMinuteMs);
    mTimer.setSingleShot(false);
    connect(&mTimer, &QTimer::timeout, this, &clsAlarmStateTimer::MinuteAdd);
    if (miMaxMinutes >= 1)
        mTimer.start();
    else
        mStopped = true;
}

clsAlarmStateTimer::~clsAlarmStateTimer() {
    mTimer.stop();
    disconnect(&mTimer, nullptr, this, nullptr);
}

void clsAlarmStateTimer::StopTimer() {
    mStopped = true;
    mTimer.stop();
}

void clsAlarmStateTimer::MinuteAdd() {
    // A tick already queued when the timer was stopped must not send.
    if (mStopped)
        return;
    try {
        ++miCurrentMinute;
        // With a period of 3, the first two ticks only count; the third sends and the count is 0
        // again.
        if (miCurrentMinute >= miMaxMinutes) {
            // Reset first: a failed send waits one whole period before the next attempt.
            miCurrentMinute = 0;
            SendAlarmStateEMail();
        }
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

void clsAlarmStateTimer::SendAlarmStateEMail() {
    // Asked at each send, so the message carries the mode of that moment; calling an empty
    // std::function would throw.
    const qint64 otherMode = mLastSystemMode ? mLastSystemMode() : kAlarmModeNumber;
    mMailer.AddAlarmStateMessage(mEmail, kAlarmModeNumber, otherMode);
}
