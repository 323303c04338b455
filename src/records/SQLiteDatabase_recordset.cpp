/*
 * Walks the rows of one checked-out SQLite statement and converts their fields to Qt types.
 * MoveNext steps the statement; the field readers check a 1-based index, then take the value
 * through the statement's ValueAt, which fetches it once per row. When stepping ends or fails, the
 * statement is dropped, so the field count falls to 0 and later field reads raise
 * OutOfBoundsException.
 */
#include "records/SQLiteDatabase.h"

#include "records/PXR_Database.h"
#include "records/SQLiteDatabase_statement.h"

#include <sqlite3.h>

#include <cstring>

using DatabaseDetail::Statement;

// ---- RecordSet ----

namespace {

// Tests eight bytes at once: the mask keeps the top bit of each byte, which ASCII never sets. For
// 19 bytes, two words cover 0 to 15 and the tail loop takes 16 to 18; an empty text counts as
// ASCII.
bool isAscii(const unsigned char* text, int bytes) {
    int i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < bytes; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

} // namespace

// Most stored texts are plain ASCII, which Latin-1 decoding turns into a string far
// faster than the general UTF-8 decoder. A column that repeats the previous row's text
// (a location, a state) shares that string instead of allocating a new one.
QString RecordSet::TextOf(int column, const unsigned char* text, int bytes, QByteArray* unlike) const {
    if (!text)
        return QString("");
    if (!isAscii(text, bytes)) {
        const QByteArrayView utf8(reinterpret_cast<const char*>(text), bytes);
        QString decoded = QString::fromUtf8(utf8);
        // Decoding replaces malformed sequences, so encoding again shows whether anything was
        // lost: a lone byte FF comes back as EF BF BD, and the raw bytes then go to the caller. A
        // faithful round trip leaves the caller's array untouched.
        if (unlike && decoded.toUtf8() != utf8)
            *unlike = utf8.toByteArray();
        return decoded;
    }
    if (std::size_t(column) >= mLastTexts.size())
        mLastTexts.resize(column + 1);
    QString& last = mLastTexts[column];
    const QLatin1StringView latin1(reinterpret_cast<const char*>(text), bytes);
    if (last != latin1)
        last = QString(latin1);
    return last;
}

RecordSet::RecordSet() = default;
RecordSet::RecordSet(std::unique_ptr<Statement> statement, bool afterLastRow)
    : mStatement(std::move(statement)), mAfterLastRow(afterLastRow),
      mFieldCount(mStatement ? sqlite3_column_count(mStatement->stmt) : 0) {
    // ValueAt indexes this list without a bounds check, so it needs a slot per column before the
    // first read.
    if (mStatement)
        mStatement->rowValues.assign(std::size_t(mFieldCount), nullptr);
}
RecordSet::RecordSet(RecordSet&&) noexcept = default;
RecordSet& RecordSet::operator=(RecordSet&&) noexcept = default;
RecordSet::~RecordSet() = default;

QString RecordSet::SQL() const {
    return mStatement ? mStatement->sql : QString();
}

void RecordSet::CheckThread() const {
    if (mStatement)
        mStatement->db->CheckThread();
}

void RecordSet::MoveNext() {
    if (mAfterLastRow || !mStatement)
        return;
    mStatement->db->CheckThread();
    const int rc = sqlite3_step(mStatement->stmt);
    if (rc == SQLITE_ROW) {
        // The values fetched so far belong to the row just left, and the step has invalidated
        // them.
        mStatement->NewRow();
        return;
    }
    mStatement->db->RecordResult(rc);
    mAfterLastRow = true;
    if (rc != SQLITE_DONE) {
        // Built before the reset, because the connection and the SQL text are reached through the
        // statement.
        PXR_Database::DatabaseException error(*mStatement->db, mStatement->sql);
        mStatement.reset();
        throw error;
    }
    // Ending the statement ends its read; a finished record set keeps no snapshot open.
    mStatement.reset();
}

int RecordSet::FieldCount() const {
    return mStatement ? mFieldCount : 0;
}

namespace {
void checkIndex(int index, int count) {
    if (index < 1 || index > count)
        throw OutOfBoundsException(QStringLiteral("Field index %1 out of range").arg(index));
}
} // namespace

QString RecordSet::FieldName(int index) const {
    checkIndex(index, FieldCount());
    return QString::fromUtf8(sqlite3_column_name(mStatement->stmt, index - 1));
}

// Gives the 1-based position of the first column with that name, ignoring case, or 0, which the
// field readers refuse.
int RecordSet::FieldIndex(const QString& name) const {
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        const char* columnName = sqlite3_column_name(mStatement->stmt, i);
        if (QString::fromUtf8(columnName).compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

const std::vector<int>& RecordSet::FieldIndexes(const QStringList& names) const {
    // A list shares its data with its copies, so the same list resolves only once.
    if (mResolvedNames.constData() != names.constData() || mResolvedNames.size() != names.size() ||
        mResolvedIndexes.size() != std::size_t(names.size())) {
        // Keeping a copy holds the shared data alive, so no other list can appear at the same
        // address and be mistaken for this one.
        mResolvedNames = names;
        mResolvedIndexes.clear();
        mResolvedIndexes.reserve(names.size());
        for (const QString& name : names)
            mResolvedIndexes.push_back(FieldIndex(name));
    }
    return mResolvedIndexes;
}

RecordSet::Kind RecordSet::ColumnKind(int index) const {
    checkIndex(index, FieldCount());
    return Kind(sqlite3_value_type(mStatement->ValueAt(index - 1)));
}

bool RecordSet::IsNull(int index) const {
    checkIndex(index, FieldCount());
    return sqlite3_value_type(mStatement->ValueAt(index - 1)) == SQLITE_NULL;
}

QVariant RecordSet::Value(int index) const {
    checkIndex(index, FieldCount());
    const int column = index - 1;
    sqlite3_value* value = mStatement->ValueAt(column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_value_text(value);
        return QVariant(TextOf(column, text, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        return QVariant(QByteArray(bytes, sqlite3_value_bytes(value)));
    }
    default:
        return QVariant();
    }
}

QString RecordSet::StringValue(int index) const {
    checkIndex(index, FieldCount());
    sqlite3_value* value = mStatement->ValueAt(index - 1);
    // The text before its length: converting a number to text changes the length.
    const unsigned char* text = sqlite3_value_text(value);
    return TextOf(index - 1, text, sqlite3_value_bytes(value));
}

QString RecordSet::StringValue(int index, QByteArray& unlike) const {
    checkIndex(index, FieldCount());
    sqlite3_value* value = mStatement->ValueAt(index - 1);
    // Asked before the text is fetched, which may convert the value. Numbers and blobs pass no
    // array on, so only stored text reports bytes that do not survive decoding.
    const bool stored = sqlite3_value_type(value) == SQLITE_TEXT;
    const unsigned char* text = sqlite3_value_text(value);
    return TextOf(index - 1, text, sqlite3_value_bytes(value), stored ? &unlike : nullptr);
}

// The view points into SQLite's own buffer, so it must be used before the next step or the end of
// the record set. NULL gives a null view.
QByteArrayView RecordSet::Utf8Value(int index) const {
    checkIndex(index, FieldCount());
    sqlite3_value* value = mStatement->ValueAt(index - 1);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QByteArrayView(text, sqlite3_value_bytes(value)) : QByteArrayView();
}

qint64 RecordSet::IntegerValue(int index) const {
    checkIndex(index, FieldCount());
    return sqlite3_value_int64(mStatement->ValueAt(index - 1));
}

double RecordSet::DoubleValue(int index) const {
    checkIndex(index, FieldCount());
    return sqlite3_value_double(mStatement->ValueAt(index - 1));
}

// Text is true when it reads "true" in any case or as a nonzero whole number: " 5 " is true, while
// "0", "yes" and "0.5" are false. Other values go through SQLite's integer conversion, so a stored
// 0.5 and NULL are false.
bool RecordSet::BooleanValue(int index) const {
    checkIndex(index, FieldCount());
    sqlite3_value* value = mStatement->ValueAt(index - 1);
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const QString text = StringValue(index).trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.toLongLong() != 0;
    }
    return sqlite3_value_int64(value) != 0;
}
