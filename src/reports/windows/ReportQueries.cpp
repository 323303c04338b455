/*
 * Fetches the data behind the reports from the history connection. For the record reports,
 * SelectText and SelectValues form a matching pair that Select runs; its caller steps the rows
 * itself, or SelectCopy copies them into a list that outlives the statement. RowCheckOf tells
 * which rows are readable, by column positions that depend on the select texts. FlashCounts and
 * TimeInMode instead build small dictionaries of caution, warning and alarm figures.
 */
#include "reports/windows/ReportQueries.h"

#include "core/modGlobals_time.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Comm_shared.h"
#include "datafile/clsT_Mode.h"
#include "datafile/gDataFile.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"
#include "strings/mStrings.h"

#include <QLatin1Char>
#include <QLocale>

#include <sqlite3.h>

namespace ReportQueries {
namespace {

// The mode numbers of the three ranges, in the order the reports list them.
constexpr qint64 kCautionMode = 3;
constexpr qint64 kWarningMode = 2;
constexpr qint64 kAlarmMode = 1;
// Read by neither count: kept for the callers' signature.
constexpr qint64 kUnusedDataMode = -1;

using PXR_ActiveRecord::ColumnReading;

// The table each kind reads, and the date that places its rows in a period.
struct KindTable {
    const char* table;
    const char* id;
    const char* date;
};

// Error log and system settings read the same table; only the message pattern in LikeSelect tells
// them apart.
KindTable TableOf(RecordKind kind) {
    switch (kind) {
    case RecordKind::CommLog:
        return {"t_comm", "comm_id", "occurred"};
    case RecordKind::EMailLog:
        return {"t_email", "email_id", "generated"};
    case RecordKind::TransitionLog:
        return {"t_transition", "transition_id", "occurred"};
    case RecordKind::ErrorLog:
    case RecordKind::SystemSettings:
        break;
    }
    return {"t_log", "log_id", "logdate"};
}

// Has three placeholders, the pattern before the two dates, where the other kinds have two.
// SelectValues must keep that order.
QString LikeSelect() {
    return QStringLiteral("Select log_id, logdate, logmessage from t_log WHERE LogMessage Like ?") +
           QLatin1String(gDataFile::kLikeEscape) +
           QStringLiteral(" AND logdate BETWEEN ? AND ? Order BY logdate");
}

} // namespace

QString SelectText(RecordKind kind) {
    switch (kind) {
    case RecordKind::CommLog:
        return QStringLiteral("Select comm_id, occurred, msg from t_comm WHERE occurred BETWEEN ? AND ? "
                              "Order BY occurred");
    case RecordKind::EMailLog:
        // The message's own columns; what a waiting row keeps for its next attempt is the
        // engine's, neither shown nor exported.
        return QStringLiteral(
            "Select email_id, fromAddress, recipient, generated, sent, subject, textbody, "
            "HTMLbody, servercode, servermessage, wassent, count from t_email WHERE generated "
            "BETWEEN ? AND ? Order BY generated");
    case RecordKind::ErrorLog:
        return QStringLiteral("Select log_id, logdate, logmessage from t_log WHERE logdate BETWEEN ? AND ? "
                              "Order BY logdate");
    case RecordKind::TransitionLog:
        return QStringLiteral("Select transition_id, occurred, description from t_transition WHERE occurred "
                              "BETWEEN ? AND ? Order BY occurred");
    case RecordKind::SystemSettings:
        return LikeSelect();
    }
    return {};
}

// Gives the values in placeholder order: start and end, preceded for the system settings by the
// pattern, so two values or three.
QVariantList SelectValues(RecordKind kind, const QDateTime& start, const QDateTime& end) {
    QVariantList values;
    if (kind == RecordKind::SystemSettings)
        values << gDataFile::LikePattern(mStrings::System_Settings());
    values << gDataFile::History::DateText(start, "dtmStart") << gDataFile::History::DateText(end, "dtmEnd");
    return values;
}

// Prepares the kind's select without binding or stepping it, since SQLite knows the result columns
// once a statement is compiled. This serves results without rows, whose record set has no column
// names.
QStringList ColumnNames(RecordKind kind) {
    auto db = gDataFile::History::Connection();
    db->CheckThread();
    const QString sql = SelectText(kind);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db->Handle(), text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        // The error text belongs to the connection and a later SQLite call may replace it, so it
        // is copied before the finalize. Finalizing the null statement of a failed prepare does
        // nothing.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db->Handle()));
        sqlite3_finalize(statement);
        throw PXR_Database::DatabaseException(message, sql);
    }
    QStringList names;
    const int count = sqlite3_column_count(statement);
    // SQLite counts columns from 0 here, unlike the record set's 1. Each name is copied because
    // its pointer ends with the statement.
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i));
    sqlite3_finalize(statement);
    return names;
}

PXR_ActiveRecord::RowCheck RowCheckOf(RecordKind kind, const SQLiteDatabase& db) {
    // Every select hands over the row's id first and its date second.
    std::vector<PXR_ActiveRecord::CheckedColumn> columns{{2, ColumnReading::Date}};
    // The list is replaced, not extended: column 2 of this select is fromAddress, which is no
    // date. The numbers are positions in SelectText's list and must move with it.
    if (kind == RecordKind::EMailLog) {
        // generated, sent, servercode, count
        columns = {{4, ColumnReading::Date},
                   {5, ColumnReading::DateOrNull},
                   {9, ColumnReading::Integer},
                   {12, ColumnReading::Integer}};
    }
    return PXR_ActiveRecord::RowCheck(db, QLatin1String(TableOf(kind).table), 1, std::move(columns));
}

// Looks only at the date that places a row in a period, so for e-mails at generated and not at
// sent.
void NoteForeignDates(RecordKind kind, SQLiteDatabase& db) {
    const KindTable table = TableOf(kind);
    PXR_ActiveRecord::NoteForeignDates(db, QLatin1String(table.table), QLatin1String(table.id),
                                       {{QLatin1String(table.date), ColumnReading::Date}});
}

// The rows are still read from the open statement as the caller steps them. Foreign dates are only
// noted here; telling is left to the caller once it is done, as in SelectCopy and WriteRecordSet.
RecordSet Select(RecordKind kind, const QDateTime& start, const QDateTime& end) {
    // The values first: a missing bound must not leave a statement checked out.
    const QVariantList values = SelectValues(kind, start, end);
    auto db = gDataFile::History::Connection();
    RecordSet rs = gDataFile::History::Select(*db, SelectText(kind), values);
    // After the kind's own select, so that a select that cannot run fails with its own text.
    NoteForeignDates(kind, *db);
    return rs;
}

cReportRecords SelectCopy(RecordKind kind, const QDateTime& start, const QDateTime& end) {
    cReportRecords copy;
    {
        RecordSet rs = Select(kind, start, end);
        // No fields means no row was found; the copy then still gets its column titles, with an
        // empty list of rows.
        if (rs.FieldCount() == 0) {
            copy = std::make_shared<const cReportRecordSet>(ColumnNames(kind), std::vector<QVariantList>());
        } else {
            const PXR_ActiveRecord::RowCheck check = RowCheckOf(kind, *gDataFile::History::Connection());
            copy =
                cReportRecordSet::CopyOf(rs, [&check](const RecordSet& row) { return check.Readable(row); });
        }
    }
    // Outside the statement, as a list of records says its rows.
    PXR_ActiveRecord::UnreadableRows::Tell();
    return copy;
}

cReportDictionary FlashCounts(const QDateTime& start, const QDateTime& end) {
    const auto count = [&](qint64 range) {
        return QString::number(
            gDataFile::clsT_Comm::CountForPeriod(range, start, end, kUnusedDataMode, QString()));
    };
    cReportDictionary counts;
    counts.emplace_back(mStrings::Caution(), count(kCautionMode));
    counts.emplace_back(mStrings::Warning(), count(kWarningMode));
    counts.emplace_back(mStrings::Alarm(), count(kAlarmMode));
    // Noted once after the three counts, as all of them read the same table, and told together
    // with whatever else was noted.
    gDataFile::clsT_Comm::NoteForeignDates();
    PXR_ActiveRecord::UnreadableRows::Tell();
    return counts;
}

// The dictionary has an entry for each of the three modes in a fixed order. The times are
// formatted as the mode report's export formats its durations.
cReportDictionary TimeInMode(const QDateTime& start, const QDateTime& end) {
    const auto time = [&](qint64 mode) {
        return modGlobals::GetFormatSeconds(gDataFile::clsT_Mode::GetTimePeriod(mode, start, end), true);
    };
    cReportDictionary times;
    times.emplace_back(mStrings::Caution(), time(kCautionMode));
    times.emplace_back(mStrings::Warning(), time(kWarningMode));
    times.emplace_back(mStrings::Alarm(), time(kAlarmMode));
    gDataFile::clsT_Mode::NoteForeignDates();
    PXR_ActiveRecord::UnreadableRows::Tell();
    return times;
}

// Uses the default locale at the time of the call. An invalid moment would give just the joining
// blank, so the export tests validity before calling.
QString ShortDateTime(const QDateTime& moment) {
    const QLocale locale;
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), QLocale::ShortFormat);
}

// The date is written for both bounds, even when they fall on the same day.
QString PeriodLine(const QDateTime& start, const QDateTime& end) {
    return ShortDateTime(start) + QStringLiteral(" - ") + ShortDateTime(end);
}

} // namespace ReportQueries
