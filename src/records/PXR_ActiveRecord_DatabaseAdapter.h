#pragma once

#include "records/ConstantSql.h"
#include "records/Database.h"
#include "records/SavedValues.h"

#include <optional>
#include <vector>

class SQLiteDatabase;

namespace PXR_ActiveRecord {

class Base;
namespace P {
class FieldInfo;
class TableInfo;
} // namespace P

// The record layer's one contact with a connection: transactions, SQL with failures
// raised as PXR_ActiveRecord.DatabaseException, and the statements that read and write
// one record's row. Every value is bound to a "?" placeholder.
class DatabaseAdapter {
public:
    virtual ~DatabaseAdapter();

    virtual void BeginTransaction() {}
    virtual void CommitTransaction() {}
    virtual Database* Db() const;
    virtual void DeleteRecord(Base& record);
    virtual bool HasTable(const QString& tableName);
    // Inserts the record's row; `saved` becomes the values written, the new key among them.
    virtual qint64 InsertRecord(Base& record, std::optional<SavedValues>& saved);
    virtual void RollbackTransaction() {}
    // "SELECT * FROM <table> [WHERE <condition>] [ORDER BY <order>];" with the values
    // bound to the condition's placeholders.
    virtual RecordSet SelectList(const QString& tableName, const ConstantSql& condition = {},
                                 const QVariantList& values = {}, const ConstantSql& order = {});
    virtual RecordSet SelectRecord(const Base& record, qint64 key);
    virtual void SQLExecute(const QString& sql, const QVariantList& values = {});
    virtual RecordSet SQLSelect(const QString& sql, const QVariantList& values = {});
    virtual void UpdateRecord(Base& record, std::optional<SavedValues>& saved);

protected:
    DatabaseAdapter() = default;
    virtual qint64 GetLastInsertID();

private:
    Database& Connection() const;
    // Values are bound, never spliced in, so a failure names the statement with its placeholders.
    static void RaiseOnError(Database& db, const QString& sql);
    void BindId(PreparedStatement& statement, int position, qint64 key);
    void BindNull(PreparedStatement& statement, int position);
    SavedValues BindValues(PreparedStatement& statement, const Base& record,
                           const std::shared_ptr<const P::TableInfo>& info,
                           const std::vector<std::size_t>& fields);
    bool IsSQLite() const;
};

// Adapter of an SQLite file. Each thread works on a connection of its own to the file: the
// one given to the constructor on the thread that opened it, a connection opened on first
// use on any other thread. Transaction levels nest on the calling thread's connection: the
// outermost is a database transaction, each inner one a savepoint, so an inner rollback
// undoes only its own work and the outermost commit keeps what survived. When SQLite ends
// the transaction by itself, the levels still open are broken: statements and saves in them
// raise, the outermost commit raises, and the rollbacks close them quietly.
class SQLiteDatabaseAdapter : public DatabaseAdapter {
public:
    // Raises RuntimeException for no connection, IllegalCastException for one that is not SQLite.
    explicit SQLiteDatabaseAdapter(std::shared_ptr<Database> connection);

    void BeginTransaction() override;
    void CommitTransaction() override;
    // The calling thread's connection.
    Database* Db() const override;
    void RollbackTransaction() override;

    // The open levels on the calling thread's connection.
    qint64 m_iTransactionCt() const;
    // The calling thread's connection, for a caller that keeps it.
    std::shared_ptr<SQLiteDatabase> ThreadConnection() const;

    // A level for a save that runs exactly one INSERT or UPDATE in it and nothing else.
    // SQLite undoes a failed statement by itself, so inside an open transaction such a level
    // needs no savepoint of its own: it is only counted. False, with nothing opened, when the
    // level needs a real one (no outer level, broken levels, a connection of another class,
    // or a data file whose triggers or FAIL clauses let a failed statement keep some work).
    bool BeginStatementLevel(const P::TableInfo& info);
    // Closes that level. After a failure, should the data file have changed meanwhile so that
    // the failed statement may have kept some work, every level is ended: that work could be
    // neither kept nor undone alone.
    void EndStatementLevel(bool failed);

protected:
    qint64 GetLastInsertID() override;

private:
    SQLiteDatabase& Current() const;
    void CloseInnerLevel(SQLiteDatabase& db, const QString& sql, bool raise);

    std::shared_ptr<SQLiteDatabase> m_db;
};

// One transaction level held for a scope: opened by the constructor, rolled back by the
// destructor unless committed, so neither an exception nor an early return leaves it open.
class TransactionGuard {
public:
    explicit TransactionGuard(DatabaseAdapter& adapter);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Closes the level by committing it; the level is closed even when this raises.
    void Commit();

private:
    DatabaseAdapter& mAdapter;
    bool mOpen = true;
};

// Raises DatabaseException unless the name is a plain SQL identifier (a letter or "_", then
// letters, digits and "_"): a table name goes into the SQL text itself, so it cannot be a
// placeholder's value.
void CheckTableName(const QString& tableName);

} // namespace PXR_ActiveRecord
