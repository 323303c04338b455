#pragma once

#include "records/Database.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class SQLiteWriteTurns;

// A connection to one SQLite file. A connection belongs to the thread that opened it, and
// so do its prepared statements, its record sets and the transaction levels that the
// record layer counts on it: any use from another thread raises PXR_Database.DatabaseException
// instead of racing the owner. Another thread gets a connection of its own to the same
// file through ForCurrentThread. Prepared statements are kept per SQL text and reused.
class SQLiteDatabase : public Database, public std::enable_shared_from_this<SQLiteDatabase> {
public:
    // Immutable reads the file as its bytes stand, for reading only: no locks, and no -wal or
    // -shm read, made or left beside it (SQLite's "immutable" form). Only for a file whose
    // bytes hold all of it (no log beside it) and that no one writes meanwhile.
    // AsFound may write, so that its first read can roll back a write that never ended (which
    // takes a connection that can write), but sets nothing of the file's own, neither its
    // journal form nor anything else, and makes no missing file: for reading a file before it
    // is accepted, when a read-only connection cannot.
    enum class Mode { ReadWrite, ReadOnly, Immutable, AsFound };
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // Opens (and for ReadWrite creates) the file: WAL journal and synchronous=FULL for a
    // ReadWrite connection, a busy timeout on every one. Raises PXR_Database.DatabaseException.
    static std::shared_ptr<SQLiteDatabase> Open(const QString& path, Mode mode = Mode::ReadWrite,
                                                int busyTimeoutMs = kDefaultBusyTimeoutMs);

    ~SQLiteDatabase() override;

    QString className() const override { return QStringLiteral("SQLiteDatabase"); }

    // COMMIT or ROLLBACK of the open transaction; with none open, the connection reports
    // SQLite's own error for it, so that a transaction SQLite ended by itself is noticed.
    void Commit() override;
    void Rollback() override;
    void SQLExecute(const QString& sql, const QVariantList& values = {}) override;
    RecordSet SQLSelect(const QString& sql, const QVariantList& values = {}) override;
    PreparedStatement Prepare(const QString& sql) override;
    RecordSet FieldSchema(const QString& tableName) override;
    RecordSet TableSchema() override;

    qint64 LastRowID() const;
    bool InTransaction() const;
    // True when a failed INSERT or UPDATE keeps none of its work, as SQLite's default
    // conflict handling undoes it: no trigger can have written first, and no FAIL conflict
    // clause keeps what the statement did before failing. Judged from the schema texts
    // (any "FAIL" counts); false when they cannot be read.
    bool FailedStatementsLeaveNothing();
    void SetBusyTimeout(int milliseconds);
    const QString& Path() const { return mPath; }
    Mode OpenMode() const { return mMode; }
    // Read by other threads when they open their own connection to the file.
    int BusyTimeout() const { return mBusyTimeoutMs.load(std::memory_order_relaxed); }

    // The connection of the calling thread to the same file: `home` itself on the thread that
    // opened it; on any other thread one opened there on its first use, with the same mode
    // and busy timeout, and closed when that thread ends.
    static std::shared_ptr<SQLiteDatabase> ForCurrentThread(const std::shared_ptr<SQLiteDatabase>& home);

    // While one lives on a thread other than the file's own, the connections that
    // ForCurrentThread hands that thread are read-only ones of their own, closed when the last scope ends
    // (unless a record set still holds one): a worker that only reads, such as a report build or an export,
    // then cannot write to the file whatever it calls. Scopes nest; create and end one on the same thread.
    class ReadOnlyThreadScope {
    public:
        ReadOnlyThreadScope();
        ~ReadOnlyThreadScope();
        ReadOnlyThreadScope(const ReadOnlyThreadScope&) = delete;
        ReadOnlyThreadScope& operator=(const ReadOnlyThreadScope&) = delete;
        // Whether the calling thread is inside one.
        static bool Active();
    };
    bool OwnedByCurrentThread() const { return std::this_thread::get_id() == mOwner; }
    // Raises PXR_Database.DatabaseException when called from a thread that does not own it.
    void CheckThread() const {
        if (!OwnedByCurrentThread())
            RaiseForeignThread();
    }

    // Waits, at most the busy timeout, for this connection's turn among the writers of the
    // file in this process (see SQLiteWriteTurns); on none, SQLite's "database is locked" is
    // the connection's error and the result is false. Taken before a write transaction
    // begins; given back by itself once the record layer's levels are back at 0 and the
    // transaction has ended, or with the connection. A read-only connection needs none.
    bool TakeWriteTurn();
    void GiveWriteTurn();

    // Open transaction levels of the record layer on this connection. Back at 0, the
    // levels are no longer broken.
    qint64 TransactionLevel() const { return mTransactionLevel; }
    void SetTransactionLevel(qint64 level);
    // True when SQLite ended the transaction under open levels (a full disk, an I/O error,
    // an interrupt) or a level could not be closed: until the levels are back at 0 every
    // statement is refused, so that nothing runs outside the transaction its caller opened
    // and nothing reports success for work that is gone.
    bool TransactionBroken() const { return mTransactionBroken; }
    // Marks the open levels broken for the given cause; a later cause does not replace the first.
    void BreakTransaction(qint64 code, const QString& cause);
    // Puts the broken levels' cause on the connection's error state.
    void ReportBrokenTransaction();

    // The raw handle, for tracing and for measuring against the bare C API.
    sqlite3* Handle() const { return mDb; }

    // The column-type code the field schema reports for a declared column type.
    static int FieldTypeCode(const QString& declaredType);

protected:
    SQLiteDatabase(const QString& path, Mode mode, int busyTimeoutMs);

private:
    [[noreturn]] void RaiseForeignThread() const;
    // Runs the text on an idle cached statement, if there is one; false when there is none.
    bool ExecuteIdle(const QString& sql);
    // True when text after the first statement holds another statement.
    bool HasFurtherStatement(const char* tail, const char* end) const;
    void GiveWriteTurnWhenDone();

    friend class DatabaseDetail::Statement;
    friend class PreparedStatement;
    friend class RecordSet;

    // The idle statements of one text. Kept in nodes that never move, so that a checked-out
    // statement goes back without looking its text up again.
    using IdleList = std::vector<sqlite3_stmt*>;
    struct TextHash {
        std::size_t operator()(const QString& text) const { return qHash(text); }
    };
    // The list of the text; null when it has none and `make` is false.
    IdleList* IdleListOf(const QString& sql, bool make);

    void RecordResult(int resultCode);
    void Release(IdleList& idle, sqlite3_stmt* statement);

    sqlite3* mDb = nullptr;
    QString mPath;
    Mode mMode;
    std::atomic<int> mBusyTimeoutMs;
    std::thread::id mOwner;
    qint64 mTransactionLevel = 0;
    bool mTransactionBroken = false;
    qint64 mBrokenCode = 0;
    QString mBrokenCause;
    std::shared_ptr<SQLiteWriteTurns> mWriteTurns;
    bool mHoldsWriteTurn = false;
    std::unordered_map<QString, IdleList, TextHash> mIdleStatements;
    // The text looked up last and its list: a record's statements come back to the same text
    // again and again, and the very same string data needs neither hashing nor comparing.
    QString mLastText;
    IdleList* mLastIdle = nullptr;
};
