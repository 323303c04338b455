#pragma once

#include <QList>
#include <QtGlobal>

class QWidget;
class WindowMenuItem;
class WindowMenuWindow;

// Keeps the Window-menu entries of the open windows, in the order the windows opened, and
// minimizes and zooms windows.
namespace WindowMenuManager {
// Gives the window a new entry at the end of the list.
void Add(WindowMenuWindow* window);
// How many entries were added during the run; closing a window does not lower it.
qint64 mCount();
// Drops the window's entry at once (a window that opens again gets a new one at the end).
void Remove(WindowMenuWindow* window);
void Minimize(QWidget* window);
// Maximizes; a maximized window stays maximized.
void Zoom(WindowMenuWindow* window);

// The current entries, oldest first.
QList<WindowMenuItem*> Entries();
// The entries' part of the enabling pass: entries of closed windows leave the menu, the
// others take their window's current title.
void EnableEntries();
} // namespace WindowMenuManager
