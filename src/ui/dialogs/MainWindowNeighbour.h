#pragma once

class IMainWindow;
class QWidget;

// Where the small output windows stand and where the focus goes when they close: both
// follow the first open main window, since they have no parent of their own.
namespace MainWindowNeighbour {

IMainWindow* firstOpenMainWindow();
// Centres the window on the main window's screen, or on the primary screen without one.
void centreOnMainWindowScreen(QWidget* window);
// Gives the first open main window the keyboard focus; nothing when none is open.
void focusFirstMainWindow();

} // namespace MainWindowNeighbour
