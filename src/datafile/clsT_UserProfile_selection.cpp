#include "datafile/clsT_UserProfile.h"

#include "core/RuntimeException.h"
#include "datafile/clsT_UserProfile_fields.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"

namespace gDataFile {

namespace {

using PXR_ActiveRecord::ConstantSql;
using UserProfileFields::Day;

// The e-mail engine's kinds of notification, by number.
namespace NotificationKind {
inline constexpr qint64 AlarmEnter = 0;
inline constexpr qint64 WarningEnter = 1;
inline constexpr qint64 CautionEnter = 2;
inline constexpr qint64 FailureEnter = 3;
inline constexpr qint64 AlarmExit = 4;
inline constexpr qint64 WarningExit = 5;
inline constexpr qint64 CautionExit = 6;
inline constexpr qint64 FailureExit = 8;
inline constexpr qint64 AlarmState = 9;
} // namespace NotificationKind

// The system modes the conditions test.
inline constexpr qint64 kAllClear = 0;
inline constexpr qint64 kCaution = 3;

// Who hears of a notification besides today's schedule. Entering a mode from a calmer one
// also tells those who asked to hear of the calmer modes; leaving one for a calmer one also
// tells those who asked to hear when the calmer modes end.
ConstantSql EventCondition(qint64 kind, qint64 mode, qint64 otherMode) {
    switch (kind) {
    case NotificationKind::AlarmEnter:
        if (otherMode == kAllClear)
            return " AND (AlarmEnter = 1 OR WarningEnter = 1 OR CautionEnter = 1)";
        if (otherMode == kCaution)
            return " AND (AlarmEnter = 1 OR WarningEnter = 1)";
        return " AND (AlarmEnter = 1)";
    case NotificationKind::WarningEnter:
        if (otherMode == kAllClear)
            return " AND (WarningEnter = 1 OR CautionEnter = 1)";
        return " AND (WarningEnter = 1)";
    case NotificationKind::CautionEnter:
        return " AND (CautionEnter = 1)";
    case NotificationKind::FailureEnter:
        return " AND (FailureEnter = 1)";
    case NotificationKind::AlarmExit:
        if (mode == kAllClear || mode == kCaution)
            return " AND (AlarmExit = 1 OR WarningExit = 1 OR CautionExit = 1)";
        return " AND (AlarmExit = 1)";
    case NotificationKind::WarningExit:
        if (mode == kAllClear)
            return " AND (WarningExit = 1 OR CautionExit = 1)";
        return " AND (WarningExit = 1)";
    case NotificationKind::CautionExit:
        return " AND (CautionExit = 1)";
    case NotificationKind::FailureExit:
        return " AND (FailureExit = 1)";
    case NotificationKind::AlarmState:
        return " AND (AlarmStatusFrequency <> 0)";
    default:
        return {};
    }
}

SQLiteDatabase& SelectionConnection() {
    return *checked(gDB().get(), "gDataFile.gDB");
}

// Minutes since midnight. Comparing minutes of the day rather than date-times keeps a window
// whole on a day that a daylight-saving change shortens or lengthens.
qint64 MinuteOfDay(qint64 hour, qint64 minute) {
    return hour * 60 + minute;
}

// Today's window holds the present minute: from the first second of its begin minute to the
// last second of its end minute. An end of 00:00, or at hour 24, means the end of the day.
bool WindowHolds(const clsT_UserProfile& p, const Day& day, qint64 nowMinute) {
    const qint64 begin = MinuteOfDay(p.*day.begin, p.*day.beginMinutes);
    qint64 end = MinuteOfDay(p.*day.end, p.*day.endMinutes);
    if (end == 0 || p.*day.end == 24)
        end = MinuteOfDay(23, 59);
    return begin <= nowMinute && nowMinute <= end;
}

} // namespace

UserProfiles clsT_UserProfile::FindEMails(qint64 kind, qint64 mode, qint64 otherMode) {
    // One reading of the clock decides both the weekday and the minute, so a call at midnight
    // never tests one day's window against the other day's time.
    const QDateTime now = Clock::currentDateTime();
    const Day& day = UserProfileFields::DayOf(now.date().dayOfWeek());
    const ConstantSql sql = ConstantSql("SELECT * FROM t_userprofiles WHERE ") + day.flagIsSet +
                            EventCondition(kind, mode, otherMode);
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(SelectionConnection(), sql.ToString());

    const qint64 nowMinute = MinuteOfDay(now.time().hour(), now.time().minute());
    UserProfiles selected;
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        std::unique_ptr<clsT_UserProfile> profile = FromRow(rs);
        if (profile && WindowHolds(*profile, day, nowMinute))
            selected.push_back(std::move(profile));
    }
    PXR_ActiveRecord::UnreadableRows::Tell();
    return selected;
}

UserProfiles clsT_UserProfile::FindAlarmStateEMails() {
    const QDateTime now = Clock::currentDateTime();
    const Day& day = UserProfileFields::DayOf(now.date().dayOfWeek());
    const ConstantSql sql = ConstantSql("SELECT * FROM t_userprofiles WHERE AlarmStatusFrequency > 0 AND ") +
                            day.flagIsSet + ConstantSql(" AND (") + day.hourInWindow + ConstantSql(")");
    RecordSet rs =
        PXR_Database::SQLSelectRaiseOnError(SelectionConnection(), sql.ToString(), {qint64(now.time().hour())});
    UserProfiles selected;
    for (; !rs.AfterLastRow(); rs.MoveNext())
        if (auto profile = FromRow(rs))
            selected.push_back(std::move(profile));
    PXR_ActiveRecord::UnreadableRows::Tell();
    return selected;
}

} // namespace gDataFile
