#include "datafile/gDataFile.h"

#include "datafile/clsT_Log.h"

#include "core/RuntimeException.h"
#include "platform/Clock.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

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
