#include "mail/clsMail.h"

#include "core/UnhandledExceptions.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "mail/IMailHost.h"
#include "platform/Clock.h"
#include "strings/mStrings.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcMailCompose, "fulgara.mail.compose", QtInfoMsg)

const QString kLineEnd = QStringLiteral("\r\n");

// The day's window of a recipient: begin and end hour and minute, and the weekday flag.
struct DayWindow {
    bool on = false;
    qint64 beginHour = 0, beginMinute = 0, endHour = 0, endMinute = 0;
};

// `dayOfWeek` as Qt counts: 1 Monday to 7 Sunday.
DayWindow WindowOf(const gDataFile::clsT_UserProfile& r, int dayOfWeek) {
    switch (dayOfWeek) {
    case 1:
        return {r.bMOnday, r.iMondayBegin, r.iMondayBeginMinutes, r.iMondayEnd, r.iMondayEndMinutes};
    case 2:
        return {r.bTuesday, r.iTuesdayBegin, r.iTuesdayBeginMinutes, r.iTuesdayEnd, r.iTuesdayEndMinutes};
    case 3:
        return {r.bWednesday, r.iWednesdayBegin, r.iWednesdayBeginMinutes, r.iWednesdayEnd,
                r.iWednesdayEndMinutes};
    case 4:
        return {r.bThursday, r.iThursdayBegin, r.iThursdayBeginMinutes, r.iThursdayEnd,
                r.iThursdayEndMinutes};
    case 5:
        return {r.bFriday, r.iFridayBegin, r.iFridayBeginMinutes, r.iFridayEnd, r.iFridayEndMinutes};
    case 6:
        return {r.bSaturday, r.iSaturdayBegin, r.iSaturdayBeginMinutes, r.iSaturdayEnd,
                r.iSaturdayEndMinutes};
    default:
        return {r.bSunday, r.iSundayBegin, r.iSundayBeginMinutes, r.iSundayEnd, r.iSundayEndMinutes};
    }
}

// A moment on the check time's date at the given hour and minute, keeping its seconds. An hour
// of 24 reads as 23:59; other values out of range are held to the day.
QDateTime AtHourMinute(const QDateTime& check, qint64 hour, qint64 minute) {
    if (hour >= 24) {
        hour = 23;
        minute = 59;
    }
    const int h = static_cast<int>(std::clamp<qint64>(hour, 0, 23));
    const int m = static_cast<int>(std::clamp<qint64>(minute, 0, 59));
    return QDateTime(check.date(), QTime(h, m, check.time().second()));
}

std::unique_ptr<gDataFile::clsT_EMail> NewRow(const QString& from, const QString& recipients,
                                              const QString& subject, const QString& text,
                                              const QString& html, const QDateTime& generated) {
    auto row = std::make_unique<gDataFile::clsT_EMail>();
    row->sFromAddress = from;
    row->sRecipient = recipients;
    row->sSubject = subject;
    row->sTextBody = text;
    row->sHTMLbody = html;
    row->dtmGenerated = generated;
    row->bWasSent = false;
    return row;
}
} // namespace

// ---- shared by the composers ----

QString clsMail::TimeStampText(const QDateTime& moment) {
    const QLocale locale;
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString clsMail::ApplyPlaceholders(QString text, const Figures& f, bool withNextModeChange) {
    // In this order, each over the whole text: what one step inserts is open to the later ones.
    const QString minutes = QString::number(f.modeChangeMinutes);
    text.replace(QStringLiteral("%T"), f.timeStamp, Qt::CaseInsensitive);
    text.replace(QStringLiteral("%M"), f.modeText, Qt::CaseInsensitive);
    text.replace(QStringLiteral("%L"), f.locationName, Qt::CaseInsensitive);
    text.replace(QStringLiteral("^1"), minutes);
    text.replace(QStringLiteral("%F"), f.timeLeftInMode, Qt::CaseInsensitive);
    if (withNextModeChange)
        text.replace(QStringLiteral("%G"), f.nextModeChangeTime, Qt::CaseInsensitive);
    text.replace(QStringLiteral("%S"), minutes, Qt::CaseInsensitive);
    text.replace(QStringLiteral("%C"), QString::number(f.cautionCount), Qt::CaseInsensitive);
    text.replace(QStringLiteral("%W"), QString::number(f.warningCount), Qt::CaseInsensitive);
    text.replace(QStringLiteral("%A"), QString::number(f.alarmCount), Qt::CaseInsensitive);
    return text;
}

QString clsMail::BodyColour(qint64 mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("#FF0000");
    case 2:
        return QStringLiteral("#FF8000");
    case 3:
        return QStringLiteral("#FFFF66");
    case 0:
        return QStringLiteral("#00FF00");
    default:
        return {};
    }
}

QString clsMail::MakeHtmlBody(const QString& message, const QString& bodyColour) {
    const QString bodyTag = bodyColour.isEmpty()
                                ? QString()
                                : QStringLiteral("<body bgcolor=\"") + bodyColour + QStringLiteral("\">");
    // Templates and the location name are typed text: escaped, so that "&" or "<" in them
    // cannot break the page or add markup.
    QString html = QStringLiteral("<html>") + bodyTag + message.toHtmlEscaped() + QStringLiteral("</html>");
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QStringLiteral("\r"), QStringLiteral("<br>"));
    html.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    // One left-to-right pass: a run of four breaks becomes two.
    html.replace(QStringLiteral("<br><br>"), QStringLiteral("<br>"));
    return html;
}

QString clsMail::ModeTextForChange(qint64 mode) const {
    switch (mode) {
    case 1:
        return mStrings::Alarm();
    case 2:
        return mStrings::Warning();
    case 3:
        return mStrings::Caution();
    case 0:
        return mStrings::AllClearEnter();
    case -1: {
        const IMailHost& station = host();
        if (station.GetSensorTestState() == 0)
            return mStrings::Hourly_Sensor_Test_Failed();
        if (station.Get_SensorBatteryState() == 0)
            return mStrings::Sensor_Battery_is_Low();
        if (station.GetSensorCommunicationState() == 0)
            return mStrings::No_Hourly_Message_from_Sensor();
        return mStrings::Normal_Operation();
    }
    default:
        return {};
    }
}

QString clsMail::ModeTextForReminder(qint64 mode) const {
    if (mode != -1)
        return ModeTextForChange(mode);
    // Here the last failed state wins, and no failure at all still reads as not working.
    const IMailHost& station = host();
    QString text = mStrings::Fail();
    if (station.GetSensorTestState() == 0)
        text = mStrings::Hourly_Sensor_Test_Failed();
    if (station.Get_SensorBatteryState() == 0)
        text = mStrings::Sensor_Battery_is_Low();
    if (station.GetSensorCommunicationState() == 0)
        text = mStrings::No_Hourly_Message_from_Sensor();
    return text;
}

// The figures both kinds of message take from the station: its name, its timer, the time
// left in mode, and the flashes of each range within the timer's minutes before `countTime`.
void clsMail::FillStationFigures(Figures& f, const IMailHost& station, const QDateTime& countTime) {
    f.locationName = station.LocationName();
    f.modeChangeMinutes = station.ModeChangeTimerMinutes();
    f.timeLeftInMode = sTimeLeftInMode;
    const qint64 dataMode = station.DataMode();
    const QString location = station.Location();
    f.cautionCount =
        gDataFile::clsT_Comm::CountLastXMinutes(location, 3, f.modeChangeMinutes, countTime, dataMode);
    f.warningCount =
        gDataFile::clsT_Comm::CountLastXMinutes(location, 2, f.modeChangeMinutes, countTime, dataMode);
    f.alarmCount =
        gDataFile::clsT_Comm::CountLastXMinutes(location, 1, f.modeChangeMinutes, countTime, dataMode);
}

QString clsMail::DataNote(qint64 minutes) const {
    QString note = DataInsuficientMessage();
    note.replace(QStringLiteral("^1"), QString::number(minutes));
    return kLineEnd + note;
}

void clsMail::runComposer(const std::function<void()>& composer) {
    if (mComposing) {
        // Only a box's event loop inside a composer can bring us here: this one waits for the
        // first to finish, so that no notification is lost and none is half-made.
        QTimer::singleShot(0, this, [this, composer] {
            try {
                runComposer(composer);
            } catch (...) {
                UnhandledExceptions::handleCurrent();
            }
        });
        return;
    }
    mComposing = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{mComposing};
    composer();
}

// ---- mode-change notifications ----

void clsMail::AddMessage(qint64 kind, qint64 mode, qint64 otherMode, const QString& subjectOverride) {
    runComposer([=, this] {
        if (!ValidateSettings())
            return;
        const QDateTime now = Clock::currentDateTime();
        const auto setup = SetupWithoutPassword();
        QString subject;
        QString message;
        QString shortMessage;
        setup->GetMessage(kind, subject, message, shortMessage);

        Figures f;
        f.timeStamp = TimeStampText(now);
        f.modeText = ModeTextForChange(mode);
        const QString colour = BodyColour(mode);
        if (mode == -1 && !subjectOverride.isEmpty())
            subject = subjectOverride;

        const IMailHost& station = host();
        FillStationFigures(f, station, now);

        message = ApplyPlaceholders(message, f, false);
        shortMessage = ApplyPlaceholders(shortMessage, f, false);
        if (station.IsDataIsInsufficient()) {
            message += DataNote(f.modeChangeMinutes);
            shortMessage += DataNote(f.modeChangeMinutes);
        }
        const QString html = MakeHtmlBody(message, colour);

        const gDataFile::UserProfiles recipients =
            gDataFile::clsT_UserProfile::FindEMails(kind, mode, otherMode);
        if (recipients.empty())
            return;
        QStringList shortGroup;
        QStringList plainGroup;
        QStringList htmlGroup;
        for (const auto& r : recipients) {
            if (r->bUseShortVersion)
                shortGroup.append(r->sEmail);
            else if (!r->bUseHTML)
                plainGroup.append(r->sEmail);
            else
                htmlGroup.append(r->sEmail);
        }
        const QString& from = setup->sEMailFromAddress;
        const QString comma = QStringLiteral(",");
        if (!shortGroup.isEmpty())
            NewRow(from, shortGroup.join(comma), subject, shortMessage, {}, now)->Save();
        if (!plainGroup.isEmpty())
            NewRow(from, plainGroup.join(comma), subject, message, {}, now)->Save();
        if (!htmlGroup.isEmpty())
            NewRow(from, htmlGroup.join(comma), subject, message, html, now)->Save();
        SendNextMessage();
    });
}

// ---- alarm-state reminders ----

void clsMail::AddAlarmStateMessage(const QString& email, qint64 mode, qint64 /*otherMode*/) {
    runComposer([=, this] {
        if (!ValidateSettings())
            return;
        const QDateTime stamp = Clock::currentDateTime();
        const auto setup = SetupWithoutPassword();
        QString subject;
        QString message;
        QString shortMessage;
        setup->GetAlarmStateMessage(subject, message, shortMessage);

        const IMailHost& station = host();
        Figures f;
        f.timeStamp = TimeStampText(stamp);
        f.modeText = ModeTextForReminder(mode);
        f.nextModeChangeTime = sNextModeChangeTime;
        FillStationFigures(f, station, Clock::currentDateTime());
        message = ApplyPlaceholders(message, f, true);
        shortMessage = ApplyPlaceholders(shortMessage, f, true);
        if (station.IsDataIsInsufficient())
            message += DataNote(f.modeChangeMinutes);
        if (station.IsDataIsInsufficient())
            shortMessage += DataNote(f.modeChangeMinutes);

        const auto recipient = gDataFile::clsT_UserProfile::FindByEMail(email);
        if (!recipient || recipient->iAlarmStatusFrequency == 0)
            return;
        const QDateTime check = Clock::currentDateTime();
        const DayWindow day = WindowOf(*recipient, stamp.date().dayOfWeek());
        if (!day.on)
            return;
        // An end of 00:00 is the midnight that begins the day: such a window holds no reminder
        // after it. Both bounds hold their whole minute.
        const QDateTime windowStart = AtHourMinute(check, day.beginHour, day.beginMinute);
        const QDateTime windowEnd = AtHourMinute(check, day.endHour, day.endMinute);
        if (windowStart > check || check > windowEnd)
            return;

        NewRow(setup->sEMailFromAddress, recipient->sEmail, subject,
               recipient->bUseShortVersion ? shortMessage : message, {}, stamp)
            ->Save();
        SendNextMessage();
    });
}

// ---- the test e-mail ----

void clsMail::AddTestMessage() {
    // The user pressed the button and waits for an answer: a missing setting is said in a box,
    // at every press, before any composing starts (so no notification waits behind the box).
    QString missing;
    if (FindMissingSetting(missing) && !missing.isEmpty()) {
        modGlobals::MessageBox(EMailConfigurationError(), SettingNotConfiguredProperly().arg(missing));
        return;
    }
    runComposer([this] {
        if (!ValidateSettings())
            return;
        const QDateTime now = Clock::currentDateTime();
        const auto setup = SetupWithoutPassword();
        QStringList addresses;
        for (const auto& r : gDataFile::clsT_UserProfile::List()) {
            if (r->bTestEmail)
                addresses.append(r->sEmail);
        }
        auto row = NewRow(setup->sEMailFromAddress, addresses.join(QStringLiteral(",")), TestEmailSubject(),
                          TestEmailMessage(), {}, now);
        row->Save();
        SendNextMessage();
        qCDebug(lcMailCompose) << "clsMail.AddTestMessage Recipient:" << row->sRecipient;
        qCDebug(lcMailCompose) << "clsMail.AddTestMessage subject:" << row->sSubject;
    });
}
