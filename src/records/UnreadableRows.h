#pragma once

// Rows of the data file that hold a value their column cannot hold: a real beyond the 64-bit
// range, a text or a blob where an integer belongs. Another program, an older tool or a damaged
// file wrote them; this one never does. Such a row is left out of every list and find and left
// as it is stored, and said once per run with its table and id: one row stops no other, and
// none stops the start-up.

#include "core/RuntimeException.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RecordSet;

namespace PXR_ActiveRecord {

// A value read from the file that the member of its column cannot hold. What the file holds,
// not a fault of the code: raised without the stack, which would cost more than the read.
class UnreadableValueException : public OutOfBoundsException {
public:
    explicit UnreadableValueException(QString message)
        : OutOfBoundsException(std::move(message), WithoutStack{}) {}
};

// A row that cannot be read into its record.
class UnreadableRowException : public UnreadableValueException {
public:
    UnreadableRowException(QString table, qint64 id, QString column, int field, QString reason);
    const QString& Table() const { return mTable; }
    qint64 Id() const { return mId; }
    const QString& Column() const { return mColumn; }
    // The position of the column's field in the table's mapping.
    int Field() const { return mField; }
    const QString& Reason() const { return mReason; }

private:
    QString mTable;
    qint64 mId;
    QString mColumn;
    int mField;
    QString mReason;
};

struct UnreadableRow {
    QString table;
    qint64 id = 0;
    // The column whose value cannot be read, as the table names it.
    QString column;
    QString reason;
};

// Why an integer member cannot take the column of the current row, or a null text when it can:
// a real beyond the 64-bit range, or, in a column declared a number (`numberColumn`), a blob
// or a text that is not the digits of a 64-bit integer. Read as a number, any of them would
// become some other number. A column of another type may hold the texts the program writes
// there itself (the "False" of a boolean column).
QString UnreadableInteger(const RecordSet& rs, int column, bool numberColumn);
// The integer whose digits a text column of the current row holds; none for any other text.
std::optional<qint64> IntegerOfText(const RecordSet& rs, int column);

namespace UnreadableRows {

// Told of the rows met since the last telling, each once per run: the application log.
using Sink = std::function<void(const std::vector<UnreadableRow>& rows)>;
void SetSink(Sink sink);

// The position, in its table's mapping, of the field that could not be read when the row was
// met before in this run; -1 for a row not met so. The file is told by its path, the table by
// its registered name. Only that field is looked at again (a row mended or replaced since is
// read for itself), and the row is said only once.
int Known(const QString& file, const QString& table, qint64 id);
// Notes a row met now, with the position of the field that cannot be read; it is said at the
// next Tell on this thread.
void Note(const QString& file, const UnreadableRow& row, int field);
// Hands the rows this thread met since its last telling to the sink, all at once, so that a
// list of thousands costs one write. Called once a walk is done, outside its statement. On a
// worker inside a SQLiteDatabase::ReadOnlyThreadScope the rows go to the application's thread,
// which says them at its next turn of the event loop.
void Tell();
// The number of rows known in this run; for tests and benchmarks.
qsizetype KnownCount();
// Forgets every row met; for benchmarks that read the same file again as a new run would.
void Forget();

} // namespace UnreadableRows

} // namespace PXR_ActiveRecord
