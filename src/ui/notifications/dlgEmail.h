#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class ccOKCancel;

namespace gDataFile {
class clsT_UserProfile;
} // namespace gDataFile

// The address dialog of the recipients page: one field for adding an address or correcting
// one. Its outcome arrives through UserClose, raised on a valid OK and on Cancel; the dialog
// then hides and is not used again.
class dlgEmail : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 134;

    explicit dlgEmail(QWidget* parent = nullptr);
    ~dlgEmail() override;

    static QString kTitle();
    static QString kMessage();

    // Fills the field with the address (empty to add) and shows the dialog; returns at once.
    void Display(const QString& address);
    // The same for correcting the address of one recipient: the dialog carries its record.
    void Display(const QString& address, std::shared_ptr<gDataFile::clsT_UserProfile> profile);

    void ccOKCancel1_OKClicked();
    void ccOKCancel1_CancelClicked();

    const QString& sOriginalEmail() const { return mOriginalEmail; }
    const QString& sSavedEMail() const { return mSavedEMail; }
    // The recipient whose address is corrected; null when the dialog adds one.
    const std::shared_ptr<gDataFile::clsT_UserProfile>& profile() const { return mProfile; }

    QLabel* Label1 = nullptr;
    QLineEdit* txtEmail = nullptr;
    ccOKCancel* ccOKCancel1 = nullptr;

signals:
    void UserClose(dlgEmail* dialog);

protected:
    // Escape and closing are Cancel: the host hears of every ending.
    void reject() override;

private:
    bool Validate();
    void Finish();

    QString mOriginalEmail;
    QString mSavedEMail;
    std::shared_ptr<gDataFile::clsT_UserProfile> mProfile;
    bool mFinished = false;
};
