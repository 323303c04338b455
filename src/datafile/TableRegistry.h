#pragma once

class SQLiteDatabase;

namespace gDataFile {
// Tells the record layer which table each table class stands for; run on every open.
void RegisterTableClasses(SQLiteDatabase& db);
} // namespace gDataFile
