#include "datafile/DataFileSchema.h"

#include "datafile/gDataFile.h"

#include "records/Database.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace gDataFile::Schema {
namespace {

// Runs one statement of the program's own and raises with SQLite's code, its text and the
// statement when it fails.
void Execute(SQLiteDatabase& db, const QString& sql, const QVariantList& values = {}) {
    db.SQLExecute(sql, values);
    if (db.Error())
        throw PXR_Database::DatabaseException(db, sql);
}

void Execute(SQLiteDatabase& db, const char* sql) {
    Execute(db, QString::fromLatin1(sql));
}

// The two long statements are kept one column per line, joined by CR LF as they always were.
QString JoinLines(const char* const* lines) {
    QStringList joined;
    for (const char* const* line = lines; *line; ++line)
        joined.append(QString::fromLatin1(*line));
    return joined.join(QStringLiteral("\r\n"));
}

const char* const kUserProfilesLines[] = {
    "CREATE TABLE IF NOT EXISTS t_userprofiles (",
    "userprofile_ID INTEGER PRIMARY KEY AUTOINCREMENT,",
    "EMail TEXT,",
    "UseShortVersion Boolean, ",
    "UseHTML Boolean, ",
    "TestEmail Boolean, ",
    "AlarmEnter Boolean,",
    "AlarmExit Boolean,",
    "WarningEnter Boolean,",
    "WarningExit Boolean,",
    "CautionEnter Boolean,",
    "CautionExit Boolean,",
    "FailureEnter Boolean,",
    "FailureExit Boolean,",
    "AlarmStatusFrequency INTEGER,",
    "Sunday Boolean,",
    "SundayBegin INTEGER,",
    "SundayEnd INTEGER,",
    "Monday Boolean,",
    "MondayBegin INTEGER,",
    "MondayEnd INTEGER,",
    "Tuesday Boolean,",
    "TuesdayBegin INTEGER,",
    "TuesdayEnd INTEGER,",
    "Wednesday Boolean,",
    "WednesdayBegin INTEGER,",
    "WednesdayEnd INTEGER,",
    "Thursday Boolean,",
    "ThursdayBegin INTEGER,",
    "ThursdayEnd INTEGER,",
    "Friday Boolean,",
    "FridayBegin INTEGER,",
    "FridayEnd INTEGER,",
    "Saturday Boolean,",
    "SaturdayBegin INTEGER,",
    "SaturdayEnd INTEGER,",
    "SundayBeginMinutes INTEGER,",
    "SundayEndMinutes INTEGER,",
    "MondayBeginMinutes INTEGER,",
    "MondayEndMinutes INTEGER,",
    "TuesdayBeginMinutes INTEGER,",
    "TuesdayEndMinutes INTEGER,",
    "WednesdayBeginMinutes INTEGER,",
    "WednesdayEndMinutes INTEGER,",
    "ThursdayBeginMinutes INTEGER,",
    "ThursdayEndMinutes INTEGER,",
    "FridayBeginMinutes INTEGER,",
    "FridayEndMinutes INTEGER,",
    "SaturdayBeginMinutes INTEGER,",
    "SaturdayEndMinutes INTEGER);",
    nullptr,
};

const char* const kSetupLines[] = {
    "CREATE TABLE IF NOT EXISTS t_setup (",
    "emailsetup_id INTEGER PRIMARY KEY AUTOINCREMENT,",
    "EMailEnabled BOOLEAN,",
    "EMailTestMode BOOLEAN,",
    "EMailFromAddress TEXT,",
    "EMailServer TEXT,",
    "EMailPort INTEGER,",
    "EMailAuthenticationRequired BOOLEAN,",
    "EMailSecureConnection BOOLEAN,",
    "EMailSecureConnectionType TEXT,",
    "EMailUserName TEXT,",
    "EMailPassword TEXT,",
    "AlarmEnterSubject TEXT,",
    "AlarmEnterMessage TEXT,",
    "AlarmExitSubject TEXT,",
    "AlarmExitMessage TEXT,",
    "WarningEnterSubject TEXT,",
    "WarningEnterMessage TEXT,",
    "WarningExitSubject TEXT,",
    "WarningExitMessage TEXT,",
    "CautionEnterSubject TEXT,",
    "CautionEnterMessage TEXT,",
    "CautionExitSubject TEXT,",
    "CautionExitMessage TEXT,",
    "FailureEnterSubject TEXT,",
    "FailureEnterMessage TEXT,",
    "FailureExitSubject TEXT,",
    "FailureExitMessage TEXT,",
    "AlarmStateSubject TEXT,",
    "AlarmStateMessage TEXT, ",
    "AlarmEnterMessage_Short TEXT,",
    "AlarmExitMessage_Short TEXT,",
    "WarningEnterMessage_Short TEXT,",
    "WarningExitMessage_Short TEXT,",
    "CautionEnterMessage_Short TEXT,",
    "CautionExitMessage_Short TEXT,",
    "FailureEnterMessage_Short TEXT,",
    "FailureExitMessage_Short TEXT,",
    "AlarmStateMessage_Short TEXT);",
    nullptr,
};

const UpgradeColumn kUpgradeColumns[] = {
    {"t_userprofiles", "UseShortVersion", "Boolean"},
    {"t_userprofiles", "SundayBeginMinutes", "INTEGER"},
    {"t_userprofiles", "SundayEndMinutes", "INTEGER"},
    {"t_userprofiles", "MondayBeginMinutes", "INTEGER"},
    {"t_userprofiles", "MondayEndMinutes", "INTEGER"},
    {"t_userprofiles", "TuesdayBeginMinutes", "INTEGER"},
    {"t_userprofiles", "TuesdayEndMinutes", "INTEGER"},
    {"t_userprofiles", "WednesdayBeginMinutes", "INTEGER"},
    {"t_userprofiles", "WednesdayEndMinutes", "INTEGER"},
    {"t_userprofiles", "ThursdayBeginMinutes", "INTEGER"},
    {"t_userprofiles", "ThursdayEndMinutes", "INTEGER"},
    {"t_userprofiles", "FridayBeginMinutes", "INTEGER"},
    {"t_userprofiles", "FridayEndMinutes", "INTEGER"},
    {"t_userprofiles", "SaturdayBeginMinutes", "INTEGER"},
    {"t_userprofiles", "SaturdayEndMinutes", "INTEGER"},
    {"t_userprofiles", "UseHTML", "Boolean"},
    {"t_userprofiles", "TestEmail", "Boolean"},
    {"t_setup", "AlarmEnterMessage_Short", "Text"},
    {"t_setup", "AlarmExitMessage_Short", "Text"},
    {"t_setup", "WarningEnterMessage_Short", "Text"},
    {"t_setup", "WarningExitMessage_Short", "Text"},
    {"t_setup", "CautionEnterMessage_Short", "Text"},
    {"t_setup", "CautionExitMessage_Short", "Text"},
    {"t_setup", "FailureEnterMessage_Short", "Text"},
    {"t_setup", "FailureExitMessage_Short", "Text"},
    {"t_setup", "AlarmStateMessage_Short", "Text"},
    // The table itself names it HTMLbody; letter case does not count, so a current file
    // gets nothing here.
    {"t_email", "HTMLBody", "Text"},
    // What a waiting row's next attempt needs, kept across a restart; empty on older rows,
    // which read as rows a composer queued.
    {"t_email", "queueplace", "INTEGER"},
    {"t_email", "retrywait", "INTEGER"},
    {"t_email", "retryat", "DOUBLE"},
    {"t_email", "owncopydone", "BOOLEAN"},
    // When the engine first met a row whose date could not tell its age; empty on every other
    // row, and on older rows until the engine meets them.
    {"t_email", "firstmet", "DOUBLE"},
};

// The table's column names, case-folded: SQLite does not tell names apart by letter case.
QSet<QString> KnownColumns(SQLiteDatabase& db, const QString& table) {
    RecordSet rs = db.FieldSchema(table);
    if (db.Error())
        throw PXR_Database::DatabaseException(db.ErrorMessage(), rs.SQL());
    QSet<QString> columns;
    for (; !rs.AfterLastRow(); rs.MoveNext())
        columns.insert(rs.StringValue(1).toCaseFolded());
    return columns;
}

// The columns the creation of t_log adds itself when they are missing (CreateLog).
const UpgradeColumn kLogUpgradeColumns[] = {
    {"t_log", "isTest", "BOOLEAN"},
    {"t_log", "location", "TEXT"},
};

// Names as SQLite compares them: letter case of A to Z only. A fuller folding would take
// a name SQLite keeps apart for one of ours.
QString NameKey(const QString& name) {
    QString key = name;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

struct ColumnShape {
    QString name;
    QString type;
    bool key = false;
    // Neither nullable nor given a default: a row must name it.
    bool required = false;
};

struct ObjectShape {
    QString type;
    QString name;
    QList<ColumnShape> columns;
};

QList<ColumnShape> ColumnsOf(SQLiteDatabase& db, const QString& table) {
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        db,
        QStringLiteral(
            "SELECT name, type, pk > 0, \"notnull\" AND dflt_value IS NULL FROM pragma_table_info(?) "
            "ORDER BY cid"),
        {table});
    QList<ColumnShape> columns;
    for (; !rs.AfterLastRow(); rs.MoveNext())
        columns.append(
            {rs.StringValue(1), rs.StringValue(2), rs.IntegerValue(3) != 0, rs.IntegerValue(4) != 0});
    return columns;
}

// Every table and index as the creation makes them, read back from a database in memory so
// that the statements themselves stay the one description of the layout.
const QList<ObjectShape>& CurrentLayout() {
    static const QList<ObjectShape> layout = [] {
        auto db = SQLiteDatabase::Open(QStringLiteral(":memory:"));
        CreateAll(*db);
        QList<ObjectShape> objects;
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *db, QStringLiteral(
                     "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                     "ORDER BY rowid"));
        for (; !rs.AfterLastRow(); rs.MoveNext())
            objects.append({rs.StringValue(1), rs.StringValue(2), {}});
        for (ObjectShape& object : objects)
            if (object.type == QLatin1String("table"))
                object.columns = ColumnsOf(*db, object.name);
        return objects;
    }();
    return layout;
}

// Whether an older layout may lack the column: the upgrade or the log's creation adds it.
bool AddedWhenMissing(const QString& table, const QString& column) {
    const auto matches = [&](const UpgradeColumn& upgrade) {
        return NameKey(QString::fromLatin1(upgrade.table)) == NameKey(table) &&
               NameKey(QString::fromLatin1(upgrade.column)) == NameKey(column);
    };
    return std::any_of(std::begin(kUpgradeColumns), std::end(kUpgradeColumns), matches) ||
           std::any_of(std::begin(kLogUpgradeColumns), std::end(kLogUpgradeColumns), matches);
}

[[noreturn]] void RaiseForeign(const QString& reason) {
    throw PXR_Database::DatabaseException(
        QStringLiteral("The data file is not a data file of this program: ") + reason, QString());
}

// The file's own object under the name, when it has one: its type and its name as written.
std::optional<std::pair<QString, QString>> FoundObject(SQLiteDatabase& db, const QString& name) {
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        db,
        QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view', 'index') AND "
                       "name = ? COLLATE NOCASE"),
        {name});
    if (rs.AfterLastRow())
        return std::nullopt;
    return std::pair{rs.StringValue(1), rs.StringValue(2)};
}

void CheckTable(SQLiteDatabase& db, const ObjectShape& expected, const QString& foundName) {
    const QString& table = expected.name;
    // Rows get their ids only from a key that is the row id; any other key has an index of
    // its own (so does every key of a table without row ids).
    RecordSet keyIndex = PXR_Database::SQLSelectRaiseOnError(
        db, QStringLiteral("SELECT 1 FROM pragma_index_list(?) WHERE origin = 'pk'"), {foundName});
    if (!keyIndex.AfterLastRow())
        RaiseForeign(QStringLiteral("its table ") + table + QStringLiteral(" is not keyed by its row id."));
    QHash<QString, ColumnShape> found;
    for (const ColumnShape& column : ColumnsOf(db, foundName))
        found.insert(NameKey(column.name), column);
    for (const ColumnShape& column : expected.columns) {
        const auto it = found.constFind(NameKey(column.name));
        if (it == found.constEnd()) {
            if (!AddedWhenMissing(table, column.name))
                RaiseForeign(QStringLiteral("its table ") + table + QStringLiteral(" has no column ") +
                             column.name + QLatin1Char('.'));
            continue;
        }
        // The record layer reads and binds each value by the declared type.
        if (NameKey(it->type) != NameKey(column.type))
            RaiseForeign(QStringLiteral("its table ") + table + QStringLiteral(" declares ") + column.name +
                         QStringLiteral(" with another type."));
        if (it->key != column.key)
            RaiseForeign(QStringLiteral("its table ") + table + QStringLiteral(" has another key than ") +
                         expected.columns.first().name + QLatin1Char('.'));
        found.erase(it);
    }
    // What is left is the file's own; a later layout may have added it, but the program's
    // inserts never name it.
    for (const ColumnShape& extra : std::as_const(found))
        if (extra.required || extra.key)
            RaiseForeign(QStringLiteral("its table ") + table +
                         QStringLiteral(" has a column of its own that every row must fill."));
}

qint64 SysVarCount(SQLiteDatabase& db) {
    const QString sql = QStringLiteral("SELECT COUNT(*)  FROM t_sysvar");
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db, sql);
    return rs.AfterLastRow() ? 0 : rs.IntegerValue(1);
}

} // namespace

void CreateSysVar(SQLiteDatabase& db) {
    Execute(db, "CREATE TABLE IF NOT EXISTS t_sysvar(sysvar_id integer PRIMARY KEY AUTOINCREMENT, "
                "VarName text UNIQUE NOT NULL, VarValue text)");
    // Written once, into an empty table only; nothing reads it, layouts go by their columns.
    if (SysVarCount(db) == 0)
        Execute(db, QStringLiteral("INSERT INTO t_sysvar (varname, varvalue) VALUES(?, ?)"),
                {QString::fromLatin1(kTableVersionName), QString::fromLatin1(kTableVersionValue)});
}

void CreateLog(SQLiteDatabase& db) {
    Execute(db, "CREATE TABLE IF NOT EXISTS t_log(log_id integer PRIMARY KEY AUTOINCREMENT, "
                "logdate DateTime NOT NULL, logmessage text, location text, isTest BOOLEAN)");
    // Rows of a log older than the test mark are all real ones.
    if (!HasField(db, QStringLiteral("t_log"), QStringLiteral("isTest"))) {
        AddField(db, QStringLiteral("t_log"), QStringLiteral("isTest"), QStringLiteral("BOOLEAN"));
        Execute(db, "UPDATE t_log SET isTest = 0");
    }
    AddField(db, QStringLiteral("t_log"), QStringLiteral("location"), QStringLiteral("TEXT"));
}

void CreateComm(SQLiteDatabase& db) {
    Execute(db, "CREATE TABLE IF NOT EXISTS t_comm(comm_id integer PRIMARY KEY AUTOINCREMENT, "
                "occurred DATETIME, location text, msg text, isTest BOOLEAN)");
    Execute(db, "CREATE INDEX IF NOT EXISTS msgIDX ON t_comm (msg);");
    Execute(db, "CREATE INDEX IF NOT EXISTS locationIDX ON t_comm (location);");
    // The flash counts ask by location, message and a time window: without this one each
    // count walks every row with the location.
    Execute(db, "CREATE INDEX IF NOT EXISTS commLocMsgOccIDX ON t_comm (location, msg, occurred);");
}

void CreateMode(SQLiteDatabase& db) {
    Execute(db,
            "CREATE TABLE IF NOT EXISTS t_mode(mode_id integer PRIMARY KEY AUTOINCREMENT, "
            "start DATETIME, stop DATETIME, mode INTEGER, duration DOUBLE, location TEXT, isTest BOOLEAN)");
    Execute(db, "CREATE INDEX IF NOT EXISTS modeLocIDX ON t_mode (location, mode, start);");
    // The reports sum time in mode over every location.
    Execute(db, "CREATE INDEX IF NOT EXISTS modeStartIDX ON t_mode (mode, start);");
    // Today's time in mode, asked every second, looks for periods that ended after midnight:
    // by their start it would walk every period the station ever had.
    Execute(db, "CREATE INDEX IF NOT EXISTS modeStopIDX ON t_mode (location, mode, stop);");
}

void CreateSettings(SQLiteDatabase& db) {
    Execute(db, "CREATE TABLE IF NOT EXISTS t_settings(settings_id integer PRIMARY KEY AUTOINCREMENT, "
                "VarName text NOT NULL, Location text NOT NULL, VarValue text, isTest BOOLEAN)");
}

void CreateTransition(SQLiteDatabase& db) {
    Execute(db, "CREATE TABLE IF NOT EXISTS t_transition(transition_id integer PRIMARY KEY AUTOINCREMENT, "
                "occurred DATETIME, description TEXT, location TEXT, isTest BOOLEAN)");
    Execute(db, "CREATE INDEX IF NOT EXISTS occurredIDX ON t_transition (occurred);");
    Execute(db, "CREATE INDEX IF NOT EXISTS transitionLocIDX ON t_transition (location, occurred);");
}

void CreateEMail(SQLiteDatabase& db) {
    Execute(db,
            "CREATE TABLE IF NOT EXISTS t_email (email_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,"
            "fromAddress TEXT, recipient TEXT,generated DATETIME,sent DATETIME,subject TEXT,textbody TEXT,"
            "HTMLbody TEXT,servercode INTEGER,servermessage TEXT, wassent BOOLEAN,count INTEGER,"
            "queueplace INTEGER,retrywait INTEGER,retryat DOUBLE,owncopydone BOOLEAN,firstmet DOUBLE);");
    // The sender polls for the oldest unsent row every few seconds; the table never shrinks.
    Execute(db, "CREATE INDEX IF NOT EXISTS emailPendingIDX ON t_email (wassent, count, generated);");
}

void CreateUserProfiles(SQLiteDatabase& db) {
    Execute(db, JoinLines(kUserProfilesLines));
}

void CreateSetup(SQLiteDatabase& db) {
    Execute(db, JoinLines(kSetupLines));
}

void CreateAll(SQLiteDatabase& db) {
    CreateSysVar(db);
    CreateLog(db);
    CreateComm(db);
    CreateMode(db);
    CreateSettings(db);
    CreateTransition(db);
    CreateEMail(db);
    CreateUserProfiles(db);
    CreateSetup(db);
}

std::span<const UpgradeColumn> UpgradeTable() {
    return kUpgradeColumns;
}

void UpgradeColumns(SQLiteDatabase& db) {
    // Each table's layout is read once, not once for every column it might lack: every start
    // runs this on a file that has them all.
    QHash<QString, QSet<QString>> known;
    for (const UpgradeColumn& upgrade : kUpgradeColumns) {
        const QString table = QString::fromLatin1(upgrade.table);
        auto columns = known.find(table);
        if (columns == known.end())
            columns = known.insert(table, KnownColumns(db, table));
        const QString column = QString::fromLatin1(upgrade.column);
        if (columns->contains(column.toCaseFolded()))
            continue;
        AddField(db, table, column, QString::fromLatin1(upgrade.type));
        columns->insert(column.toCaseFolded());
    }
}

void CheckLayout(SQLiteDatabase& db) {
    for (const ObjectShape& expected : CurrentLayout()) {
        const auto found = FoundObject(db, expected.name);
        if (!found)
            continue;
        if (found->first != expected.type)
            RaiseForeign(QStringLiteral("its ") + expected.name + QStringLiteral(" is not ") +
                         (expected.type == QLatin1String("index") ? QStringLiteral("an index.")
                                                                  : QStringLiteral("a table.")));
        if (expected.type == QLatin1String("table"))
            CheckTable(db, expected, found->second);
    }
}

} // namespace gDataFile::Schema
