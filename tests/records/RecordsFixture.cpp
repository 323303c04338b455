/*
 * Supplies the shared test setup: a fresh database file with two tables, helpers that read it
 * back, and recorders for assertion messages and SQL statements. SetUp creates the tables, then
 * connects the record layer and registers both classes; TearDown reports and clears a transaction
 * left open. The two recorders hook into Qt's message handler and SQLite's trace callback when
 * constructed and unhook when destroyed, so their scope decides what they see.
 */
#include "RecordsFixture.h"

#include "records/PXR_ActiveRecord_ValidationErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <sqlite3.h>

const char* const kCreateLog =
    "CREATE TABLE t_log (log_id INTEGER PRIMARY KEY AUTOINCREMENT, logdate DATETIME, "
    "logmessage TEXT, location TEXT, isTest BOOLEAN)";
// NOT NULL UNIQUE on name lets a test make an INSERT or UPDATE fail just by reusing a name.
const char* const kCreateSample =
    "CREATE TABLE t_sample (sample_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
    "amount DOUBLE, count INTEGER, day DATE, stamp DATETIME, flag BOOLEAN, extra TEXT)";

namespace {
// Qt's message handler is a plain function without a context argument, so the active log is
// reached through this pointer. It holds one log at a time.
AssertLog* gAssertLog = nullptr;
QtMessageHandler gPreviousHandler = nullptr;

// Takes assertion messages out of the output and stores them without the prefix, so "Assertion
// failed: x" is kept as "x". Other messages go on to the handler that was there before.
void captureAssertions(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    static const QString prefix = QStringLiteral("Assertion failed: ");
    if (gAssertLog && message.startsWith(prefix)) {
        const_cast<QStringList&>(gAssertLog->messages()).append(message.mid(prefix.size()));
        return;
    }
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

int traceStatement(unsigned, void* context, void* statement, void* sql) {
    auto* trace = static_cast<SqlTrace*>(context);
    if (trace->mExpanded) {
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        trace->mStatements.append(QString::fromUtf8(expanded));
        // SQLite allocates the expanded text and the caller must release it; the QString already
        // holds its own copy.
        sqlite3_free(expanded);
    } else {
        trace->mStatements.append(QString::fromUtf8(static_cast<const char*>(sql)));
    }
    return 0;
}
} // namespace

AssertLog::AssertLog() {
    gAssertLog = this;
    gPreviousHandler = qInstallMessageHandler(captureAssertions);
}

AssertLog::~AssertLog() {
    qInstallMessageHandler(gPreviousHandler);
    gAssertLog = nullptr;
}

bool AssertLog::contains(const QString& text) const {
    return mMessages.contains(text);
}

SqlTrace::SqlTrace(SQLiteDatabase& db, bool expanded) : mExpanded(expanded), mDb(db) {
    // SQLite keeps this pointer and one callback per connection, so a second trace on the same
    // connection replaces the first.
    sqlite3_trace_v2(db.Handle(), SQLITE_TRACE_STMT, traceStatement, this);
}

SqlTrace::~SqlTrace() {
    sqlite3_trace_v2(mDb.Handle(), 0, nullptr, nullptr);
}

void clsT_Sample::raise(const char* event) {
    // Recorded before the throw, so the failing event is also in the list.
    events.append(QString::fromLatin1(event));
    if (failIn == QLatin1String(event))
        throw HandlerFailure();
}

void clsT_Sample::ValidateEvent(PXR_ActiveRecord::ValidationErrors* errors) {
    raise("Validate");
    for (const QString& problem : problems)
        errors->Append(problem);
}

QString dataFileTempTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString root = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return root + QStringLiteral("/fulgara-records-XXXXXX");
}

void RecordsTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("data file.sqlite"));
    db = SQLiteDatabase::Open(path);
    db->SQLExecute(QString::fromLatin1(kCreateLog));
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    db->SQLExecute(QString::fromLatin1(kCreateSample));
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    connect(db);
}

void RecordsTest::connect(std::shared_ptr<SQLiteDatabase> connection) {
    PXR_ActiveRecord::Connect(connection);
    // The spelling differs from the created t_log, which works because SQLite ignores case in
    // table names.
    PXR_ActiveRecord::Table(*connection, QStringLiteral("t_Log"), clsT_Log::StaticType());
    PXR_ActiveRecord::Table(*connection, QStringLiteral("t_sample"), clsT_Sample::StaticType());
}

void RecordsTest::TearDown() {
    // Leave no open level behind for the next test's connection.
    if (db) {
        // Fails the test that left a level open, then resets the count and rolls back.
        if (db->TransactionLevel() != 0)
            ADD_FAILURE() << "transaction level left at " << db->TransactionLevel();
        db->SetTransactionLevel(0);
        db->Rollback();
    }
}

std::shared_ptr<SQLiteDatabase> RecordsTest::openSecond(int busyTimeoutMs) const {
    return SQLiteDatabase::Open(path, SQLiteDatabase::Mode::ReadWrite, busyTimeoutMs);
}

QVariant RecordsTest::cell(const QString& sql, const QVariantList& values) const {
    // Read through a connection of its own, so only committed data counts.
    auto reader = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::ReadOnly);
    RecordSet rs = reader->SQLSelect(sql, values);
    EXPECT_FALSE(reader->Error()) << reader->ErrorMessage().toStdString();
    // No row gives a null QVariant, which rowCount() would turn into 0.
    return rs.AfterLastRow() ? QVariant() : rs.Value(1);
}

qint64 RecordsTest::rowCount(const QString& table) const {
    return cell(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}
