/*
 * Stores the mode periods and adds up how long the station spent in a mode within a time window.
 * The sums work in two steps: the SQL picks the closed periods that touch the window, then
 * SumInside cuts each to the window and adds the seconds. TimePeriod serves both GetTimePeriod
 * overloads, while GetLast24Hours has a query of its own but shares SumInside. Rows passed over
 * for unreadable dates are told of once the sum is done. Open periods have no stop and add
 * nothing, so a caller that wants the running one must add it itself.
 */
#include "datafile/clsT_Mode.h"

#include "datafile/DataFileSchema.h"
#include "datafile/clsT_Comm_shared.h"
#include "platform/Clock.h"
#include "records/RowCheck.h"
#include "records/SqlDateText.h"
#include "records/UnreadableRows.h"

#include <algorithm>

namespace gDataFile {
namespace {
// Only Alarm, Warning and Caution have periods; any other mode is asked as 0, which no
// period has.
qint64 StoredMode(qint64 mode) {
    return mode >= 1 && mode <= 3 ? mode : 0;
}

// Seconds of each closed period (columns mode_id, start, stop) inside [from, to). A period of
// no positive length adds nothing; one whose start or stop is no date text is left out and said
// once (see RowCheck.h).
double SumInside(const SQLiteDatabase& db, RecordSet& rs, const QDateTime& from, const QDateTime& to) {
    using PXR_ActiveRecord::ColumnReading;
    // Columns count from 1 in the order of the SELECT, so a query handed to this function must
    // select mode_id, start and stop in just that order.
    const PXR_ActiveRecord::RowCheck check(db, QStringLiteral("t_mode"), 1,
                                           {{2, ColumnReading::Date}, {3, ColumnReading::DateOrNull}});
    double sum = 0;
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        // A NULL stop passes the check, since an open period is a proper row, but it has no end to
        // measure to.
        if (!check.Readable(rs) || rs.IsNull(3))
            continue;
        const QDateTime start = SqlDateText::ParseUtf8(rs.Utf8Value(2));
        const QDateTime stop = SqlDateText::ParseUtf8(rs.Utf8Value(3));
        if (start.msecsTo(stop) <= 0)
            continue;
        // The overlap runs from the later start to the earlier end. For a window from 10:00:00 to
        // 11:00:00, a period from 09:50:00 to 10:20:00 gives 10:00:00 to 10:20:00, which is 1200
        // seconds. A period that lies outside gives a negative or zero span and is dropped below.
        const qint64 inside = std::max(start, from).msecsTo(std::min(stop, to));
        if (inside > 0)
            sum += double(inside) / 1000.0;
    }
    return sum;
}

// A null location asks for the periods of every location. With the end second included, a period
// from 10:59:00 to 11:05:00 adds 60 seconds to the slice 10:00:00-10:59:59 and 300 to the slice
// 11:00:00-11:59:59, together its full 360.
double TimePeriod(const QString* location, qint64 mode, const QDateTime& from, const QDateTime& to) {
    // Both bounds become text before any SQL runs, so an invalid moment raises here and not
    // halfway through a sum.
    const QString fromText = History::DateText(from, "dtStart object");
    const QString toText = History::DateText(to, "dtEnd object");
    // Every period that overlaps the window: it starts by its end and stops at or after its start.
    QString sql = QStringLiteral("SELECT mode_id, start, stop FROM t_mode WHERE ");
    QVariantList values;
    if (location) {
        sql += QStringLiteral("location = ? AND ");
        values << *location;
    }
    sql += QStringLiteral("mode = ? AND start <= ? AND stop >= ?");
    // The values must follow the order of the placeholders: the location if there is one, the
    // mode, then the window's end for start and its beginning for stop. An open period drops out
    // here already, as a comparison with its NULL stop is not true.
    values << StoredMode(mode) << toText << fromText;
    auto db = History::Connection();
    double sum = 0;
    {
        RecordSet rs = History::Select(*db, sql, values);
        // The end bound names a whole second that belongs to the window, as in every other window
        // of the data file: slices such as 10:00:00-10:59:59 and 11:00:00-11:59:59 then share
        // nothing and miss nothing.
        sum = SumInside(*db, rs, from, to.addSecs(1));
    }
    PXR_ActiveRecord::UnreadableRows::Tell();
    return sum;
}
} // namespace

void clsT_Mode::CalcDuration() {
    if (!dtmstart.isValid() || !dtmstop.isValid())
        dDuration = 0;
    else
        dDuration = double(dtmstart.msecsTo(dtmstop)) / 1000.0;
}

// Reading the duration of a closed period can write to the data file. The member is corrected
// before the save, so a second call with the same dates finds both values equal and writes
// nothing.
double clsT_Mode::GetDuration() {
    if (!dtmstart.isValid())
        return 0;
    if (!dtmstop.isValid())
        return double(dtmstart.msecsTo(Clock::currentDateTime())) / 1000.0;
    const double length = double(dtmstart.msecsTo(dtmstop)) / 1000.0;
    if (length != dDuration) {
        dDuration = length;
        Save();
    }
    return dDuration;
}

void clsT_Mode::CreateTable() {
    Schema::CreateMode(*History::Connection());
}

qint64 clsT_Mode::Count() {
    auto db = History::Connection();
    return History::Scalar(*db, QStringLiteral("SELECT COUNT(*)  FROM t_mode"));
}

// The condition is constant SQL text, and what varies goes into the values, one for each
// placeholder. There is no ORDER BY, so a caller that needs an order must sort the records.
std::vector<std::unique_ptr<clsT_Mode>> clsT_Mode::List(const PXR_ActiveRecord::ConstantSql& where,
                                                        const QVariantList& values) {
    QString sql = QStringLiteral("SELECT * FROM t_mode");
    if (!where.IsEmpty())
        sql += QStringLiteral(" WHERE ") + where.ToString();
    auto db = History::Connection();
    RecordSet rs = History::Select(*db, sql, values);
    return History::Records<clsT_Mode>(rs);
}

// Max passes over NULL, so open periods do not count. When no stop is left the single result is
// NULL and FirstDate answers NoEntryDate.
QDateTime clsT_Mode::GetLastEntryDate(const QString& location) {
    auto db = History::Connection();
    RecordSet rs =
        History::Select(*db, QStringLiteral("SELECT Max(stop) FROM t_mode WHERE location = ?"), {location});
    return History::FirstDate(rs);
}

std::unique_ptr<clsT_Mode> clsT_Mode::Find(const QString& location, const QDateTime& start, qint64 mode,
                                           bool isTest) {
    auto db = History::Connection();
    RecordSet rs = History::Select(
        *db,
        QStringLiteral("SELECT * FROM t_mode WHERE location = ? AND mode = ? AND start = ? AND isTest = ?"),
        {location, mode, History::DateText(start, "Date object"), isTest ? 1 : 0});
    // Null here means that no row matches or that none of the matching rows can be read; a new
    // record is made in both cases.
    if (auto found = History::FirstRecord<clsT_Mode>(rs))
        return found;
    // The new record is an open period with no stop and a duration of 0. It reaches the table only
    // when the caller saves it.
    auto made = std::make_unique<clsT_Mode>();
    made->dtmstart = start;
    made->bIsTest = isTest;
    made->iMode = mode;
    made->sLocation = location;
    return made;
}

std::unique_ptr<clsT_Mode> clsT_Mode::Find(const QString& location, qint64 id) {
    auto db = History::Connection();
    RecordSet rs = History::Select(
        *db, QStringLiteral("SELECT * FROM t_mode WHERE mode_id = ? AND location = ?"), {id, location});
    return History::FirstRecord<clsT_Mode>(rs);
}

// Where a clock change skips midnight, startOfDay gives the first moment that exists on that day.
QDateTime clsT_Mode::StartOfToday() {
    return Clock::currentDateTime().date().startOfDay();
}

double clsT_Mode::GetLast24Hours(const QString& location, qint64 mode) {
    const QDateTime now = Clock::currentDateTime();
    const QDateTime midnight = StartOfToday();
    auto db = History::Connection();
    double sum = 0;
    {
        RecordSet rs = History::Select(
            *db,
            QStringLiteral(
                // "+start" leaves the choice of index to the end of the period (see modeStopIDX).
                "SELECT mode_id, start, stop FROM t_mode WHERE location = ? AND mode = ? AND +start <= ? AND "
                "stop >= ?"),
            {location, StoredMode(mode), History::DateText(now, "Date object"),
             History::DateText(midnight, "Date object")});
        // Here the end is the present moment and not the name of a last whole second, so no second
        // is added as in TimePeriod.
        sum = SumInside(*db, rs, midnight, now);
    }
    PXR_ActiveRecord::UnreadableRows::Tell();
    return sum;
}

void clsT_Mode::NoteForeignDates() {
    using PXR_ActiveRecord::ColumnReading;
    // SumInside checks only the rows its query lets through. A stop stored as a number, for
    // example, sorts below every text in SQLite, fails the comparison with the window's start and
    // would go unmentioned. The readings named here must match those in SumInside, so that both
    // judge a value alike.
    PXR_ActiveRecord::NoteForeignDates(*History::Connection(), QStringLiteral("t_mode"),
                                       QStringLiteral("mode_id"),
                                       {{QStringLiteral("start"), ColumnReading::Date},
                                        {QStringLiteral("stop"), ColumnReading::DateOrNull}});
}

double clsT_Mode::GetTimePeriod(qint64 mode, const QDateTime& from, const QDateTime& to) {
    return TimePeriod(nullptr, mode, from, to);
}

double clsT_Mode::GetTimePeriod(const QString& location, qint64 mode, const QDateTime& from,
                                const QDateTime& to) {
    return TimePeriod(&location, mode, from, to);
}

} // namespace gDataFile
