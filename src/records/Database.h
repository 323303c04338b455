#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class RecordSet;
class PreparedStatement;
class SQLiteDatabase;
struct sqlite3_stmt;

namespace DatabaseDetail {
class Statement;
}

// A database connection as the data layer sees it. Like the connections the data
// layer was designed around, it does not raise on a failed statement: it records the
// failure of its last operation (flag, code, message) for the caller to turn into an
// exception that carries the SQL text. SQLite is the only real kind.
class Database {
public:
    virtual ~Database();

    // Full class name, used in "Unsupported database type: " messages.
    virtual QString className() const = 0;

    bool Error() const { return mErrorCode != 0; }
    qint64 ErrorCode() const { return mErrorCode; }
    const QString& ErrorMessage() const { return mErrorMessage; }

    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Values are bound to the "?" placeholders in order; no value is ever put into the text.
    virtual void SQLExecute(const QString& sql, const QVariantList& values = {}) = 0;
    virtual RecordSet SQLSelect(const QString& sql, const QVariantList& values = {}) = 0;
    virtual PreparedStatement Prepare(const QString& sql) = 0;
    // One row per column: ColumnName, FieldType (the column-type numbering of the data
    // layer: 2 small integer, 3 integer, 5 text, 6 float, 7 double, 8 date, 9 time,
    // 10 timestamp, 12 boolean, 13 decimal, 14 blob, 19 64-bit integer), IsPrimary.
    virtual RecordSet FieldSchema(const QString& tableName) = 0;
    // One row per table; the first field holds the table's name.
    virtual RecordSet TableSchema() = 0;

protected:
    void SetError(qint64 code, const QString& message);
    void ClearError();

private:
    qint64 mErrorCode = 0;
    QString mErrorMessage;
};

// Bind type codes of prepared statements.
namespace BindType {
inline constexpr int Integer = 1;
inline constexpr int Double = 2;
inline constexpr int Text = 3;
inline constexpr int Blob = 4;
inline constexpr int Null = 5;
// A 64-bit integer written into a text column: stored as its decimal text.
inline constexpr int Int64AsText = 8;
inline constexpr int Boolean = 100;
inline constexpr int Int64 = 101;
} // namespace BindType

// A statement prepared on a connection; positions count from 0 in the order of the
// "?" placeholders. A statement whose preparation failed keeps the failure and reports
// it on the connection when it is executed, so callers test the error state once.
class PreparedStatement {
public:
    PreparedStatement();
    PreparedStatement(PreparedStatement&&) noexcept;
    PreparedStatement& operator=(PreparedStatement&&) noexcept;
    ~PreparedStatement();

    void BindType(int position, int code);
    // Binds by the type code set for the position; an empty variant binds NULL.
    void Bind(int position, const QVariant& value);
    // Bind a value already in the column's own type, whatever code the position has; a null
    // text binds the empty text, as Bind does.
    void BindInt64(int position, qint64 value);
    void BindDouble(int position, double value);
    void BindText(int position, QStringView text);
    // Text in its stored bytes, bound as they are, UTF-8 or not.
    void BindUtf8(int position, QByteArrayView bytes);
    // A blob, the empty one included (never NULL).
    void BindBlob(int position, QByteArrayView bytes);
    void BindNull(int position);
    void SQLExecute();
    RecordSet SQLSelect();

    QString SQL() const;

private:
    friend class SQLiteDatabase;
    explicit PreparedStatement(std::unique_ptr<DatabaseDetail::Statement> statement);
    int TypeAt(int position) const;
    // The statement a binding may go to; null when there is none to bind to.
    sqlite3_stmt* BindTarget(int position) const;
    void BindDone(int position, int resultCode);

    std::unique_ptr<DatabaseDetail::Statement> mStatement;
    std::vector<int> mTypes;
};

// The rows of a SELECT, read straight from the stepping statement: a value is copied
// once, from SQLite into the caller's variant. Fields count from 1.
class RecordSet {
public:
    RecordSet();
    RecordSet(RecordSet&&) noexcept;
    RecordSet& operator=(RecordSet&&) noexcept;
    ~RecordSet();

    bool AfterLastRow() const { return mAfterLastRow; }
    // Steps to the next row. A failure while stepping raises PXR_Database.DatabaseException:
    // ending early would pass a truncated result off as the whole.
    void MoveNext();

    int FieldCount() const;
    QString FieldName(int index) const;
    // 1-based position of the first field with that name (letter case ignored); 0 when absent.
    int FieldIndex(const QString& name) const;
    // Positions of the given names, as FieldIndex gives them; resolved once per list.
    const std::vector<int>& FieldIndexes(const QStringList& names) const;

    // SQLite's storage class of the field in the current row.
    enum class Kind { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };
    Kind ColumnKind(int index) const;
    bool IsNull(int index) const;
    // NULL gives an empty variant; integers qint64, reals double, texts QString, blobs QByteArray.
    QVariant Value(int index) const;
    QString StringValue(int index) const;
    // The same, and in `unlike` the field's bytes when it holds a text whose bytes the
    // string would not write back (no UTF-8, a byte-order mark); `unlike` is left alone
    // otherwise.
    QString StringValue(int index, QByteArray& unlike) const;
    // The field as SQLite's own UTF-8 text, not copied: valid until the record set moves on.
    // NULL gives a null view.
    QByteArrayView Utf8Value(int index) const;
    qint64 IntegerValue(int index) const;
    double DoubleValue(int index) const;
    bool BooleanValue(int index) const;

    QString SQL() const;
    // Raises PXR_Database.DatabaseException on a thread other than its connection's, before
    // anything is read: only stepping checks by itself, and reading the current row from
    // another thread would race the owner.
    void CheckThread() const;

private:
    friend class PreparedStatement;
    RecordSet(std::unique_ptr<DatabaseDetail::Statement> statement, bool afterLastRow);
    QString TextOf(int column, const unsigned char* text, int bytes, QByteArray* unlike = nullptr) const;

    std::unique_ptr<DatabaseDetail::Statement> mStatement;
    bool mAfterLastRow = true;
    int mFieldCount = 0;
    mutable std::vector<QString> mLastTexts; // per column, the last ASCII text read
    mutable QStringList mResolvedNames;
    mutable std::vector<int> mResolvedIndexes;
};
