#include "program/ProgramServices.h"

#include "app/controls/QtDialogInstaller.h"
#include "core/PXR_Thread.h"
#include "app/shell/App.h"
#include "app/shell/AppServices.h"
#include "app/shell/FulgaraApplication.h"
#include "app/shell/MenuBar1.h"
#include "platform/ProcessEnvironment.h"
#include "platform/gui/PlatformWindow.h"
#include "reports/engine/render/richtext/GraphicsRendererRichText.h"
#include "platform/TerminationSignals.h"
#include "ui/dialogs/ProgramConnectionDialogs.h"
#include "ui/dialogs/winSystemSettings.h"
#include "ui/notifications/NotificationsOpener.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
// FULGARA_DIALOGS=log: every box is written to stderr and answered as if closed, so that a
// run without anyone at the screen (tests, scripted runs) never blocks on a dialog.
bool dialogsToLog() {
    return qgetenv("FULGARA_DIALOGS") == "log";
}

// FULGARA_EXIT_AFTER_START=1: leave as soon as start-up has shown the main window complete,
// laid out and painted once (start-up timing).
bool exitAfterStart() {
    return qgetenv("FULGARA_EXIT_AFTER_START") == "1";
}

// Ends the loop once the main window has had its first paint. Watched application-wide from
// before start-up, as the window may be exposed while start-up still runs. The window's own
// paint event comes first in its backing store's pass, so the exit is queued behind the rest
// of that pass (its children and the flush).
class ExitAfterFirstPaint final : public QObject {
public:
    explicit ExitAfterFirstPaint(const App& app) : mApp(app) { qApp->installEventFilter(this); }

    // Start-up is over: without a main window on screen there is no paint to wait for.
    void startupDone() {
        IMainWindow* main = mApp.findMainWindow();
        QWidget* window = main ? main->window() : nullptr;
        if (!window || !window->isVisible())
            exitSoon();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && isMainWindow(watched))
            exitSoon();
        return false;
    }

private:
    bool isMainWindow(const QObject* widget) const {
        IMainWindow* main = mApp.findMainWindow();
        return main && main->window() == widget;
    }
    void exitSoon() {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }

    const App& mApp;
};

// The station's notices stand over its main window, where the operator looks.
QWidget* mainWindow() {
    const App* app = App::instance();
    IMainWindow* main = app ? app->findMainWindow() : nullptr;
    return main ? main->window() : nullptr;
}

void installDialogService() {
    if (!dialogsToLog())
        installQtDialogService(mainWindow);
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
    // The controls reach the Edit menu without linking the shell.
    EditMenu::install(&MenuBar1::instance());
    // The windows the main window's panels open, as far as the program has them.
    installSystemSettingsOpener();
    installConnectionWindows();
    installNotificationsOpener();
    // Report renderers draw rich-text items through the rich-text control.
    GraphicsRendererRichText::install();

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

    std::unique_ptr<ExitAfterFirstPaint> exitWatch;
    if (exitAfterStart())
        exitWatch = std::make_unique<ExitAfterFirstPaint>(app);
    QTimer::singleShot(0, &app, [&app, &exitWatch] {
        if (app.Event_Open() == App::StartupResult::Quit) {
            QCoreApplication::exit(app.StartupExitCode());
            return;
        }
        // What opens from now on, the program opens by itself or at the operator's act on it.
        PlatformWindow::leaveTheKeyboardToOtherPrograms();
        if (exitWatch)
            exitWatch->startupDone();
    });
    const int result = qtApp.exec();
    // Builds and exports that were asked to stop end at their next check point; none may
    // still run while the program's objects go.
    PXR_Thread::WaitForStoppingRuns();
    return result;
}
