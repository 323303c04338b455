#include "platform/gui/PlatformWindow.h"

#include <QWidget>

void PlatformWindow::zoom(QWidget* widget) {
    if (!widget)
        return;
    QWidget* window = widget->window();
    if (window->isMaximized() && window->isVisible())
        return;
    window->showMaximized();
}

bool PlatformWindow::isMinimized(const QWidget* widget) {
    return widget && widget->window()->isMinimized();
}

void PlatformWindow::bringToFront(QWidget* window) {
    if (!window)
        return;
    // Showing a minimized window alone leaves it minimized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
