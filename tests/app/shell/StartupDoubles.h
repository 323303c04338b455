#pragma once

#include "app/shell/AppServices.h"
#include "app/shell/WindowMenuWindow.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Doubles of the subsystems that start-up drives. Every call lands in one shared log, so a
// test sees the order across the data file, the main window and its monitor container.

class StartupMonitorContainer final : public IMonitorContainer {
public:
    explicit StartupMonitorContainer(QStringList& log) : mLog(log) {}
    void setBForceDemo(bool value) override;
    // Like the real container: clears bForceDemo and turns quit-on-last-window back on.
    void Initialize(bool unused) override;

    bool bForceDemo = false;

private:
    QStringList& mLog;
};

class StartupMainWindow final : public WindowMenuWindow, public IMainWindow {
    Q_OBJECT
public:
    explicit StartupMainWindow(QStringList& log);
    QWidget* window() override { return this; }
    IMonitorContainer* ccMainSerial1() override { return &container; }
    void RestoreAndBringToFront(bool maximize) override;

    StartupMonitorContainer container;

private:
    QStringList& mLog;
};

class StartupServices final : public AppServices {
public:
    StartupServices();
    ~StartupServices() override;

    DbOpenResult dbOpen() override;
    void commitDatabase() override { log << QStringLiteral("commitDatabase"); }
    QString databaseFilePath() const override { return {}; }
    void dbLog_Insert(const QString& message, const QString& location) override;
    void ClearLog() override { log << QStringLiteral("ClearLog"); }
    // Like the real main window's constructor: initializes its container and shows itself.
    IMainWindow* createMainWindow(bool bForceDemo) override;
    void showPreferences(IMonitorContainer*) override { log << QStringLiteral("showPreferences"); }
    void showReportManager() override { log << QStringLiteral("showReportManager"); }

    // A main window opened before the test's step, without a log entry.
    StartupMainWindow* openMainWindow();

    QStringList log;
    DbOpenResult nextDbOpen = DbOpenResult::Opened;
    // dbOpen throws, as the data file does when making its tables fails.
    bool dbOpenThrows = false;
    // Runs inside dbOpen: what the data file would see of the program's state.
    std::function<void()> onDbOpen;
    std::vector<std::unique_ptr<StartupMainWindow>> windows;
};

// A quit asked for while no event loop runs stays pending and would end the next nested
// loop of a later test at once; one pass of the application's loop clears it.
void clearPendingQuit();
