#include "app/shell/WindowMenuManager.h"

#include "app/shell/MenuBar1.h"
#include "app/shell/WindowMenuItem.h"
#include "app/shell/WindowMenuWindow.h"
#include "platform/gui/PlatformWindow.h"

#include <QPointer>

namespace {
// Entries are owned by the menu bar, which lives for the run; QPointer so that an entry
// deleted with it is never touched.
QList<QPointer<WindowMenuItem>>& entries() {
    static QList<QPointer<WindowMenuItem>> list;
    return list;
}

qint64 gCount = 0;
} // namespace

void WindowMenuManager::Add(WindowMenuWindow* window) {
    entries().append(new WindowMenuItem(window, &MenuBar1::instance()));
    ++gCount;
}

qint64 WindowMenuManager::mCount() {
    return gCount;
}

void WindowMenuManager::Remove(WindowMenuWindow* window) {
    auto& list = entries();
    for (auto it = list.begin(); it != list.end();) {
        if (*it && (*it)->window() == window) {
            delete it->data();
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void WindowMenuManager::Minimize(QWidget* window) {
    window->showMinimized();
}

void WindowMenuManager::Zoom(WindowMenuWindow* window) {
    PlatformWindow::zoom(window);
}

QList<WindowMenuItem*> WindowMenuManager::Entries() {
    QList<WindowMenuItem*> result;
    for (const QPointer<WindowMenuItem>& entry : std::as_const(entries())) {
        if (entry)
            result.append(entry);
    }
    return result;
}

void WindowMenuManager::EnableEntries() {
    auto& list = entries();
    for (auto it = list.begin(); it != list.end();) {
        if (*it && (*it)->EnableMenu()) {
            ++it;
            continue;
        }
        // Deleting the action takes it out of every menu that shows it.
        delete it->data();
        it = list.erase(it);
    }
}
