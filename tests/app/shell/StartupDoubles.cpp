/*
 * Doubles for start-up tests that write their calls as text into the list owned by
 * StartupServices. The windows and containers it makes keep references to that list, so they must
 * not outlive it.
 */
#include "StartupDoubles.h"

#include "core/RuntimeException.h"

#include <QGuiApplication>
#include <QTimer>

void StartupMonitorContainer::setBForceDemo(bool value) {
    bForceDemo = value;
    mLog << QStringLiteral("setBForceDemo(%1)").arg(value ? "true" : "false");
}

void StartupMonitorContainer::Initialize(bool unused) {
    mLog << QStringLiteral("Initialize(%1)").arg(unused ? "true" : "false");
    bForceDemo = false;
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

StartupMainWindow::StartupMainWindow(QStringList& log) : container(log), mLog(log) {
}

void StartupMainWindow::RestoreAndBringToFront(bool maximize) {
    mLog << QStringLiteral("RestoreAndBringToFront(%1)").arg(maximize ? "true" : "false");
}

StartupServices::StartupServices() = default;
StartupServices::~StartupServices() = default;

AppServices::DbOpenResult StartupServices::dbOpen() {
    log << QStringLiteral("dbOpen");
    // Runs before the throw and the return, so the hook also sees the state of an opening that
    // fails.
    if (onDbOpen)
        onDbOpen();
    if (dbOpenThrows)
        throw RuntimeException(QStringLiteral("1: table t_log could not be made"));
    return nextDbOpen;
}

void StartupServices::dbLog_Insert(const QString& message, const QString& location) {
    log << QStringLiteral("dbLog_Insert(%1, %2)").arg(message, location);
}

IMainWindow* StartupServices::createMainWindow(bool bForceDemo) {
    log << QStringLiteral("createMainWindow(%1)").arg(bForceDemo ? "true" : "false");
    auto window = std::make_unique<StartupMainWindow>(log);
    // Initialize clears this flag again: after createMainWindow(true) it reads false, and the true
    // survives in the log entry alone.
    window->container.bForceDemo = bForceDemo;
    window->container.Initialize(false);
    window->show();
    // The vector owns the window. The raw pointer returned stays valid as the vector grows,
    // because just the unique_ptrs move.
    windows.push_back(std::move(window));
    return windows.back().get();
}

StartupMainWindow* StartupServices::openMainWindow() {
    auto window = std::make_unique<StartupMainWindow>(log);
    window->show();
    windows.push_back(std::move(window));
    return windows.back().get();
}

void clearPendingQuit() {
    // Queued before exec starts, since without a pending quit nothing else here would end the
    // loop.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
