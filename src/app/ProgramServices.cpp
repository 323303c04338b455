#include "app/ProgramServices.h"

#include "ui/dialogs/winCustomOuputSetup.h"
#include "ui/main/winMain.h"

ProgramServices::ProgramServices() {
    installCustomOutputSetupOpener();
}

IMainWindow* ProgramServices::createMainWindow(bool bForceDemo) {
    return new winMain(bForceDemo);
}
