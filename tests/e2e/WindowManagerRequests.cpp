#include "WindowManagerRequests.h"

// Xlib's macros (None, Bool, Status) clash with Qt's and GoogleTest's names: kept to this file.
#include <X11/Xlib.h>

namespace {

// Sends a client message of `type` about `window`, to the window itself or to the window
// manager, its first value the atom `named` (the time, when none is named) and its second
// `second`; the round trip makes sure the server has it before the display goes.
bool sendClientMessage(const QString& display, unsigned long window, const char* type, const char* named,
                       long second, bool toWindowManager) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(connection, type, False);
    message.xclient.format = 32;
    message.xclient.data.l[0] =
        named ? static_cast<long>(XInternAtom(connection, named, False)) : CurrentTime;
    message.xclient.data.l[1] = second;
    if (toWindowManager)
        XSendEvent(connection, DefaultRootWindow(connection), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
    else
        XSendEvent(connection, window, False, NoEventMask, &message);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

} // namespace

bool e2e::askToClose(const QString& display, unsigned long window) {
    return sendClientMessage(display, window, "WM_PROTOCOLS", "WM_DELETE_WINDOW", CurrentTime, false);
}

bool e2e::askWindowManagerToClose(const QString& display, unsigned long window) {
    // From a pager or task bar (source 2), which acts for the person.
    return sendClientMessage(display, window, "_NET_CLOSE_WINDOW", nullptr, 2, true);
}

bool e2e::askWindowManagerToMaximize(const QString& display, unsigned long window, bool maximized) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(connection, "_NET_WM_STATE", False);
    message.xclient.format = 32;
    // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE, both states, from a pager (source 2).
    message.xclient.data.l[0] = maximized ? 1 : 0;
    message.xclient.data.l[1] =
        static_cast<long>(XInternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    message.xclient.data.l[2] =
        static_cast<long>(XInternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    message.xclient.data.l[3] = 2;
    XSendEvent(connection, DefaultRootWindow(connection), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}
