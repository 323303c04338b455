#include "records/PXR_ActiveRecord_DatabaseAdapter.h"

#include "app/core/PXR_Debug.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/SQLiteDatabase.h"

namespace PXR_ActiveRecord {

namespace {

const QString kBeginTransaction = QStringLiteral("BEGIN TRANSACTION");
const QString kCommit = QStringLiteral("Commit");

// Savepoints are named by the level they open, so nesting needs no bookkeeping of names.
QString savepointName(qint64 level) {
    return QStringLiteral("fulgara_level_") + QString::number(level);
}

} // namespace

// ---- DatabaseAdapter: connection and plain SQL ----

DatabaseAdapter::~DatabaseAdapter() = default;

Database* DatabaseAdapter::Db() const {
    PXR_Debug::Assert(false, QStringLiteral("needs to be implemented in subclass"));
    return nullptr;
}

qint64 DatabaseAdapter::GetLastInsertID() {
    PXR_Debug::Assert(false, QStringLiteral("needs to be implemented in subclass"));
    return 0;
}

Database& DatabaseAdapter::Connection() const {
    return *checked(Db(), "connection");
}

bool DatabaseAdapter::IsSQLite() const {
    return dynamic_cast<SQLiteDatabase*>(Db()) != nullptr;
}

void DatabaseAdapter::RaiseOnError(Database& db, const QString& sql) {
    if (db.Error())
        throw DatabaseException(db, sql);
}

void DatabaseAdapter::SQLExecute(const QString& sql, const QVariantList& values) {
    Database& db = Connection();
    db.SQLExecute(sql, values);
    RaiseOnError(db, sql);
}

RecordSet DatabaseAdapter::SQLSelect(const QString& sql, const QVariantList& values) {
    Database& db = Connection();
    RecordSet rs = db.SQLSelect(sql, values);
    RaiseOnError(db, sql);
    return rs;
}

bool DatabaseAdapter::HasTable(const QString& tableName) {
    for (RecordSet rs = Connection().TableSchema(); !rs.AfterLastRow(); rs.MoveNext())
        if (rs.StringValue(1).compare(tableName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- SQLiteDatabaseAdapter ----

SQLiteDatabaseAdapter::SQLiteDatabaseAdapter(std::shared_ptr<Database> connection) {
    if (!connection)
        throw RuntimeException();
    m_db = std::dynamic_pointer_cast<SQLiteDatabase>(connection);
    if (!m_db)
        throw IllegalCastException(QStringLiteral("Not an SQLite connection: ") + connection->className());
}

Database* SQLiteDatabaseAdapter::Db() const {
    return m_db.get();
}

qint64 SQLiteDatabaseAdapter::GetLastInsertID() {
    return m_db->LastRowID();
}

qint64 SQLiteDatabaseAdapter::m_iTransactionCt() const {
    return m_db->TransactionLevel();
}

void SQLiteDatabaseAdapter::BeginTransaction() {
    const qint64 level = m_db->TransactionLevel();
    if (level == 0) {
        // Work left uncommitted on the connection goes in before the new transaction;
        // whether that succeeds must not keep the caller from starting its own.
        try {
            m_db->Commit();
        } catch (const RuntimeException& error) {
            PXR_Debug::Assert(false,
                              QStringLiteral("Commit before BEGIN TRANSACTION failed: ") + error.Message());
        } catch (const std::exception& error) {
            PXR_Debug::Assert(false, QStringLiteral("Commit before BEGIN TRANSACTION failed: ") +
                                         QString::fromLocal8Bit(error.what()));
        }
        SQLExecute(kBeginTransaction);
    } else {
        SQLExecute(QStringLiteral("SAVEPOINT ") + savepointName(level));
    }
    m_db->SetTransactionLevel(level + 1);
}

void SQLiteDatabaseAdapter::CommitTransaction() {
    const qint64 level = m_db->TransactionLevel();
    if (level <= 0) {
        PXR_Debug::Assert(false, QStringLiteral("CommitTransaction without an open transaction"));
        return;
    }
    m_db->SetTransactionLevel(level - 1);
    if (level == 1) {
        m_db->Commit();
        if (m_db->Error()) {
            // Made before the rollback, so it carries the commit's own error.
            DatabaseException error(*m_db, kCommit);
            m_db->Rollback();
            throw error;
        }
    } else {
        SQLExecute(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(level - 1));
    }
}

void SQLiteDatabaseAdapter::RollbackTransaction() {
    const qint64 level = m_db->TransactionLevel();
    if (level <= 0) {
        PXR_Debug::Assert(false, QStringLiteral("RollbackTransaction without an open transaction"));
        return;
    }
    m_db->SetTransactionLevel(level - 1);
    if (level == 1) {
        m_db->Rollback();
        return;
    }
    // ROLLBACK TO keeps the savepoint open; RELEASE closes the level.
    const QString name = savepointName(level - 1);
    m_db->SQLExecute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    PXR_Debug::Assert(!m_db->Error(),
                      QStringLiteral("ROLLBACK TO SAVEPOINT failed: ") + m_db->ErrorMessage());
    m_db->SQLExecute(QStringLiteral("RELEASE SAVEPOINT ") + name);
    PXR_Debug::Assert(!m_db->Error(), QStringLiteral("RELEASE SAVEPOINT failed: ") + m_db->ErrorMessage());
}

} // namespace PXR_ActiveRecord
