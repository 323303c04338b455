#include "platform/gui/WindowSystemFocus.h"

#include "platform/gui/KeyboardHandOverWatch.h"
#include "platform/gui/KeyboardHolder.h"
#include "platform/gui/PlatformWindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// The input extension's event types (XI2.h) that are an operator's act.
constexpr quint16 kXIKeyPress = 2;
constexpr quint16 kXIButtonPress = 4;
constexpr quint16 kXITouchBegin = 18;
// The request's source: an application, whose requests a window manager may weigh by their time,
// or a pager or task bar, which carries out the operator's own choice.
constexpr quint32 kFromApplication = 1;
constexpr quint32 kFromOperatorsTool = 2;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<quint16>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The input extension's opcode, 0 when the server has none.
quint8 inputExtension(xcb_connection_t* connection) {
    static const char kName[] = "XInputExtension";
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(connection, static_cast<quint16>(sizeof(kName) - 1), kName);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const quint8 opcode = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return opcode;
}

// The program's window of that id on the screen (shown and not minimized); nullptr when it has
// none there.
QWidget* shownWindowWithId(quint64 id) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->internalWinId() == id)
            return window->isVisible() && !window->isMinimized() ? window : nullptr;
    }
    return nullptr;
}

// The program's top-level window holding the window of that id (itself, or a native window
// inside it); 0 when the program has none of that id.
quint64 topLevelIdOf(quint64 id) {
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (!window->handle() || window->winId() != id)
            continue;
        while (window->parent())
            window = window->parent();
        return window->winId();
    }
    return 0;
}

class WindowSystemFocus final : public QObject, public QAbstractNativeEventFilter {
public:
    WindowSystemFocus(xcb_connection_t* connection, const char* displayName, QObject* parent)
        : QObject(parent), mConnection(connection),
          mActiveWindow(internAtom(connection, "_NET_ACTIVE_WINDOW")),
          mStamp(internAtom(connection, "_FULGARA_KEYBOARD_REQUEST")),
          mInputExtension(inputExtension(connection)),
          mWatch([this](quint64 id) { return holderOf(id); },
                 [](quint64 id) {
                     const QWidget* front = PlatformWindow::windowInFront(nullptr, shownWindowWithId(id));
                     return front ? quint64(front->internalWinId()) : quint64(0);
                 }) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        mIdBase = setup->resource_id_base;
        mIdMask = setup->resource_id_mask;
        for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it))
            mRoots.append(it.data->root);
        listenForRequests(displayName);
    }

    ~WindowSystemFocus() override {
        if (mRequests)
            xcb_disconnect(mRequests);
    }

    WindowSystemFocus(const WindowSystemFocus&) = delete;
    WindowSystemFocus& operator=(const WindowSystemFocus&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || mActiveWindow == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            // A request to the window manager that comes back to the program through the root
            // window, which Qt would take as the window's activation: the window manager, which
            // may refuse it, tells what it did by moving the focus.
            const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
            return request->type == mActiveWindow && ours(request->window);
        }
        case XCB_FOCUS_IN:
            focusCameIn(*reinterpret_cast<const xcb_focus_in_event_t*>(event));
            return false;
        case XCB_KEY_PRESS:
        case XCB_BUTTON_PRESS:
            mWatch.operatorActed();
            return false;
        case XCB_GE_GENERIC: {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (mInputExtension != 0 && generic->extension == mInputExtension &&
                (generic->event_type == kXIKeyPress || generic->event_type == kXIButtonPress ||
                 generic->event_type == kXITouchBegin))
                mWatch.operatorActed();
            return false;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (change->atom == mActiveWindow && mRoots.contains(change->window))
                activeWindowChanged(change->window);
            else if (change->atom == mStamp && change->window == mStamped)
                askAgain(change->time);
            return false;
        }
        default:
            return false;
        }
    }

    // With the focus on no window, IceWM takes a request for the window it still names active as
    // done: the focus is put there.
    void asked(const QWidget& window) {
        hearRequests();
        const quint64 id = window.internalWinId();
        if (id && !mRoots.isEmpty() && activeWindowOn(mRoots.first()) == id &&
            PlatformWindow::keyboardHolder() == PlatformWindow::KeyboardHolder::Nobody) {
            xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(id), XCB_CURRENT_TIME);
            xcb_flush(mConnection);
        } else if (id) {
            stampForRequest(mWatch.asked(id));
        }
    }

    void cameBack() {
        hearRequests();
        stampForRequest(mWatch.cameBack());
    }

private:
    // A connection of its own that hears what is sent to the window manager through the root
    // windows: on Qt's, the changes to every window on the screen would reach Qt too. The server
    // puts a request there as it takes it, before the window manager can act on it.
    void listenForRequests(const char* displayName) {
        mRequests = xcb_connect(displayName, nullptr);
        if (xcb_connection_has_error(mRequests)) {
            xcb_disconnect(mRequests);
            mRequests = nullptr;
            return;
        }
        const xcb_setup_t* setup = xcb_get_setup(mRequests);
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it))
            xcb_change_window_attributes(mRequests, it.data->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(mRequests);
        auto* notifier = new QSocketNotifier(xcb_get_file_descriptor(mRequests), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { hearRequests(); });
    }

    // One of the program's own requests in the operator's name (askAgain), heard back.
    bool ownRequest(const xcb_client_message_event_t& request) {
        return mOwnRequests.removeOne(std::pair{request.window, request.data.data32[1]});
    }

    // The requests sent to the window manager through the root window that reached the server
    // before anything the program is about to act on: a task bar's or a pager's request for a
    // window of the program is the operator's choice of it, and the windows it brings back are
    // no put-back of the window manager's own to mend.
    void hearRequests() {
        if (!mRequests)
            return;
        while (xcb_generic_event_t* event = xcb_poll_for_event(mRequests)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (request->type == mActiveWindow && request->format == 32 && ours(request->window) &&
                    request->data.data32[0] == kFromOperatorsTool && !ownRequest(*request))
                    mWatch.operatorActed();
            }
            std::free(event);
        }
    }

    // Made by this program's connection: a window of the program's, shown or not, even one
    // destroyed since.
    bool ours(quint64 id) const { return id != 0 && (id & ~quint64(mIdMask)) == mIdBase; }

    KeyboardHandOverWatch::Holder holderOf(quint64 id) const {
        if (id == 0)
            return KeyboardHandOverWatch::Holder::Nobody;
        if (!ours(id))
            return KeyboardHandOverWatch::Holder::OtherProgram;
        const QWidget* window = shownWindowWithId(id);
        if (!window)
            return KeyboardHandOverWatch::Holder::GoneWindow;
        return PlatformWindow::modalWindowBlocking(window) ? KeyboardHandOverWatch::Holder::BlockedWindow
                                                           : KeyboardHandOverWatch::Holder::ProgramWindow;
    }

    // Where the keys go: the focus itself, not the window manager's report of it, which may name
    // a window it was asked for before the server has refused it the focus (xfwm4). A focus that
    // merely follows the pointer, or a grab of the keyboard, moves no keyboard.
    void focusCameIn(const xcb_focus_in_event_t& focus) {
        hearRequests();
        if (focus.mode == XCB_NOTIFY_MODE_GRAB || focus.mode == XCB_NOTIFY_MODE_UNGRAB ||
            focus.detail == XCB_NOTIFY_DETAIL_POINTER || focus.detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
            focus.detail == XCB_NOTIFY_DETAIL_NONE)
            return;
        const quint64 window = topLevelIdOf(focus.event);
        if (!window)
            return;
        mFocused = static_cast<xcb_window_t>(window);
        // The modal window that holds the window focused is asked for as a task bar asks: the
        // operator chose the station's window, and a window manager may hold an application's
        // request back while its own activation of the modal window is under way (KWin).
        const bool blocked = holderOf(window) == KeyboardHandOverWatch::Holder::BlockedWindow;
        stampForRequest(mWatch.focusMoved(window), blocked ? kFromOperatorsTool : kFromApplication);
    }

    // Only another program's window, or none (with the focus on none of the program's), is taken
    // from the window manager's report: its own windows and the program's are known from the focus.
    xcb_window_t activeWindowOn(xcb_window_t root) const {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, root, mActiveWindow, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t active = XCB_WINDOW_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return active;
    }

    void activeWindowChanged(xcb_window_t root) {
        hearRequests();
        const xcb_window_t active = activeWindowOn(root);
        if (active != XCB_WINDOW_NONE && !ours(active)) {
            mFocused = XCB_WINDOW_NONE;
            mWatch.focusMoved(active);
        } else if (active == XCB_WINDOW_NONE &&
                   PlatformWindow::keyboardHolder() == PlatformWindow::KeyboardHolder::Nobody) {
            mFocused = XCB_WINDOW_NONE;
            stampForRequest(mWatch.focusMoved(0));
        }
    }

    // A request is as old as its time: a window manager refuses one older than its own latest
    // move. The server's time now, read from a change to the window's own property, is later
    // than the move just heard of.
    void stampForRequest(quint64 window, quint32 source = kFromApplication) {
        if (!window || mStamp == XCB_ATOM_NONE)
            return;
        mStamped = static_cast<xcb_window_t>(window);
        mStampedSource = source;
        xcb_change_property(mConnection, XCB_PROP_MODE_APPEND, mStamped, mStamp, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(mConnection);
    }

    // From the source it was stamped with (an application, or the operator's choice passed on),
    // naming the window that has the keyboard now.
    void askAgain(xcb_timestamp_t time) {
        const xcb_window_t window = std::exchange(mStamped, XCB_WINDOW_NONE);
        if (!shownWindowWithId(window))
            return;
        const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(mConnection, window);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(mConnection, cookie, nullptr);
        const xcb_window_t root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
        std::free(geometry);
        // Not while the window manager keeps it off the screen (a minimize not heard of yet).
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            mConnection, xcb_get_window_attributes(mConnection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (root == XCB_WINDOW_NONE || !viewable)
            return;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = mActiveWindow;
        message.data.data32[0] = mStampedSource;
        message.data.data32[1] = time;
        message.data.data32[2] = mFocused;
        if (mStampedSource == kFromOperatorsTool) {
            // Heard back once each; a few at most wait at a time.
            if (mOwnRequests.size() >= 16)
                mOwnRequests.removeFirst();
            mOwnRequests.append(std::pair{window, time});
        }
        xcb_send_event(mConnection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(mConnection);
    }

    xcb_connection_t* mConnection;
    xcb_atom_t mActiveWindow;
    xcb_atom_t mStamp;
    quint8 mInputExtension;
    quint32 mIdBase = 0;
    quint32 mIdMask = 0;
    QList<xcb_window_t> mRoots;
    // The window of the program that has the focus, as last heard.
    xcb_window_t mFocused = XCB_WINDOW_NONE;
    // The window waiting for the server's time to be asked for again.
    xcb_window_t mStamped = XCB_WINDOW_NONE;
    quint32 mStampedSource = kFromApplication;
    // Hears the requests sent through the root windows; nullptr when it could not connect.
    xcb_connection_t* mRequests = nullptr;
    // The program's own requests in the operator's name not heard back yet: window and time.
    QList<std::pair<xcb_window_t, xcb_timestamp_t>> mOwnRequests;
    KeyboardHandOverWatch mWatch;
};

QPointer<WindowSystemFocus>& installed() {
    static QPointer<WindowSystemFocus> filter;
    return filter;
}
} // namespace

void PlatformWindow::followWindowSystemFocus() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || installed())
        return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Qt's own display, or (Qt without Xlib) the one the environment names.
    Display* display = x11->display();
    installed() = new WindowSystemFocus(connection, display ? DisplayString(display) : nullptr, app);
    app->installNativeEventFilter(installed());
}

void PlatformWindow::watchKeyboardRequest(const QWidget& window) {
    if (WindowSystemFocus* filter = installed())
        filter->asked(window);
}

void PlatformWindow::windowCameBack() {
    if (WindowSystemFocus* filter = installed())
        filter->cameBack();
}
