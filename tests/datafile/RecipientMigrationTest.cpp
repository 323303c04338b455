#include "DataFileFixture.h"

#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/gDataFile.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"

#include <map>
#include <string>

using gDataFile::clsT_UserProfile;

namespace {

const QString kMarker = QStringLiteral("ImportedEMailPrefs");

// What a stored recipient subscribes to, as "AlarmEnter,CautionExit".
std::string events(const clsT_UserProfile& p) {
    QStringList out;
    if (p.bAlarmEnter)
        out << "AlarmEnter";
    if (p.bWarningEnter)
        out << "WarningEnter";
    if (p.bCautionEnter)
        out << "CautionEnter";
    if (p.bAlarmExit)
        out << "AlarmExit";
    if (p.bWarningExit)
        out << "WarningExit";
    if (p.bCautionExit)
        out << "CautionExit";
    if (p.bFailureEnter)
        out << "FailureEnter";
    if (p.bFailureExit)
        out << "FailureExit";
    return out.join(',').toStdString();
}

class MigrationTest : public DataFileFixture {
protected:
    // The open has already run the move with no lists; each test starts a fresh one.
    void SetUp() override {
        DataFileFixture::SetUp();
        Preferences::setBooleanValue(kMarker, false);
    }
    std::map<std::string, std::string> stored() {
        std::map<std::string, std::string> out;
        for (const auto& p : clsT_UserProfile::List())
            out[p->sEmail.toStdString()] = events(*p);
        return out;
    }
    qint64 rows() {
        return PXR_Database::SQLSelectRaiseOnError(db(), "SELECT COUNT(*) FROM t_userprofiles")
            .IntegerValue(1);
    }
    bool markerInFile() {
        Preferences::Reset();
        Preferences::Load();
        return Preferences::BooleanValue(kMarker, false);
    }
};

TEST_F(MigrationTest, OneRecipientPerAddressWithTheFlagsOfItsLists) {
    Preferences::setStringValue("RecipientsAlarmEnter", "A@x.com,,b@y.com,  ");
    Preferences::setStringValue("RecipientsCautionExit", "a@x.com");
    Preferences::setStringValue("RecipientsSystemFailure", "b@y.com,b@y.com");
    Preferences::setStringValue("RecipientsFailRecovery", " b@y.com");

    clsT_UserProfile::ImportUserPreferences();

    EXPECT_EQ(stored(), (std::map<std::string, std::string>{{" b@y.com", "FailureExit"},
                                                            {"A@x.com", "AlarmEnter,CautionExit"},
                                                            {"b@y.com", "AlarmEnter,FailureEnter"}}));
    const auto a = clsT_UserProfile::FindByEMail("A@x.com");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->bSunday && a->bSaturday);
    EXPECT_EQ(a->iFridayEnd, 23);
    EXPECT_EQ(a->iAlarmStatusFrequency, 0);
    EXPECT_FALSE(a->bUseShortVersion || a->bUseHTML || a->bTestEmail);
    // The marker reaches the preferences file at once, not at the end of the run.
    EXPECT_TRUE(markerInFile());
    EXPECT_EQ(clsT_UserProfile::aroUserProfiles().size(), 3u);
}

TEST_F(MigrationTest, NothingHappensOnceMarked) {
    Preferences::setStringValue("RecipientsAlarmEnter", "a@x.com");
    Preferences::setBooleanValue(kMarker, true);
    clsT_UserProfile::ImportUserPreferences();
    EXPECT_EQ(rows(), 0);

    Preferences::setBooleanValue(kMarker, false);
    clsT_UserProfile::ImportUserPreferences();
    Preferences::setStringValue("RecipientsWarningExit", "c@x.com");
    clsT_UserProfile::ImportUserPreferences();
    EXPECT_EQ(stored(), (std::map<std::string, std::string>{{"a@x.com", "AlarmEnter"}}));
}

TEST_F(MigrationTest, NoListsStillSetsTheMarker) {
    // A list key holding a value of another type is no list.
    Preferences::setIntegerValue("RecipientsWarningEnter", 5);
    Preferences::setBooleanValue("RecipientsAlarmExit", true);
    clsT_UserProfile::ImportUserPreferences();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(Preferences::BooleanValue(kMarker, false));
    // Nothing was moved, so nothing could be moved twice: the file waits for the next save.
    EXPECT_FALSE(markerInFile());
}

// A crash after the commit and before the marker reached the file runs the move again on the
// next start: it must not add the addresses a second time.
TEST_F(MigrationTest, RunningAgainWithoutTheMarkerAddsNothing) {
    Preferences::setStringValue("RecipientsAlarmEnter", "A@x.com,b@y.com");
    Preferences::setStringValue("RecipientsCautionExit", "a@x.com");
    clsT_UserProfile::ImportUserPreferences();
    const auto before = stored();

    Preferences::setBooleanValue(kMarker, false);
    clsT_UserProfile::ImportUserPreferences();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(rows(), 2);
}

TEST_F(MigrationTest, AnAddressAlreadyStoredGetsTheFlagsInsteadOfASecondRow) {
    clsT_UserProfile kept;
    kept.sEmail = "Keep@x.com";
    kept.bAlarmEnter = kept.bAlarmExit = kept.bWarningEnter = kept.bWarningExit = false;
    kept.bCautionEnter = kept.bCautionExit = kept.bFailureEnter = kept.bFailureExit = false;
    kept.bTestEmail = true;
    kept.Save();

    Preferences::setStringValue("RecipientsWarningEnter", "keep@x.com");
    clsT_UserProfile::ImportUserPreferences();
    EXPECT_EQ(stored(), (std::map<std::string, std::string>{{"Keep@x.com", "WarningEnter"}}));
    EXPECT_TRUE(clsT_UserProfile::FindByEMail("Keep@x.com")->bTestEmail);
}

TEST_F(MigrationTest, AFailureStoresNothingAndTheNextRunStoresEverythingOnce) {
    Preferences::setStringValue("RecipientsAlarmEnter", "a@x.com,b@y.com");
    Preferences::setStringValue("RecipientsFailRecovery", "a@x.com,refused@x.com");
    db().SQLExecute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON t_userprofiles "
                    "WHEN NEW.EMail = 'refused@x.com' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_FALSE(db().Error());

    clsT_UserProfile::ImportUserPreferences();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(Preferences::BooleanValue(kMarker, false));
    EXPECT_TRUE(clsT_UserProfile::aroUserProfiles().empty());
    EXPECT_EQ(db().TransactionLevel(), 0);

    db().SQLExecute("DROP TRIGGER refuse");
    clsT_UserProfile::ImportUserPreferences();
    EXPECT_EQ(stored(), (std::map<std::string, std::string>{{"a@x.com", "AlarmEnter,FailureExit"},
                                                            {"b@y.com", "AlarmEnter"},
                                                            {"refused@x.com", "FailureExit"}}));
    EXPECT_TRUE(Preferences::BooleanValue(kMarker, false));
}

TEST_F(MigrationTest, GetImportEMailIgnoresLetterCaseAndStartsUnsubscribed) {
    clsT_UserProfile::ImportUserPreferences(); // starts a fresh working set
    clsT_UserProfile* first = clsT_UserProfile::GetImportEMail("Mixed@x.com");
    EXPECT_EQ(events(*first), "");
    EXPECT_TRUE(first->bWednesday);
    EXPECT_TRUE(first->IsNew());
    EXPECT_EQ(clsT_UserProfile::GetImportEMail("mIXED@X.COM"), first);
    EXPECT_NE(clsT_UserProfile::GetImportEMail("other@x.com"), first);
    EXPECT_EQ(rows(), 0);
}

} // namespace

namespace {

// The move as the program meets it: at the end of opening the data file.
class MigrationOnOpenTest : public DataFileClosedFixture {
protected:
    std::map<std::string, std::string> stored() {
        std::map<std::string, std::string> out;
        for (const auto& p : clsT_UserProfile::List())
            out[p->sEmail.toStdString()] = events(*p);
        return out;
    }
    // Preferences as the file of an earlier release holds them.
    void oldPreferences() {
        Preferences::setStringValue("RecipientsAlarmEnter", "A@x.com,,b@y.com");
        Preferences::setStringValue("RecipientsCautionExit", "a@x.com");
        Preferences::Save();
    }
    // A new run of the program: preferences from their file, the data file opened afresh.
    bool restart() {
        gDataFile::ResetForTesting();
        Preferences::Reset();
        Preferences::Load();
        return gDataFile::dbOpen();
    }
};

const std::map<std::string, std::string> kMoved = {{"A@x.com", "AlarmEnter,CautionExit"},
                                                   {"b@y.com", "AlarmEnter"}};

TEST_F(MigrationOnOpenTest, TheFirstOpenMovesTheListsAndLaterOnesWriteNothing) {
    oldPreferences();
    ASSERT_TRUE(restart());
    EXPECT_EQ(stored(), kMoved);
    ASSERT_TRUE(gDataFile::dbOpen()); // the settings dialog opens the file again
    ASSERT_TRUE(restart());
    EXPECT_EQ(stored(), kMoved);
    EXPECT_EQ(rowCount("t_userprofiles"), 2);
}

// The run ends (killed) after the rows were committed but before the marker reached the
// preferences file: the next start finds the lists again and must not store them twice.
TEST_F(MigrationOnOpenTest, AKilledRunDoesNotImportTwice) {
    oldPreferences();
    ASSERT_TRUE(restart());
    Preferences::Reset();
    oldPreferences(); // the file as it was before the marker was saved
    ASSERT_TRUE(restart());
    EXPECT_EQ(stored(), kMoved);
    EXPECT_EQ(rowCount("t_userprofiles"), 2);
}

// Both moves of an earlier release's preferences on the first start: the server settings,
// then the recipient lists.
TEST_F(MigrationOnOpenTest, TheFirstStartMovesTheServerAndTheRecipients) {
    Preferences::setBooleanValue("EMailEnabled", true);
    Preferences::setStringValue("EMailServer", "smtp.x");
    Preferences::setIntegerValue("EMailEMailPort", 25);
    Preferences::setIntegerValue("EMailAuthentication", 2);
    oldPreferences();
    ASSERT_TRUE(restart());
    const auto setup = gDataFile::clsT_Setup::Get();
    EXPECT_EQ(setup->sEMailServer, "smtp.x");
    EXPECT_EQ(setup->iEMailPort, 25);
    EXPECT_TRUE(setup->bEMailAuthenticationRequired);
    EXPECT_EQ(stored(), kMoved);
    ASSERT_TRUE(restart());
    EXPECT_EQ(rowCount("t_setup"), 1);
    EXPECT_EQ(rowCount("t_userprofiles"), 2);
    EXPECT_FALSE(Preferences::BooleanValue("EMailEnabled", true));
    EXPECT_TRUE(Preferences::BooleanValue(kMarker, false));
}

TEST_F(MigrationOnOpenTest, AMarkedPreferencesFileMovesNothingIntoANewDataFile) {
    Preferences::setStringValue("RecipientsAlarmEnter", "a@x.com");
    Preferences::setBooleanValue(kMarker, true);
    Preferences::Save();
    ASSERT_TRUE(restart());
    EXPECT_EQ(rowCount("t_userprofiles"), 0);
}

} // namespace
