#include "app/shell/App.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "core/modGlobals.h"
#include "app/shell/AppServices.h"
#include "app/shell/Win32Mutex.h"
#include "app/shell/WindowMenuWindow.h"
#include "app/shell/modGlobals_startup.h"
#include "platform/Clock.h"
#include "platform/DataPaths.h"
#include "platform/DialogService.h"
#include "prefs/Preferences.h"
#include "strings/mStrings.h"

#include <QDebug>
#include <QGuiApplication>

namespace {
App* gApp = nullptr;

// The open windows in the order they opened; read anew at every index, since showing or
// closing a window may change the list.
QList<WindowMenuWindow*> openWindows() {
    return WindowMenuWindow::openWindows();
}

IMainWindow* asMainWindow(WindowMenuWindow* window) {
    return dynamic_cast<IMainWindow*>(window);
}

// A lock kept outside the data folder that cannot be written there: the data file is not at
// fault, so the message names the folder to mend.
void ReportLockFolderNotWritable(const QString& folder, const QString& lockFile) {
    modGlobals::MessageBox(
        QStringLiteral("Fulgara Simulator cannot write its lock file in the folder \"%1\"")
            .arg(folder),
        QStringLiteral("The file \"%1\" there, which lets only one copy of Fulgara Simulator run at a time, "
                       "cannot be made or written, and the program cannot continue.  Make sure the current "
                       "user may write to the folder and to that file.")
            .arg(lockFile));
}
} // namespace

QString App::ShortVersion() {
    return QStringLiteral("v %1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

QString App::LongVersion() {
    return ShortVersion() + QStringLiteral(" (build %1)").arg(NonReleaseVersion);
}

QString App::PackageInfo() {
    return QStringLiteral("Fulgara Simulator");
}

QString App::CompanyName() {
    return QStringLiteral("Ombrel LLC");
}

QString App::SingleInstanceIdentifier() {
    return QStringLiteral("com.ombrel.fulgarasimulator.instance");
}

App::App(AppServices& services, QObject* parent) : QObject(parent), mServices(services) {
    gApp = this;
    UnhandledExceptions::setHandler([this](const std::exception* error) { Event_UnhandledException(error); });
}

App::~App() {
    if (gApp != this)
        return;
    UnhandledExceptions::setHandler({});
    gApp = nullptr;
}

App* App::instance() {
    return gApp;
}

App::StartupResult App::Quit(int exitCode) {
    mStartupExitCode = exitCode;
    QCoreApplication::exit(exitCode);
    return StartupResult::Quit;
}

App::StartupResult App::Event_Open() {
    try {
        // The program must not end while it has no window yet; the monitor container turns
        // this back on once the main window is up.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        if (!CheckSingleInstance())
            return Quit(mStartupExitCode);
        modGlobals::dtmAppOpened = Clock::currentDateTime();
        // The preferences and the data file both live in the data folder: test it before
        // either is read, so that a folder that cannot be made ends start-up with its own
        // message.
        if (!modGlobals::CheckDataPefsLocations())
            return Quit(kStartupErrorExitCode);
        if (!modGlobals::StandardInitialize(false))
            return Quit(kStartupErrorExitCode);
        return StartupResult::Ok;
    } catch (...) {
        HandleCurrentException();
        // Reported like any other, but a start-up broken off before the main window opened
        // would leave a process without a window that nobody could end.
        if (!findMainWindow())
            return Quit(kStartupErrorExitCode);
        return StartupResult::Ok;
    }
}

bool App::CheckSingleInstance() {
    mMutex = std::make_unique<Win32Mutex>(SingleInstanceIdentifier(), false);
    if (mMutex->Obtain())
        return true;
    // Only a running instance is one: a lock that cannot be made says why; in the data folder
    // with the message the data folder itself gives for the same cause.
    const QString lockFolder = DataPaths::runtimeFolder();
    switch (mMutex->LastResult()) {
    case SingleInstanceLock::Result::NoFolder:
        modGlobals::MessageBox(mStrings::Error_Creating_Preferenc(), mStrings::There_was_an_error_creat());
        break;
    case SingleInstanceLock::Result::NotWritable:
        if (lockFolder != DataPaths::dataFolder())
            ReportLockFolderNotWritable(lockFolder, SingleInstanceLock(SingleInstanceIdentifier()).filePath());
        else if (DataPaths::noRoomLeft(lockFolder))
            modGlobals::MessageBox(mStrings::DatabaseDiskFull(), mStrings::DatabaseDiskFullMSG());
        else
            modGlobals::MessageBox(mStrings::DatabaseIsReadOnly(), mStrings::DatabaseIsReadOnlyMSG());
        break;
    case SingleInstanceLock::Result::Acquired:
    case SingleInstanceLock::Result::HeldByOther:
        DialogService::instance().showPlain(mStrings::You_can_only_run_one_ins());
        break;
    }
    // The station already runs in the other instance: that start ends without an error.
    const bool heldByOther = mMutex->LastResult() == SingleInstanceLock::Result::HeldByOther ||
                             mMutex->LastResult() == SingleInstanceLock::Result::Acquired;
    mStartupExitCode = heldByOther ? 0 : kStartupErrorExitCode;
    mMutex->Release();
    mMutex.reset();
    return false;
}

void App::LoadPreferences() {
    Preferences::Load();
    mPreferencesLoaded = true;
}

void App::Event_Close() {
    if (mPreferencesLoaded)
        Preferences::Save();
}

bool App::AppInit_InDemo() {
    switch (mServices.dbOpen()) {
    case AppServices::DbOpenResult::Opened:
        break;
    case AppServices::DbOpenResult::Failed:
        // A full disk fails the data file's first writes with SQLite's I/O error as often as
        // with its "full" (the write-ahead log's index cannot grow): the disk itself tells.
        if (DataPaths::noRoomLeft(DataPaths::dataFolder()))
            modGlobals::MessageBox(mStrings::DatabaseDiskFull(), mStrings::DatabaseDiskFullMSG());
        else
            modGlobals::MessageBox(mStrings::Startup_Error(), mStrings::Error_Opening_Datafile());
        Quit(kStartupErrorExitCode);
        return false;
    case AppServices::DbOpenResult::QuitRequested:
        Quit(kStartupErrorExitCode);
        return false;
    }
    qDebug() << "App.AppInit_InDemo";
    if (IMainWindow* main = findMainWindow()) {
        IMonitorContainer* container = checked(main->ccMainSerial1(), "ccMainSerial1");
        container->setBForceDemo(true);
        container->Initialize(false);
        checked(main->window(), "winMain")->show();
        return true;
    }
    mServices.createMainWindow(true);
    return true;
}

IMainWindow* App::findMainWindow() const {
    // Nothing here shows or closes a window, so one reading of the list serves.
    const QList<WindowMenuWindow*> windows = openWindows();
    for (WindowMenuWindow* window : windows) {
        if (IMainWindow* main = asMainWindow(window))
            return main;
    }
    return nullptr;
}

void App::RestoreMain(int autoSize) {
    if (autoSize == 2)
        return;
    for (int i = 0; i < openWindows().size(); ++i) {
        if (IMainWindow* main = asMainWindow(openWindows().at(i)))
            main->RestoreAndBringToFront(autoSize == 0);
        QCoreApplication::processEvents();
    }
}

void App::Restart() {
    mServices.commitDatabase();
    // Closing the last window must not end the program between closing the old main window
    // and opening the new one; the new window's monitor container turns this back on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    for (int i = openWindows().size() - 1; i >= 0; --i) {
        const QList<WindowMenuWindow*> windows = openWindows();
        if (i < windows.size() && asMainWindow(windows.at(i)))
            windows.at(i)->close();
        QCoreApplication::processEvents();
    }
    AppInit_InDemo();
}
