#pragma once

#include "datafile/clsActiveRecord.h"

#include <QString>

class QJsonObject;

namespace gDataFile {

// The single row of the e-mail setup: the SMTP server settings, the switches and the subject,
// message and short message of every notification kind. The password is plain in the record
// and sealed in its column (SecretProtector); an old plain column value still reads.
class clsT_Setup : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_Setup, "gDataFile.clsT_Setup", gDataFile::clsActiveRecord)
public:
    qint64 iEMailSetup_ID = 0;
    bool bEMailEnabled = false;
    bool bEMailTestMode = false;
    QString sEMailFromAddress;
    QString sEMailServer;
    qint64 iEMailPort = 0;
    bool bEMailAuthenticationRequired = false;
    bool bEMailSecureConnection = false;
    QString sEMailSecureConnectionType;
    QString sEMailUserName;
    // Plain; never logged. Only its sealed form reaches the data file.
    QString sEMailPassword;

    QString sAlarmEnterSubject;
    QString sAlarmEnterMessage;
    QString sAlarmExitSubject;
    QString sAlarmExitMessage;
    QString sWarningEnterSubject;
    QString sWarningEnterMessage;
    QString sWarningExitSubject;
    QString sWarningExitMessage;
    QString sCautionEnterSubject;
    QString sCautionEnterMessage;
    QString sCautionExitSubject;
    QString sCautionExitMessage;
    QString sFailureEnterSubject;
    QString sFailureEnterMessage;
    QString sFailureExitSubject;
    QString sFailureExitMessage;
    QString sAlarmStateSubject;
    QString sAlarmStateMessage;
    QString sAlarmEnterMessage_Short;
    QString sAlarmExitMessage_Short;
    QString sWarningEnterMessage_Short;
    QString sWarningExitMessage_Short;
    QString sCautionEnterMessage_Short;
    QString sCautionExitMessage_Short;
    QString sFailureEnterMessage_Short;
    QString sFailureExitMessage_Short;
    QString sAlarmStateMessage_Short;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Setup>& f);

    // The notification kinds that GetMessage hands out (no kind has the value 7).
    enum EmailType : qint64 {
        AlarmEnter = 0,
        WarningEnter = 1,
        CautionEnter = 2,
        FailureEnter = 3,
        AlarmExit = 4,
        WarningExit = 5,
        CautionExit = 6,
        FailureExit = 8,
        AlarmState = 9,
    };

    // Whether Get opens the sealed password. Left sealed, the record's sEMailPassword stays
    // empty (HasPassword tells whether one is stored) and saving it keeps the stored one
    // unless a new password was set: the setup is read at every update and every send, and a
    // password that is not needed then is not decrypted then.
    enum class Secret { Open, LeaveSealed };

    // A new record of the stored row; with no row, an empty record (ID 0) whose save inserts one.
    static std::unique_ptr<clsT_Setup> Get(Secret secret = Secret::Open);
    // How many times this process has read the whole row: tests and benchmarks show with it
    // that the checks made every second read only the server settings.
    static qint64 FullReadCount();

    // The server settings alone, as the checks of a usable server need them: the password
    // only as stored or not, so that one of megabytes is never copied for them. Each value is
    // read as the record reads it, so that the checks and the sender agree on every row.
    struct ServerSettings {
        bool enabled = false;
        bool testMode = false;
        QString fromAddress;
        QString server;
        qint64 port = 0;
        bool authenticationRequired = false;
        bool secureConnection = false;
        QString userName;
        bool hasPassword = false;
        // The setting whose value cannot be read ("Port"), and why; empty when every one can.
        // The row is then left out of Get, and the e-mail cannot go.
        QString unreadable;
        QString unreadableReason;
    };
    // Those of the stored row; with no row, those of an empty record. The first row that can be
    // read, as Get reads it; when none can, those of the first row, with the setting that
    // cannot be read.
    static ServerSettings GetServerSettings();
    // Creates the table when the data file lacks it.
    static void CreateTable();
    // Makes the row when the table is empty, taking the server settings of the older
    // preferences when those say e-mail was in use.
    static void InitData();

    // The three templates of a kind; a kind without templates leaves the variables as they are.
    virtual void GetMessage(qint64 kind, QString& subject, QString& message, QString& shortMessage) const;
    virtual void GetAlarmStateMessage(QString& subject, QString& message, QString& shortMessage) const;
    // Sets the 27 templates to their defaults; saves nothing.
    virtual void ResetMessagesToDefault();

    // The JSON exchange form (31 members): see clsT_Setup_json.cpp.
    virtual void Export(QJsonObject& json) const;
    // Every member is checked before any field changes; raises naming the first bad member.
    virtual void Import(const QJsonObject& json);

    // Default bodies.
    QString MessageDefault() const;
    QString ShortMessageDefault() const;
    QString MessageDefaultAlarmState() const;
    static QString AlarmStateMessage(const QString& language = {});
    static QString kDefaultShortAlarmStateMessage(const QString& language = {});

    // The column text of the password as it was last read or written (for checks only).
    const QString& StoredPasswordText() const { return mStoredPassword; }
    // Whether a password is given, opened or left sealed. One sealed under a key that is lost
    // counts as given only while it is left sealed: nobody tried to open it.
    bool HasPassword() const {
        return !sEMailPassword.isEmpty() || (mPasswordLeftSealed && !mStoredPassword.isEmpty());
    }

protected:
    void ReadRecord(const RecordSet& recordSet) override;
    void BeforeSave() override;
    void BeforeCreate() override;

private:
    // With its port 0 when that cannot be read.
    static ServerSettings ServerSettingsOf(const RecordSet& rs, bool portReadable = true);
    // The column as stored: sealed, legacy plain, or empty.
    QString mStoredPassword;
    // The sealed column could not be opened; the password then reads as empty, and the
    // sealed text is kept until the user types a new password.
    bool mPasswordUnreadable = false;
    // Set by Get(Secret::LeaveSealed) before the row is read.
    bool mLeaveSealed = false;
    // The sealed column was left as it is; the password reads as empty.
    bool mPasswordLeftSealed = false;
};

} // namespace gDataFile
