#include "platform/gui/WindowManagerMinimize.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <array>

// Xlib's macros (None, Bool, Status) clash with Qt's names: kept to this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// Set on a window that carries a last input time of none on itself as well as on Qt's window for
// it.
constexpr const char* kNoInputTimeOnWindow = "_fulgara_noInputTimeOnWindow";

Display* programDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The window that carries `window`'s last input time: Qt keeps it on a window of its own where
// the window manager reads it there (xfwm4 does, openbox does not).
::Window userTimeWindowOf(Display* display, ::Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    ::Window carrier = window;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_USER_TIME_WINDOW", False), 0, 1,
                           False, XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        carrier = *reinterpret_cast<const ::Window*>(data);
    if (data)
        XFree(data);
    return carrier;
}

// Sends the window manager a request about `window`, as the extended hints ask it.
void askWindowManager(Display* display, ::Window window, const char* type, std::array<long, 4> data) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, type, False);
    request.xclient.format = 32;
    std::copy(data.cbegin(), data.cend(), request.xclient.data.l);
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
}
} // namespace

bool PlatformWindow::askWindowManagerToMinimize(QWidget& window) {
    Display* display = programDisplay();
    if (!display)
        return false;
    // The request a person's minimize sends: the window manager tells the program of the new
    // state as it does for any minimize.
    XIconifyWindow(display, static_cast<::Window>(window.winId()), DefaultScreen(display));
    XFlush(display);
    return true;
}

bool PlatformWindow::readyToComeBackWithoutKeyboard(QWidget& window) {
    Display* display = programDisplay();
    if (!display)
        return false;
    const auto id = static_cast<::Window>(window.winId());
    // Zero: the window asks for no keyboard as it is mapped. The next key or click in it sets a
    // real time again.
    const long noInput = 0;
    const Atom userTime = XInternAtom(display, "_NET_WM_USER_TIME", False);
    const ::Window carrier = userTimeWindowOf(display, id);
    XChangeProperty(display, carrier, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&noInput), 1);
    // IceWM reads the time off the window itself only, where Qt keeps none once it has a window
    // for it: put there too, until the window is to take the keyboard again.
    if (carrier != id) {
        XChangeProperty(display, id, userTime, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&noInput), 1);
        window.setProperty(kNoInputTimeOnWindow, true);
    }
    // Remove "hidden", asked by the program itself (source 1).
    askWindowManager(display, id, "_NET_WM_STATE",
                     {0, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_HIDDEN", False)), 0, 1});
    // Ahead of the map that Qt's restore then asks for on the same connection.
    XFlush(display);
    return true;
}

void PlatformWindow::keyboardWantedAgain(QWidget& window) {
    if (!window.property(kNoInputTimeOnWindow).toBool())
        return;
    window.setProperty(kNoInputTimeOnWindow, QVariant());
    Display* display = programDisplay();
    if (!display)
        return;
    XDeleteProperty(display, static_cast<::Window>(window.winId()),
                    XInternAtom(display, "_NET_WM_USER_TIME", False));
    XFlush(display);
}

bool PlatformWindow::askWindowManagerToActivate(QWidget& window) {
    Display* display = programDisplay();
    if (!display)
        return false;
    // From an application (1), at no time of its own: the window manager takes the window's.
    askWindowManager(display, static_cast<::Window>(window.winId()), "_NET_ACTIVE_WINDOW",
                     {1, CurrentTime, 0, 0});
    XFlush(display);
    return true;
}

bool PlatformWindow::setUrgencyHint(QWidget& window, bool urgent) {
    Display* display = programDisplay();
    if (!display)
        return false;
    const auto id = static_cast<::Window>(window.winId());
    // The other hints Qt set (input, initial state, group) are kept.
    XWMHints* hints = XGetWMHints(display, id);
    XWMHints none{};
    XWMHints* set = hints ? hints : &none;
    set->flags = urgent ? (set->flags | XUrgencyHint) : (set->flags & ~XUrgencyHint);
    XSetWMHints(display, id, set);
    if (hints)
        XFree(hints);
    XFlush(display);
    return true;
}
