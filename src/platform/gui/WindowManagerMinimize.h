#pragma once

class QWidget;

namespace PlatformWindow {
// Asks the window manager to minimize the top-level `window` as a person's minimize does, its
// other states (maximized) left as they are. Qt's own minimize of a maximized window takes the
// maximized state off and puts it back around the minimize, which a window manager may carry out
// as a restore in between. False where the program has no X display: the caller minimizes by Qt.
bool askWindowManagerToMinimize(QWidget& window);
} // namespace PlatformWindow
