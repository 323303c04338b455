// The Messages page: the subject, message and short message of the nine notification kinds.
#include "ui/notifications/winNotifications1.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/clsT_Setup.h"
#include "platform/DialogService.h"
#include "strings/mStrings.h"
#include "ui/notifications/spellcheck/SpellCheck.h"
#include "ui/notifications/spellcheck/SpellCheckHighlighter.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using Setup = gDataFile::clsT_Setup;

struct Kind {
    QString (*caption)(const QString& language);
    QString Setup::*subject;
    QString Setup::*message;
    QString Setup::*shortMessage;
};

// In the order of the tabs.
const Kind kKinds[] = {
    {mStrings::Alarm, &Setup::sAlarmEnterSubject, &Setup::sAlarmEnterMessage,
     &Setup::sAlarmEnterMessage_Short},
    {mStrings::AlarmExit, &Setup::sAlarmExitSubject, &Setup::sAlarmExitMessage,
     &Setup::sAlarmExitMessage_Short},
    {mStrings::Warning, &Setup::sWarningEnterSubject, &Setup::sWarningEnterMessage,
     &Setup::sWarningEnterMessage_Short},
    {mStrings::WarningExit, &Setup::sWarningExitSubject, &Setup::sWarningExitMessage,
     &Setup::sWarningExitMessage_Short},
    {mStrings::Caution, &Setup::sCautionEnterSubject, &Setup::sCautionEnterMessage,
     &Setup::sCautionEnterMessage_Short},
    {mStrings::CautionExit, &Setup::sCautionExitSubject, &Setup::sCautionExitMessage,
     &Setup::sCautionExitMessage_Short},
    {mStrings::SystemFailureEnter, &Setup::sFailureEnterSubject, &Setup::sFailureEnterMessage,
     &Setup::sFailureEnterMessage_Short},
    {mStrings::SystemFailureRecover, &Setup::sFailureExitSubject, &Setup::sFailureExitMessage,
     &Setup::sFailureExitMessage_Short},
    {mStrings::AlarmState, &Setup::sAlarmStateSubject, &Setup::sAlarmStateMessage,
     &Setup::sAlarmStateMessage_Short},
};

// A caption is looked up in this order, not in the tabs' order: a translation that gives two
// kinds the same caption shows the first of them here.
const int kLookupOrder[] = {0, 2, 4, 1, 3, 5, 6, 7, 8};

// The kind a tab shows; nullptr for a caption that names none.
const Kind* KindOfCaption(const QString& caption) {
    for (int index : kLookupOrder)
        if (caption.compare(kKinds[index].caption(QString()), Qt::CaseInsensitive) == 0)
            return &kKinds[index];
    return nullptr;
}

struct TemplateCheck {
    QString Setup::*field;
    const char* message;
};

// The order of the checks and their texts, exactly as the user has always seen them.
const TemplateCheck kTemplateChecks[] = {
    {&Setup::sAlarmEnterSubject, "Alarm Enter Subject is blank"},
    {&Setup::sAlarmEnterMessage, "Alarm Enter Message is blank"},
    {&Setup::sAlarmEnterMessage_Short, "Short Alarm Enter Message is blank"},
    {&Setup::sWarningEnterSubject, "Warning Enter Subject is blank"},
    {&Setup::sWarningEnterMessage, "Warning Enter Message is blank"},
    {&Setup::sWarningEnterMessage_Short, "Short Warning Enter Message is blank"},
    {&Setup::sCautionEnterSubject, "Caution Enter Subject is blank"},
    {&Setup::sCautionEnterMessage, "Caution Enter Message is blank"},
    {&Setup::sCautionEnterMessage_Short, "Short Caution Enter Message is blank"},
    {&Setup::sAlarmExitSubject, "Alarm Exit Subject is blank"},
    {&Setup::sAlarmExitMessage, "Alarm Exit Message is blank"},
    {&Setup::sAlarmExitMessage_Short, "Short Alarm Exit Message is blank"},
    {&Setup::sWarningExitSubject, "Warning Exit Subject is blank"},
    {&Setup::sWarningExitMessage, "Warning Exit Message is blank"},
    {&Setup::sWarningExitMessage_Short, "Short Warning Exit Message is blank"},
    {&Setup::sCautionExitSubject, "Caution Exit Subject is blank"},
    {&Setup::sCautionExitMessage, "Caution Exit Message is blank"},
    {&Setup::sCautionExitMessage_Short, "Short Caution Exit Message is blank"},
    {&Setup::sFailureEnterSubject, "Failure Enter Subject is blank"},
    {&Setup::sFailureEnterMessage, "Failure Enter Message is blank"},
    {&Setup::sFailureEnterMessage_Short, "Short Failure Enter Message is blank"},
    {&Setup::sFailureExitSubject, "Failure Exit Subject is blank"},
    {&Setup::sFailureExitMessage, "Failure Exit Message is Blank"},
    {&Setup::sFailureExitMessage_Short, "Short Failure Exit Message is blank"},
    {&Setup::sAlarmStateSubject, "Alarm State Subject is blank."},
    {&Setup::sAlarmStateMessage, "Alarm State Message is blank"},
    {&Setup::sAlarmStateMessage_Short, "Short Alarm State Message is Blank"},
};

// The text a text area gives back for a stored text that it was shown, unedited: its line
// ends become LF and its no-break spaces plain ones.
QString AsShown(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

// Stores what a field holds. An unedited text keeps its stored form exactly: looking at a
// kind must not change its texts. An edited one keeps the stored text's CR LF line ends, with
// which the mails are composed.
void StoreText(QString& stored, const QString& shown) {
    if (AsShown(stored) == shown)
        return;
    QString text = shown;
    if (stored.contains(QStringLiteral("\r\n")))
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    stored = text;
}

} // namespace

void winNotifications1::cTabs_Open() {
    cTabs->setEnabled(false);
    for (const Kind& kind : kKinds)
        cTabs->appendTab(kind.caption(QString()));
    cTabs->setEnabled(true);
    AttachSpellCheck();
}

void winNotifications1::AttachSpellCheck() {
    // One dictionary for both areas, loaded once per opening of the window.
    oSpellCheck = std::make_shared<const SpellCheck>();
    SpellCheckHighlighter::attach(txtMessage, oSpellCheck);
    SpellCheckHighlighter::attach(txtShortMessage, oSpellCheck);
}

void winNotifications1::cTabs_TabChanged(qint64 index) {
    // The appends that fill the strip raise it too, before there is a record to show.
    if (!cTabs->isEnabled())
        return;
    LoadEmailMessages(index);
}

void winNotifications1::LoadEmailMessages(qint64 index) {
    if (iLastTab != -1)
        SaveEmailMessages();
    if (const Kind* kind = KindOfCaption(cTabs->caption(index))) {
        const Setup& setup = *checked(oSetup.get(), "winNotifications1.oSetup");
        txtSubject->setText(setup.*kind->subject);
        txtMessage->setPlainText(setup.*kind->message);
        txtShortMessage->setPlainText(setup.*kind->shortMessage);
    }
    iLastTab = index;
}

void winNotifications1::SaveEmailMessages() {
    const Kind* kind = KindOfCaption(cTabs->caption(iLastTab));
    if (!kind)
        return;
    Setup& setup = *checked(oSetup.get(), "winNotifications1.oSetup");
    StoreText(setup.*kind->subject, txtSubject->text());
    StoreText(setup.*kind->message, txtMessage->toPlainText());
    StoreText(setup.*kind->shortMessage, txtShortMessage->toPlainText());
}

bool winNotifications1::Validate_Messages() {
    if (iLastTab != -1)
        LoadEmailMessages(iLastTab);
    const Setup& setup = *checked(oSetup.get(), "winNotifications1.oSetup");
    for (const TemplateCheck& check : kTemplateChecks) {
        if ((setup.*check.field).trimmed().isEmpty()) {
            ShowError(QString::fromLatin1(check.message));
            return false;
        }
    }
    return true;
}

void winNotifications1::btnDefaultValues_Action() {
    const int answer = modGlobals::Alert(modGlobals::AlertTypes::Question, kResetTitle(), kResetmessage(),
                                         mStrings::Cancel(), kDelete(), QString(), this);
    // Only the "Delete" button resets: Escape and closing the box keep every text.
    if (answer != DialogService::kCancel)
        return;
    iLastTab = -1;
    checked(oSetup.get(), "winNotifications1.oSetup")->ResetMessagesToDefault();
    LoadEmailMessages(cTabs->value());
}
