/*
 * Runs one address edit from Display to a single UserClose. OK stores the trimmed text and ends
 * the dialog only if Validate accepts it; Cancel, Escape and closing clear the stored text and end
 * it directly. Both ways meet in Finish, which reports the result and then disposes of the dialog.
 * Since a blank address is refused, an empty sSavedEMail during UserClose means Cancel.
 */
#include "ui/notifications/dlgEmail.h"

#include "ui/notifications/SingleLineText.h"

#include "app/controls/EventGuard.h"
#include "app/controls/ccOKCancel.h"
#include "core/modGlobals_checks.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/clsT_UserProfile_fields.h"
#include "strings/Localized.h"

#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {
const QString kValidationError = QStringLiteral("Validation Error");
} // namespace

QString dlgEmail::kTitle() {
    return Localized(QStringLiteral("dlgEmail.kTitle"), QStringLiteral("EMail Address Edit"));
}

QString dlgEmail::kMessage() {
    return Localized(QStringLiteral("dlgEmail.kMessage"), QStringLiteral("Add/Correct the Email address."));
}

dlgEmail::dlgEmail(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 20, 440, 20);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(kMessage());
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    txtEmail = new QLineEdit(this);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    txtEmail->setGeometry(20, 52, 440, 22);
    SingleLineText::keepOnOneLine(txtEmail);

    ccOKCancel1 = new ccOKCancel(this);
    ccOKCancel1->setObjectName(QStringLiteral("ccOKCancel1"));
    ccOKCancel1->setGeometry(288, 97, 172, 27);
    setTabOrder(txtEmail, ccOKCancel1);

    connect(ccOKCancel1, &ccOKCancel::OKClicked, this,
            [this] { EventGuard::run([this] { ccOKCancel1_OKClicked(); }); });
    connect(ccOKCancel1, &ccOKCancel::CancelClicked, this,
            [this] { EventGuard::run([this] { ccOKCancel1_CancelClicked(); }); });
}

dlgEmail::~dlgEmail() = default;

void dlgEmail::Display(const QString& address) {
    Display(address, nullptr);
}

// Returns while the dialog is still open, so the caller learns the result from UserClose. The
// shared pointer keeps the record alive for as long as the dialog holds it.
void dlgEmail::Display(const QString& address, std::shared_ptr<gDataFile::clsT_UserProfile> profile) {
    mOriginalEmail = address;
    mProfile = std::move(profile);
    txtEmail->setText(address);
    show();
    txtEmail->setFocus();
}

void dlgEmail::ccOKCancel1_OKClicked() {
    if (mFinished)
        return;
    mSavedEMail = txtEmail->text().trimmed();
    if (!Validate())
        return;
    Finish();
}

void dlgEmail::ccOKCancel1_CancelClicked() {
    if (mFinished)
        return;
    mSavedEMail.clear();
    Finish();
}

// QDialog's own reject would hide the dialog without emitting UserClose.
void dlgEmail::reject() {
    ccOKCancel1_CancelClicked();
}

bool dlgEmail::Validate() {
    if (mSavedEMail.isEmpty()) {
        modGlobals::MessageBox(kValidationError, QStringLiteral("EMails cannot be blank."));
        return false;
    }
    // The recipients import refuses a longer address, so the program's own export of the
    // recipients would no longer read back.
    if (mSavedEMail.size() > gDataFile::UserProfileFields::kMaxAddressLength) {
        modGlobals::MessageBox(kValidationError, QStringLiteral("This email is longer than %1 characters.")
                                                     .arg(gDataFile::UserProfileFields::kMaxAddressLength));
        return false;
    }
    if (!modGlobals::ValidEmailAdress(mSavedEMail)) {
        modGlobals::MessageBox(kValidationError, QStringLiteral("This email does not appear to be valid."));
        return false;
    }
    return true;
}

void dlgEmail::Finish() {
    // Set before the signal, so a handler that closes the dialog, or a second click, cannot raise
    // UserClose twice.
    mFinished = true;
    emit UserClose(this);
    hide();
    // Deletion waits for the event loop because this runs inside a signal of ccOKCancel1, a child
    // that would be destroyed along with the dialog.
    deleteLater();
}
