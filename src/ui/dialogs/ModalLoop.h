#pragma once

class QWidget;

// Shows the window application-modal, a dialog to the window system (over its owner, the window
// in front), and returns once it has closed, or the program has hidden it: the caller's code goes
// on after the user's answer while timers and other windows keep being served. A minimize ends
// nothing: the window, what was typed into it and the caller's wait stay until the window comes
// back and is answered (PlatformWindow keeps a minimized modal window with the windows it
// blocks). The keyboard goes on as from any window that closes
// (PlatformWindow::handOnKeyboardAsWindowsClose).
void showModalUntilClosed(QWidget& window);
