/*
 * The fake windows install the one shared menu bar on themselves while being built, and chooseItem
 * drives that same bar for whichever window is active.
 */
#include "MenuDoubles.h"

#include "app/shell/MenuBar1.h"
#include "platform/DesktopServices.h"

#include <QAction>
#include <QApplication>

void MenuTestServices::ClearLog() {
    ++clearLogCalls;
    if (onClearLog)
        onClearLog();
}

FakeMainWindow::FakeMainWindow() {
    setWindowTitle(QStringLiteral("Fulgara Simulator"));
    MenuBar1::instance().installOn(this);
}

FakeBarWindow::FakeBarWindow(const QString& title) {
    setWindowTitle(title);
    MenuBar1::instance().installOn(this);
}

RecordingOpener::RecordingOpener() {
    DesktopServices::installOpener([this](const QUrl& url) {
        opened << url;
        return true;
    });
}

RecordingOpener::~RecordingOpener() {
    // The empty function replaces the lambda, which holds this object's address and must not
    // outlive it.
    DesktopServices::installOpener({});
}

bool chooseItem(const QString& name) {
    MenuBar1& bar = MenuBar1::instance();
    // Refreshes the enabled states first, so the check below judges the item for the present
    // active window.
    bar.EnableMenuItems(QApplication::activeWindow());
    QAction* action = bar.item(name);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}
