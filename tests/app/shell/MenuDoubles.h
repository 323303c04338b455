#pragma once

#include "app/shell/AppServices.h"
#include "app/shell/WindowMenuWindow.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// The later subsystems as the menu commands see them: records every call.
class MenuTestServices final : public AppServices {
public:
    DbOpenResult dbOpen() override { return DbOpenResult::Opened; }
    void commitDatabase() override {}
    QString databaseFilePath() const override { return dbPath; }
    void dbLog_Insert(const QString& message, const QString& location) override {
        logMessages << message;
        logLocations << location;
    }
    void ClearLog() override;
    IMainWindow* createMainWindow(bool) override { return nullptr; }
    void showPreferences(IMonitorContainer* controller) override { preferencesControllers << controller; }
    void showReportManager() override { ++reportManagerShown; }

    QString dbPath;
    std::function<void()> onClearLog;
    int clearLogCalls = 0;
    int reportManagerShown = 0;
    QStringList logMessages;
    QStringList logLocations;
    QList<IMonitorContainer*> preferencesControllers;
};

class FakeMonitorContainer final : public IMonitorContainer {
public:
    void setBForceDemo(bool) override {}
    void Initialize(bool) override {}
};

// A main window that carries the menu bar, with its monitor container.
class FakeMainWindow final : public WindowMenuWindow, public IMainWindow {
    Q_OBJECT
public:
    FakeMainWindow();
    QWidget* window() override { return this; }
    IMonitorContainer* ccMainSerial1() override { return &container; }
    void RestoreAndBringToFront(bool) override {}

    FakeMonitorContainer container;
};

// A window that carries the menu bar and has no handlers of its own.
class FakeBarWindow final : public WindowMenuWindow {
    Q_OBJECT
public:
    explicit FakeBarWindow(const QString& title = QString());
};

// Stands for the preferences window, found by its class name.
class winPrefs final : public WindowMenuWindow {
    Q_OBJECT
};

// Chooses an item as the user does: the enabling pass for the window in front, then the item
// (which does nothing while disabled). False when the item was disabled.
bool chooseItem(const QString& name);

// Records what would be opened in the desktop's default application while it lives.
class RecordingOpener {
public:
    RecordingOpener();
    ~RecordingOpener();
    QList<QUrl> opened;
};
