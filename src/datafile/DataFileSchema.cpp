#include "datafile/DataFileSchema.h"

#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

namespace gDataFile::Schema {
namespace {
void run(SQLiteDatabase& db, const char* sql) {
    const QString text = QString::fromLatin1(sql);
    db.SQLExecute(text);
    if (db.Error())
        throw PXR_Database::DatabaseException(db, text);
}
} // namespace

void CreateLog(SQLiteDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS t_log(log_id integer PRIMARY KEY AUTOINCREMENT, "
            "logdate DateTime NOT NULL, logmessage text, location text, isTest BOOLEAN)");
}

void CreateComm(SQLiteDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS t_comm(comm_id integer PRIMARY KEY AUTOINCREMENT, "
            "occurred DATETIME, location text, msg text, isTest BOOLEAN)");
    run(db, "CREATE INDEX IF NOT EXISTS msgIDX ON t_comm (msg);");
    run(db, "CREATE INDEX IF NOT EXISTS locationIDX ON t_comm (location);");
    run(db, "CREATE INDEX IF NOT EXISTS commLocMsgOccIDX ON t_comm (location, msg, occurred);");
}

void CreateMode(SQLiteDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS t_mode(mode_id integer PRIMARY KEY AUTOINCREMENT, "
            "start DATETIME, stop DATETIME, mode INTEGER, duration DOUBLE, location TEXT, isTest BOOLEAN)");
    run(db, "CREATE INDEX IF NOT EXISTS modeLocIDX ON t_mode (location, mode, start);");
}

void CreateTransition(SQLiteDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS t_transition(transition_id integer PRIMARY KEY AUTOINCREMENT, "
            "occurred DATETIME, description TEXT, location TEXT, isTest BOOLEAN)");
    run(db, "CREATE INDEX IF NOT EXISTS occurredIDX ON t_transition (occurred);");
    run(db, "CREATE INDEX IF NOT EXISTS transitionLocIDX ON t_transition (location, occurred);");
}

void CreateEMail(SQLiteDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS t_email (email_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,"
            "fromAddress TEXT, recipient TEXT,generated DATETIME,sent DATETIME,subject TEXT,"
            "textbody TEXT,HTMLbody TEXT,servercode INTEGER,servermessage TEXT, wassent BOOLEAN,"
            "count INTEGER);");
    run(db, "CREATE INDEX IF NOT EXISTS emailPendingIDX ON t_email (wassent, count, generated);");
}

void CreateAll(SQLiteDatabase& db) {
    CreateLog(db);
    CreateComm(db);
    CreateMode(db);
    CreateTransition(db);
    CreateEMail(db);
}
} // namespace gDataFile::Schema
