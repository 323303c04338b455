/*
 * Supplies the program's main and preferences windows on request; constructing the object also
 * installs the opener for custom output setup.
 */
#include "app/ProgramServices.h"

#include "ui/dialogs/winPrefs.h"
#include "ui/dialogs/winCustomOuputSetup.h"
#include "ui/main/winMain.h"

ProgramServices::ProgramServices() {
    installCustomOutputSetupOpener();
}

IMainWindow* ProgramServices::createMainWindow(bool bForceDemo) {
    return new winMain(bForceDemo);
}

void ProgramServices::showPreferences(IMonitorContainer* controller) {
    winPrefs::instance(controller);
}
