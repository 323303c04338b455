// The EMails page: the mail server settings, and the window's validation before it saves.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/CNumbersOnly.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "core/RuntimeException.h"
#include "core/modGlobals_checks.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/clsT_Setup.h"
#include "platform/DialogService.h"
#include "strings/mStrings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <optional>

namespace {

using Setup = gDataFile::clsT_Setup;

// These rows belong to two menus: kRowOff and kRowEnabled to pmEmail, kRowLogin to
// pmEmailAuthentication. The equal values of the last two are unrelated.
constexpr int kRowOff = 0;
constexpr int kRowEnabled = 1;
constexpr int kRowLogin = 1;
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

const QString kFromNotValid = QStringLiteral("FROM EMail Address is not valid");
const QString kPortNotValid = QStringLiteral("EMail Port is not valid");
const QString kServerNotValid = QStringLiteral("Outgoing email server is not valid.");

// The connection types the e-mail engine knows, by these exact texts.
const QStringList& ConnectionTypes() {
    static const QStringList types{QStringLiteral("SSL v2.3"), QStringLiteral("TLS v1"),
                                   QStringLiteral("TLS v1.1"), QStringLiteral("TLS v1.2")};
    return types;
}

// Drops white space inside the text as well as around it, so "5 87" becomes "587".
QString WithoutWhiteSpace(const QString& text) {
    QString result;
    for (QChar c : text)
        if (!c.isSpace())
            result += c;
    return result;
}

// The port a text names, 1 to 65535; nullopt for anything else. Read digit by digit, so that
// no length of text can overflow.
std::optional<int> PortOf(const QString& text) {
    const QString digits = WithoutWhiteSpace(text);
    if (digits.isEmpty())
        return std::nullopt;
    int port = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        port = port * 10 + (c.unicode() - '0');
        // Testing after each digit keeps the value small: at most 65535 goes into the next step,
        // giving no more than 655359. "70000" is refused at its fifth digit, while "0025" yields
        // 25 and "0" falls to the lower bound below.
        if (port > kHighestPort)
            return std::nullopt;
    }
    if (port < kLowestPort)
        return std::nullopt;
    return port;
}

} // namespace

// The order of the items must match kRowLogin, which loading, saving and the change handler
// compare against.
void winNotifications1::pmEmailAuthentication_Open() {
    pmEmailAuthentication->clear();
    pmEmailAuthentication->addItem(mStrings::None());
    pmEmailAuthentication->addItem(mStrings::Login());
    pmEmailAuthentication->setCurrentIndex(0);
}

// Disabling the controls does not clear them, and SaveEmailSettings stores the user name and
// password whichever row is chosen.
void winNotifications1::pmEmailAuthentication_Change() {
    const bool login = pmEmailAuthentication->currentIndex() == kRowLogin;
    for (QWidget* control : {static_cast<QWidget*>(txtEMailUserName), static_cast<QWidget*>(txtEmailPassword),
                             static_cast<QWidget*>(st), static_cast<QWidget*>(st1)})
        control->setEnabled(login);
}

void winNotifications1::pmConnectionType_Open() {
    pmConnectionType->clear();
    pmConnectionType->addItems(ConnectionTypes());
    // No type is preselected; while the index stays at -1, SaveEmailSettings stores an empty type.
    pmConnectionType->setCurrentIndex(-1);
}

// Only hides the connection type: its selection survives unchecking and is still saved.
void winNotifications1::cbSecure_Action() {
    const bool secure = cbSecure->isChecked();
    pmConnectionType->setVisible(secure);
    lblConnectionType->setVisible(secure);
}

void winNotifications1::pmEmail_Change() {
    bbSendTest->setEnabled(pmEmail->currentIndex() != kRowOff);
    // Set on every call, including the one LoadEMailSettings makes itself, which is why that
    // method clears the flag as its last step.
    bEMailModePicked = true;
}

// Fills the page from oSetup. A stored port of 0, meaning not set, appears as "0", which PortOf
// refuses when the page is validated.
void winNotifications1::LoadEMailSettings() {
    const Setup& setup = *checked(oSetup.get(), "winNotifications1.oSetup");
    // A stored test mode has no row of its own: the engine sends in it as when enabled.
    pmEmail->setCurrentIndex(setup.bEMailEnabled || setup.bEMailTestMode ? kRowEnabled : kRowOff);
    txtFromAddress->setText(setup.sEMailFromAddress);
    txtServer->setText(setup.sEMailServer);
    txtEMailPort->setText(QString::number(setup.iEMailPort));
    txtEMailUserName->setText(setup.sEMailUserName);
    txtEmailPassword->setText(setup.sEMailPassword);
    pmEmailAuthentication->setCurrentIndex(setup.bEMailAuthenticationRequired ? kRowLogin : 0);
    cbSecure->setChecked(setup.bEMailSecureConnection);
    modGlobals::SetText(pmConnectionType, setup.sEMailSecureConnectionType);
    // A loaded value equal to the control's former one raised no change: the rules run anyway.
    pmEmailAuthentication_Change();
    cbSecure_Action();
    pmEmail_Change();
    // Until the user picks a row, saving keeps both stored flags as they are.
    bEMailModePicked = false;
}

// Copies the page into oSetup and saves it without validating; callers that need valid settings
// must run Validate or ValidateForExport first.
void winNotifications1::SaveEmailSettings() {
    Setup& setup = *checked(oSetup.get(), "winNotifications1.oSetup");
    setup.sEMailFromAddress = txtFromAddress->text();
    setup.sEMailServer = txtServer->text();
    // A port outside 1 to 65535 is stored as not set, which the engine's check reports.
    setup.iEMailPort = PortOf(txtEMailPort->text()).value_or(0);
    setup.bEMailAuthenticationRequired = pmEmailAuthentication->currentIndex() >= kRowLogin;
    setup.sEMailUserName = txtEMailUserName->text();
    setup.sEMailPassword = txtEmailPassword->text();
    setup.bEMailSecureConnection = cbSecure->isChecked();
    setup.sEMailSecureConnectionType =
        pmConnectionType->currentIndex() >= 0 ? pmConnectionType->currentText() : QString();
    // Example: a stored test mode is shown as enabled. If the user leaves the menu alone, neither
    // branch runs and test mode stays stored; once a row has been picked, either branch clears it.
    if (bEMailModePicked && pmEmail->currentIndex() == kRowOff) {
        setup.bEMailEnabled = false;
        setup.bEMailTestMode = false;
    } else if (bEMailModePicked && pmEmail->currentIndex() == kRowEnabled) {
        setup.bEMailEnabled = true;
        setup.bEMailTestMode = false;
    }
    setup.Save();
}

// Reads the controls, not oSetup, so it can judge settings that are not saved yet. The first
// failing check decides the message, and an empty string means that all three passed.
QString winNotifications1::ServerPageError() const {
    if (!modGlobals::ValidEmailAdress(txtFromAddress->text().trimmed()))
        return kFromNotValid;
    if (!PortOf(txtEMailPort->text()))
        return kPortNotValid;
    if (WithoutWhiteSpace(txtServer->text()).isEmpty())
        return kServerNotValid;
    return QString();
}

// With mail enabled, a server error blocks the save. With mail off, errors do not block it; the
// user is asked whether to close anyway. With no row selected, both steps are skipped.
bool winNotifications1::Validate() {
    cvsErrors->setVisible(false);
    const int row = pmEmail->currentIndex();
    if (row > kRowOff) {
        const QString error = ServerPageError();
        if (!error.isEmpty()) {
            ShowError(error);
            ShowPage(kPageEMails);
            return false;
        }
    } else if (row == kRowOff) {
        // Only chooses the wording: whether mail is merely turned off or not set up yet. The
        // buttons and their effect are the same in both cases.
        const bool complete = ServerPageError().isEmpty();
        const int answer = modGlobals::Alert(modGlobals::AlertTypes::Question,
                                             complete ? EMail_Turned_Off() : EMail_Not_Setup(),
                                             complete ? Notifications_Turned_Off() : Not_Setup_To_Send_Mail(),
                                             Save_And_Close(), kContinue(), QString(), this);
        // Only "Save && Close" goes on: Escape and closing the box are "Continue".
        if (answer != DialogService::kAction) {
            ShowPage(kPageEMails);
            return false;
        }
    }
    return ValidateRecipientsAndMessages();
}

// Makes the same checks as Validate but never asks about mail being off. In that case the server
// fields go unchecked, while recipients and messages are still validated.
bool winNotifications1::ValidateForExport() {
    cvsErrors->setVisible(false);
    if (pmEmail->currentIndex() > kRowOff) {
        const QString error = ServerPageError();
        if (!error.isEmpty()) {
            ShowError(error);
            ShowPage(kPageEMails);
            return false;
        }
    }
    return ValidateRecipientsAndMessages();
}

bool winNotifications1::ValidateRecipientsAndMessages() {
    // Has an effect beyond checking: it copies the check marks of the list's cells into the
    // records, so it has to run before they are saved.
    if (!Validate_UserProfiles()) {
        ShowPage(kPageUserProfiles);
        return false;
    }
    if (!Validate_Messages()) {
        ShowPage(kPageMessages);
        return false;
    }
    return true;
}
