/*
 * Holds the mail recipients of t_userprofiles: which events each one hears of, on which weekdays
 * and between which times. Two static tables describe the fields through member pointers, so that
 * validation and the setup test can loop over the weekdays instead of naming them. Reading goes
 * from List through FromRow, which drops rows that cannot be read; the search by address and the
 * setup test both build on List. The connection comes from gDB, which has to be set before any of
 * these queries.
 */
#include "datafile/clsT_UserProfile.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_checks.h"
#include "datafile/DataFileSchema.h"
#include "datafile/clsT_UserProfile_fields.h"
#include "datafile/gDataFile.h"
#include "records/PXR_ActiveRecord_ValidationErrors.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"

namespace gDataFile {

namespace UserProfileFields {

// One entry per weekday with its flag, its four time fields, two SQL conditions and the message
// for a wrong window. Sunday has to stay first, because DayOf computes the index from that order.
// The reference stays valid for the whole run, as the array is static.
const std::array<Day, 7>& Days() {
    using P = Profile;
    static const std::array<Day, 7> days{{
        {"Sunday", &P::bSunday, &P::iSundayBegin, &P::iSundayBeginMinutes, &P::iSundayEnd,
         &P::iSundayEndMinutes, "Sunday = 1", "? BETWEEN SundayBegin AND SundayEnd",
         "Sunday Begin and End times appears to be wrong."},
        {"Monday", &P::bMOnday, &P::iMondayBegin, &P::iMondayBeginMinutes, &P::iMondayEnd,
         &P::iMondayEndMinutes, "Monday = 1", "? BETWEEN MondayBegin AND MondayEnd",
         "Monday Begin and End times appears to be wrong."},
        {"Tuesday", &P::bTuesday, &P::iTuesdayBegin, &P::iTuesdayBeginMinutes, &P::iTuesdayEnd,
         &P::iTuesdayEndMinutes, "Tuesday = 1", "? BETWEEN TuesdayBegin AND TuesdayEnd",
         "Tuesday Begin and End times appears to be wrong."},
        {"Wednesday", &P::bWednesday, &P::iWednesdayBegin, &P::iWednesdayBeginMinutes, &P::iWednesdayEnd,
         &P::iWednesdayEndMinutes, "Wednesday = 1", "? BETWEEN WednesdayBegin AND WednesdayEnd",
         "Wednesday Begin and End times appears to be wrong."},
        {"Thursday", &P::bThursday, &P::iThursdayBegin, &P::iThursdayBeginMinutes, &P::iThursdayEnd,
         &P::iThursdayEndMinutes, "Thursday = 1", "? BETWEEN ThursdayBegin AND ThursdayEnd",
         "Thursday Begin and End times appears to be wrong."},
        {"Friday", &P::bFriday, &P::iFridayBegin, &P::iFridayBeginMinutes, &P::iFridayEnd,
         &P::iFridayEndMinutes, "Friday = 1", "? BETWEEN FridayBegin AND FridayEnd",
         "Friday Begin and End times appears to be wrong."},
        {"Saturday", &P::bSaturday, &P::iSaturdayBegin, &P::iSaturdayBeginMinutes, &P::iSaturdayEnd,
         &P::iSaturdayEndMinutes, "Saturday = 1", "? BETWEEN SaturdayBegin AND SaturdayEnd",
         "Saturday Begin and End times appears to be wrong."},
    }};
    return days;
}

// Qt counts Monday as 1 up to Sunday as 7, while the table starts with Sunday at 0. The remainder
// joins the two: 7 % 7 = 0 gives Sunday, 3 % 7 = 3 gives Wednesday. The argument must not be
// negative.
const Day& DayOf(int qtDayOfWeek) {
    return Days()[std::size_t(qtDayOfWeek % 7)];
}

// Describes the profile's values by member name, column and field, so that code can loop over
// them. The row id and the minute fields are not in this list, although DeclareFields has them; a
// loop over it does not carry the minutes.
const std::array<Value, kValueCount>& Values() {
    using P = Profile;
    // The three helpers set the kind and the one matching pointer together and leave the other two
    // null, so an entry cannot name a kind that its pointer does not fit.
    auto text = [](const char* member, const char* column, QString P::*m) {
        return Value{member, column, Kind::Text, m, nullptr, nullptr};
    };
    auto flag = [](const char* member, const char* column, bool P::*m) {
        return Value{member, column, Kind::Flag, nullptr, m, nullptr};
    };
    auto number = [](const char* member, const char* column, qint64 P::*m) {
        return Value{member, column, Kind::Number, nullptr, nullptr, m};
    };
    // The array length is fixed by kValueCount. Too many entries do not compile, but too few do,
    // and leave entries at the end with null names and pointers; the constant must change along
    // with the list.
    static const std::array<Value, kValueCount> values{{
        text("sEmail", "Email", &P::sEmail),
        flag("bUseShortVersion", "UseShortVersion", &P::bUseShortVersion),
        flag("bUseHTML", "UseHTML", &P::bUseHTML),
        flag("bAlarmEnter", "AlarmEnter", &P::bAlarmEnter),
        flag("bAlarmExit", "AlarmExit", &P::bAlarmExit),
        flag("bWarningEnter", "WarningEnter", &P::bWarningEnter),
        flag("bWarningExit", "WarningExit", &P::bWarningExit),
        flag("bCautionEnter", "CautionEnter", &P::bCautionEnter),
        flag("bCautionExit", "CautionExit", &P::bCautionExit),
        flag("bFailureEnter", "FailureEnter", &P::bFailureEnter),
        flag("bFailureExit", "FailureExit", &P::bFailureExit),
        number("iAlarmStatusFrequency", "AlarmStatusFrequency", &P::iAlarmStatusFrequency),
        flag("bSunday", "Sunday", &P::bSunday),
        flag("bMonday", "Monday", &P::bMOnday),
        flag("bTuesday", "Tuesday", &P::bTuesday),
        flag("bWednesday", "Wednesday", &P::bWednesday),
        flag("bThursday", "Thursday", &P::bThursday),
        flag("bFriday", "Friday", &P::bFriday),
        flag("bSaturday", "Saturday", &P::bSaturday),
        number("iSundayBegin", "SundayBegin", &P::iSundayBegin),
        number("iSundayEnd", "SundayEnd", &P::iSundayEnd),
        number("iMondayBegin", "MondayBegin", &P::iMondayBegin),
        number("iMondayEnd", "MondayEnd", &P::iMondayEnd),
        number("iTuesdayBegin", "TuesdayBegin", &P::iTuesdayBegin),
        number("iTuesdayEnd", "TuesdayEnd", &P::iTuesdayEnd),
        number("iWednesdayBegin", "WednesdayBegin", &P::iWednesdayBegin),
        number("iWednesdayEnd", "WednesdayEnd", &P::iWednesdayEnd),
        number("iThursdayBegin", "ThursdayBegin", &P::iThursdayBegin),
        number("iThursdayEnd", "ThursdayEnd", &P::iThursdayEnd),
        number("iFridayBegin", "FridayBegin", &P::iFridayBegin),
        number("iFridayEnd", "FridayEnd", &P::iFridayEnd),
        number("iSaturdayBegin", "SaturdayBegin", &P::iSaturdayBegin),
        number("iSaturdayEnd", "SaturdayEnd", &P::iSaturdayEnd),
        flag("bTestEmail", "TestEmail", &P::bTestEmail),
    }};
    return values;
}

} // namespace UserProfileFields

namespace {
const QString kInvalidAddressMessage = QStringLiteral("This does not appear to be a valid email address.");

SQLiteDatabase& ProfileConnection() {
    return *checked(gDB().get(), "gDataFile.gDB");
}
} // namespace

clsT_UserProfile::clsT_UserProfile() = default;

// Binds each column to its field, with "i" for integers, "s" for texts and "b" for flags. A new
// column needs a line here to take part in the record, and its type code must fit the type of the
// member.
void clsT_UserProfile::DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_UserProfile>& f) {
    using P = clsT_UserProfile;
    f.Add("i", "UserProfile_ID", &P::iUserProfile_ID)
        .Add("s", "Email", &P::sEmail)
        .Add("b", "UseShortVersion", &P::bUseShortVersion)
        .Add("b", "UseHTML", &P::bUseHTML)
        .Add("b", "TestEmail", &P::bTestEmail)
        .Add("b", "AlarmEnter", &P::bAlarmEnter)
        .Add("b", "AlarmExit", &P::bAlarmExit)
        .Add("b", "WarningEnter", &P::bWarningEnter)
        .Add("b", "WarningExit", &P::bWarningExit)
        .Add("b", "CautionEnter", &P::bCautionEnter)
        .Add("b", "CautionExit", &P::bCautionExit)
        .Add("b", "FailureEnter", &P::bFailureEnter)
        .Add("b", "FailureExit", &P::bFailureExit)
        .Add("i", "AlarmStatusFrequency", &P::iAlarmStatusFrequency)
        .Add("b", "Sunday", &P::bSunday)
        .Add("b", "MOnday", &P::bMOnday)
        .Add("b", "Tuesday", &P::bTuesday)
        .Add("b", "Wednesday", &P::bWednesday)
        .Add("b", "Thursday", &P::bThursday)
        .Add("b", "Friday", &P::bFriday)
        .Add("b", "Saturday", &P::bSaturday)
        .Add("i", "SundayBegin", &P::iSundayBegin)
        .Add("i", "SundayBeginMinutes", &P::iSundayBeginMinutes)
        .Add("i", "SundayEnd", &P::iSundayEnd)
        .Add("i", "SundayEndMinutes", &P::iSundayEndMinutes)
        .Add("i", "MondayBegin", &P::iMondayBegin)
        .Add("i", "MondayBeginMinutes", &P::iMondayBeginMinutes)
        .Add("i", "MondayEnd", &P::iMondayEnd)
        .Add("i", "MondayEndMinutes", &P::iMondayEndMinutes)
        .Add("i", "TuesdayBegin", &P::iTuesdayBegin)
        .Add("i", "TuesdayBeginMinutes", &P::iTuesdayBeginMinutes)
        .Add("i", "TuesdayEnd", &P::iTuesdayEnd)
        .Add("i", "TuesdayEndMinutes", &P::iTuesdayEndMinutes)
        .Add("i", "WednesdayBegin", &P::iWednesdayBegin)
        .Add("i", "WednesdayBeginMinutes", &P::iWednesdayBeginMinutes)
        .Add("i", "WednesdayEnd", &P::iWednesdayEnd)
        .Add("i", "WednesdayEndMinutes", &P::iWednesdayEndMinutes)
        .Add("i", "ThursdayBegin", &P::iThursdayBegin)
        .Add("i", "ThursdayBeginMinutes", &P::iThursdayBeginMinutes)
        .Add("i", "ThursdayEnd", &P::iThursdayEnd)
        .Add("i", "ThursdayEndMinutes", &P::iThursdayEndMinutes)
        .Add("i", "FridayBegin", &P::iFridayBegin)
        .Add("i", "FridayBeginMinutes", &P::iFridayBeginMinutes)
        .Add("i", "FridayEnd", &P::iFridayEnd)
        .Add("i", "FridayEndMinutes", &P::iFridayEndMinutes)
        .Add("i", "SaturdayBegin", &P::iSaturdayBegin)
        .Add("i", "SaturdayBeginMinutes", &P::iSaturdayBeginMinutes)
        .Add("i", "SaturdayEnd", &P::iSaturdayEnd)
        .Add("i", "SaturdayEndMinutes", &P::iSaturdayEndMinutes);
}

// Collects all problems instead of stopping at the first, so a bad address and two wrong weekdays
// give three messages. Nothing is thrown or corrected here; the result is just what was appended
// to errors.
void clsT_UserProfile::ValidateEvent(PXR_ActiveRecord::ValidationErrors* errors) {
    if (!modGlobals::ValidEmailAdress(sEmail))
        errors->Append(kInvalidAddressMessage);
    for (const UserProfileFields::Day& day : UserProfileFields::Days()) {
        // The times of a weekday that is switched off are not looked at, so leftover values there
        // do not block the profile.
        if (!(this->*day.flag))
            continue;
        // Hours and minutes are joined into minutes since midnight. A window from 8:30 to 17:00
        // gives 510 and 1020 and passes; 22:00 to 6:00 gives 1320 and 360 and is reported, so a
        // window cannot run past midnight. Equal times pass.
        const qint64 start = this->*day.begin * 60 + this->*day.beginMinutes;
        const qint64 end = this->*day.end * 60 + this->*day.endMinutes;
        if (start > end)
            errors->Append(QString::fromLatin1(day.windowMessage));
    }
}

// Returns null for a row that ReadReadable turns down, so one bad row does not end the reading of
// the others. Callers have to test the result.
std::unique_ptr<clsT_UserProfile> clsT_UserProfile::FromRow(const RecordSet& rs) {
    auto profile = std::make_unique<clsT_UserProfile>();
    if (!profile->ReadReadable(rs))
        return nullptr;
    return profile;
}

// Reads the profiles that meet the condition, or all of them if it is empty, ordered by address.
// The condition is put into the SQL text and the values are bound to its question marks. A failing
// query raises an exception, so an empty list does not stand for an error.
UserProfiles clsT_UserProfile::List(const PXR_ActiveRecord::ConstantSql& where, const QVariantList& values) {
    QString sql = QStringLiteral("SELECT * FROM t_userprofiles");
    if (!where.IsEmpty())
        sql += QStringLiteral(" WHERE ") + where.ToString();
    sql += QStringLiteral(" ORDER BY EMail;");
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(ProfileConnection(), sql, values);
    UserProfiles list;
    // Unreadable rows are left out, so the list can be shorter than the number of rows in the
    // table.
    for (; !rs.AfterLastRow(); rs.MoveNext())
        if (auto profile = FromRow(rs))
            list.push_back(std::move(profile));
    // Called once per List, after the last row, rather than from inside the loop. FindByEMail and
    // HaveAValidUseSetup reach it too, since they read through List.
    PXR_ActiveRecord::UnreadableRows::Tell();
    return list;
}

// Null means either that no readable profile has this address or that several do; the caller
// cannot tell which. A duplicate address thus never yields an arbitrary one of its profiles.
std::unique_ptr<clsT_UserProfile> clsT_UserProfile::FindByEMail(const QString& address) {
    UserProfiles found = List("EMail = ?", {address});
    if (found.size() != 1)
        return nullptr;
    return std::move(found.front());
}

// True as soon as one profile has both an event or a status frequency and a weekday. The two must
// meet in the same profile: one with AlarmEnter but no day and another with Sunday but no event
// give false together. The time windows, the address and bTestEmail play no part.
bool clsT_UserProfile::HaveAValidUseSetup() {
    for (const auto& profile : List()) {
        const clsT_UserProfile& p = *profile;
        const bool hearsOfSomething = p.bAlarmEnter || p.bAlarmExit || p.bWarningEnter || p.bWarningExit ||
                                      p.bCautionEnter || p.bCautionExit || p.bFailureEnter ||
                                      p.bFailureExit || p.iAlarmStatusFrequency != 0;
        bool onSomeDay = false;
        for (const UserProfileFields::Day& day : UserProfileFields::Days())
            onSomeDay = onSomeDay || p.*day.flag;
        if (hearsOfSomething && onSomeDay)
            return true;
    }
    return false;
}

// Empties the table with one statement, without loading the profiles, so unreadable rows go as
// well.
void clsT_UserProfile::RemoveAll() {
    static const QString sql = QStringLiteral("Delete FROM t_userprofiles");
    SQLiteDatabase& db = ProfileConnection();
    db.SQLExecute(sql);
    // A failed statement is noticed through Error, so the test has to follow SQLExecute directly;
    // without it the caller would take the table for empty.
    if (db.Error())
        throw PXR_Database::DatabaseException(db, sql);
}

void clsT_UserProfile::CreateTable() {
    Schema::CreateUserProfiles(ProfileConnection());
}

} // namespace gDataFile
