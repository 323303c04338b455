/*
 * Checks how the single t_setup row is first filled, and how mail settings kept by an older
 * program in the preferences move into it. InitData acts only while the table is empty. If one of
 * the two old switches is on it copies the server settings into the new row, and only after that
 * turns the switches off, removes the old password and saves the preferences. The tests empty the
 * table, prepare the preferences, run InitData and then look at the row, the preferences in memory
 * and the files on disk. The final test goes through the same path from a closed data file, as a
 * start of the program does.
 */
#include "DataFileFixture.h"

#include "core/RuntimeException.h"
#include "datafile/SecretProtector.h"
#include "datafile/clsT_Setup.h"
#include "datafile/gDataFile.h"
#include "prefs/Preferences.h"
#include "support/HandWrittenPreferences.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

using gDataFile::clsT_Setup;

namespace {

class SetupInitDataTest : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        // The open made the row; each test starts from the empty table of a new data file.
        db().SQLExecute(QStringLiteral("DELETE FROM t_setup"));
        // Preferences are shared by the whole process, so keys set by an earlier test would
        // otherwise start a migration here.
        Preferences::Reset();
    }
    qint64 SetupRows() {
        return db().SQLSelect(QStringLiteral("SELECT COUNT(*) FROM t_setup")).IntegerValue(1);
    }
    // An absent file and an empty one both give an empty array, so a test that needs the file
    // asserts on its content first.
    static QByteArray PreferencesFile() {
        QFile file(Preferences::GetPreferenceFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Sets the old keys in memory only; a test that wants them on disk calls Save afterwards. The
    // odd spelling of the port key has to stay, since the migration looks for exactly that key.
    static void SetLegacyServer() {
        Preferences::setBooleanValue(QStringLiteral("EMailEnabled"), true);
        Preferences::setStringValue(QStringLiteral("EMailServer"), QStringLiteral("smtp.x"));
        Preferences::setIntegerValue(QStringLiteral("EMailEMailPort"), 25);
        Preferences::setIntegerValue(QStringLiteral("EMailAuthentication"), 2);
        Preferences::setStringValue(QStringLiteral("EMailFromAddress"), QStringLiteral("station@x"));
        Preferences::setStringValue(QStringLiteral("EMailUserName"), QStringLiteral("user"));
        Preferences::setStringValue(QStringLiteral("EMailPassword"), QStringLiteral("old-Secret"));
        Preferences::setBooleanValue(QStringLiteral("Secure"), true);
        Preferences::setStringValue(QStringLiteral("EMailConnectionType"), QStringLiteral("TLS v1.2"));
    }
};

TEST_F(SetupInitDataTest, OldServerSettingsMoveIntoTheRowAndTheSwitchesGoOffAfterwards) {
    SetLegacyServer();
    // Puts the password on disk in plain text, so that the later checks really show its removal
    // from the file and the backup.
    Preferences::Save(); // the older program's preferences file
    clsT_Setup::InitData();
    ASSERT_EQ(SetupRows(), 1);
    auto setup = clsT_Setup::Get();
    EXPECT_TRUE(setup->bEMailEnabled);
    EXPECT_FALSE(setup->bEMailTestMode);
    EXPECT_EQ(setup->sEMailServer, QStringLiteral("smtp.x"));
    EXPECT_EQ(setup->iEMailPort, 25);
    // The old setting was a number, here 2, and becomes a yes or no in the row.
    EXPECT_TRUE(setup->bEMailAuthenticationRequired);
    EXPECT_EQ(setup->sEMailFromAddress, QStringLiteral("station@x"));
    EXPECT_EQ(setup->sEMailUserName, QStringLiteral("user"));
    // The member gives the readable password, while the text kept for the table is the protected
    // form checked on the next line.
    EXPECT_EQ(setup->sEMailPassword, QStringLiteral("old-Secret"));
    EXPECT_TRUE(gDataFile::SecretProtector::IsProtected(setup->StoredPasswordText()));
    EXPECT_TRUE(setup->bEMailSecureConnection);
    EXPECT_EQ(setup->sEMailSecureConnectionType, QStringLiteral("TLS v1.2"));
    // Message texts have no old counterpart among these keys; the new row gets the built-in
    // defaults.
    EXPECT_EQ(setup->sAlarmEnterSubject, QStringLiteral("Kestrow Alarm"));
    EXPECT_EQ(setup->sAlarmStateMessage_Short, clsT_Setup::kDefaultShortAlarmStateMessage());

    // Reading with a default of true shows that false is really stored; a key that was merely
    // removed would return true.
    EXPECT_FALSE(Preferences::BooleanValue(QStringLiteral("EMailEnabled"), true));
    EXPECT_FALSE(Preferences::BooleanValue(QStringLiteral("TestEmailsEnabled"), true));
    // The password key is gone altogether, so the default comes back.
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("EMailPassword"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    const QByteArray saved = PreferencesFile();
    ASSERT_FALSE(saved.isEmpty()) << "the preferences were saved";
    EXPECT_FALSE(saved.contains("old-Secret"));
    // Saving keeps a backup of the preferences. Clearing only the main file would leave the old
    // password readable there.
    QFile backup(Preferences::GetBackupFile());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_FALSE(backup.readAll().contains("old-Secret")) << "nor in the backup";
    EXPECT_TRUE(saved.contains("smtp.x")) << "other old keys stay";

    // A second run only counts.
    Preferences::setBooleanValue(QStringLiteral("EMailEnabled"), true);
    clsT_Setup::InitData();
    EXPECT_EQ(SetupRows(), 1);
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("EMailEnabled"), false));
}

TEST_F(SetupInitDataTest, TestModeAloneStartsTheMigration) {
    // Either switch starts the move. The plain one was never set, so the row has test mode on and
    // sending off.
    Preferences::setBooleanValue(QStringLiteral("TestEmailsEnabled"), true);
    Preferences::setStringValue(QStringLiteral("EMailServer"), QStringLiteral("t.x"));
    clsT_Setup::InitData();
    auto setup = clsT_Setup::Get();
    EXPECT_FALSE(setup->bEMailEnabled);
    EXPECT_TRUE(setup->bEMailTestMode);
    EXPECT_EQ(setup->sEMailServer, QStringLiteral("t.x"));
    EXPECT_FALSE(Preferences::BooleanValue(QStringLiteral("TestEmailsEnabled"), true));
}

TEST_F(SetupInitDataTest, WithoutTheSwitchesTheRowIsEmptyAndThePreferencesAreNotWritten) {
    Preferences::setStringValue(QStringLiteral("EMailServer"), QStringLiteral("ignored"));
    Preferences::setStringValue(QStringLiteral("EMailPassword"), QStringLiteral("kept"));
    // The row is made all the same, but without the old server or password, because neither switch
    // is on.
    clsT_Setup::InitData();
    auto setup = clsT_Setup::Get();
    // A positive id shows that the row was stored and is not just an object with defaults.
    EXPECT_GT(setup->iEMailSetup_ID, 0);
    EXPECT_FALSE(setup->bEMailEnabled);
    EXPECT_EQ(setup->sEMailServer, QString());
    EXPECT_EQ(setup->iEMailPort, 0);
    EXPECT_EQ(setup->sEMailPassword, QString());
    EXPECT_EQ(setup->sCautionEnterSubject, QStringLiteral("Kestrow Caution"));
    // The file never existed in this test, so its absence proves that InitData did not save the
    // preferences.
    EXPECT_FALSE(QFileInfo::exists(Preferences::GetPreferenceFile()));
}

struct LegacyValueCase {
    const char* what;
    // Puts one old value into the preferences after the reset; the two fields below are what the
    // row must hold afterwards.
    std::function<void()> store;
    bool authentication;
    qint64 port;
};

TEST_F(SetupInitDataTest, OldValuesOfAnotherTypeGiveTheDefaults) {
    // An integer above 0 means authentication is required; 0 and -3 do not. The type counts too:
    // the text "2" gives false, and a port kept as 25.0 or "25" gives 0, as only a stored integer
    // is taken.
    const LegacyValueCase cases[] = {
        {"auth 1", [] { Preferences::setIntegerValue(QStringLiteral("EMailAuthentication"), 1); }, true, 0},
        {"auth 0", [] { Preferences::setIntegerValue(QStringLiteral("EMailAuthentication"), 0); }, false, 0},
        {"auth -3", [] { Preferences::setIntegerValue(QStringLiteral("EMailAuthentication"), -3); }, false,
         0},
        {"auth text",
         [] { Preferences::setStringValue(QStringLiteral("EMailAuthentication"), QStringLiteral("2")); },
         false, 0},
        {"port double", [] { Preferences::setDoubleValue(QStringLiteral("EMailEMailPort"), 25.0); }, false,
         0},
        {"port text",
         [] { Preferences::setStringValue(QStringLiteral("EMailEMailPort"), QStringLiteral("25")); }, false,
         0},
        {"port 465", [] { Preferences::setIntegerValue(QStringLiteral("EMailEMailPort"), 465); }, false, 465},
    };
    for (const LegacyValueCase& c : cases) {
        // InitData does nothing once a row exists, so each case needs the table emptied again.
        db().SQLExecute(QStringLiteral("DELETE FROM t_setup"));
        Preferences::Reset();
        Preferences::setBooleanValue(QStringLiteral("EMailEnabled"), true);
        c.store();
        clsT_Setup::InitData();
        auto setup = clsT_Setup::Get();
        EXPECT_EQ(setup->bEMailAuthenticationRequired, c.authentication) << c.what;
        EXPECT_EQ(setup->iEMailPort, c.port) << c.what;
    }
}

// An old port written by hand moves only when it is wholly a number: "25x" leaves the port
// unset, which the e-mail engine reports, rather than sending to port 25.
TEST_F(SetupInitDataTest, AnOldPortThatIsNotWhollyANumberIsNotTaken) {
    // Spaces around the digits are allowed, but trailing letters or a fraction make the whole
    // value count as no port; "465.5" is not cut to 465.
    const struct {
        const char* element;
        qint64 port;
    } cases[] = {
        {"<integer>465</integer>", 465},
        {"<integer> 465 </integer>", 465},
        {"<integer>25x</integer>", 0},
        {"<integer>465.5</integer>", 0},
        {"<integer>abc</integer>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        db().SQLExecute(QStringLiteral("DELETE FROM t_setup"));
        loadHandWrittenPreference(QStringLiteral("EMailEMailPort"), c.element);
        // Set after the load, so that the switch is on whatever the loaded preferences contain.
        Preferences::setBooleanValue(QStringLiteral("EMailEnabled"), true);
        clsT_Setup::InitData();
        EXPECT_EQ(clsT_Setup::Get()->iEMailPort, c.port);
    }
}

TEST_F(SetupInitDataTest, AFailedInsertLeavesThePreferencesAsTheyWere) {
    SetLegacyServer();
    Preferences::Save();
    // Kept for a byte-by-byte comparison: after a failure the file must not merely still hold the
    // password but be entirely unchanged.
    const QByteArray before = PreferencesFile();
    ASSERT_TRUE(before.contains("old-Secret"));
    // Refuses the insert as a full disk would, at the point where the old settings have been read
    // but not yet stored.
    db().SQLExecute(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON t_setup BEGIN "
                                   "SELECT RAISE(ABORT, 'database or disk is full'); END"));

    EXPECT_THROW(clsT_Setup::InitData(), RuntimeException);
    EXPECT_EQ(SetupRows(), 0);
    // The switches and the password may be cleared only once the row is stored. In the other order
    // a failed insert would lose the only copy of the mail settings.
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("EMailEnabled"), false));
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("EMailPassword"), QString()),
              QStringLiteral("old-Secret"));
    EXPECT_EQ(PreferencesFile(), before);

    // The next open finds everything still there and migrates.
    db().SQLExecute(QStringLiteral("DROP TRIGGER full"));
    // Because nothing was cleared, a plain second run completes the move and then removes the
    // password from the file.
    clsT_Setup::InitData();
    EXPECT_EQ(clsT_Setup::Get()->sEMailServer, QStringLiteral("smtp.x"));
    EXPECT_FALSE(PreferencesFile().contains("old-Secret"));
}

TEST_F(SetupInitDataTest, OpeningTheDataFileRunsTheMigration) {
    SetLegacyServer();
    // The data file is already open and its setup row was deleted in SetUp; calling dbOpen again
    // still runs the migration.
    ASSERT_TRUE(gDataFile::dbOpen());
    EXPECT_EQ(SetupRows(), 1);
    EXPECT_EQ(clsT_Setup::Get()->sEMailServer, QStringLiteral("smtp.x"));
    // With the row in place a further open adds none.
    ASSERT_TRUE(gDataFile::dbOpen());
    EXPECT_EQ(SetupRows(), 1);
}

} // namespace

namespace {

// Leaves opening the data file to the test, which has to load the preferences first; the other
// fixture would already have made the row.
class SetupStartupTest : public DataFileClosedFixture {};

// What start-up does: load the preferences file, then open the data file.
TEST_F(SetupStartupTest, AStartWithAnOlderProgramsPreferencesMovesTheMailServerOnce) {
    Preferences::setBooleanValue(QStringLiteral("EMailEnabled"), true);
    Preferences::setStringValue(QStringLiteral("EMailServer"), QStringLiteral("smtp.x"));
    Preferences::setIntegerValue(QStringLiteral("EMailEMailPort"), 25);
    Preferences::setIntegerValue(QStringLiteral("EMailAuthentication"), 2);
    Preferences::setStringValue(QStringLiteral("EMailPassword"), QStringLiteral("on-disk-secret"));
    Preferences::Save();
    // Forgets the values in memory, so whatever the migration finds must have come from the file
    // through Load.
    Preferences::Reset();

    Preferences::Load();
    // Load has to come first: opening with empty preferences would make a row without the server,
    // and that row would block any later migration.
    ASSERT_TRUE(gDataFile::dbOpen());
    auto setup = clsT_Setup::Get();
    EXPECT_TRUE(setup->bEMailEnabled);
    EXPECT_EQ(setup->sEMailServer, QStringLiteral("smtp.x"));
    EXPECT_EQ(setup->iEMailPort, 25);
    EXPECT_TRUE(setup->bEMailAuthenticationRequired);
    EXPECT_EQ(setup->sEMailPassword, QStringLiteral("on-disk-secret"));

    // The next start finds the switches off on disk and the row in place: nothing moves again.
    gDataFile::ResetForTesting();
    Preferences::Reset();
    Preferences::Load();
    EXPECT_FALSE(Preferences::BooleanValue(QStringLiteral("EMailEnabled"), true));
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("EMailPassword"), QStringLiteral("none")),
              QStringLiteral("none"));
    ASSERT_TRUE(gDataFile::dbOpen());
    EXPECT_EQ(rowCount(QStringLiteral("t_setup")), 1);
    // The password is readable after reopening too, so it now comes from the protected text in the
    // table alone.
    EXPECT_EQ(clsT_Setup::Get()->sEMailPassword, QStringLiteral("on-disk-secret"));
}

} // namespace
