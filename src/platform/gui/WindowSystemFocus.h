#pragma once

class QWidget;

namespace PlatformWindow {
// From now on the program takes the keyboard to be where the window system puts the focus, and a
// window the program gives the keyboard to gets it even where the window manager's own choice
// crossed the request (KeyboardHandOverWatch). Qt takes a request for the keyboard, its own or a
// task bar's, as granted the moment it is sent: a window manager that refuses it (one that finds
// the request older than a move of its own) would show one window focused while the program
// sends the keys to another. Called once at start-up; a second call changes nothing. Nothing
// where the program has no X display.
void followWindowSystemFocus();
// The program has asked the window manager to give `window` the keyboard: if the focus next
// goes to another window of the program, by the window manager's choice rather than the
// operator's act, it is asked once more. Nothing before followWindowSystemFocus, nor for a window not
// yet made.
void watchKeyboardRequest(const QWidget& window);
// A window of the program came back on the screen: a focus left on no window goes to windowInFront,
// unless the operator chose a window from a task bar or a pager since (a request for it with a
// pager's source that the program did not send), whose choice stands.
void windowCameBack();
} // namespace PlatformWindow
