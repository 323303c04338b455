/*
 * Shared access to the data file for its table classes: a connection for the calling thread,
 * statements that raise on failure, and dates to and from column text. Callers get the connection
 * first and pass it to Select, Execute or Scalar.
 */
#include "datafile/clsT_Comm_shared.h"

#include "core/RuntimeException.h"
#include "datafile/gDataFile.h"
#include "records/PXR_Database.h"
#include "records/SqlDateText.h"

namespace gDataFile::History {

std::shared_ptr<SQLiteDatabase> Connection() {
    const std::shared_ptr<SQLiteDatabase> home = gDB();
    // Raises while no data file is open, before the null pointer could reach ForCurrentThread.
    checked(home.get(), "data file connection");
    return SQLiteDatabase::ForCurrentThread(home);
}

RecordSet Select(SQLiteDatabase& db, const QString& sql, const QVariantList& values) {
    return PXR_Database::SQLSelectRaiseOnError(db, sql, values);
}

void Execute(SQLiteDatabase& db, const QString& sql, const QVariantList& values) {
    db.SQLExecute(sql, values);
    // SQLExecute leaves its failure in the connection's error state, so it is asked for right
    // after the call.
    if (db.Error())
        throw PXR_Database::DatabaseException(db, sql);
}

qint64 Scalar(SQLiteDatabase& db, const QString& sql, const QVariantList& values) {
    RecordSet rs = Select(db, sql, values);
    return rs.AfterLastRow() ? 0 : rs.IntegerValue(1);
}

QString DateText(const QDateTime& moment, const char* what) {
    const QString text = SqlDateText::DateTimeText(moment);
    if (text.isNull())
        throw NilObjectException(QStringLiteral("%1 is nil").arg(QLatin1String(what)));
    return text;
}

QDateTime NoEntryDate() {
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0));
}

QDateTime FirstDate(RecordSet& rs) {
    // No row, NULL and text that is no date all end in the same 2000-01-01 00:00:00, so callers
    // get a valid date in each case.
    if (rs.AfterLastRow() || rs.IsNull(1))
        return NoEntryDate();
    const QDateTime moment = SqlDateText::Parse(rs.StringValue(1));
    return moment.isValid() ? moment : NoEntryDate();
}

} // namespace gDataFile::History
