#pragma once

#include <QString>

class QWidget;

// What start-up and the menu commands need of subsystems that sit above the shell
// (data file, monitor container, main window, preferences and report windows). The
// program installs the real ones; tests install doubles.

// The monitor container hosted by the main window.
class IMonitorContainer {
public:
    virtual ~IMonitorContainer() = default;
    virtual void setBForceDemo(bool value) = 0;
    // Re-initializes in place; its last step turns quit-on-last-window back on.
    virtual void Initialize(bool unused) = 0;
    // A simulator key typed in another window, taken as if typed in the main window; true when
    // the container consumed it. A container that takes no simulator keys ignores it.
    virtual bool HandleKeyDown(const QString& key) { return false; }
};

// The main window as the application object sees it. App finds it among the open windows
// by this interface.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    virtual QWidget* window() = 0;
    virtual IMonitorContainer* ccMainSerial1() = 0;
    virtual void RestoreAndBringToFront(bool maximize) = 0;
};

class AppServices {
public:
    // Outcome of opening the data file.
    enum class DbOpenResult {
        Opened,
        // The file could not be made, found or connected; the caller reports it.
        Failed,
        // The file is read-only: the data file has told the user and asked the program to
        // quit, so the caller stops without a message of its own.
        QuitRequested
    };

    virtual ~AppServices() = default;

    // --- data file ---
    // Opens (creating when missing) the data file, replacing an open connection.
    virtual DbOpenResult dbOpen() = 0;
    virtual void commitDatabase() = 0;
    // Full path of the open data file; empty when none is open.
    virtual QString databaseFilePath() const = 0;
    virtual void dbLog_Insert(const QString& message, const QString& location) = 0;
    // Empties the application log; throws the data layer's exception on failure.
    virtual void ClearLog() = 0;

    // --- windows ---
    // Creates and shows the main window; its constructor initializes its monitor container.
    // The window is open (among the open windows) when this returns.
    virtual IMainWindow* createMainWindow(bool bForceDemo) = 0;
    // The preferences window, modeless, with the main window's monitor container as controller.
    virtual void showPreferences(IMonitorContainer* controller) = 0;
    // The report manager's single shared instance.
    virtual void showReportManager() = 0;
};
