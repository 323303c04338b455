#pragma once

#include <QAction>
#include <QPointer>

class WindowMenuWindow;

// The Window-menu entry of one open window. One action serves the Window menus of every
// window that carries the menu bar.
class WindowMenuItem : public QAction {
    Q_OBJECT
public:
    WindowMenuItem(WindowMenuWindow* window, QObject* parent);

    WindowMenuWindow* window() const;
    // The entry's enabling: false once its window has closed (the entry must then go);
    // otherwise takes the window's current title and enables the entry.
    bool EnableMenu();
    // Brings the window to the front.
    void Action();

private:
    QPointer<WindowMenuWindow> mWindow;
};
