#pragma once

class QWidget;

// Shows the window application-modal and returns once it has closed (or hidden): the caller's
// code goes on after the user's answer while timers and other windows keep being served. The
// keyboard goes on as from any window that closes (PlatformWindow::handOnKeyboardAsWindowsClose).
void showModalUntilClosed(QWidget& window);
