// The default message templates.

#include "datafile/clsT_Setup.h"

#include "strings/Localized.h"
#include "strings/mStrings.h"

namespace gDataFile {

namespace {

// Mail bodies are composed with CR LF; only the two alarm-state constants use LF and TAB.
const QString kLineEnd = QStringLiteral("\r\n");

// The short failure text has three lines: time, failure text and location. Unlike
// ShortMessageDefault, it names the event itself in place of the system mode.
QString FailureEnterShort() {
    return mStrings::DefaultMessageTimestamp() + kLineEnd + mStrings::SystemFailureEnter() + kLineEnd +
           mStrings::Location();
}

// Built like FailureEnterShort with the recovery text in the middle line. The long exit message
// uses Normal_Operation instead, so the two forms are worded differently.
QString FailureExitShort() {
    return mStrings::DefaultMessageTimestamp() + kLineEnd + mStrings::SubjectSystemFailRecover() + kLineEnd +
           mStrings::Location();
}

} // namespace

// The placeholders such as %L and %F stay in the result; nothing is filled in here. The key and
// the built-in text go to Localized together with the language.
QString clsT_Setup::AlarmStateMessage(const QString& language) {
    return Localized(
        QStringLiteral("clsT_Setup.AlarmStateMessage"),
        QStringLiteral("%L is in Alarm Mode for minimally %F or until %G \nStrikes Detected in the "
                       "past %S minutes.\nCaution:\t%C\nWarning:\t%W\nAlarm: \t%A\n\nEMail ID: %E"),
        language);
}

// The same text as AlarmStateMessage without the closing EMail ID line, under its own key, so a
// change of wording has to be made in both.
QString clsT_Setup::kDefaultShortAlarmStateMessage(const QString& language) {
    return Localized(
        QStringLiteral("clsT_Setup.kDefaultShortAlarmStateMessage"),
        QStringLiteral("%L is in Alarm Mode for minimally %F or until %G \nStrikes Detected in the "
                       "past %S minutes.\nCaution:\t%C\nWarning:\t%W\nAlarm: \t%A"),
        language);
}

// Starts with a line end because ResetMessagesToDefault puts the subject text directly in front,
// which would otherwise run into the timestamp.
QString clsT_Setup::MessageDefault() const {
    return kLineEnd + mStrings::DefaultMessageTimestamp() + kLineEnd + mStrings::SystemModeEMail() +
           kLineEnd + mStrings::Location() + kLineEnd + kLineEnd + mStrings::EMailID();
}

// Has no leading line end, as nothing is put before it, and leaves out the EMail ID.
QString clsT_Setup::ShortMessageDefault() const {
    return mStrings::DefaultMessageTimestamp() + kLineEnd + kLineEnd + mStrings::SystemModeEMail() +
           kLineEnd + mStrings::Location();
}

QString clsT_Setup::MessageDefaultAlarmState() const {
    return AlarmStateMessage();
}

// Overwrites every subject and message, the failure ones included, so edited templates are lost.
// The mail server fields stay as they are, and nothing is saved here.
void clsT_Setup::ResetMessagesToDefault() {
    sAlarmEnterSubject = mStrings::SubjectAlarm();
    sAlarmEnterMessage = mStrings::SubjectAlarm() + MessageDefault();
    sAlarmExitSubject = mStrings::SubjectAlarmExit();
    sAlarmExitMessage = mStrings::SubjectAlarmExit() + MessageDefault();
    sWarningEnterSubject = mStrings::SubjectWarning();
    sWarningEnterMessage = mStrings::SubjectWarning() + MessageDefault();
    sWarningExitSubject = mStrings::SubjectWarningExit();
    sWarningExitMessage = mStrings::SubjectWarningExit() + MessageDefault();
    sCautionEnterSubject = mStrings::SubjectCaution();
    sCautionEnterMessage = mStrings::SubjectCaution() + MessageDefault();
    sCautionExitSubject = mStrings::SubjectCautionExit();
    sCautionExitMessage = mStrings::SubjectCautionExit() + MessageDefault();
    sFailureEnterSubject = mStrings::SubjectSystemFailure();
    sFailureEnterMessage = mStrings::SubjectSystemFailure() + MessageDefault();
    sFailureExitSubject = mStrings::Normal_Operation();
    sFailureExitMessage = mStrings::Normal_Operation() + MessageDefault();
    sAlarmStateSubject = mStrings::AlarmState();
    // No line end after the subject text: the location placeholder follows it directly.
    sAlarmStateMessage = mStrings::AlarmState() + MessageDefaultAlarmState();
    // The short forms carry no subject text, so enter and exit of a level get identical bodies;
    // the system mode placeholder text has to tell them apart.
    sAlarmEnterMessage_Short = ShortMessageDefault();
    sAlarmExitMessage_Short = ShortMessageDefault();
    sAlarmStateMessage_Short = kDefaultShortAlarmStateMessage();
    sCautionEnterMessage_Short = ShortMessageDefault();
    sCautionExitMessage_Short = ShortMessageDefault();
    sFailureEnterMessage_Short = FailureEnterShort();
    sFailureExitMessage_Short = FailureExitShort();
    sWarningEnterMessage_Short = ShortMessageDefault();
    sWarningExitMessage_Short = ShortMessageDefault();
}

} // namespace gDataFile
