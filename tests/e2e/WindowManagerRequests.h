#pragma once

// Requests to a program's windows as a window manager or a pager sends them, for what the
// command-line tools cannot ask.

#include <QString>

namespace e2e {

// Sends `window` on `display` the WM_DELETE_WINDOW message a window manager sends when a
// person asks to close the window: the program decides, as it does for a click on the close
// box. False when the display could not be opened.
bool askToClose(const QString& display, unsigned long window);
// Asks the window manager on `display` to close `window`, as a task bar's Close does
// (_NET_CLOSE_WINDOW): the window manager sends the window WM_DELETE_WINDOW, minimized or not.
// False when the display could not be opened.
bool askWindowManagerToClose(const QString& display, unsigned long window);
// Asks the window manager on `display` to maximize `window` (or, with `maximized` false, to take
// that state off), as a pager does (_NET_WM_STATE). False when the display could not be opened.
bool askWindowManagerToMaximize(const QString& display, unsigned long window, bool maximized);
// Sets the X focus on `display` to no window, as a program grabbing the keyboard or a screen
// locker ending may leave it: nobody holds the keyboard. False when the display could not be
// opened.
bool focusNoWindow(const QString& display);

} // namespace e2e
