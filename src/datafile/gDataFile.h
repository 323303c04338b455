#pragma once

#include "records/SQLiteDatabase.h"

#include <QString>

#include <memory>

namespace gDataFile {
// The main thread's connection to the data file; null before the first open.
std::shared_ptr<SQLiteDatabase> gDB();
// Opens (creating when missing) the data file of the data folder, creates and upgrades
// its tables and registers the table classes.
bool dbOpen();
} // namespace gDataFile
