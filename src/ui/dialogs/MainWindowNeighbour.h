#pragma once

class IMainWindow;
class QWidget;

// Where the small output windows stand: they follow the first open main window, since they
// have no parent of their own.
namespace MainWindowNeighbour {

// The first open main window in the window list; nullptr when none is open.
IMainWindow* firstOpenMainWindow();
// Centres the window on the main window's screen, or on the primary screen without one.
void centreOnMainWindowScreen(QWidget* window);

} // namespace MainWindowNeighbour
