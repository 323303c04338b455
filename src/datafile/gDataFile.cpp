#include "datafile/gDataFile.h"

#include "datafile/DataFileSchema.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_dialogs.h"
#include "core/modGlobals_folders.h"
#include "platform/Clock.h"
#include "platform/DataPaths.h"
#include "platform/FileIdentity.h"
#include "records/PXR_ActiveRecord.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "records/UnreadableRows.h"
#include "strings/mStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <utility>

namespace gDataFile {
namespace {

struct ModuleState {
    // Worker threads read it to open their own connection to the same file while the main
    // thread may be replacing it.
    std::mutex dbLock;
    std::shared_ptr<SQLiteDatabase> db;
    // The file `db` was opened on, as it was then.
    std::optional<FileIdentity> dbFile;
    bool quitRequested = false;
    OpenOptions options;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

[[noreturn]] void RaiseUnusable(const QString& reason) {
    throw PXR_Database::DatabaseException(reason, QString());
}

// Refuses, by reading its first bytes only, a file that SQLite would take for something
// else or that has lost its end: opening it for writing could otherwise rewrite its header.
// Only for a file SQLite does not hold yet: see OpenHere. True when its header asks for the
// write-ahead log (a read version of 2, which is what makes SQLite open one).
bool CheckExistingFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RaiseUnusable(QStringLiteral("The data file cannot be read: ") + file.errorString());
    const QByteArray header = file.read(100);
    const qint64 size = file.size();
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!header.startsWith(magic))
        RaiseUnusable(QStringLiteral("The data file is not an SQLite database."));
    if (header.size() < 100)
        RaiseUnusable(QStringLiteral("The data file is truncated."));
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    quint32 pageSize = qFromBigEndian<quint16>(bytes + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        RaiseUnusable(QStringLiteral("The data file is damaged: its page size is not valid."));
    // The page count in the header holds only while its change counter matches.
    const quint32 pageCount = qFromBigEndian<quint32>(bytes + 28);
    const bool countValid =
        pageCount > 0 && qFromBigEndian<quint32>(bytes + 24) == qFromBigEndian<quint32>(bytes + 92);
    if ((countValid && size < qint64(pageCount) * pageSize) || size % pageSize != 0)
        RaiseUnusable(QStringLiteral("The data file is truncated."));
    return bytes[19] == 2;
}

// How a file SQLite does not hold yet is read before it is accepted. A read-only connection
// still makes a -wal and a -shm beside a file whose header asks for the log when there is no
// log beside it, and cannot remove them: a file refused would keep them, and a later owner
// would find a -shm made with this user's rights. With no log beside it the file's bytes hold
// all of it, so it is read as they stand, which makes nothing. A log beside it, maybe another
// program's live one, holds rows the file does not have yet: SQLite reads it as it reads any.
SQLiteDatabase::Mode ReadingMode(const QString& path, bool writeAheadLog) {
    if (writeAheadLog && !QFileInfo::exists(path + QStringLiteral("-wal")))
        return SQLiteDatabase::Mode::Immutable;
    return SQLiteDatabase::Mode::ReadOnly;
}

// Whether the path still names the file the current connection was opened on. SQLite then
// holds locks on it and its -shm, and on Linux a descriptor of our own, once closed, would
// drop them all for the whole process while SQLite goes on as if it held them: the next
// reader from outside would take the live write-ahead log away. Such a file is asked
// through a connection instead, never read here.
bool OpenHere(const QString& path) {
    const std::optional<FileIdentity> now = FileIdentity::of(path);
    ModuleState& state = State();
    std::lock_guard lock(state.dbLock);
    return now && state.db && state.dbFile == now;
}

[[noreturn]] void RaiseFromError(SQLiteDatabase& db) {
    if ((db.ErrorCode() & 0xff) == SQLITE_NOTADB)
        RaiseUnusable(QStringLiteral("The data file is not an SQLite database."));
    RaiseUnusable(QStringLiteral("The data file is damaged: ") + db.ErrorMessage());
}

// What CheckExistingFile finds out, asked through a connection to the file: SQLite reads the
// header and the schema itself, and the size comes from stat.
void CheckOpenFile(SQLiteDatabase& db, const QString& path) {
    qint64 pageSize = 0;
    {
        RecordSet rs = db.SQLSelect(QStringLiteral("PRAGMA page_size"));
        if (db.Error())
            RaiseFromError(db);
        pageSize = rs.AfterLastRow() ? 0 : rs.Value(1).toLongLong();
    }
    if (pageSize < 512)
        RaiseUnusable(QStringLiteral("The data file is damaged: its page size is not valid."));
    if (QFileInfo(path).size() % pageSize != 0)
        RaiseUnusable(QStringLiteral("The data file is truncated."));
    RecordSet schema = db.SQLSelect(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    if (db.Error())
        RaiseFromError(db);
}

// A file or folder this user may not write is opened for reading only: a writing connection
// would first try to switch the file's journal and fail before the write test could say why.
bool CannotWrite(const QString& path) {
    const QFileInfo file(path);
    return State().options.readOnly || !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable();
}

// The layout check on a connection to a file SQLite does not hold yet; an error of SQLite's
// own (rather than a layout the program cannot use) is the file's fault. False when SQLite
// refused the reading connection a write it needed.
bool CheckLayoutOn(SQLiteDatabase& reader) {
    try {
        Schema::CheckLayout(reader);
    } catch (const PXR_Database::DatabaseException&) {
        if (!reader.Error())
            throw;
        if ((reader.ErrorCode() & 0xff) == SQLITE_READONLY)
            return false;
        RaiseFromError(reader);
    }
    return true;
}

// Checks the tables of a file SQLite does not hold yet before anything of it changes: a
// ReadWrite connection would first switch an older file's journal form. When a write that
// never ended left its journal beside the file, only a connection that can write may read it
// (SQLite rolls the journal back on the first read): one that sets nothing else of the file's,
// so that a file refused is left as SQLite's own rollback leaves it. False when that journal
// meets a file this user may not write; the connection dbOpen makes then reads it as far as
// any can.
bool CheckLayoutUnwritten(const QString& path, SQLiteDatabase::Mode mode) {
    const int busyTimeoutMs = State().options.busyTimeoutMs;
    if (CheckLayoutOn(*SQLiteDatabase::Open(path, mode, busyTimeoutMs)))
        return true;
    if (CannotWrite(path))
        return false;
    auto recovering = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::AsFound, busyTimeoutMs);
    if (!CheckLayoutOn(*recovering))
        RaiseFromError(*recovering);
    return true;
}

// Creates the empty file private to its owner before SQLite writes anything into it; the
// journal files SQLite makes beside it take the same rights.
bool CreatePrivateFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.exists() && QFileInfo(path).isFile();
    file.close();
    return DataPaths::makeFilePrivate(path);
}

// A connection being replaced must not carry a transaction across: work done directly on
// it (level 0) is committed; levels of a record-layer transaction still open mean the open
// was called from inside one, which would silently split that transaction.
void SettleReplacedConnection(SQLiteDatabase* previous) {
    if (!previous || !previous->OwnedByCurrentThread() || !previous->InTransaction())
        return;
    if (previous->TransactionLevel() != 0)
        RaiseUnusable(QStringLiteral("The data file cannot be opened again inside a transaction."));
    previous->Commit();
}

std::shared_ptr<SQLiteDatabase> Connect(const QString& path, SQLiteDatabase::Mode mode) {
    const OpenOptions& options = State().options;
    auto db = SQLiteDatabase::Open(path, mode, options.busyTimeoutMs);
    if (options.afterConnect)
        options.afterConnect(*db);
    return db;
}

// The record layer's adapter of the connection just made (PXR_ActiveRecord::Connect).
PXR_ActiveRecord::DatabaseAdapter& RecordLayer() {
    auto adapter =
        PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
    return *checked(adapter.get(), "database adapter");
}

bool HasNoTables(SQLiteDatabase& db) {
    RecordSet rs = db.TableSchema();
    if (db.Error())
        throw PXR_Database::DatabaseException(db.ErrorMessage(), rs.SQL());
    return rs.AfterLastRow();
}

void CreateTables(SQLiteDatabase& db) {
    // A new file's tables and indexes go in with one commit: each statement on its own would
    // be a transaction, and a disk sync, of its own. A failure leaves none of them.
    if (HasNoTables(db)) {
        PXR_ActiveRecord::TransactionGuard level(RecordLayer());
        Schema::CreateAll(db);
        level.Commit();
        return;
    }
    // A file in use already: statements that find their table or index write nothing and
    // need no write lock, which another program may hold.
    try {
        Schema::CreateAll(db);
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        throw;
    }
    // Statements outside a transaction are durable already; this ends one left open.
    if (db.InTransaction())
        db.Commit();
}

void SetDb(std::shared_ptr<SQLiteDatabase> db, std::optional<FileIdentity> file) {
    ModuleState& state = State();
    std::shared_ptr<SQLiteDatabase> previous;
    {
        std::lock_guard lock(state.dbLock);
        previous = std::exchange(state.db, std::move(db));
        state.dbFile = file;
    }
    // A connection closes in its destructor, which must not run under the lock.
    previous.reset();
}

void ReportReadOnly() {
    modGlobals::MessageBox(mStrings::DatabaseIsReadOnly(), mStrings::DatabaseIsReadOnlyMSG());
    State().quitRequested = true;
}

// A write test refused for want of room is no matter of rights: the user frees space, not asks
// an administrator.
void ReportWriteRefused(const SQLiteDatabase& db) {
    if ((db.ErrorCode() & 0xff) != SQLITE_FULL && !DataPaths::noRoomLeft(db.Path())) {
        ReportReadOnly();
        return;
    }
    modGlobals::MessageBox(mStrings::DatabaseDiskFull(), mStrings::DatabaseDiskFullMSG());
    State().quitRequested = true;
}

} // namespace

std::shared_ptr<SQLiteDatabase> gDB() {
    ModuleState& state = State();
    std::lock_guard lock(state.dbLock);
    return state.db;
}

bool QuitRequested() {
    return State().quitRequested;
}

bool dbOpen() {
    ModuleState& state = State();
    state.quitRequested = false;
    const QString folder = modGlobals::GetDataFolder();
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QString::fromUtf8(kDataFileName));
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return false;
    const bool openHere = OpenHere(path);
    bool layoutChecked = false;
    bool writeAheadLog = false;
    // An empty file is a database with nothing in it yet: SQLite itself reads it so.
    if (!openHere && (!info.exists() || info.size() == 0)) {
        if (!CreatePrivateFile(path))
            return false;
        layoutChecked = true;
    } else if (!openHere) {
        writeAheadLog = CheckExistingFile(path);
        layoutChecked = CheckLayoutUnwritten(path, ReadingMode(path, writeAheadLog));
    }

    SettleReplacedConnection(gDB().get());
    const bool readOnly = CannotWrite(path);
    // A file that cannot be written only waits for the write test to refuse it: it is read
    // as the check read it.
    std::shared_ptr<SQLiteDatabase> db =
        Connect(path, readOnly ? ReadingMode(path, writeAheadLog) : SQLiteDatabase::Mode::ReadWrite);
    if (openHere) {
        CheckOpenFile(*db, path);
        Schema::CheckLayout(*db);
    } else if (!layoutChecked && !CheckLayoutOn(*db)) {
        // A journal that only a writing connection could roll back stands beside a file this
        // user may not write: no reading gets past it, and the file is as read only as one
        // without it.
        ReportReadOnly();
        return false;
    }
    // Records made before keep the previous connection alive for as long as they need it.
    SetDb(db, FileIdentity::of(path));
    PXR_ActiveRecord::Connect(db);
    PXR_ActiveRecord::UnreadableRows::SetSink(dbLog_UnreadableRows);

    // Nothing may be created or added in a file that cannot be written; the write test then
    // tells the user, whatever layout the file has.
    if (!readOnly) {
        CreateTables(*db);
        Schema::UpgradeColumns(*db);
    }
    RegisterTableClasses(*db);
    if (!DBCheckWriteStatus()) {
        ReportWriteRefused(*db);
        return false;
    }
    RunMigrations();
    return true;
}

bool HasField(SQLiteDatabase& db, const QString& table, const QString& column) {
    RecordSet rs = db.FieldSchema(table);
    if (db.Error())
        throw PXR_Database::DatabaseException(db.ErrorMessage(), rs.SQL());
    for (; !rs.AfterLastRow(); rs.MoveNext())
        if (rs.StringValue(1).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void AddField(SQLiteDatabase& db, const QString& table, const QString& column, const QString& typeText) {
    if (HasField(db, table, column))
        return;
    const QString sql = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + column +
                        QLatin1Char(' ') + typeText;
    db.SQLExecute(sql);
    if (db.Error())
        throw PXR_Database::DatabaseException(db, sql);
}

bool DBCheckWriteStatus() {
    SQLiteDatabase& db = *checked(gDB().get(), "gDataFile.gDB");
    db.SQLExecute(
        QStringLiteral("INSERT INTO t_Log (logdate, logmessage, istest) VALUES (?, 'Insert Test', 1)"),
        {SqlDateText::DateTimeText(Clock::currentDateTime())});
    if (db.Error())
        return false;
    // By its id: a genuine log row with the same text stays.
    db.SQLExecute(QStringLiteral("DELETE FROM t_log WHERE log_id = ?"), {db.LastRowID()});
    return true;
}

void SetOpenOptionsForTesting(const OpenOptions& options) {
    State().options = options;
}

void ResetForTesting() {
    ModuleState& state = State();
    SetDb(nullptr, std::nullopt);
    // The record layer lets go of it too, so the file is closed once no record holds it.
    PXR_ActiveRecord::GetContext().ConnectionAdapter_Remove(&PXR_ActiveRecord::Base::StaticType());
    state.quitRequested = false;
    state.options = OpenOptions();
}

} // namespace gDataFile
