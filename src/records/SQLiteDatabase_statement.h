#pragma once

// Internal to the SQLite connection's sources: the statement that a prepared statement
// and a record set hold.

#include "records/SQLiteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <vector>

namespace DatabaseDetail {

// One prepared statement checked out of its connection's cache; goes back to the
// cache, reset, when released (on its connection's thread;
// released elsewhere, it is finalized, since the cache is the owner thread's alone).
class Statement {
public:
    // `idle` is the list of the text's idle statements, where a prepared one goes back.
    Statement(std::shared_ptr<SQLiteDatabase> db, QString sql, sqlite3_stmt* stmt, int prepareCode,
              QString prepareMessage, SQLiteDatabase::IdleList* idle = nullptr)
        : db(std::move(db)), sql(std::move(sql)), stmt(stmt), prepareCode(prepareCode),
          prepareMessage(std::move(prepareMessage)), idle(idle) {}
    ~Statement() {
        if (stmt)
            db->Release(*idle, stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Records a failed preparation, or the first failed binding, on the connection; true
    // when the statement may run. A statement run after a refused value would report
    // success for work it did not do as asked, and one run after SQLite ended the
    // transaction under the caller's levels would escape the caller's rollback.
    bool Usable() {
        db->CheckThread();
        if (db->TransactionBroken()) {
            db->ReportBrokenTransaction();
            return false;
        }
        if (!stmt) {
            db->SetError(prepareCode, prepareMessage);
            return false;
        }
        if (bindCode != SQLITE_OK) {
            db->SetError(bindCode, bindMessage);
            return false;
        }
        UnbindTheRest();
        return true;
    }
    // Idle statements keep their last values, so that the value buffers SQLite keeps are
    // reused instead of freed and allocated again on every run; a placeholder this checkout
    // did not bind must still read NULL, not what an earlier caller left.
    void Bound(int position) {
        if (position < kTrackedPlaceholders)
            bound[std::size_t(position)] = true;
    }
    void UnbindTheRest() {
        const int count = std::min(sqlite3_bind_parameter_count(stmt), kTrackedPlaceholders);
        for (int i = 0; i < count; ++i)
            if (!bound[std::size_t(i)])
                sqlite3_bind_null(stmt, i + 1);
    }
    // Statements with more placeholders than are tracked start from cleared values.
    static void ClearUntracked(sqlite3_stmt* idle) {
        if (sqlite3_bind_parameter_count(idle) > kTrackedPlaceholders)
            sqlite3_clear_bindings(idle);
    }
    void BindFailed() {
        if (bindCode != SQLITE_OK)
            return;
        bindCode = int(db->ErrorCode());
        bindMessage = db->ErrorMessage();
    }

    // The value of a column of the current row. Every sqlite3_column_ call takes the
    // connection's lock, so each value is fetched once per row and read through the
    // sqlite3_value_ calls, which take none: a connection, with its statements, serves
    // one thread only.
    sqlite3_value* ValueAt(int column) {
        db->CheckThread();
        sqlite3_value*& value = rowValues[column];
        if (!value)
            value = sqlite3_column_value(stmt, column);
        return value;
    }
    // Called after every step; fetched values belong to the row they were fetched on.
    void NewRow() { std::fill(rowValues.begin(), rowValues.end(), nullptr); }

    std::shared_ptr<SQLiteDatabase> db;
    QString sql;
    sqlite3_stmt* stmt;
    int prepareCode;
    QString prepareMessage;
    SQLiteDatabase::IdleList* idle;
    int bindCode = SQLITE_OK;
    QString bindMessage;
    std::vector<sqlite3_value*> rowValues;
    static constexpr int kTrackedPlaceholders = 256;
    std::bitset<kTrackedPlaceholders> bound;
};

} // namespace DatabaseDetail
