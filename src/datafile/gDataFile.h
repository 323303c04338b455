#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SQLiteDatabase;
namespace PXR_ActiveRecord {
struct UnreadableRow;
}

// The data file "Fulgara Data.sqlite": its one main-thread connection, its opening (create,
// upgrade, registration, write test, migrations) and the helpers every table class shares.
namespace gDataFile {

inline constexpr char kDataFileName[] = "Fulgara Data.sqlite";

// The connection of the last successful connect of dbOpen; null before the first. A
// replaced connection stays open while records made over it still hold it.
std::shared_ptr<SQLiteDatabase> gDB();

// Opens the data file in the data folder, creating it when missing, and makes it gDB().
// False when there is no data folder, the file cannot be made or connected, or it cannot be
// written (then the user has been told and QuitRequested() is true). Raises the data
// layer's exception when a statement of the creation or upgrade fails, or when the file is
// not a usable data file (never modified then).
bool dbOpen();
// True when the last dbOpen refused a file it cannot write and asked the program to end.
bool QuitRequested();

// Whether the table has a column of that name, letter case not counting; false for a
// table that does not exist.
bool HasField(SQLiteDatabase& db, const QString& table, const QString& column);
// Appends the column unless HasField finds it. Names and type come from program constants.
void AddField(SQLiteDatabase& db, const QString& table, const QString& column, const QString& typeText);

// Inserts a test row into the log and deletes exactly that row again; false when the
// insert fails (read-only, locked or full file).
bool DBCheckWriteStatus();

// Registers every table class with the record layer over the connection.
void RegisterTableClasses(SQLiteDatabase& db);
// The one-time imports from older layouts, run at the end of every successful open.
void RunMigrations();

// The text as an SQL text literal: quotes doubled, the whole in single quotes.
QString SQLizeText(const QString& text);
// The literal of a LIKE pattern matching any text that contains `text`; its "%" and "_"
// still act as wildcards. Kept for texts of the program's own; user text goes through
// LikePattern.
QString SQL_like(const QString& text);
// The value to bind for "column LIKE ?" + kLikeEscape so that any text containing `text`
// matches, its "%", "_" and "\" taken literally.
QString LikePattern(const QString& text);
inline constexpr char kLikeEscape[] = " ESCAPE '\\'";

// Appends a row to the application log at the present moment.
void dbLog_Insert(const QString& message, const QString& location);
// The log's line of a row that cannot be read: its table (%1), id (%2) and why (%3).
QString UnreadableRowLog();
// Writes the log's lines of rows that cannot be read, in one transaction; the record layer's
// teller of such rows once a data file is open.
void dbLog_UnreadableRows(const std::vector<PXR_ActiveRecord::UnreadableRow>& rows);
// Removes the simulator's test rows of the message, mode and controller-state tables.
void DeleteAllDemoData();

// How dbOpen connects, for tests: a file opened read-only behaves as one the user may not
// write, which chmod cannot show to root; a short busy timeout lets a test meet a locked
// file without waiting; `afterConnect` runs on each new connection before the tables.
struct OpenOptions {
    bool readOnly = false;
    int busyTimeoutMs = 5000;
    std::function<void(SQLiteDatabase&)> afterConnect;
};
void SetOpenOptionsForTesting(const OpenOptions& options);
// Drops the connection and puts the default options back.
void ResetForTesting();

} // namespace gDataFile
