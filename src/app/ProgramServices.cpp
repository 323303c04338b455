#include "app/ProgramServices.h"

#include "ui/dialogs/winPrefs.h"
#include "ui/main/winMain.h"

IMainWindow* ProgramServices::createMainWindow(bool bForceDemo) {
    return new winMain(bForceDemo);
}

void ProgramServices::showPreferences(IMonitorContainer* controller) {
    winPrefs::instance(controller);
}
