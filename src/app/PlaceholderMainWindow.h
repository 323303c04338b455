#pragma once

#include "app/shell/AppServices.h"
#include "app/shell/WindowMenuWindow.h"

// Stands in for the monitor container until the real one exists; its initialization ends,
// as the real one's does, by letting the program quit with its last window.
class PlaceholderMonitorContainer final : public IMonitorContainer {
public:
    void setBForceDemo(bool value) override { mForceDemo = value; }
    void Initialize(bool unused) override;

private:
    bool mForceDemo = false;
};

// The empty main window with the menu bar that the program shows until the real main window
// exists. It keeps its place in the preferences like the program's other windows.
class PlaceholderMainWindow final : public WindowMenuWindow, public IMainWindow {
    Q_OBJECT
public:
    explicit PlaceholderMainWindow(bool bForceDemo);

    QWidget* window() override { return this; }
    IMonitorContainer* ccMainSerial1() override { return &mContainer; }
    void RestoreAndBringToFront(bool maximize) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PlaceholderMonitorContainer mContainer;
};
