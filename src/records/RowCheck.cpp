#include "records/RowCheck.h"

#include "records/Database.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "records/UnreadableRows.h"

namespace PXR_ActiveRecord {
namespace {

QString UnreadableDate(const RecordSet& rs, int column, bool nullIsNone) {
    const QString name = rs.FieldName(column);
    switch (rs.ColumnKind(column)) {
    case RecordSet::Kind::Null:
        return nullIsNone ? QString() : QStringLiteral("Column %1 holds no date.").arg(name);
    case RecordSet::Kind::Integer:
    case RecordSet::Kind::Float:
        return QStringLiteral("Column %1 holds a number where a date belongs.").arg(name);
    case RecordSet::Kind::Blob:
        return QStringLiteral("Column %1 holds a blob where a date belongs.").arg(name);
    case RecordSet::Kind::Text:
        if (SqlDateText::ParseUtf8(rs.Utf8Value(column)).isValid())
            return QString();
        return QStringLiteral("Column %1 holds a text that is no date.").arg(name);
    }
    return QString();
}

} // namespace

QString UnreadableAs(const RecordSet& rs, int column, ColumnReading reading) {
    switch (reading) {
    case ColumnReading::Integer:
        return UnreadableInteger(rs, column, true);
    case ColumnReading::Date:
        return UnreadableDate(rs, column, false);
    case ColumnReading::DateOrNull:
        return UnreadableDate(rs, column, true);
    }
    return QString();
}

RowCheck::RowCheck(const SQLiteDatabase& db, QString table, int idColumn, std::vector<CheckedColumn> columns)
    : mFile(db.Path()), mTable(std::move(table)), mIdColumn(idColumn), mColumns(std::move(columns)) {
}

bool RowCheck::Readable(const RecordSet& rs) const {
    for (const CheckedColumn& checked : mColumns) {
        QString reason = UnreadableAs(rs, checked.column, checked.reading);
        if (reason.isNull())
            continue;
        // No field of the record's mapping is named: the record reads a date it cannot place
        // as no date, and must go on reading the row so.
        UnreadableRows::Note(mFile,
                             UnreadableRow{mTable, rs.IntegerValue(mIdColumn), rs.FieldName(checked.column),
                                           std::move(reason)},
                             -1);
        return false;
    }
    return true;
}

void NoteForeignDates(SQLiteDatabase& db, const QString& table, const QString& idColumn,
                      std::initializer_list<DateColumn> columns) {
    // Table and column names are the callers' constants. Every number sorts before '0', every
    // blob after any text, and a date text starts with a digit. "+" takes away the column's
    // affinity, which would turn '0' into a number for the comparison.
    QString sql = QStringLiteral("SELECT ") + idColumn;
    QString where;
    std::vector<CheckedColumn> checked;
    int column = 1;
    for (const DateColumn& date : columns) {
        sql += QStringLiteral(", ") + date.name;
        if (!where.isEmpty())
            where += QStringLiteral(" OR ");
        where += QStringLiteral("+%1 < '0' OR +%1 >= ':'").arg(date.name);
        if (date.reading == ColumnReading::Date)
            where += QStringLiteral(" OR %1 IS NULL").arg(date.name);
        checked.push_back({++column, date.reading});
    }
    sql += QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + where;
    const RowCheck check(db, table, 1, std::move(checked));
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db, sql);
    for (; !rs.AfterLastRow(); rs.MoveNext())
        check.Readable(rs);
}

} // namespace PXR_ActiveRecord
