#include "core/modGlobals_folders.h"

#include "platform/DataPaths.h"

QString modGlobals::GetDataFolder() {
    const QString folder = DataPaths::dataFolder();
    if (!DataPaths::ensurePrivateFolder(folder))
        return {};
    // A folder made by an older version, or copied in, may still be open to others.
    DataPaths::makeFolderPrivate(folder);
    return folder;
}
