#include "WindowManagerRequests.h"

// Xlib's macros (None, Bool, Status) clash with Qt's and GoogleTest's names: kept to this file.
#include <X11/Xlib.h>

bool e2e::askToClose(const QString& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, window, False, NoEventMask, &message);
    // The round trip makes sure the server has the message before the display goes.
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

bool e2e::askWindowManagerToClose(const QString& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(connection, "_NET_CLOSE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = CurrentTime;
    // From a pager or task bar, which acts for the person.
    message.xclient.data.l[1] = 2;
    XSendEvent(connection, DefaultRootWindow(connection), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}
