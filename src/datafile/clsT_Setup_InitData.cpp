// The setup row's creation, with the server settings of the older preferences layout.

#include "datafile/clsT_Setup.h"

#include "datafile/gDataFile.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

namespace gDataFile {

namespace {

const QString kSetupCountSql = QStringLiteral("SELECT COUNT(*) FROM t_setup");

const QString kEnabledKey = QStringLiteral("EMailEnabled");
const QString kTestModeKey = QStringLiteral("TestEmailsEnabled");
const QString kPasswordKey = QStringLiteral("EMailPassword");

void TakeLegacyServerSettings(clsT_Setup& setup) {
    setup.bEMailEnabled = Preferences::BooleanValue(kEnabledKey, false);
    setup.bEMailTestMode = Preferences::BooleanValue(kTestModeKey, false);
    setup.sEMailFromAddress = Preferences::StringValue(QStringLiteral("EMailFromAddress"), QString());
    setup.sEMailServer = Preferences::StringValue(QStringLiteral("EMailServer"), QString());
    // Unset rather than what a hand-written "25x" begins with; the e-mail engine reports it.
    setup.iEMailPort = Preferences::WholeIntegerValue(QStringLiteral("EMailEMailPort")).value_or(0);
    setup.bEMailAuthenticationRequired =
        Preferences::IntegerValue(QStringLiteral("EMailAuthentication"), 0) > 0;
    setup.sEMailUserName = Preferences::StringValue(QStringLiteral("EMailUserName"), QString());
    setup.sEMailPassword = Preferences::StringValue(kPasswordKey, QString());
    setup.bEMailSecureConnection = Preferences::BooleanValue(QStringLiteral("Secure"), false);
    setup.sEMailSecureConnectionType =
        Preferences::StringValue(QStringLiteral("EMailConnectionType"), QString());
}

} // namespace

void clsT_Setup::InitData() {
    SQLiteDatabase& db = *checked(gDB().get(), "data file connection");
    {
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db, kSetupCountSql);
        if (!rs.AfterLastRow() && rs.IntegerValue(1) != 0)
            return;
    }
    clsT_Setup setup;
    const bool migrate =
        Preferences::BooleanValue(kEnabledKey, false) || Preferences::BooleanValue(kTestModeKey, false);
    if (migrate)
        TakeLegacyServerSettings(setup);
    // The row first: were the switches turned off before it is stored, a failed insert
    // would lose the old settings for good. The creation handler gives it the default templates.
    setup.Save();
    if (!migrate)
        return;
    Preferences::setBooleanValue(kEnabledKey, false);
    Preferences::setBooleanValue(kTestModeKey, false);
    // The data file has the password now, sealed; no preferences file may keep it in the clear.
    // A save turns the previous file into the backup, so the second save is what replaces the
    // backup that still held the password.
    Preferences::Remove(kPasswordKey);
    Preferences::Save();
    Preferences::Save();
}

} // namespace gDataFile
