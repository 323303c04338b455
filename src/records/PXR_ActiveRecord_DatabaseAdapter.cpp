#include "records/PXR_ActiveRecord_DatabaseAdapter.h"

#include "core/PXR_Debug.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_ActiveRecord_TableInfo.h"
#include "records/SQLiteDatabase.h"

#include <typeinfo>

namespace PXR_ActiveRecord {

namespace {

// IMMEDIATE takes the write lock at once, waiting out the busy timeout: a transaction that
// read first could not take it later while another thread's connection writes, and would
// fail instead of waiting.
const QString kBeginTransaction = QStringLiteral("BEGIN IMMEDIATE TRANSACTION");
const QString kCommit = QStringLiteral("Commit");

// Savepoints are named by the level they open, so nesting needs no bookkeeping of names.
// Every record's Save opens and closes a level, so the texts of the usual depths are made
// once: building them, and hashing a fresh string in the statement cache, showed in the
// cost of a save.
struct LevelTexts {
    QString savepoint;
    QString release;
    QString rollbackTo;
};

LevelTexts makeLevelTexts(qint64 level) {
    const QString name = QStringLiteral("fulgara_level_") + QString::number(level);
    return {QStringLiteral("SAVEPOINT ") + name, QStringLiteral("RELEASE SAVEPOINT ") + name,
            QStringLiteral("ROLLBACK TO SAVEPOINT ") + name};
}

constexpr qint64 kKeptLevels = 32;

const LevelTexts& levelTexts(qint64 level, LevelTexts& deeper) {
    static const std::vector<LevelTexts> kept = [] {
        std::vector<LevelTexts> texts;
        for (qint64 l = 0; l < kKeptLevels; ++l)
            texts.push_back(makeLevelTexts(l));
        return texts;
    }();
    if (level >= 0 && level < kKeptLevels)
        return kept[std::size_t(level)];
    deeper = makeLevelTexts(level);
    return deeper;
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
    Database& db = Connection();
    RecordSet rs = db.TableSchema();
    // A schema that could not be read is no answer: taken for "no such table" it would send
    // the caller looking elsewhere, or registering nothing, with the failure lost.
    RaiseOnError(db, QString());
    for (; !rs.AfterLastRow(); rs.MoveNext())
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

SQLiteDatabase& SQLiteDatabaseAdapter::Current() const {
    if (m_db->OwnedByCurrentThread())
        return *m_db;
    // The thread's own storage keeps the connection open for as long as the thread runs.
    return *SQLiteDatabase::ForCurrentThread(m_db);
}

Database* SQLiteDatabaseAdapter::Db() const {
    return &Current();
}

std::shared_ptr<SQLiteDatabase> SQLiteDatabaseAdapter::ThreadConnection() const {
    return SQLiteDatabase::ForCurrentThread(m_db);
}

qint64 SQLiteDatabaseAdapter::GetLastInsertID() {
    return Current().LastRowID();
}

qint64 SQLiteDatabaseAdapter::m_iTransactionCt() const {
    return Current().TransactionLevel();
}

void SQLiteDatabaseAdapter::BeginTransaction() {
    SQLiteDatabase& db = Current();
    const qint64 level = db.TransactionLevel();
    if (level == 0) {
        // Work left uncommitted on the connection goes in before the new transaction;
        // whether that succeeds must not keep the caller from starting its own.
        try {
            db.Commit();
        } catch (const RuntimeException& error) {
            PXR_Debug::Assert(false,
                              QStringLiteral("Commit before BEGIN TRANSACTION failed: ") + error.Message());
        } catch (const std::exception& error) {
            PXR_Debug::Assert(false, QStringLiteral("Commit before BEGIN TRANSACTION failed: ") +
                                         QString::fromLocal8Bit(error.what()));
        }
        // Writers of this process wait for their turn here, in order, rather than in
        // SQLite's busy wait, where one can go without for the whole timeout.
        if (!db.TakeWriteTurn())
            throw DatabaseException(db, kBeginTransaction);
        try {
            SQLExecute(kBeginTransaction);
        } catch (...) {
            db.GiveWriteTurn();
            throw;
        }
    } else {
        // Refused while the levels are broken: the savepoint would open a transaction of its own.
        LevelTexts deeper;
        SQLExecute(levelTexts(level, deeper).savepoint);
    }
    db.SetTransactionLevel(level + 1);
}

void SQLiteDatabaseAdapter::CommitTransaction() {
    SQLiteDatabase& db = Current();
    const qint64 level = db.TransactionLevel();
    if (level <= 0) {
        PXR_Debug::Assert(false, QStringLiteral("CommitTransaction without an open transaction"));
        return;
    }
    if (db.TransactionBroken()) {
        // The work of this level is gone with the transaction: the commit must not pass.
        db.ReportBrokenTransaction();
        DatabaseException error(db, kCommit);
        db.SetTransactionLevel(level - 1);
        // Whatever a failed rollback left open must not be committed by the next begin.
        if (level == 1 && db.InTransaction())
            db.Rollback();
        throw error;
    }
    db.SetTransactionLevel(level - 1);
    if (level == 1) {
        db.Commit();
        if (db.Error()) {
            // Made before the rollback, so it carries the commit's own error.
            DatabaseException error(db, kCommit);
            db.Rollback();
            throw error;
        }
    } else {
        LevelTexts deeper;
        CloseInnerLevel(db, levelTexts(level - 1, deeper).release, true);
    }
}

void SQLiteDatabaseAdapter::RollbackTransaction() {
    SQLiteDatabase& db = Current();
    const qint64 level = db.TransactionLevel();
    if (level <= 0) {
        PXR_Debug::Assert(false, QStringLiteral("RollbackTransaction without an open transaction"));
        return;
    }
    db.SetTransactionLevel(level - 1);
    if (level == 1) {
        // Back at 0 the levels are whole again; a transaction SQLite already ended leaves
        // nothing to roll back, which is no failure of the caller's.
        db.Rollback();
        return;
    }
    if (db.TransactionBroken())
        return; // the savepoints went with the transaction
    // ROLLBACK TO keeps the savepoint open; RELEASE closes the level.
    LevelTexts deeper;
    const LevelTexts& texts = levelTexts(level - 1, deeper);
    CloseInnerLevel(db, texts.rollbackTo, false);
    if (!db.TransactionBroken())
        CloseInnerLevel(db, texts.release, false);
}

bool SQLiteDatabaseAdapter::BeginStatementLevel(const P::TableInfo& info) {
    if (!info.FailedStatementsLeaveNothing)
        return false;
    SQLiteDatabase& db = Current();
    // A subclass of the connection may run its statements otherwise (and tests make its
    // savepoints fail), so only the plain connection is trusted to behave as SQLite does.
    if (typeid(db) != typeid(SQLiteDatabase))
        return false;
    const qint64 level = db.TransactionLevel();
    if (level < 1 || db.TransactionBroken() || !db.InTransaction())
        return false;
    db.SetTransactionLevel(level + 1);
    return true;
}

void SQLiteDatabaseAdapter::EndStatementLevel(bool failed) {
    SQLiteDatabase& db = Current();
    db.SetTransactionLevel(db.TransactionLevel() - 1);
    if (!failed || db.TransactionBroken() || !db.InTransaction())
        return;
    // Checked again only now, when it matters: the schema may have changed since the class
    // was registered.
    const qint64 code = db.ErrorCode();
    const QString cause = db.ErrorMessage();
    if (db.FailedStatementsLeaveNothing())
        return;
    db.Rollback();
    db.BreakTransaction(code, cause);
}

void SQLiteDatabaseAdapter::CloseInnerLevel(SQLiteDatabase& db, const QString& sql, bool raise) {
    db.SQLExecute(sql);
    if (!db.Error())
        return;
    DatabaseException error(db, sql);
    if (!db.TransactionBroken()) {
        // A level that cannot be closed leaves the work of every level around it in doubt:
        // end them all, so that the outermost commit cannot keep half of it.
        const qint64 code = db.ErrorCode();
        const QString cause = db.ErrorMessage();
        if (db.InTransaction())
            db.Rollback();
        db.BreakTransaction(code, cause);
    }
    if (raise)
        throw error;
    PXR_Debug::Assert(false, error.Message());
}

// ---- TransactionGuard ----

TransactionGuard::TransactionGuard(DatabaseAdapter& adapter) : mAdapter(adapter) {
    mAdapter.BeginTransaction();
}

TransactionGuard::~TransactionGuard() {
    if (!mOpen)
        return;
    try {
        mAdapter.RollbackTransaction();
    } catch (const std::exception& error) {
        // A destructor cannot pass it on, and it may run while another exception unwinds.
        PXR_Debug::Assert(false, QStringLiteral("Rollback of a transaction level failed: ") +
                                     QString::fromLocal8Bit(error.what()));
    }
}

void TransactionGuard::Commit() {
    if (!mOpen)
        return;
    mOpen = false;
    mAdapter.CommitTransaction();
}

// ---- Table names ----

void CheckTableName(const QString& tableName) {
    const auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
    };
    const auto isDigit = [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    };
    bool valid = !tableName.isEmpty() && isLetter(tableName.front());
    for (qsizetype i = 1; valid && i < tableName.size(); ++i)
        valid = isLetter(tableName[i]) || isDigit(tableName[i]);
    // The name itself stays out of the message: it did not come from the program.
    if (!valid)
        throw DatabaseException(QStringLiteral("Invalid table name"), QString());
}

} // namespace PXR_ActiveRecord
