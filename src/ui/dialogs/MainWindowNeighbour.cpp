/*
 * Picks out main windows by casting the entries of the shared window list, and positions other
 * windows by the screen found that way.
 */
#include "ui/dialogs/MainWindowNeighbour.h"

#include "app/shell/AppServices.h"
#include "app/shell/WindowMenuWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace MainWindowNeighbour {

IMainWindow* firstOpenMainWindow() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* main = dynamic_cast<IMainWindow*>(window))
            return main;
    }
    return nullptr;
}

void centreOnMainWindowScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The primary screen stays the choice if the main window has no widget or no screen yet.
    if (IMainWindow* main = firstOpenMainWindow(); main && main->window() && main->window()->screen())
        screen = main->window()->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Uses the window's current size, so it must be sized before this call.
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace MainWindowNeighbour
