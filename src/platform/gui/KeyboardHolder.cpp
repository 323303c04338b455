#include "platform/gui/KeyboardHolder.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

// Xlib's macros (None, Bool, Status) clash with Qt's names: kept to this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
std::optional<PlatformWindow::KeyboardHolder>& holderForTesting() {
    static std::optional<PlatformWindow::KeyboardHolder> holder;
    return holder;
}

// A window the program made, on the screen or gone since: its id is one of those the X server
// gave the program's connection. A window that has just closed may still be the one the window
// manager names active.
bool isProgramsWindow(xcb_connection_t* connection, ::Window window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return window != None && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// The window the window manager made active, as it tells on the root window (None when it made
// none); std::nullopt when no window manager tells it.
std::optional<::Window> activeWindow(Display* display) {
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::optional<::Window> active;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        active = *reinterpret_cast<const ::Window*>(data);
    if (data)
        XFree(data);
    return active;
}
} // namespace

PlatformWindow::KeyboardHolder PlatformWindow::keyboardHolder() {
    if (const std::optional<KeyboardHolder>& holder = holderForTesting())
        return *holder;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!display || !connection)
        return QGuiApplication::focusWindow() ? KeyboardHolder::ThisProgram : KeyboardHolder::Nobody;
    // The input focus moves first; the window manager names its active window after it: a window
    // of the program that has just been given the keyboard has it already.
    ::Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (isProgramsWindow(connection, focus))
        return KeyboardHolder::ThisProgram;
    // Keys go nowhere, whatever window the window manager still names active (IceWM).
    if (focus == None)
        return KeyboardHolder::Nobody;
    // The focus on none of the program's windows may still be on none of another's: on the root,
    // or on a window of the window manager's own while no window is active.
    if (const std::optional<::Window> active = activeWindow(display)) {
        if (*active == None)
            return KeyboardHolder::Nobody;
        return isProgramsWindow(connection, *active) ? KeyboardHolder::ThisProgram
                                                     : KeyboardHolder::AnotherProgram;
    }
    return focus == None || focus == PointerRoot || focus == DefaultRootWindow(display)
               ? KeyboardHolder::Nobody
               : KeyboardHolder::AnotherProgram;
}

bool PlatformWindow::keyboardInAnotherProgram() {
    return keyboardHolder() == KeyboardHolder::AnotherProgram;
}

void PlatformWindow::setKeyboardHolderForTesting(std::optional<KeyboardHolder> holder) {
    holderForTesting() = holder;
}
