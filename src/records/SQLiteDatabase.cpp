#include "records/SQLiteDatabase.h"

#include "records/PXR_Database.h"
#include "records/SQLiteDatabase_statement.h"
#include "records/SQLiteWriteTurns.h"

#include <QStringEncoder>
#include <QUrl>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// More idle copies of one text than this are finalized: they only occur when the same
// statement is open several times at once (nested record sets).
constexpr std::size_t kMaxIdlePerText = 4;

void fieldTypeFunction(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    sqlite3_result_int(context, SQLiteDatabase::FieldTypeCode(QString::fromUtf8(text ? text : "")));
}

const QString kFieldSchemaSQL =
    QStringLiteral("SELECT name AS ColumnName, fulgara_field_type(type) AS FieldType, pk > 0 AS IsPrimary "
                   "FROM pragma_table_info(?) ORDER BY cid");
const QString kTableSchemaSQL = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'");
const QString kStatementKeepingSchemaSQL =
    QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='trigger' OR sql LIKE '%FAIL%' UNION ALL "
                   "SELECT 1 FROM sqlite_temp_master WHERE type='trigger' OR sql LIKE '%FAIL%' LIMIT 1");

// SQLite reads a text only up to its first NUL: the rest would be dropped while the call
// reported success.
const QString kNulInText = QStringLiteral("an SQL text may not hold a NUL character");

// The file's name as an SQLite URI that opens it immutable. Every byte but the path's
// separators and the unreserved characters is escaped, so no "?", "#" or "%" of the name is
// read as part of the URI; an absolute path gets an empty authority, so that a name beginning
// with "//" is no host.
QByteArray ImmutableUri(const QString& path) {
    const QByteArray prefix = path.startsWith(QLatin1Char('/')) ? "file://" : "file:";
    return prefix + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
}

} // namespace

using DatabaseDetail::Statement;

// ---- Database ----

Database::~Database() = default;

void Database::SetError(qint64 code, const QString& message) {
    mErrorCode = code;
    mErrorMessage = message;
}

void Database::ClearError() {
    mErrorCode = 0;
    mErrorMessage.clear();
}

// ---- SQLiteDatabase ----

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::Open(const QString& path, Mode mode, int busyTimeoutMs) {
    // SQLite's memory statistics take a process-wide lock on every allocation, which every
    // thread's connection would contend for; nothing here reads them. Only possible before
    // SQLite's first use, and harmless to attempt later.
    static const bool statisticsOff = [] {
        return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    Q_UNUSED(statisticsOff);
    return std::shared_ptr<SQLiteDatabase>(new SQLiteDatabase(path, mode, busyTimeoutMs));
}

SQLiteDatabase::SQLiteDatabase(const QString& path, Mode mode, int busyTimeoutMs)
    : mPath(path), mMode(mode), mBusyTimeoutMs(busyTimeoutMs), mOwner(std::this_thread::get_id()) {
    if (path.contains(QChar(0)))
        throw PXR_Database::DatabaseException(QStringLiteral("a file name may not hold a NUL character"),
                                              QString());
    const int flags = mode == Mode::ReadWrite  ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                      : mode == Mode::AsFound  ? SQLITE_OPEN_READWRITE
                      : mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                               : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    const QByteArray name = mode == Mode::Immutable ? ImmutableUri(path) : path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &mDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            mDb ? QString::fromUtf8(sqlite3_errmsg(mDb)) : QStringLiteral("out of memory");
        sqlite3_close_v2(mDb);
        mDb = nullptr;
        throw PXR_Database::DatabaseException(message, QString());
    }
    sqlite3_busy_timeout(mDb, busyTimeoutMs);
    sqlite3_create_function_v2(mDb, "fulgara_field_type", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               fieldTypeFunction, nullptr, nullptr, nullptr);
    if (mode == Mode::ReadWrite) {
        const char* pragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
        char* error = nullptr;
        if (sqlite3_exec(mDb, pragmas, nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : "");
            sqlite3_free(error);
            sqlite3_close_v2(mDb);
            mDb = nullptr;
            throw PXR_Database::DatabaseException(message, QString::fromLatin1(pragmas));
        }
        // Named as SQLite resolved it, so that every path to the file shares its turns; a
        // file in memory has no name and no other connection.
        const char* file = sqlite3_db_filename(mDb, "main");
        if (file && *file)
            mWriteTurns = SQLiteWriteTurns::ForFile(QString::fromUtf8(file));
    }
}

SQLiteDatabase::~SQLiteDatabase() {
    for (auto& [text, idle] : mIdleStatements)
        for (sqlite3_stmt* stmt : idle)
            sqlite3_finalize(stmt);
    sqlite3_close_v2(mDb);
    // Only now: the next writer finds the file free, whatever this connection left open.
    if (mHoldsWriteTurn)
        mWriteTurns->Give();
}

bool SQLiteDatabase::TakeWriteTurn() {
    CheckThread();
    if (!mWriteTurns || mHoldsWriteTurn)
        return true;
    if (!mWriteTurns->Take(BusyTimeout())) {
        // What SQLite says when its own wait runs out, so callers see one failure for both.
        SetError(SQLITE_BUSY, QStringLiteral("database is locked"));
        return false;
    }
    mHoldsWriteTurn = true;
    return true;
}

void SQLiteDatabase::GiveWriteTurn() {
    CheckThread();
    if (!mHoldsWriteTurn)
        return;
    mHoldsWriteTurn = false;
    mWriteTurns->Give();
}

void SQLiteDatabase::GiveWriteTurnWhenDone() {
    if (mHoldsWriteTurn && mTransactionLevel == 0 && sqlite3_get_autocommit(mDb))
        GiveWriteTurn();
}

void SQLiteDatabase::RecordResult(int resultCode) {
    CheckThread();
    if (resultCode == SQLITE_OK || resultCode == SQLITE_DONE || resultCode == SQLITE_ROW) {
        ClearError();
        return;
    }
    const qint64 code = resultCode & 0xff;
    const QString message = QString::fromUtf8(sqlite3_errmsg(mDb));
    SetError(code, message);
    // On a full disk, an I/O error, a lack of memory or an interrupt SQLite may roll the
    // whole transaction back by itself; the levels counted on it are then empty shells.
    if (mTransactionLevel > 0 && sqlite3_get_autocommit(mDb))
        BreakTransaction(code, message);
}

void SQLiteDatabase::RaiseForeignThread() const {
    throw PXR_Database::DatabaseException(
        QStringLiteral("The database connection was used from a thread other than its own"), QString());
}

void SQLiteDatabase::SetTransactionLevel(qint64 level) {
    CheckThread();
    mTransactionLevel = level;
    if (level == 0) {
        mTransactionBroken = false;
        mBrokenCode = 0;
        mBrokenCause.clear();
        GiveWriteTurnWhenDone();
    }
}

void SQLiteDatabase::BreakTransaction(qint64 code, const QString& cause) {
    CheckThread();
    if (mTransactionBroken || mTransactionLevel == 0)
        return;
    mTransactionBroken = true;
    mBrokenCode = code != 0 ? code : SQLITE_ABORT;
    mBrokenCause = cause;
}

void SQLiteDatabase::ReportBrokenTransaction() {
    SetError(mBrokenCode,
             QStringLiteral("the transaction was ended before its levels were closed: ") + mBrokenCause);
}

SQLiteDatabase::IdleList* SQLiteDatabase::IdleListOf(const QString& sql, bool make) {
    if (mLastIdle && sql.constData() == mLastText.constData() && sql.size() == mLastText.size())
        return mLastIdle;
    IdleList* idle = nullptr;
    if (make) {
        idle = &mIdleStatements[sql];
    } else {
        auto it = mIdleStatements.find(sql);
        if (it == mIdleStatements.end())
            return nullptr;
        idle = &it->second;
    }
    // Holding the text keeps its data from being freed and reused for another text.
    mLastText = sql;
    mLastIdle = idle;
    return idle;
}

void SQLiteDatabase::Release(IdleList& idle, sqlite3_stmt* statement) {
    if (!OwnedByCurrentThread()) {
        // Only the cache is the owner's; a statement may always be finalized.
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    Statement::ClearUntracked(statement);
    if (idle.size() < kMaxIdlePerText)
        idle.push_back(statement);
    else
        sqlite3_finalize(statement);
}

bool SQLiteDatabase::HasFurtherStatement(const char* tail, const char* end) const {
    if (!tail || tail >= end)
        return false;
    // Blanks, semicolons and comments prepare to no statement at all.
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(mDb, tail, int(end - tail), &next, nullptr);
    const bool further = rc != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    return further;
}

PreparedStatement SQLiteDatabase::Prepare(const QString& sql) {
    CheckThread();
    sqlite3_stmt* stmt = nullptr;
    // A cached text was prepared whole once, so only a new text needs the NUL check.
    if (IdleList* idle = IdleListOf(sql, false); idle && !idle->empty()) {
        stmt = idle->back();
        idle->pop_back();
        ClearError();
        return PreparedStatement(
            std::make_unique<Statement>(shared_from_this(), sql, stmt, SQLITE_OK, QString(), idle));
    }
    if (sql.contains(QChar(0))) {
        SetError(SQLITE_MISUSE, kNulInText);
        return PreparedStatement(
            std::make_unique<Statement>(shared_from_this(), sql, nullptr, SQLITE_MISUSE, kNulInText));
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(mDb, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    RecordResult(rc);
    if (rc == SQLITE_OK && HasFurtherStatement(tail, text.constData() + text.size())) {
        // Only the first statement of a text would run; the rest would be dropped while the
        // call reported success.
        SetError(SQLITE_MISUSE, QStringLiteral("only one SQL statement may be run at a time"));
    }
    if (Error()) {
        sqlite3_finalize(stmt);
        return PreparedStatement(
            std::make_unique<Statement>(shared_from_this(), sql, nullptr, int(ErrorCode()), ErrorMessage()));
    }
    return PreparedStatement(std::make_unique<Statement>(shared_from_this(), sql, stmt, SQLITE_OK, QString(),
                                                         IdleListOf(sql, true)));
}

// Every record's save opens and closes a savepoint; running an idle cached statement in
// place, without checking it out, keeps that from costing as much as the save's own insert.
// Only a text without placeholders runs so, and nothing run by a step reaches the cache.
bool SQLiteDatabase::ExecuteIdle(const QString& sql) {
    CheckThread();
    auto it = mIdleStatements.find(sql);
    if (it == mIdleStatements.end() || it->second.empty())
        return false;
    if (mTransactionBroken) {
        ReportBrokenTransaction();
        return true;
    }
    sqlite3_stmt* stmt = it->second.back();
    if (sqlite3_bind_parameter_count(stmt) > 0)
        return false; // its placeholders must read NULL, not the values of an earlier run
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    RecordResult(rc);
    sqlite3_reset(stmt);
    return true;
}

namespace {
void bindAll(PreparedStatement& statement, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        statement.Bind(i, values[i]);
}
} // namespace

void SQLiteDatabase::SQLExecute(const QString& sql, const QVariantList& values) {
    if (values.isEmpty() && ExecuteIdle(sql))
        return;
    PreparedStatement statement = Prepare(sql);
    bindAll(statement, values);
    statement.SQLExecute();
}

RecordSet SQLiteDatabase::SQLSelect(const QString& sql, const QVariantList& values) {
    PreparedStatement statement = Prepare(sql);
    bindAll(statement, values);
    return statement.SQLSelect();
}

void SQLiteDatabase::Commit() {
    if (InTransaction())
        SQLExecute(QStringLiteral("COMMIT"));
    else
        SetError(SQLITE_ERROR, QStringLiteral("cannot commit - no transaction is active"));
    GiveWriteTurnWhenDone();
}

void SQLiteDatabase::Rollback() {
    if (InTransaction())
        SQLExecute(QStringLiteral("ROLLBACK"));
    else
        SetError(SQLITE_ERROR, QStringLiteral("cannot rollback - no transaction is active"));
    GiveWriteTurnWhenDone();
}

RecordSet SQLiteDatabase::FieldSchema(const QString& tableName) {
    return SQLSelect(kFieldSchemaSQL, {tableName});
}

RecordSet SQLiteDatabase::TableSchema() {
    return SQLSelect(kTableSchemaSQL);
}

qint64 SQLiteDatabase::LastRowID() const {
    CheckThread();
    return sqlite3_last_insert_rowid(mDb);
}

bool SQLiteDatabase::FailedStatementsLeaveNothing() {
    RecordSet rs = SQLSelect(kStatementKeepingSchemaSQL);
    return !Error() && rs.AfterLastRow();
}

bool SQLiteDatabase::InTransaction() const {
    CheckThread();
    return sqlite3_get_autocommit(mDb) == 0;
}

void SQLiteDatabase::SetBusyTimeout(int milliseconds) {
    CheckThread();
    mBusyTimeoutMs = milliseconds;
    sqlite3_busy_timeout(mDb, milliseconds);
}

int SQLiteDatabase::FieldTypeCode(const QString& declaredType) {
    QString type = declaredType.section(QLatin1Char('('), 0, 0).simplified().toUpper();
    static const QHash<QString, int> exact = {
        {QStringLiteral("DATETIME"), 10},
        {QStringLiteral("TIMESTAMP"), 10},
        {QStringLiteral("DATE"), 8},
        {QStringLiteral("TIME"), 9},
        {QStringLiteral("BOOLEAN"), 12},
        {QStringLiteral("BOOL"), 12},
        {QStringLiteral("SMALLINT"), 2},
        {QStringLiteral("TINYINT"), 2},
        {QStringLiteral("INT2"), 2},
        {QStringLiteral("BIGINT"), 19},
        {QStringLiteral("INT8"), 19},
        {QStringLiteral("INT64"), 19},
        {QStringLiteral("UNSIGNED BIG INT"), 19},
        {QStringLiteral("INTEGER"), 3},
        {QStringLiteral("INT"), 3},
        {QStringLiteral("MEDIUMINT"), 3},
        {QStringLiteral("DOUBLE"), 7},
        {QStringLiteral("DOUBLE PRECISION"), 7},
        {QStringLiteral("REAL"), 7},
        {QStringLiteral("FLOAT"), 6},
        // Decimal columns hold fractions; binding them as integers would cut them off.
        {QStringLiteral("DECIMAL"), 7},
        {QStringLiteral("NUMERIC"), 7},
        {QStringLiteral("BLOB"), 14},
    };
    if (auto it = exact.find(type); it != exact.end())
        return *it;
    // SQLite's own affinity rules for the other spellings.
    if (type.contains(QLatin1String("INT")))
        return 3;
    if (type.contains(QLatin1String("BLOB")))
        return 14;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return 7;
    // Text, character and untyped columns: binding as text never loses a value.
    return 5;
}

// ---- PreparedStatement ----

PreparedStatement::PreparedStatement() = default;
PreparedStatement::PreparedStatement(std::unique_ptr<Statement> statement)
    : mStatement(std::move(statement)) {
}
PreparedStatement::PreparedStatement(PreparedStatement&&) noexcept = default;
PreparedStatement& PreparedStatement::operator=(PreparedStatement&&) noexcept = default;
PreparedStatement::~PreparedStatement() = default;

QString PreparedStatement::SQL() const {
    return mStatement ? mStatement->sql : QString();
}

void PreparedStatement::BindType(int position, int code) {
    if (position < 0)
        return;
    if (std::size_t(position) >= mTypes.size()) {
        // Room for every placeholder at once: a record's statement binds them one by one,
        // and growing step by step would allocate several times per statement.
        if (mTypes.empty() && mStatement && mStatement->stmt)
            mTypes.reserve(
                std::size_t(std::max(position + 1, sqlite3_bind_parameter_count(mStatement->stmt))));
        mTypes.resize(position + 1, 0);
    }
    mTypes[position] = code;
}

int PreparedStatement::TypeAt(int position) const {
    return std::size_t(position) < mTypes.size() ? mTypes[position] : 0;
}

namespace {

int bindText(sqlite3_stmt* stmt, int index, QStringView text) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // Most texts are short: encoded on the stack, SQLite copies them into the value buffer
    // that the statement keeps from one run to the next, so no memory is allocated at all.
    constexpr qsizetype kShortText = 128;
    if (text.size() <= kShortText) {
        char shortBuffer[3 * kShortText + 1];
        const char* shortEnd = encoder.appendToBuffer(shortBuffer, text);
        return sqlite3_bind_text64(stmt, index, shortBuffer, sqlite3_uint64(shortEnd - shortBuffer),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    // Longer ones are written straight into memory that SQLite takes over (and frees, even
    // when the binding fails): one copy of the text instead of two.
    auto* buffer =
        static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(encoder.requiredSpace(text.size())) + 1));
    if (!buffer)
        return SQLITE_NOMEM;
    const char* end = encoder.appendToBuffer(buffer, text);
    return sqlite3_bind_text64(stmt, index, buffer, sqlite3_uint64(end - buffer), sqlite3_free, SQLITE_UTF8);
}

int bindByKind(sqlite3_stmt* stmt, int index, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::ULongLong:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default:
        return bindText(stmt, index, value.toString());
    }
}

} // namespace

sqlite3_stmt* PreparedStatement::BindTarget(int position) const {
    return mStatement && position >= 0 ? mStatement->stmt : nullptr;
}

void PreparedStatement::BindDone(int position, int resultCode) {
    mStatement->db->RecordResult(resultCode);
    mStatement->Bound(position);
    if (resultCode != SQLITE_OK)
        mStatement->BindFailed();
}

void PreparedStatement::BindInt64(int position, qint64 value) {
    if (sqlite3_stmt* stmt = BindTarget(position))
        BindDone(position, sqlite3_bind_int64(stmt, position + 1, value));
}

void PreparedStatement::BindDouble(int position, double value) {
    if (sqlite3_stmt* stmt = BindTarget(position))
        BindDone(position, sqlite3_bind_double(stmt, position + 1, value));
}

void PreparedStatement::BindText(int position, QStringView text) {
    if (sqlite3_stmt* stmt = BindTarget(position))
        BindDone(position, bindText(stmt, position + 1, text));
}

void PreparedStatement::BindUtf8(int position, QByteArrayView bytes) {
    if (sqlite3_stmt* stmt = BindTarget(position))
        BindDone(position, sqlite3_bind_text64(stmt, position + 1, bytes.data() ? bytes.data() : "",
                                               sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void PreparedStatement::BindBlob(int position, QByteArrayView bytes) {
    sqlite3_stmt* stmt = BindTarget(position);
    if (!stmt)
        return;
    // A null pointer would bind NULL instead of the empty blob.
    BindDone(position, bytes.isEmpty() ? sqlite3_bind_zeroblob(stmt, position + 1, 0)
                                       : sqlite3_bind_blob64(stmt, position + 1, bytes.data(),
                                                             sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT));
}

void PreparedStatement::BindNull(int position) {
    if (sqlite3_stmt* stmt = BindTarget(position))
        BindDone(position, sqlite3_bind_null(stmt, position + 1));
}

void PreparedStatement::Bind(int position, const QVariant& value) {
    sqlite3_stmt* stmt = BindTarget(position);
    if (!stmt)
        return;
    const int index = position + 1;
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        // A null text is the empty text, not NULL; every other null kind is NULL.
        if (value.typeId() == QMetaType::QString)
            rc = bindText(stmt, index, QString(""));
        else
            rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (TypeAt(position)) {
        case BindType::Integer:
        case BindType::Int64:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case BindType::Boolean:
            rc = sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            break;
        case BindType::Double:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case BindType::Text:
            rc = bindText(stmt, index, value.toString());
            break;
        case BindType::Int64AsText:
            rc = bindText(stmt, index, QString::number(value.toLongLong()));
            break;
        case BindType::Blob: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case BindType::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        default:
            rc = bindByKind(stmt, index, value);
            break;
        }
    }
    BindDone(position, rc);
}

void PreparedStatement::SQLExecute() {
    if (!mStatement || !mStatement->Usable())
        return;
    int rc;
    do {
        rc = sqlite3_step(mStatement->stmt);
    } while (rc == SQLITE_ROW);
    mStatement->db->RecordResult(rc);
    sqlite3_reset(mStatement->stmt);
}

RecordSet PreparedStatement::SQLSelect() {
    if (!mStatement || !mStatement->Usable())
        return RecordSet();
    const int rc = sqlite3_step(mStatement->stmt);
    mStatement->db->RecordResult(rc);
    if (rc == SQLITE_ROW)
        return RecordSet(std::move(mStatement), false);
    // Done or failed: the statement goes back to the cache at once.
    mStatement.reset();
    return RecordSet();
}
