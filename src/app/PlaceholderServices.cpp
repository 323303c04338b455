#include "PlaceholderServices.h"

#include "PlaceholderMainWindow.h"

#include "app/core/modGlobals.h"

AppServices::DbOpenResult PlaceholderServices::dbOpen() {
    const QString folder = modGlobals::GetDataFolder();
    if (folder.isEmpty()) {
        mDatabaseFilePath.clear();
        return DbOpenResult::Failed;
    }
    mDatabaseFilePath = folder + QStringLiteral("/Fulgara Data.sqlite");
    return DbOpenResult::Opened;
}

IMainWindow* PlaceholderServices::createMainWindow(bool bForceDemo) {
    return new PlaceholderMainWindow(bForceDemo);
}
