#pragma once

class QWidget;

// Shows the window application-modal and returns once it has closed (or hidden): the caller's
// code goes on after the user's answer while timers and other windows keep being served. The
// keyboard then goes to the program's window in front, which the window manager might not
// choose (the main window behind the dialog that asked).
void showModalUntilClosed(QWidget& window);
