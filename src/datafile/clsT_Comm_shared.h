#pragma once

// What the history tables' classes share: the calling thread's connection to the data
// file, statements that raise on failure, date texts and record lists.

#include "records/Database.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace gDataFile::History {

// The calling thread's own connection to the open data file: report workers read on a
// connection of their own, never on the main thread's. NilObjectException before the open.
std::shared_ptr<SQLiteDatabase> Connection();

// Runs a query; raises PXR_Database.DatabaseException with the statement's text (its
// placeholders, never the values) when it fails.
RecordSet Select(SQLiteDatabase& db, const QString& sql, const QVariantList& values = {});
void Execute(SQLiteDatabase& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row as an integer; 0 when there is no row.
qint64 Scalar(SQLiteDatabase& db, const QString& sql, const QVariantList& values = {});

// The data file's text of a moment; NilObjectException for a missing (invalid) one, which no
// caller is meant to pass.
QString DateText(const QDateTime& moment, const char* what);
// The answer of the newest-date queries when a location has no dated row.
QDateTime NoEntryDate();
// The first column of the first row read as a date; NoEntryDate when empty or unreadable.
QDateTime FirstDate(RecordSet& rs);

// One record per row, filled by the record layer, in the order the rows come. A row the
// record layer cannot read is left out, and said (see records/UnreadableRows.h).
template <class T> std::vector<std::unique_ptr<T>> Records(RecordSet& rs) {
    std::vector<std::unique_ptr<T>> records;
    // A record passed over by a row that cannot be read serves the next: a file may hold
    // thousands of such rows, met at every tick of a timer.
    std::unique_ptr<T> record;
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        if (!record)
            record = std::make_unique<T>();
        if (record->ReadReadable(rs))
            records.push_back(std::move(record));
    }
    PXR_ActiveRecord::UnreadableRows::Tell();
    return records;
}

// The first row that can be read as a record, or null when there is none.
template <class T> std::unique_ptr<T> FirstRecord(RecordSet& rs) {
    auto record = std::make_unique<T>();
    std::unique_ptr<T> found;
    for (; !rs.AfterLastRow() && !found; rs.MoveNext())
        if (record->ReadReadable(rs))
            found = std::move(record);
    PXR_ActiveRecord::UnreadableRows::Tell();
    return found;
}

} // namespace gDataFile::History
