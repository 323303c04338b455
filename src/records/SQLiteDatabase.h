#pragma once

#include "records/Database.h"

#include <QHash>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A connection to one SQLite file. A connection belongs to the thread that opened it
// (the main thread writes; each worker opens its own read-only one), and so does the
// transaction level that the record layer counts on it. Prepared statements are kept
// per SQL text and reused.
class SQLiteDatabase : public Database, public std::enable_shared_from_this<SQLiteDatabase> {
public:
    enum class Mode { ReadWrite, ReadOnly };
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // Opens (and for ReadWrite creates) the file: WAL journal and synchronous=FULL for a
    // writing connection, a busy timeout on every one. Raises PXR_Database.DatabaseException.
    static std::shared_ptr<SQLiteDatabase> Open(const QString& path, Mode mode = Mode::ReadWrite,
                                                int busyTimeoutMs = kDefaultBusyTimeoutMs);

    ~SQLiteDatabase() override;

    QString className() const override { return QStringLiteral("SQLiteDatabase"); }

    void Commit() override;
    void Rollback() override;
    void SQLExecute(const QString& sql, const QVariantList& values = {}) override;
    RecordSet SQLSelect(const QString& sql, const QVariantList& values = {}) override;
    PreparedStatement Prepare(const QString& sql) override;
    RecordSet FieldSchema(const QString& tableName) override;
    RecordSet TableSchema() override;

    qint64 LastRowID() const;
    bool InTransaction() const;
    void SetBusyTimeout(int milliseconds);
    const QString& Path() const { return mPath; }

    // Open transaction levels of the record layer on this connection.
    qint64 TransactionLevel() const { return mTransactionLevel; }
    void SetTransactionLevel(qint64 level) { mTransactionLevel = level; }

    // The raw handle, for tracing and for measuring against the bare C API.
    sqlite3* Handle() const { return mDb; }

    // The column-type code the field schema reports for a declared column type.
    static int FieldTypeCode(const QString& declaredType);

protected:
    SQLiteDatabase(const QString& path, Mode mode, int busyTimeoutMs);

private:
    // True when text after the first statement holds another statement.
    bool HasFurtherStatement(const char* tail, const char* end) const;

    friend class DatabaseDetail::Statement;
    friend class PreparedStatement;
    friend class RecordSet;

    void RecordResult(int resultCode);
    void Release(const QString& sql, sqlite3_stmt* statement);

    sqlite3* mDb = nullptr;
    QString mPath;
    qint64 mTransactionLevel = 0;
    QHash<QString, std::vector<sqlite3_stmt*>> mIdleStatements;
};
