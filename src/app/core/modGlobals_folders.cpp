/*
 * Folds the data folder's path and its creation check into one string.
 */
#include "app/core/modGlobals_folders.h"

#include "platform/DataPaths.h"

QString modGlobals::GetDataFolder() {
    const QString folder = DataPaths::dataFolder();
    return DataPaths::ensurePrivateFolder(folder) ? folder : QString();
}
