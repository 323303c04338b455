#include "WindowManagerRequests.h"

#include <initializer_list>
#include <variant>

// Xlib's macros (None, Bool, Status) clash with Qt's and GoogleTest's names: kept to this file.
#include <X11/Xlib.h>

namespace {

// Sends a client message of `type` about `window`, to the window itself or to the window
// manager, its values in order (a name stands for its atom); the round trip makes sure the
// server has it before the display goes.
bool sendClientMessage(const QString& display, unsigned long window, const char* type,
                       std::initializer_list<std::variant<long, const char*>> data, bool toWindowManager) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(connection, type, False);
    message.xclient.format = 32;
    int i = 0;
    for (const auto& datum : data) {
        const auto* name = std::get_if<const char*>(&datum);
        message.xclient.data.l[i++] =
            name ? static_cast<long>(XInternAtom(connection, *name, False)) : std::get<long>(datum);
    }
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
    return sendClientMessage(display, window, "WM_PROTOCOLS", {"WM_DELETE_WINDOW", long(CurrentTime)}, false);
}

bool e2e::askWindowManagerToClose(const QString& display, unsigned long window) {
    // From a pager or task bar (source 2), which acts for the person.
    return sendClientMessage(display, window, "_NET_CLOSE_WINDOW", {long(CurrentTime), 2L}, true);
}

bool e2e::askWindowManagerToMaximize(const QString& display, unsigned long window, bool maximized) {
    // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE, both states, from a pager (source 2).
    return sendClientMessage(display, window, "_NET_WM_STATE",
                             {maximized ? 1L : 0L, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", 2L},
                             true);
}

bool e2e::focusNoWindow(const QString& display) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XSetInputFocus(connection, None, RevertToNone, CurrentTime);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}
