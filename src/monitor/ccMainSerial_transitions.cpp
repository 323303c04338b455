/*
 * Carries out what follows a change of system mode: transition rows, texts for outside TCP and
 * serial equipment, e-mails and the sound of a cleared mode. setOSystemMode calls the Entering
 * methods, and iLastSystemMode, the mode entered last, tells them which Exiting method to run as
 * well. It is moved on only at their end, because the exit e-mails still read it. Most of the work
 * runs in separate Step calls, so that one part can fail without taking the others along.
 */
#include "ccMainSerial.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_text.h"
#include "core/modGlobals_time.h"
#include "datafile/clsT_Transition.h"
#include "datafile/clsT_UserProfile.h"
#include "mail/clsMail.h"
#include "monitor/MonitorSounds.h"
#include "monitor/cSystemSettings.h"
#include "monitor/clsAlarmStateTimers.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

using Change = gDataFile::clsT_Transition::Change;

namespace {
namespace PK = PreferenceKeys;

// One row of the announcement table: the transition row and the texts for outside equipment.
struct AnnouncementRow {
    Change change;
    QLatin1String tcpKey;
    QLatin1String serialKey;
    QLatin1String defaultText;
};

const AnnouncementRow kAnnouncements[] = {
    {Change::AlarmEnter, PK::CustomAlarm, PK::CustomSerialAlarm, PK::kDefaultAlarm},
    {Change::AlarmExit, PK::CustomAlarmExit, PK::CustomSerialAlarmExit, PK::kDefaultAlarmExit},
    {Change::WarningEnter, PK::CustomWarning, PK::CustomSerialWarning, PK::kDefaultWarning},
    {Change::WarningExit, PK::CustomWarningExit, PK::CustomSerialWarningExit, PK::kDefaultWarningExit},
    {Change::CautionEnter, PK::CustomCaution, PK::CustomSerialCaution, PK::kDefaultCaution},
    {Change::CautionExit, PK::CustomCautionExit, PK::CustomSerialCautionExit, PK::kDefaultCautionExit},
    {Change::FailureEnter, PK::CustomFail, PK::CustomSerialFail, PK::kDefaultFail},
};

// Looks the row up by its change, so the order of the table is free. A change without a row
// throws; AllClearEnter has none, which is why EnteringAllClear records its transition directly
// instead of going through Announce.
const AnnouncementRow& announcementOf(Change change) {
    for (const AnnouncementRow& a : kAnnouncements) {
        if (a.change == change)
            return a;
    }
    throw NilObjectException(QStringLiteral("Nil announcement"));
}

// Serial data-repeat settings that carry the announcements: "Mode Change" and "Data Repeat
// And Mode Change".
bool serialAnnouncements(qint64 dataAutoRepeat) {
    return dataAutoRepeat == 2 || dataAutoRepeat == 3;
}
} // namespace

bool ccMainSerial::IsTestData() const {
    return checked(mSysSettings.get(), "mSysSettings")->GetDataMode() == 1;
}

void ccMainSerial::RecordTransition(const QString& description) {
    gDataFile::clsT_Transition::AddTransition(description, IsTestData(), Location());
}

void ccMainSerial::QueueMail(qint64 kind, qint64 mode, qint64 otherMode, const QString& subject) {
    checked(mMail.get(), "oMail")->AddMessage(kind, mode, otherMode, subject);
}

// Each step stands alone: a data-file error while the row is stored must not keep the
// outside equipment from hearing of the change. The e-mails of a change are queued after its
// announcements, so that nothing the e-mail engine does can delay what the equipment hears.
void ccMainSerial::Announce(int change) {
    // Looked up outside the steps, so a change without a row stops the whole announcement before
    // anything is stored or sent.
    const AnnouncementRow& a = announcementOf(static_cast<Change>(change));
    Step([&] { RecordTransition(gDataFile::clsT_Transition::Description(a.change)); });
    Step([&] {
        // The returns in this block leave only the TCP step; the serial step below still runs.
        if (!Preferences::BooleanValue(PK::CustomTCPEnabled, false))
            return;
        const QString text = Preferences::StringValue(a.tcpKey, a.defaultText);
        if (text.trimmed().isEmpty())
            return;
        const QString address = Preferences::StringValue(PK::CustomTCPAddress, QString());
        // Port 0 is the fallback and stands for no usable port, so nothing is sent.
        const quint16 port = MonitorConnections::PortFromPreferences(PK::CustomTCPPort, 0);
        if (port == 0)
            return;
        mConnections->CustomOutputSend(address, port, text);
    });
    Step([&] {
        const cSystemSettings* settings = checked(GetSysSettings(), "mSysSettings");
        if (!serialAnnouncements(settings->iDataAutoRepeat))
            return;
        const QString text = Preferences::StringValue(a.serialKey, a.defaultText);
        mConnections->SerialWrite(text + modGlobals::Separator());
    });
}

// Reads iSystemMode, so it must run after that has been set. In ExitingAlarm it already holds the
// new mode, and Follow is told that the alarm is over. The e-mail lookup is passed as a function
// and is left for Follow to call.
void ccMainSerial::FollowAlarmState() {
    aroAlarmStateTimers->Follow(iSystemMode == kAlarm,
                                [] { return gDataFile::clsT_UserProfile::FindAlarmStateEMails(); });
}

// Moving up from Warning or Caution runs no Exiting method: only the entry into Alarm is
// announced.
void ccMainSerial::EnteringAlarm() {
    const qint64 last = iLastSystemMode;
    Announce(static_cast<int>(Change::AlarmEnter));
    if (last != kAlarm)
        Step([&] { QueueMail(static_cast<qint64>(clsMail::AlarmEnter), kAlarm, last); });
    iLastSystemMode = kAlarm;
    Step([this] { FollowAlarmState(); });
}

void ccMainSerial::EnteringWarning() {
    const qint64 last = iLastSystemMode;
    // Coming down from Alarm, the exit is announced first. Its e-mail names both modes, since
    // iSystemMode is already Warning and iLastSystemMode still Alarm, so the entry into Warning is
    // announced to the equipment but gets no e-mail of its own.
    if (last == kAlarm)
        ExitingAlarm();
    Announce(static_cast<int>(Change::WarningEnter));
    if (last != kAlarm && last != kWarning)
        Step([&] { QueueMail(static_cast<qint64>(clsMail::WarningEnter), kWarning, last); });
    iLastSystemMode = kWarning;
}

void ccMainSerial::EnteringCaution() {
    const qint64 last = iLastSystemMode;
    if (last == kAlarm)
        ExitingAlarm();
    else if (last == kWarning)
        ExitingWarning();
    Announce(static_cast<int>(Change::CautionEnter));
    // An entry e-mail goes out only when the mode rises to Caution, for example from All Clear or
    // System Failure. From Warning, the exit e-mail has already told of the change.
    if (last != kAlarm && last != kWarning && last != kCaution)
        Step([&] { QueueMail(static_cast<qint64>(clsMail::CautionEnter), kCaution, last); });
    iLastSystemMode = kCaution;
}

void ccMainSerial::EnteringAllClear() {
    // The All Clear row is stored before the exit row of the mode that was left.
    Step([this] { RecordTransition(gDataFile::clsT_Transition::Description(Change::AllClearEnter)); });
    switch (iLastSystemMode) {
    case kAlarm:
        ExitingAlarm();
        break;
    case kWarning:
        ExitingWarning();
        break;
    case kCaution:
        ExitingCaution();
        break;
    // After System Failure there is no exit to announce here; setOSystemMode has already called
    // ExitingFailure.
    default:
        break;
    }
    iLastSystemMode = kAllClear;
}

// Runs while iSystemMode still holds the old mode. Leaving Alarm this way does not call
// ExitingAlarm, so no alarm exit is announced; the FollowAlarmState at the end of setOSystemMode
// ends the reminders. The e-mail's subject is the reason that UpdateSystemMode has just chosen.
void ccMainSerial::EnteringFailure() {
    const qint64 last = iLastSystemMode;
    Announce(static_cast<int>(Change::FailureEnter));
    Step([&] { QueueMail(static_cast<qint64>(clsMail::FailureEnter), kFailure, last, msFailureReason); });
    iLastSystemMode = kFailure;
}

void ccMainSerial::ExitingAlarm() {
    Announce(static_cast<int>(Change::AlarmExit));
    Step([this] { PlayClearedSound(kAlarm); });
    Step([this] { QueueMail(static_cast<qint64>(clsMail::AlarmExit), iSystemMode, iLastSystemMode); });
    Step([this] { FollowAlarmState(); });
}

void ccMainSerial::ExitingWarning() {
    Announce(static_cast<int>(Change::WarningExit));
    Step([this] { PlayClearedSound(kWarning); });
    Step([this] { QueueMail(static_cast<qint64>(clsMail::WarningExit), iSystemMode, iLastSystemMode); });
}

void ccMainSerial::ExitingCaution() {
    Announce(static_cast<int>(Change::CautionExit));
    Step([this] { QueueMail(static_cast<qint64>(clsMail::CautionExit), iSystemMode, iLastSystemMode); });
}

void ccMainSerial::ExitingFailure() {
    Step([this] { QueueMail(static_cast<qint64>(clsMail::FailureExit), iSystemMode, iLastSystemMode); });
}

void ccMainSerial::PlayClearedSound(qint64 mode) {
    // A history reset forces All Clear as bookkeeping: a single cleared sound would announce
    // an all clear nobody asked for, so it is held back; a repeating one still starts.
    if (modGlobals::bResettingSystem && mSysSettings) {
        // Only Alarm and Warning are passed in, so whatever is not Alarm reads the warning
        // setting.
        const qint64 setting =
            mode == kAlarm ? mSysSettings->iAlarmModeCleared : mSysSettings->iWarningModeCleared;
        if (setting == 1)
            return;
    }
    mSounds->PlayLeavingMode(static_cast<int>(mode));
}
