#pragma once

#include <QString>

#include <span>

class SQLiteDatabase;

// Every table and index of the data file. Each creation leaves an existing table, its
// rows and its indexes as they are, so the whole set runs on every open. A failing
// statement raises PXR_Database.DatabaseException and the statements after it do not run.
namespace gDataFile::Schema {

// The nine tables, in the order the data file creates them.
void CreateSysVar(SQLiteDatabase& db);
void CreateLog(SQLiteDatabase& db);
void CreateComm(SQLiteDatabase& db);
void CreateMode(SQLiteDatabase& db);
void CreateSettings(SQLiteDatabase& db);
void CreateTransition(SQLiteDatabase& db);
void CreateEMail(SQLiteDatabase& db);
void CreateUserProfiles(SQLiteDatabase& db);
void CreateSetup(SQLiteDatabase& db);
void CreateAll(SQLiteDatabase& db);

// Appends to older files the columns that later layouts added, in their fixed order.
void UpgradeColumns(SQLiteDatabase& db);

// Reads, and writes nothing: raises PXR_Database.DatabaseException, naming the program's
// table or index concerned, when something under one of the program's names is neither the
// current layout nor an older one that the creation and the upgrade complete. What the
// program cannot use is refused before anything is written into it. Tables of other names,
// and columns of their own the program never has to fill (a later layout's), are left be.
void CheckLayout(SQLiteDatabase& db);

// One column an older layout may lack.
struct UpgradeColumn {
    const char* table;
    const char* column;
    const char* type;
};
// The upgrade table, in the order it runs.
std::span<const UpgradeColumn> UpgradeTable();

inline constexpr char kTableVersionName[] = "table_version";
inline constexpr char kTableVersionValue[] = "4";

} // namespace gDataFile::Schema
