/*
 * Builds the rows of the mode report from the history data. Gather runs one select on t_mode and
 * one on t_comm, the two Append functions add their rows to one vector, and SortInPlace orders it
 * before it goes out as a shared read-only list. Mode numbers and sensor codes become display
 * texts while the rows are read. SortModeArray gives a copy of a list the same order.
 */
#include "reports/windows/ReportModeRows.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Comm_shared.h"
#include "datafile/clsT_Mode.h"
#include "records/PXR_ActiveRecord_RecordType.h"
#include "records/RowCheck.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "records/UnreadableRows.h"
#include "strings/mStrings.h"

#include <algorithm>
#include <utility>

namespace ReportModeRows {
namespace {

// Columns of the two selects, counted from 1.
constexpr int kModeId = 1;
// These positions follow the column list in ModeSelectText and must change with it.
constexpr int kModeStart = 2;
constexpr int kModeStop = 3;
constexpr int kModeMode = 4;
constexpr int kModeDuration = 5;
constexpr int kMessageId = 1;
constexpr int kMessageOccurred = 2;
constexpr int kMessageCode = 3;

using PXR_ActiveRecord::ColumnReading;

void AppendModePeriods(const SQLiteDatabase& db, RecordSet& rs, std::vector<clsReportModeData>& rows) {
    const PXR_ActiveRecord::RowCheck check(db, QStringLiteral("t_mode"), kModeId,
                                           {{kModeStart, ColumnReading::Date},
                                            {kModeStop, ColumnReading::DateOrNull},
                                            {kModeMode, ColumnReading::Integer}});
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        if (!check.Readable(rs))
            continue;
        std::optional<QDateTime> stop;
        // A NULL stop stays an empty optional: the period is still open, and the export leaves its
        // end cell blank.
        if (!rs.IsNull(kModeStop))
            stop = SqlDateText::ParseUtf8(rs.Utf8Value(kModeStop));
        rows.emplace_back(SqlDateText::ParseUtf8(rs.Utf8Value(kModeStart)), std::move(stop),
                          ModeName(PXR_ActiveRecord::IntegerOfColumn(rs, kModeMode)),
                          rs.DoubleValue(kModeDuration), false);
    }
}

void AppendMessages(const SQLiteDatabase& db, RecordSet& rs, std::vector<clsReportModeData>& rows) {
    const PXR_ActiveRecord::RowCheck check(db, QStringLiteral("t_comm"), kMessageId,
                                           {{kMessageOccurred, ColumnReading::Date}});
    // A message has no stop and no duration; the closing true marks it as a flash, for which the
    // export leaves both cells blank.
    for (; !rs.AfterLastRow(); rs.MoveNext())
        if (check.Readable(rs))
            rows.emplace_back(SqlDateText::ParseUtf8(rs.Utf8Value(kMessageOccurred)), std::nullopt,
                              CodeName(rs.StringValue(kMessageCode)), 0.0, true);
}

// The report order, made in place: a list of 100,000 rows is neither copied nor moved to fresh
// memory. Equal starts come out in the reverse of their given order, which a stable sort of
// the reversed list gives exactly.
void SortInPlace(std::vector<clsReportModeData>& rows) {
    // Each dated row's moment, read once, with its position.
    std::vector<std::pair<qint64, size_t>> dated;
    std::vector<size_t> undated;
    dated.reserve(rows.size());
    // Walking backwards puts the later of two equal starts first, and the stable sort keeps it
    // there. Starts of 10:00, 09:00, 10:00 give the positions 2, 1, 0, which are sorted to 1, 2,
    // 0.
    for (size_t i = rows.size(); i-- > 0;) {
        if (rows[i].dtmStart.isValid())
            dated.emplace_back(rows[i].dtmStart.toMSecsSinceEpoch(), i);
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].dtmStart.isValid())
            undated.push_back(i);
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // source[k]: the given position of the row that goes to position k.
    std::vector<size_t> source;
    source.reserve(rows.size());
    for (const auto& entry : dated)
        source.push_back(entry.second);
    // Each position is in exactly one of the two lists, so source is a permutation; the cycle walk
    // below relies on that to end.
    source.insert(source.end(), undated.begin(), undated.end());
    // Follow each cycle of the permutation once, moving every row straight to its place.
    for (size_t start = 0; start < source.size(); ++start) {
        // Either the row was in place from the start or an earlier cycle filled this position and
        // marked it so.
        if (source[start] == start)
            continue;
        // Holding one row frees its slot. With source 1, 2, 0, row 0 is held, row 1 moves to 0,
        // row 2 moves to 1, and the held row ends at 2.
        clsReportModeData held = std::move(rows[start]);
        size_t k = start;
        while (source[k] != start) {
            const size_t from = source[k];
            rows[k] = std::move(rows[from]);
            source[k] = k;
            k = from;
        }
        rows[k] = std::move(held);
        source[k] = k;
    }
}

} // namespace

QString ModeSelectText() {
    return QStringLiteral("SELECT mode_id, start, stop, mode, duration FROM t_mode WHERE start <= ? AND "
                          "(stop >= ? OR stop IS NULL)");
}

QString MessageSelectText() {
    return QStringLiteral("SELECT comm_id, occurred, msg FROM t_comm WHERE occurred BETWEEN ? AND ?");
}

clsReportModeDataArray Gather(const QDateTime& start, const QDateTime& end) {
    // Both bounds become text before the connection is fetched, so a missing one raises before a
    // select has begun.
    const QString startText = gDataFile::History::DateText(start, "dtmStart");
    const QString endText = gDataFile::History::DateText(end, "dtmEnd");
    auto db = gDataFile::History::Connection();
    std::vector<clsReportModeData> rows;
    {
        // The end is bound first because the select compares start with it. For a report from
        // 08:00 to 12:00, a mode from 07:00 to 09:00 is taken: 07:00 <= 12:00 and 09:00 >= 08:00.
        RecordSet modes = gDataFile::History::Select(*db, ModeSelectText(), {endText, startText});
        AppendModePeriods(*db, modes, rows);
    }
    {
        RecordSet messages = gDataFile::History::Select(*db, MessageSelectText(), {startText, endText});
        AppendMessages(*db, messages, rows);
    }
    gDataFile::clsT_Mode::NoteForeignDates();
    gDataFile::clsT_Comm::NoteForeignDates();
    PXR_ActiveRecord::UnreadableRows::Tell();
    SortInPlace(rows);
    return std::make_shared<const std::vector<clsReportModeData>>(std::move(rows));
}

std::vector<clsReportModeData> SortModeArray(const std::vector<clsReportModeData>& rows) {
    std::vector<clsReportModeData> sorted = rows;
    SortInPlace(sorted);
    return sorted;
}

// A row with an unlisted mode number still stays in the report, with an empty description.
QString ModeName(qint64 mode) {
    switch (mode) {
    case 1:
        return mStrings::Alarm();
    case 2:
        return mStrings::Warning();
    case 3:
        return mStrings::Caution();
    case -1:
        return mStrings::Failure();
    default:
        return {};
    }
}

QString CodeName(const QString& code) {
    using Text = QString (*)(const QString&);
    // The table keeps functions rather than texts, so the text is asked for at each call.
    static const std::pair<const char*, Text> table[] = {
        {"UL", &mStrings::LowBattery},   {"UP", &mStrings::Pass},       {"UC", &mStrings::CautionFlash},
        {"UW", &mStrings::WarningFlash}, {"UA", &mStrings::AlarmFlash}, {"UF", &mStrings::Fail},
    };
    for (const auto& [known, text] : table)
        if (code.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return text(QString());
    return {};
}

} // namespace ReportModeRows
