#pragma once

class SQLiteDatabase;

namespace gDataFile::Schema {
// Each runs its table's CREATE TABLE and CREATE INDEX statements (all IF NOT EXISTS), so an
// existing table and its rows stay as they are. Raises PXR_Database.DatabaseException and
// stops at the first failing statement.
void CreateLog(SQLiteDatabase& db);
void CreateComm(SQLiteDatabase& db);
void CreateMode(SQLiteDatabase& db);
void CreateTransition(SQLiteDatabase& db);
void CreateEMail(SQLiteDatabase& db);
void CreateAll(SQLiteDatabase& db);
} // namespace gDataFile::Schema
