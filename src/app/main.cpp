#include "app/ProgramServices.h"

#include "app/controls/QtDialogInstaller.h"
#include "app/core/PXR_Thread.h"
#include "app/shell/App.h"
#include "app/shell/FulgaraApplication.h"
#include "platform/ProcessEnvironment.h"
#include "platform/TerminationSignals.h"
#include "ui/dialogs/ProgramConnectionDialogs.h"
#include "ui/dialogs/winSystemSettings.h"
#include "ui/notifications/NotificationsOpener.h"

#include <QTimer>

namespace {
// FULGARA_DIALOGS=log: every box is written to stderr and answered as if closed, so that a
// run without anyone at the screen (tests, scripted runs) never blocks on a dialog.
bool dialogsToLog() {
    return qgetenv("FULGARA_DIALOGS") == "log";
}

// FULGARA_EXIT_AFTER_START=1: leave as soon as start-up has shown the main window (start-up
// timing).
bool exitAfterStart() {
    return qgetenv("FULGARA_EXIT_AFTER_START") == "1";
}

void installDialogService() {
    if (!dialogsToLog())
        installQtDialogService();
    // Otherwise the service's built-in fallback logs every box and answers it.
}
} // namespace

int main(int argc, char** argv) {
    // First, before Qt or any thread reads the environment.
    ProcessEnvironment::init();
    FulgaraApplication qtApp(argc, argv);
    FulgaraApplication::installTerminateHandler();
    QCoreApplication::setApplicationName(App::PackageInfo());
    QCoreApplication::setOrganizationName(App::CompanyName());
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(App::MajorVersion).arg(App::MinorVersion).arg(App::BugVersion));
    installDialogService();
    // The windows the main window's panels open, as far as the program has them.
    installSystemSettingsOpener();
    installConnectionWindows();
    installNotificationsOpener();

    ProgramServices services;
    App app(services);
    app._ApplicationAddMenuHandlers();

    // A terminated program still saves its preferences: its windows close and the loop
    // ends as a quit does.
    TerminationSignals::install([] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit, &app, &App::Event_Close);

    QTimer::singleShot(0, &app, [&app] {
        if (app.Event_Open() == App::StartupResult::Quit) {
            QCoreApplication::exit(0);
            return;
        }
        if (exitAfterStart())
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    const int result = qtApp.exec();
    // Builds and exports that were asked to stop end at their next check point; none may
    // still run while the program's objects go.
    PXR_Thread::WaitForStoppingRuns();
    return result;
}
