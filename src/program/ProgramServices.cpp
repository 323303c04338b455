/*
 * Ties the shell's window requests to the concrete windows: the constructor registers the hooks,
 * and the methods create the main window or fetch the shared instances.
 */
#include "program/ProgramServices.h"

#include "reports/windows/winReports.h"
#include "ui/dialogs/winCustomOuputSetup.h"
#include "ui/dialogs/winPrefs.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/winMain.h"

ProgramServices::ProgramServices() {
    installCustomOutputSetupOpener();
    // Stored as a callback, so it has to be set before the monitor windows call it.
    MonitorWindows::openers().closeReportManagers = &winReports::CloseAll;
}

IMainWindow* ProgramServices::createMainWindow(bool bForceDemo) {
    return new winMain(bForceDemo);
}

void ProgramServices::showPreferences(IMonitorContainer* controller) {
    winPrefs::instance(controller);
}

void ProgramServices::showReportManager() {
    winReports::instance();
}
