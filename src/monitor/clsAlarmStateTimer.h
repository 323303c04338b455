#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class IAlarmStateMailer;

// One recipient's alarm-state reminders while the station is in Alarm: counts minutes and
// asks the e-mail engine for a reminder every time the recipient's period is full.
class clsAlarmStateTimer : public QObject {
    Q_OBJECT
public:
    // Gives the station's last alerted mode (1 while in Alarm).
    using LastModeSource = std::function<qint64()>;

    static constexpr int kMinuteMs = 60000;

    // Starts ticking at once, unless the frequency is below 1 minute: such a timer would ask
    // on every tick, so it never starts.
    clsAlarmStateTimer(const QString& email, qint64 frequencyMinutes, IAlarmStateMailer& mailer,
                       LastModeSource lastSystemMode, QObject* parent = nullptr);
    ~clsAlarmStateTimer() override;

    // Stops the minute tick for good.
    void StopTimer();
    bool IsRunning() const { return mTimer.isActive(); }
    const QString& Email() const { return mEmail; }
    qint64 CurrentMinute() const { return miCurrentMinute; }

    // The tick handler; public so tests tick without waiting. Nothing it raises leaves it:
    // the application's unhandled-exception handling receives it and the timer goes on.
    void MinuteAdd();

private:
    void SendAlarmStateEMail();

    qint64 miCurrentMinute = 0;
    const qint64 miMaxMinutes;
    const QString mEmail;
    IAlarmStateMailer& mMailer;
    LastModeSource mLastSystemMode;
    QTimer mTimer;
    bool mStopped = false;
};
