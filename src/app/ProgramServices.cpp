#include "app/ProgramServices.h"

#include "ui/main/winMain.h"

IMainWindow* ProgramServices::createMainWindow(bool bForceDemo) {
    return new winMain(bForceDemo);
}
