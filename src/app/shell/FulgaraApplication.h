#pragma once

#include <QApplication>

// The program's QApplication: no exception crosses the event loop. One that escapes an event
// handler is handed to the application's handling of unhandled exceptions, and the event
// counts as handled so that the program goes on. Every window it opens is made active and
// takes the keyboard, whatever the window manager would do with a new window by itself, and
// every window that closes with the keyboard gives it to the window in front.
class FulgaraApplication final : public QApplication {
public:
    FulgaraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The last resort for an exception that escapes everything else (another thread, a
    // destructor): report it, then end the program as the runtime would.
    static void installTerminateHandler();
};
