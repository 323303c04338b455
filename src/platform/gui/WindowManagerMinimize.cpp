#include "platform/gui/WindowManagerMinimize.h"

#include <QGuiApplication>
#include <QWidget>

// Xlib's macros (None, Bool, Status) clash with Qt's names: kept to this file.
#include <X11/Xlib.h>

bool PlatformWindow::askWindowManagerToMinimize(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // The request a person's minimize sends: the window manager tells the program of the new
    // state as it does for any minimize.
    XIconifyWindow(display, static_cast<::Window>(window.winId()), DefaultScreen(display));
    XFlush(display);
    return true;
}
