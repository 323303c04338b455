/*
 * Exercises the recipient record from its defaults and validation messages to saving, listing,
 * finding and deleting rows. The validation cases work on objects in memory, while the storage
 * tests put rows in with store() and read them back through the record class or, for single
 * columns, through plain SQL in cell(). The list sizes and the first setup check count on each
 * test starting with no recipients in t_userprofiles.
 */
#include "DataFileFixture.h"

#include "datafile/clsT_UserProfile.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_ValidationErrors.h"
#include "records/PXR_Database.h"

#include <functional>

using gDataFile::clsT_UserProfile;

namespace {

class UserProfileTest : public DataFileFixture {
protected:
    // Stores a recipient with the address, after the edit, and returns its id.
    qint64 store(const QString& address, const std::function<void(clsT_UserProfile&)>& edit = {}) {
        clsT_UserProfile p;
        p.sEmail = address;
        // An empty std::function tests false here; calling one would throw std::bad_function_call.
        if (edit)
            edit(p);
        p.Save();
        return p.iUserProfile_ID;
    }
    // Keeps the order of the list, so callers can check sorting as well as content.
    QStringList addresses(const gDataFile::UserProfiles& list) {
        QStringList out;
        for (const auto& p : list)
            out << p->sEmail;
        return out;
    }
    QVariant cell(const QString& sql, const QVariantList& values = {}) {
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db(), sql, values);
        // Columns count from 1. Without a row the result is an invalid QVariant, which
        // toLongLong() turns into 0, the same as a stored zero.
        return rs.AfterLastRow() ? QVariant() : rs.Value(1);
    }
};

// Collects into a fresh error list on each call, so the result holds this record's messages alone;
// an empty list means it passed.
QStringList validate(clsT_UserProfile& p) {
    PXR_ActiveRecord::ValidationErrors errors;
    p.Validate(&errors);
    return errors.Errors();
}

TEST_F(UserProfileTest, NewRecipientHasTheDefaultsAndOnlyTheAddressMessage) {
    clsT_UserProfile p;
    EXPECT_TRUE(p.IsNew());
    EXPECT_TRUE(p.sEmail.isEmpty());
    EXPECT_FALSE(p.bUseShortVersion || p.bUseHTML || p.bTestEmail);
    EXPECT_TRUE(p.bAlarmEnter && p.bAlarmExit && p.bWarningEnter && p.bWarningExit && p.bCautionEnter &&
                p.bCautionExit && p.bFailureEnter && p.bFailureExit);
    EXPECT_TRUE(p.bSunday && p.bMOnday && p.bTuesday && p.bWednesday && p.bThursday && p.bFriday &&
                p.bSaturday);
    EXPECT_EQ(p.iAlarmStatusFrequency, 0);
    // Wednesday stands in for the days here: its window runs from 00:00 to 23:59, so the begin is
    // not after the end and only the empty address draws a message.
    EXPECT_EQ(p.iWednesdayBegin, 0);
    EXPECT_EQ(p.iWednesdayBeginMinutes, 0);
    EXPECT_EQ(p.iWednesdayEnd, 23);
    EXPECT_EQ(p.iWednesdayEndMinutes, 59);
    EXPECT_EQ(validate(p), QStringList{"This does not appear to be a valid email address."});
}

struct ValidationCase {
    const char* name;
    const char* address;
    // May be left empty, which keeps the defaults apart from the address.
    std::function<void(clsT_UserProfile&)> edit;
    QStringList expected;
};

class UserProfileValidation : public ::testing::TestWithParam<ValidationCase> {};

// Compares the whole list, so a surplus message or a changed order fails as surely as a missing
// one.
TEST_P(UserProfileValidation, GivesTheMessagesInOrder) {
    clsT_UserProfile p;
    p.sEmail = QString::fromUtf8(GetParam().address);
    if (GetParam().edit)
        GetParam().edit(p);
    EXPECT_EQ(validate(p), GetParam().expected);
}

const QString kAddressMessage = QStringLiteral("This does not appear to be a valid email address.");

// The last three cases pin down the address check: a pattern ending in a plain $ would let one
// trailing line break through, so the match must cover the entire text.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserProfileValidation,
    ::testing::Values(
        ValidationCase{"ValidDefaults", "a@b.com", {}, {}},
        ValidationCase{"AddressAndTwoDaysInDayOrder",
                       "not an address",
                       [](clsT_UserProfile& p) {
                           // Saturday is edited before Monday, yet Monday's message is expected
                           // first: the order follows the week, not the edits. 24:00 lies past
                           // 23:59, the last minute of a day.
                           p.iSaturdayBegin = 24;
                           p.iSaturdayBeginMinutes = 0;
                           p.iMondayBegin = 10;
                           p.iMondayEnd = 9;
                       },
                       {kAddressMessage, "Monday Begin and End times appears to be wrong.",
                        "Saturday Begin and End times appears to be wrong."}},
        ValidationCase{"OneMinuteBackwards",
                       "a@b.com",
                       [](clsT_UserProfile& p) {
                           // With equal hours only the minutes decide: 10:30 is minute 630 and
                           // 10:29 is minute 629. A comparison of hours alone would miss this.
                           p.iSundayBegin = p.iSundayEnd = 10;
                           p.iSundayBeginMinutes = 30;
                           p.iSundayEndMinutes = 29;
                       },
                       {"Sunday Begin and End times appears to be wrong."}},
        ValidationCase{"EqualStartAndEndPass",
                       "a@b.com",
                       [](clsT_UserProfile& p) {
                           // The boundary of the same rule: minute 630 to minute 630 is accepted.
                           p.iSundayBegin = p.iSundayEnd = 10;
                           p.iSundayBeginMinutes = p.iSundayEndMinutes = 30;
                       },
                       {}},
        ValidationCase{"DayOffIsNotChecked",
                       "a@b.com",
                       [](clsT_UserProfile& p) {
                           p.bSunday = false;
                           p.iSundayBegin = 20;
                           p.iSundayEnd = 1;
                       },
                       {}},
        ValidationCase{"MondayFlagIsTheCapitalOField",
                       "a@b.com",
                       [](clsT_UserProfile& p) {
                           // Monday and Friday get the same reversed hours. Friday's message
                           // proves those hours are refused, so Monday's silence comes from its
                           // flag.
                           p.bMOnday = false;
                           p.iMondayBegin = 20;
                           p.iMondayEnd = 1;
                           p.iFridayBegin = 20;
                           p.iFridayEnd = 1;
                       },
                       {"Friday Begin and End times appears to be wrong."}},
        ValidationCase{"TrailingLineBreak", "a@b.com\n", {}, {kAddressMessage}},
        ValidationCase{"Apostrophe", "o'brien@b.com", {}, {kAddressMessage}},
        ValidationCase{"SqlLookingText", "x@y.com'); DELETE FROM t_userprofiles; --", {}, {kAddressMessage}}),
    [](const ::testing::TestParamInfo<ValidationCase>& caseInfo) {
        // GoogleTest builds the test's name from this, so case names must be unique and free of
        // spaces and punctuation.
        return std::string(caseInfo.param.name);
    });

TEST_F(UserProfileTest, EveryFieldRoundTripsThroughItsColumn) {
    // The values differ from the defaults, so a column that is not written or not read back shows
    // up. Thursday's four numbers differ from each other to reveal swapped columns.
    const qint64 id = store("a@b.com", [](clsT_UserProfile& p) {
        p.bUseShortVersion = p.bUseHTML = p.bTestEmail = true;
        p.bCautionExit = false;
        p.bMOnday = false;
        p.iAlarmStatusFrequency = 15;
        p.iThursdayBegin = 7;
        p.iThursdayBeginMinutes = 45;
        p.iThursdayEnd = 18;
        p.iThursdayEndMinutes = 5;
    });
    // Read by SQL because a wrong column name used for both saving and loading would cancel itself
    // out.
    EXPECT_EQ(cell("SELECT Monday FROM t_userprofiles WHERE userprofile_ID = ?", {id}).toLongLong(), 0);
    EXPECT_EQ(
        cell("SELECT ThursdayEndMinutes FROM t_userprofiles WHERE userprofile_ID = ?", {id}).toLongLong(), 5);

    const auto p = clsT_UserProfile::FindByEMail("a@b.com");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->iUserProfile_ID, id);
    EXPECT_TRUE(p->bUseShortVersion && p->bUseHTML && p->bTestEmail);
    EXPECT_FALSE(p->bCautionExit);
    EXPECT_FALSE(p->bMOnday);
    EXPECT_TRUE(p->bTuesday);
    EXPECT_EQ(p->iAlarmStatusFrequency, 15);
    EXPECT_EQ(p->iThursdayBegin, 7);
    EXPECT_EQ(p->iThursdayBeginMinutes, 45);
    EXPECT_EQ(p->iThursdayEnd, 18);
    EXPECT_EQ(p->iThursdayEndMinutes, 5);
    // Filling the fields from a row must not count as an edit.
    EXPECT_FALSE(p->IsModified());
}

TEST_F(UserProfileTest, ListSortsByteWiseAndBindsItsCondition) {
    store("b@x.com");
    store("B@x.com", [](clsT_UserProfile& p) { p.bTestEmail = true; });
    store("a@x.com", [](clsT_UserProfile& p) { p.bTestEmail = true; });
    EXPECT_TRUE(clsT_UserProfile::List("EMail = ?", {"nobody@x.com"}).empty());
    // By bytes B is 0x42, a is 0x61 and b is 0x62. Sorting without regard to case would put a
    // first, and the order of insertion was b, B, a.
    EXPECT_EQ(addresses(clsT_UserProfile::List()), (QStringList{"B@x.com", "a@x.com", "b@x.com"}));
    EXPECT_EQ(addresses(clsT_UserProfile::List("TestEmail = ?", {true})),
              (QStringList{"B@x.com", "a@x.com"}));
}

TEST_F(UserProfileTest, FindByEMailNeedsExactlyOneExactMatch) {
    store("Case@x.com");
    store("twice@x.com");
    store("twice@x.com");
    // Validate refuses an apostrophe, but Save stores this address all the same. Both kinds of
    // quote would end a literal if the text were pasted into the SQL.
    const QString awkward = QStringLiteral("o'brien\"); DELETE FROM t_userprofiles; --@x.com");
    store(awkward);

    EXPECT_FALSE(clsT_UserProfile::FindByEMail("case@x.com"));
    EXPECT_TRUE(clsT_UserProfile::FindByEMail("Case@x.com"));
    // Two rows match, and the lookup returns nothing rather than choosing one.
    EXPECT_FALSE(clsT_UserProfile::FindByEMail("twice@x.com"));
    EXPECT_FALSE(clsT_UserProfile::FindByEMail(" Case@x.com"));
    const auto found = clsT_UserProfile::FindByEMail(awkward);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sEmail, awkward);
    // One Case, two twice and the awkward one make four: the DELETE inside the address was never
    // run.
    EXPECT_EQ(clsT_UserProfile::List().size(), 4u);
}

TEST_F(UserProfileTest, UsableSetupNeedsAnEventOrRemindersOnSomeDay) {
    EXPECT_FALSE(clsT_UserProfile::HaveAValidUseSetup());

    auto noDays = [](clsT_UserProfile& p) {
        p.bSunday = p.bMOnday = p.bTuesday = p.bWednesday = p.bThursday = p.bFriday = p.bSaturday = false;
    };
    auto noEvents = [](clsT_UserProfile& p) {
        p.bAlarmEnter = p.bAlarmExit = p.bWarningEnter = p.bWarningExit = false;
        p.bCautionEnter = p.bCautionExit = p.bFailureEnter = p.bFailureExit = false;
    };
    // This one has its events but no day, the next has its days but neither events nor reminders;
    // each half alone is not enough.
    store("nodays@x.com", noDays);
    store("nothing@x.com", noEvents);
    EXPECT_FALSE(clsT_UserProfile::HaveAValidUseSetup());

    store("reminders@x.com", [&](clsT_UserProfile& p) {
        noEvents(p);
        noDays(p);
        // Must follow noDays, which would clear it again. The two unusable recipients are still
        // stored, so one usable recipient is enough.
        p.bTuesday = true;
        p.iAlarmStatusFrequency = 5;
    });
    EXPECT_TRUE(clsT_UserProfile::HaveAValidUseSetup());
}

TEST_F(UserProfileTest, RemoveAllTakesPartInTheOpenTransaction) {
    clsT_UserProfile::RemoveAll();
    store("a@x.com");
    store("b@x.com");

    PXR_ActiveRecord::BeginTransaction();
    clsT_UserProfile::RemoveAll();
    // The deletion is visible inside the transaction, and the rollback then brings both rows back;
    // a RemoveAll that committed by itself would leave none.
    EXPECT_TRUE(clsT_UserProfile::List().empty());
    PXR_ActiveRecord::RollbackTransaction();
    EXPECT_EQ(clsT_UserProfile::List().size(), 2u);

    clsT_UserProfile::RemoveAll();
    EXPECT_TRUE(clsT_UserProfile::List().empty());
}

} // namespace
