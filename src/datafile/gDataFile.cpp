#include "datafile/gDataFile.h"

#include "app/core/modGlobals_folders.h"
#include "datafile/DataFileSchema.h"
#include "datafile/TableRegistry.h"
#include "records/PXR_ActiveRecord.h"

#include <QDir>

namespace gDataFile {
namespace {
std::shared_ptr<SQLiteDatabase> gConnection;
}

std::shared_ptr<SQLiteDatabase> gDB() {
    return gConnection;
}

bool dbOpen() {
    const QString folder = modGlobals::GetDataFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    auto db = SQLiteDatabase::Open(QDir(folder).filePath(QStringLiteral("Fulgara Data.sqlite")));
    PXR_ActiveRecord::Connect(db);
    Schema::CreateAll(*db);
    RegisterTableClasses(*db);
    gConnection = db;
    return true;
}
} // namespace gDataFile
