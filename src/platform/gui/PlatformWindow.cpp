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
