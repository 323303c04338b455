/*
 * Stores, finds and counts the rows of t_comm. The count methods that take a range all end in
 * CountWindow, which turns the range into a condition on msg and walks the rows between two date
 * texts. Reads go through History's helpers on the connection History::Connection gives, with
 * callers' values bound rather than joined into the SQL. AddComm instead fills a record and leaves
 * the insert to its Save.
 */
#include "datafile/clsT_Comm.h"

#include "core/modGlobals_time.h"
#include "datafile/DataFileSchema.h"
#include "datafile/clsT_Comm_shared.h"
#include "records/RowCheck.h"
#include "records/UnreadableRows.h"

namespace gDataFile {
namespace {
// The condition of each range; null for a number that is no range.
const char* RangeCondition(qint64 range) {
    // The results are fixed literals, which is why CountWindow can join them into its SQL text.
    switch (range) {
    case 3:
        return "msg IN ('UC', 'UW', 'UA')";
    case 2:
        return "msg IN ('UW', 'UA')";
    case 1:
        return "msg = 'UA'";
    default:
        return nullptr;
    }
}

// `start` and `end` are compared as text, so both must come from History::DateText. A start after
// the end matches no row, as BETWEEN wants the lower bound first.
qint64 CountWindow(const QString& location, qint64 range, const QString& start, const QString& end) {
    const char* condition = RangeCondition(range);
    // The text of an unknown range would read the bare msg column as false: no row counts.
    if (!condition)
        return 0;
    // Each row is counted as its record reads it: one whose time of receipt sorts within the
    // window but is no date is left out and said once (see RowCheck.h).
    const QString sql = QStringLiteral("SELECT comm_id, occurred FROM t_comm WHERE ") +
                        QLatin1String(condition) +
                        QStringLiteral(" AND location = ? AND occurred BETWEEN ? AND ?");
    auto db = History::Connection();
    qint64 count = 0;
    {
        // Columns count from 1 in the order of the SELECT above: 1 is comm_id, 2 is occurred.
        // Changing that list means changing these numbers.
        const PXR_ActiveRecord::RowCheck check(*db, QStringLiteral("t_comm"), 1,
                                               {{2, PXR_ActiveRecord::ColumnReading::Date}});
        RecordSet rs = History::Select(*db, sql, {location, start, end});
        for (; !rs.AfterLastRow(); rs.MoveNext())
            if (check.Readable(rs))
                ++count;
    }
    // The inner block has closed the record set and the check by now, so the select is over before
    // anything is told.
    PXR_ActiveRecord::UnreadableRows::Tell();
    return count;
}
} // namespace

void clsT_Comm::CreateTable() {
    Schema::CreateComm(*History::Connection());
}

void clsT_Comm::AddComm(const QString& location, const QString& code, const QDateTime& time, bool isTest) {
    clsT_Comm record;
    record.sLocation = location;
    record.dtmOccurred = time;
    record.smsg = code;
    record.bIsTest = isTest;
    record.Save();
}

// Counted by SQL alone, so rows with an unreadable date are included here, while CountWindow
// leaves them out.
qint64 clsT_Comm::Count() {
    auto db = History::Connection();
    return History::Scalar(*db, QStringLiteral("SELECT COUNT(*)  FROM t_comm"));
}

void clsT_Comm::NoteForeignDates() {
    PXR_ActiveRecord::NoteForeignDates(*History::Connection(), QStringLiteral("t_comm"),
                                       QStringLiteral("comm_id"),
                                       {{QStringLiteral("occurred"), PXR_ActiveRecord::ColumnReading::Date}});
}

qint64 clsT_Comm::CountForPeriod(qint64 range, const QDateTime& start, const QDateTime& end, qint64 dataMode,
                                 const QString& location) {
    // The two names passed below end up in the error text: a missing start raises "dtStart object
    // is nil". The texts are made before the range is looked at, so this happens for an unknown
    // range too.
    Q_UNUSED(dataMode);
    return CountWindow(location, range, History::DateText(start, "dtStart object"),
                       History::DateText(end, "dtEnd object"));
}

qint64 clsT_Comm::CountLastXMinutes(const QString& location, qint64 range, qint64 minutes,
                                    const QDateTime& time, qint64 dataMode) {
    Q_UNUSED(dataMode);
    // Made first, so a missing time raises here before MinutesBefore works with it. With 5 minutes
    // and 12:00:00 the window runs from 11:55:00 to 12:00:00; with 0 it is that one second.
    const QString end = History::DateText(time, "Date object");
    return CountWindow(location, range,
                       History::DateText(modGlobals::MinutesBefore(time, minutes), "Date object"), end);
}

qint64 clsT_Comm::TotalCountForPeriod(const QString& location, qint64 minutes, const QDateTime& time,
                                      qint64 dataMode) {
    return CountLastXMinutes(location, 3, minutes, time, dataMode);
}

std::unique_ptr<clsT_Comm> clsT_Comm::Find(const QString& location, const QDateTime& time, bool isTest,
                                           const QString& code) {
    auto db = History::Connection();
    // The time must match as text, and the flag is bound as 1 or 0. There is no ORDER BY, so among
    // several equal rows none is preferred.
    RecordSet rs = History::Select(
        *db,
        QStringLiteral("SELECT * FROM t_comm WHERE location = ? AND msg = ? AND occurred = ? AND isTest = ?"),
        {location, code, History::DateText(time, "Date object"), isTest ? 1 : 0});
    return History::FirstRecord<clsT_Comm>(rs);
}

QDateTime clsT_Comm::GetLastEntryDate(const QString& location) {
    auto db = History::Connection();
    // Max without matching rows still gives one row, holding NULL; FirstDate turns that into its
    // fallback date.
    RecordSet rs = History::Select(*db, QStringLiteral("SELECT Max(occurred) FROM t_comm WHERE location = ?"),
                                   {location});
    return History::FirstDate(rs);
}

std::vector<std::unique_ptr<clsT_Comm>> clsT_Comm::List() {
    auto db = History::Connection();
    // Rows with the same time come in no fixed order among themselves.
    RecordSet rs = History::Select(*db, QStringLiteral("SELECT * FROM t_comm ORDER BY occurred"));
    return History::Records<clsT_Comm>(rs);
}

std::vector<std::unique_ptr<clsT_Comm>> clsT_Comm::List(const PXR_ActiveRecord::ConstantSql& where,
                                                        const QVariantList& values) {
    QString sql = QStringLiteral("SELECT * FROM t_comm");
    // The condition becomes part of the statement's text, hence the ConstantSql type; what varies
    // belongs in `values`.
    if (!where.IsEmpty())
        sql += QStringLiteral(" WHERE ") + where.ToString();
    auto db = History::Connection();
    RecordSet rs = History::Select(*db, sql, values);
    return History::Records<clsT_Comm>(rs);
}

} // namespace gDataFile
