#include "datafile/gDataFile.h"

#include "datafile/clsT_Comm_shared.h"
#include "datafile/clsT_Log.h"

#include "core/RuntimeException.h"
#include "platform/Clock.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "records/UnreadableRows.h"
#include "strings/Localized.h"

namespace gDataFile {
namespace {

// A refused write names SQLite's code with its text and the statement, as the record
// layer's errors do: the error log's reader needs all three to tell one failure from another.
void Execute(SQLiteDatabase& db, const QString& sql, const QVariantList& values = {}) {
    db.SQLExecute(sql, values);
    if (db.Error())
        throw PXR_Database::DatabaseException(db, sql);
}

} // namespace

QString SQLizeText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SQL_like(const QString& text) {
    return SQLizeText(QLatin1Char('%') + text + QLatin1Char('%'));
}

QString LikePattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(QLatin1Char('%'));
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    escaped.append(QLatin1Char('%'));
    return escaped;
}

// Until the log's record class arrives this writes the same row it would: the present
// moment, the texts as given and no test mark.
void dbLog_Insert(const QString& message, const QString& location) {
    SQLiteDatabase& db = *checked(gDB().get(), "gDataFile.gDB");
    Execute(db,
            QStringLiteral("INSERT INTO t_log (logdate, logmessage, location, isTest) VALUES (?, ?, ?, 0)"),
            {SqlDateText::DateTimeText(Clock::currentDateTime()), message, location});
}

QString UnreadableRowLog() {
    return Localized(QStringLiteral("gDataFile.UnreadableRowLog"),
                     QStringLiteral("A row of %1 cannot be read and is left as it is. %3 Record ID: %2"));
}

void dbLog_UnreadableRows(const std::vector<PXR_ActiveRecord::UnreadableRow>& rows) {
    // On the connection of the thread that met them, all in one write: a file written by
    // another program may hold thousands.
    const auto db = History::Connection();
    const auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsActiveRecord::StaticType());
    PXR_ActiveRecord::TransactionGuard all(*checked(adapter.get(), "database adapter"));
    const QString now = SqlDateText::DateTimeText(Clock::currentDateTime());
    for (const PXR_ActiveRecord::UnreadableRow& row : rows)
        Execute(
            *db,
            QStringLiteral("INSERT INTO t_log (logdate, logmessage, location, isTest) VALUES (?, ?, ?, 0)"),
            {now, UnreadableRowLog().arg(row.table, QString::number(row.id), row.reason), QString()});
    all.Commit();
}

void DeleteAllDemoData() {
    SQLiteDatabase& db = *checked(gDB().get(), "gDataFile.gDB");
    Execute(db, QStringLiteral("Delete FROM t_comm WHERE isTest = 1"));
    Execute(db, QStringLiteral("Delete FROM t_mode WHERE isTest = 1"));
    // The keys under which the mode controllers keep their state, exactly as they write them.
    Execute(db,
            QStringLiteral(
                "Delete FROM t_settings WHERE isTest = 1 and varname In (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("AlarmLastModeID"), QStringLiteral("AlarmModeToEnd"),
             QStringLiteral("CautionLastModeID"), QStringLiteral("CautionModeToEnd"),
             QStringLiteral("LastAlarm"), QStringLiteral("LastAlarmFlash"),
             QStringLiteral("LastCautionFlash"), QStringLiteral("LastWarningFlash"),
             QStringLiteral("WarningLastModeID"), QStringLiteral("WarningModeToEnd")});
}

} // namespace gDataFile
