#pragma once

#include "mail/clsMail.h"
#include "monitor/IAlarmStateMailer.h"

// The e-mail engine as the alarm-state timers reach it; the station owns both.
class MailAlarmStateMailer final : public IAlarmStateMailer {
public:
    explicit MailAlarmStateMailer(clsMail& mail) : mMail(mail) {}
    void AddAlarmStateMessage(const QString& email, qint64 mode, qint64 otherMode) override {
        mMail.AddAlarmStateMessage(email, mode, otherMode);
    }

private:
    clsMail& mMail;
};
