#pragma once

#include <QString>

// The one thing the alarm-state timers need of the e-mail engine: queue a reminder.
class IAlarmStateMailer {
public:
    virtual ~IAlarmStateMailer() = default;
    // `mode` and `otherMode` are station modes (1 Alarm).
    virtual void AddAlarmStateMessage(const QString& email, qint64 mode, qint64 otherMode) = 0;
};
