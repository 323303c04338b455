#include "datafile/clsT_Setup.h"

#include "core/PXR_Debug.h"
#include "datafile/DataFileSchema.h"
#include "datafile/SecretProtector.h"
#include "datafile/gDataFile.h"
#include "records/PXR_ActiveRecord_RecordType.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"

#include <QDebug>

#include <atomic>
#include <mutex>

namespace gDataFile {

namespace {

const QString kSelectSql = QStringLiteral("SELECT * FROM t_setup ORDER BY emailsetup_id");
// Whether a password is stored, as the record reads the column's text: an empty blob is none.
const QString kSelectServerSql =
    QStringLiteral("SELECT EMailEnabled, EMailTestMode, EMailFromAddress, EMailServer, EMailPort, "
                   "EMailAuthenticationRequired, EMailSecureConnection, EMailUserName, "
                   "COALESCE(length(CAST(EMailPassword AS TEXT)), 0) > 0, emailsetup_id FROM t_setup "
                   "ORDER BY emailsetup_id");

// A switch of the setup as its record reads it: the checks before a send and the sender read
// the same row, and must not tell a value another program wrote ("yes", 0.5, a blob) apart.
bool RecordBoolean(const RecordSet& rs, int column) {
    bool value = false;
    alignas(bool) unsigned char saved[sizeof(bool)];
    PXR_ActiveRecord::PropertyTraits<bool>::Read(rs, column, false, value, saved);
    return value;
}

std::atomic<qint64> gFullReadCount{0};

const QString kUnreadablePasswordLog =
    QStringLiteral("The stored SMTP password could not be decrypted (its key is missing or another one); "
                   "enter the password again in the notification settings.");

// Which sealed column texts have been reported, so the log gets one line for a lost key
// however often the setup is read.
QString& LastReportedUnreadable() {
    static QString text;
    return text;
}

void ReportUnreadable(const QString& sealed) {
    {
        static std::mutex guard;
        const std::lock_guard<std::mutex> lock(guard);
        if (LastReportedUnreadable() == sealed)
            return;
        LastReportedUnreadable() = sealed;
    }
    try {
        dbLog_Insert(kUnreadablePasswordLog, QString());
    } catch (const DatabaseExceptionBase& error) {
        // The setup must stay readable even when the log cannot take a row.
        qWarning().noquote() << "Application log not written:" << error.Message();
    }
}

} // namespace

void clsT_Setup::DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Setup>& f) {
    f.Add("i", "EMailSetup_ID", &clsT_Setup::iEMailSetup_ID)
        .Add("b", "EMailEnabled", &clsT_Setup::bEMailEnabled)
        .Add("b", "EMailTestMode", &clsT_Setup::bEMailTestMode)
        .Add("s", "EMailFromAddress", &clsT_Setup::sEMailFromAddress)
        .Add("s", "EMailServer", &clsT_Setup::sEMailServer)
        .Add("i", "EMailPort", &clsT_Setup::iEMailPort)
        .Add("b", "EMailAuthenticationRequired", &clsT_Setup::bEMailAuthenticationRequired)
        .Add("b", "EMailSecureConnection", &clsT_Setup::bEMailSecureConnection)
        .Add("s", "EMailSecureConnectionType", &clsT_Setup::sEMailSecureConnectionType)
        .Add("s", "EMailUserName", &clsT_Setup::sEMailUserName)
        // The column carries the sealed form; the plain password is not a mapped field.
        .Add("s", "EMailPassword", &clsT_Setup::mStoredPassword)
        .Add("s", "AlarmEnterSubject", &clsT_Setup::sAlarmEnterSubject)
        .Add("s", "AlarmEnterMessage", &clsT_Setup::sAlarmEnterMessage)
        .Add("s", "AlarmExitSubject", &clsT_Setup::sAlarmExitSubject)
        .Add("s", "AlarmExitMessage", &clsT_Setup::sAlarmExitMessage)
        .Add("s", "WarningEnterSubject", &clsT_Setup::sWarningEnterSubject)
        .Add("s", "WarningEnterMessage", &clsT_Setup::sWarningEnterMessage)
        .Add("s", "WarningExitSubject", &clsT_Setup::sWarningExitSubject)
        .Add("s", "WarningExitMessage", &clsT_Setup::sWarningExitMessage)
        .Add("s", "CautionEnterSubject", &clsT_Setup::sCautionEnterSubject)
        .Add("s", "CautionEnterMessage", &clsT_Setup::sCautionEnterMessage)
        .Add("s", "CautionExitSubject", &clsT_Setup::sCautionExitSubject)
        .Add("s", "CautionExitMessage", &clsT_Setup::sCautionExitMessage)
        .Add("s", "FailureEnterSubject", &clsT_Setup::sFailureEnterSubject)
        .Add("s", "FailureEnterMessage", &clsT_Setup::sFailureEnterMessage)
        .Add("s", "FailureExitSubject", &clsT_Setup::sFailureExitSubject)
        .Add("s", "FailureExitMessage", &clsT_Setup::sFailureExitMessage)
        .Add("s", "AlarmStateSubject", &clsT_Setup::sAlarmStateSubject)
        .Add("s", "AlarmStateMessage", &clsT_Setup::sAlarmStateMessage)
        .Add("s", "AlarmEnterMessage_Short", &clsT_Setup::sAlarmEnterMessage_Short)
        .Add("s", "AlarmExitMessage_Short", &clsT_Setup::sAlarmExitMessage_Short)
        .Add("s", "WarningEnterMessage_Short", &clsT_Setup::sWarningEnterMessage_Short)
        .Add("s", "WarningExitMessage_Short", &clsT_Setup::sWarningExitMessage_Short)
        .Add("s", "CautionEnterMessage_Short", &clsT_Setup::sCautionEnterMessage_Short)
        .Add("s", "CautionExitMessage_Short", &clsT_Setup::sCautionExitMessage_Short)
        .Add("s", "FailureEnterMessage_Short", &clsT_Setup::sFailureEnterMessage_Short)
        .Add("s", "FailureExitMessage_Short", &clsT_Setup::sFailureExitMessage_Short)
        .Add("s", "AlarmStateMessage_Short", &clsT_Setup::sAlarmStateMessage_Short);
}

std::unique_ptr<clsT_Setup> clsT_Setup::Get(Secret secret) {
    SQLiteDatabase& db = *checked(gDB().get(), "data file connection");
    auto setup = std::make_unique<clsT_Setup>();
    setup->mLeaveSealed = secret == Secret::LeaveSealed;
    gFullReadCount.fetch_add(1);
    {
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db, kSelectSql);
        // A row another program left that cannot be read is passed over, as stored; a setup
        // saved since then follows it.
        bool read = false;
        for (; !rs.AfterLastRow() && !read; rs.MoveNext())
            read = setup->ReadReadable(rs);
        if (read)
            PXR_Debug::Assert(rs.AfterLastRow(), QStringLiteral("EMail Setup is not correct."));
    }
    PXR_ActiveRecord::UnreadableRows::Tell();
    // Logged once the query is done, so the log row is not written under a running read.
    if (setup->mPasswordUnreadable)
        ReportUnreadable(setup->mStoredPassword);
    return setup;
}

qint64 clsT_Setup::FullReadCount() {
    return gFullReadCount.load();
}

clsT_Setup::ServerSettings clsT_Setup::GetServerSettings() {
    SQLiteDatabase& db = *checked(gDB().get(), "data file connection");
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db, kSelectServerSql);
    if (rs.AfterLastRow())
        return {}; // as an empty record reads
    // Only the port and the key are integers: a row whose port cannot be read is left out, as
    // Get leaves it out; when no row can be read, the first tells which setting stops the e-mail.
    QString unreadable = PXR_ActiveRecord::UnreadableInteger(rs, 5, true);
    if (!unreadable.isNull()) {
        ServerSettings first = ServerSettingsOf(rs, false);
        first.unreadable = QStringLiteral("Port");
        first.unreadableReason = unreadable;
        for (rs.MoveNext(); !rs.AfterLastRow(); rs.MoveNext())
            if (PXR_ActiveRecord::UnreadableInteger(rs, 5, true).isNull())
                return ServerSettingsOf(rs);
        return first;
    }
    return ServerSettingsOf(rs);
}

clsT_Setup::ServerSettings clsT_Setup::ServerSettingsOf(const RecordSet& rs, bool portReadable) {
    ServerSettings server;
    server.enabled = RecordBoolean(rs, 1);
    server.testMode = RecordBoolean(rs, 2);
    server.fromAddress = rs.StringValue(3);
    server.server = rs.StringValue(4);
    // As the record reads it too: a real is rounded there, not cut.
    server.port = portReadable ? PXR_ActiveRecord::IntegerOfColumn(rs, 5) : 0;
    server.authenticationRequired = RecordBoolean(rs, 6);
    server.secureConnection = RecordBoolean(rs, 7);
    server.userName = rs.StringValue(8);
    server.hasPassword = rs.BooleanValue(9);
    return server;
}

void clsT_Setup::CreateTable() {
    Schema::CreateSetup(*checked(gDB().get(), "data file connection"));
}

void clsT_Setup::ReadRecord(const RecordSet& recordSet) {
    clsActiveRecord::ReadRecord(recordSet);
    mPasswordUnreadable = false;
    mPasswordLeftSealed = false;
    if (!SecretProtector::IsProtected(mStoredPassword)) {
        sEMailPassword = mStoredPassword; // an older file's plain value
        return;
    }
    if (mLeaveSealed) {
        sEMailPassword.clear();
        mPasswordLeftSealed = true;
        return;
    }
    if (const std::optional<QString> plain = SecretProtector::Unprotect(mStoredPassword)) {
        sEMailPassword = *plain;
        return;
    }
    sEMailPassword.clear();
    mPasswordUnreadable = true;
}

void clsT_Setup::BeforeSave() {
    if (sEMailPassword.isEmpty()) {
        // A sealed password nobody could read, or nobody opened, stays as it is until a new
        // one is typed.
        if (!mPasswordUnreadable && !mPasswordLeftSealed)
            mStoredPassword.clear();
        return;
    }
    mPasswordUnreadable = false;
    mPasswordLeftSealed = false;
    // Sealing again gives another text each time; an unchanged password keeps its column,
    // so an unchanged record is not written.
    if (SecretProtector::IsProtected(mStoredPassword)) {
        const std::optional<QString> current = SecretProtector::Unprotect(mStoredPassword);
        if (current && *current == sEMailPassword)
            return;
    }
    mStoredPassword = SecretProtector::Protect(sEMailPassword);
}

void clsT_Setup::BeforeCreate() {
    ResetMessagesToDefault();
}

void clsT_Setup::GetMessage(qint64 kind, QString& subject, QString& message, QString& shortMessage) const {
    const QString* fields[3] = {};
    switch (kind) {
    case AlarmEnter:
        fields[0] = &sAlarmEnterSubject, fields[1] = &sAlarmEnterMessage,
        fields[2] = &sAlarmEnterMessage_Short;
        break;
    case WarningEnter:
        fields[0] = &sWarningEnterSubject, fields[1] = &sWarningEnterMessage,
        fields[2] = &sWarningEnterMessage_Short;
        break;
    case CautionEnter:
        fields[0] = &sCautionEnterSubject, fields[1] = &sCautionEnterMessage,
        fields[2] = &sCautionEnterMessage_Short;
        break;
    case FailureEnter:
        fields[0] = &sFailureEnterSubject, fields[1] = &sFailureEnterMessage,
        fields[2] = &sFailureEnterMessage_Short;
        break;
    case AlarmExit:
        fields[0] = &sAlarmExitSubject, fields[1] = &sAlarmExitMessage, fields[2] = &sAlarmExitMessage_Short;
        break;
    case WarningExit:
        fields[0] = &sWarningExitSubject, fields[1] = &sWarningExitMessage,
        fields[2] = &sWarningExitMessage_Short;
        break;
    case CautionExit:
        fields[0] = &sCautionExitSubject, fields[1] = &sCautionExitMessage,
        fields[2] = &sCautionExitMessage_Short;
        break;
    case FailureExit:
        fields[0] = &sFailureExitSubject, fields[1] = &sFailureExitMessage,
        fields[2] = &sFailureExitMessage_Short;
        break;
    default:
        return; // the alarm-state kind has its own operation; others have no templates
    }
    subject = *fields[0];
    message = *fields[1];
    shortMessage = *fields[2];
}

void clsT_Setup::GetAlarmStateMessage(QString& subject, QString& message, QString& shortMessage) const {
    subject = sAlarmStateSubject;
    message = sAlarmStateMessage;
    shortMessage = sAlarmStateMessage_Short;
}

} // namespace gDataFile
