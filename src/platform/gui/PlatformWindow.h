#pragma once

class QWidget;

// Window states the program asks the window system for.
namespace PlatformWindow {
// Maximizes the top-level window that holds `widget`; one already maximized stays so.
// Zoom never restores. A null widget is ignored.
void zoom(QWidget* widget);
// Puts the window in front of the others, ready for input; a minimized one comes back
// restored. A null widget is ignored.
void bringToFront(QWidget* window);
// True when the top-level window that holds `widget` is minimized; false for null.
bool isMinimized(const QWidget* widget);
} // namespace PlatformWindow
