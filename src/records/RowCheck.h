#pragma once

// The record layer's rule for rows read by code with its own SQL (reports, exports, the sums of
// the history): each value is read as the record reads it, and a row with a value its column
// cannot hold is left out of the work and said once per run with its table and id, through
// UnreadableRows, as a list of records says it. The rest of the work goes on.

#include <QString>

#include <initializer_list>
#include <vector>

class RecordSet;
class SQLiteDatabase;

namespace PXR_ActiveRecord {

// How a reader takes a column.
enum class ColumnReading {
    // An integer member in a column declared a number: a real beyond 64 bits, a blob or a text
    // that is no integer cannot be read (see UnreadableInteger).
    Integer,
    // The date a row is placed by (a start, a time of receipt): only a date text places it.
    // NULL, a number, a blob or a text that is no date would put the row at no time at all, or,
    // compared with a date text, before or after every time.
    Date,
    // A date that may be missing (the stop of a period still open, a message not yet sent):
    // NULL is none; anything else must be a date text.
    DateOrNull,
};

// Why the column of the current row cannot be read so; a null text when it can.
QString UnreadableAs(const RecordSet& rs, int column, ColumnReading reading);

// One column of a select and how it is read; columns are counted from 1, as the record set
// counts them.
struct CheckedColumn {
    int column;
    ColumnReading reading;
};

// The check of one table's rows as a select hands them over.
class RowCheck {
public:
    // `table` as the record layer names it (t_mode, t_comm ...); `idColumn` the select's column
    // holding the row's id.
    RowCheck(const SQLiteDatabase& db, QString table, int idColumn, std::vector<CheckedColumn> columns);

    // True when every checked column of the current row can be read. Otherwise the row is noted,
    // to be said at the next UnreadableRows::Tell, and false returned.
    bool Readable(const RecordSet& rs) const;

private:
    QString mFile;
    QString mTable;
    int mIdColumn;
    std::vector<CheckedColumn> mColumns;
};

// A date column and whether NULL is a date missing (DateOrNull) or no place at all (Date).
struct DateColumn {
    QString name;
    ColumnReading reading;
};

// Notes every row of `table` whose date columns hold no date text, whatever the period asked
// for: a select over a period compares the column with date texts and would pass such a row
// over without a word (SQLite orders every number before every text and every blob after).
// A text that starts with a digit but is no date is met by the period's own select when it
// sorts within it, and checked there. Raises PXR_Database::DatabaseException when the select
// fails.
void NoteForeignDates(SQLiteDatabase& db, const QString& table, const QString& idColumn,
                      std::initializer_list<DateColumn> columns);

} // namespace PXR_ActiveRecord
