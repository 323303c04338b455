/*
 * Builds, restores and closes a window that holds just the menu bar, loading its saved preferences
 * on construction and saving them on close.
 */
#include "PlaceholderMainWindow.h"

#include "app/shell/MenuBar1.h"

#include <QCloseEvent>
#include <QGuiApplication>

void PlaceholderMonitorContainer::Initialize(bool) {
    mForceDemo = false;
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

PlaceholderMainWindow::PlaceholderMainWindow(bool bForceDemo) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fulgara Simulator"));
    MenuBar1::instance().installOn(this);
    resize(800, 600);
    // Comes after resize, so the default 800 by 600 cannot overwrite what the preferences restore.
    LoadWindowPrefs();
    mContainer.setBForceDemo(bForceDemo);
    mContainer.Initialize(false);
    show();
}

void PlaceholderMainWindow::RestoreAndBringToFront(bool maximize) {
    if (maximize)
        showMaximized();
    else
        showNormal();
    activateWindow();
    raise();
}

void PlaceholderMainWindow::closeEvent(QCloseEvent* event) {
    // Must run while the window still exists: WA_DeleteOnClose destroys it after an accepted
    // close.
    SaveWindowPrefs();
    WindowMenuWindow::closeEvent(event);
}
