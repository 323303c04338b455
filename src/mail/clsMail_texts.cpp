/*
 * Supplies the wording that the mail code puts into messages, boxes and log lines. Each function
 * hands a key and an English text to one helper, which passes them to Localized, and no state is
 * kept between calls. The texts come back with their markers still in place, so the caller has to
 * fill them: numbered ones such as %1 through QString::arg, and ^1 or letter ones such as %T by
 * text replacement. A translation has to keep the same markers, or the value meant for a missing
 * one is not shown.
 */
#include "mail/clsMail.h"

#include "strings/Localized.h"

namespace {
// The key is the prefix plus the given name, so "TestEmailSubject" is looked up as
// "clsMail.TestEmailSubject". The names passed below match their functions letter for letter, odd
// spellings included; changing one asks for a different key.
QString Text(const char* name, const QString& english) {
    return Localized(QStringLiteral("clsMail.") + QLatin1String(name), english);
}
} // namespace

// DataNote fills ^1 with the timer's minutes, so 30 reads "within past 30 minutes". It is appended
// after ApplyPlaceholders has run, so a letter marker added here would be sent as typed.
QString clsMail::DataInsuficientMessage() {
    return Text("DataInsuficientMessage",
                QStringLiteral("Note:  Software activated within past ^1 minutes."));
}

QString clsMail::EMailConfigurationError() {
    return Text("EMailConfigurationError", QStringLiteral("Email Configuration Error"));
}

QString clsMail::SettingUnreadableMessage() {
    return Text("SettingUnreadableMessage",
                QStringLiteral("EMail not sent: the setting %1 cannot be read. %2"));
}

// AddTestMessage puts the name of the missing setting in %1 and shows the result in a box.
QString clsMail::SettingNotConfiguredProperly() {
    return Text("SettingNotConfiguredProperly",
                QStringLiteral("%1 is not configured properly.  You cannot send Email until this is fixed in "
                               "the Notification settings."));
}

QString clsMail::TestEmailSubject() {
    return Text("TestEmailSubject", QStringLiteral("TEST ONLY - Fulgara Email"));
}

// Goes into the row without ApplyPlaceholders, so a marker such as %T would reach the reader
// unfilled.
QString clsMail::TestEmailMessage() {
    return Text(
        "TestEmailMessage",
        QStringLiteral("This is a test of the Fulgara Email System.  You may disregard this message."));
}

// The markers are ones ApplyPlaceholders knows. Lines end in a lone \r, which MakeHtmlBody turns
// into a break; it also folds two breaks into one, so the blank line would not show in HTML.
QString clsMail::MessageSystemAllClear() {
    return Text("MessageSystemAllClear",
                QStringLiteral("Fulgara System No Lightning Detected\rTime Stamp: %T\rSystem Mode:  %M\r"
                               "Location: %L\r\rThe Server was restarted during the recent storm activity."));
}

QString clsMail::OLD_MessageSystemAllClear() {
    return Text("OLD_MessageSystemAllClear",
                QStringLiteral("Fulgara System No Lightning Detected\rTime Stamp: %T\rSystem Mode:  %M\r"
                               "Location: %L\r\rThe Fulgara software has been restarted with the past ^1 "
                               "minutes."));
}

QString clsMail::SystemSubjectAllClear() {
    return Text("SystemSubjectAllClear", QStringLiteral("No Lightning Detected"));
}

QString clsMail::NoValidRecipientMessage() {
    return Text("NoValidRecipientMessage", QStringLiteral("EMail not sent.  No valid recipient address."));
}

QString clsMail::InvalidFromAddressMessage() {
    return Text("InvalidFromAddressMessage",
                QStringLiteral("EMail not sent.  The From address is not valid."));
}

QString clsMail::RecipientLeftOutMessage() {
    return Text("RecipientLeftOutMessage",
                QStringLiteral("EMail recipient left out, not a valid address: \"%1\" Record ID: %2"));
}

// %3 can hold any text: filled by chained arg() calls, a "%4" inside it would be taken for the
// record's marker, while one arg() call with all values avoids that.
QString clsMail::RecipientRefusedMessage() {
    return Text(
        "RecipientRefusedMessage",
        QStringLiteral("EMail recipient refused by the server: \"%1\" Code: %2 Message: %3 Record ID: %4"));
}

QString clsMail::RecipientsRefusedNote() {
    return Text("RecipientsRefusedNote", QStringLiteral("Refused by the server: %1"));
}

QString clsMail::RecipientDeferredMessage() {
    return Text(
        "RecipientDeferredMessage",
        QStringLiteral("EMail recipient asked to try again later by the server: \"%1\" Code: %2 Message: "
                       "%3 Record ID: %4"));
}

// The numbers, not the reading order, decide what goes where: the addresses are %1 although the
// record ID stands before them.
QString clsMail::RecipientsDeferredNote() {
    return Text("RecipientsDeferredNote",
                QStringLiteral("Asked to try again later, queued again as Record ID %2: %1"));
}

QString clsMail::RecipientsQueuedAgainMessage() {
    return Text("RecipientsQueuedAgainMessage", QStringLiteral("EMail queued again as Record ID %2 for: %1"));
}

// moveHeldBackAddresses passes the moved addresses, the new row's ID, then the ID of the row they
// left: moved from row 12 to row 15, it reads "queued as Record ID 15 out of Record ID 12".
QString clsMail::RecipientsHeldBackMessage() {
    return Text("RecipientsHeldBackMessage",
                QStringLiteral("EMail for %1 waits behind an earlier message to the same address, queued as "
                               "Record ID %2 out of Record ID %3"));
}

QString clsMail::OutcomeUnknownNote() {
    return Text("OutcomeUnknownNote",
                QStringLiteral("after the message was sent: the server may have taken it. Not sent again."));
}

QString clsMail::NoAnswerBeforeTheEndText() {
    return Text("NoAnswerBeforeTheEndText", QStringLiteral("No answer before the program ended"));
}

// Counterpart of OutcomeUnknownNote: there the whole message had gone out, so a repeat could
// arrive twice; here it had not, so it can be sent again.
QString clsMail::CutShortByTheEndNote() {
    return Text("CutShortByTheEndNote",
                QStringLiteral("Cut short by the program's end before all of the message was sent: the "
                               "server has not got it. Sent at the next start."));
}

QString clsMail::InterruptedRunMessage() {
    return Text("InterruptedRunMessage",
                QStringLiteral("EMail tried again after an interrupted run. Record ID: %1"));
}

QString clsMail::ThreadRefusedMessage() {
    return Text("ThreadRefusedMessage",
                QStringLiteral("EMail waits: the system could not start the work that sends it. It is sent "
                               "once it can. Record ID: %1"));
}
