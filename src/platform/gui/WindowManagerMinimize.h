#pragma once

class QWidget;

namespace PlatformWindow {
// Asks the window manager to minimize the top-level `window` as a person's minimize does, its
// other states (maximized) left as they are. Qt's own minimize of a maximized window takes the
// maximized state off and puts it back around the minimize, which a window manager may carry out
// as a restore in between. False where the program has no X display: the caller minimizes by Qt.
bool askWindowManagerToMinimize(QWidget& window);
// Readies the minimized top-level `window` to come back without taking the keyboard, just before
// the program takes its minimized state off: openbox and xfwm4 give the keyboard to a window
// mapped again from the minimized state, whatever asked for it. It is asked back by the window
// manager's own request (the state "hidden" taken off), which openbox and xfwm4 carry out without
// the keyboard; and its last input time is set to none, which keeps xfwm4 and KWin from giving
// it the keyboard as the program's restore maps it (KWin heeds only that map). False where the
// program has no X display.
bool readyToComeBackWithoutKeyboard(QWidget& window);
// Takes off what readyToComeBackWithoutKeyboard left on `window` for window managers that read its
// last input time off the window itself (IceWM): called before the program gives it the keyboard,
// and once the operator has come to it. Until then such a window manager would keep the keyboard
// from it at every map.
void keyboardWantedAgain(QWidget& window);
// Sets or clears the urgency hint of the top-level `window`, the standard way a program asks for the
// operator's attention without taking the keyboard: window managers and task bars mark the window
// until it is activated. Qt's own alert is the extended hints' state, which not every window
// manager takes from a program (metacity). False where the program has no X display.
bool setUrgencyHint(QWidget& window, bool urgent);
// Asks the window manager to activate the top-level `window` now, as an application asks it, even
// while the window is not on the screen: Qt holds its own request back until the window is mapped,
// and a window manager may map it only once the program is active (KWin keeps a tool window of an
// inactive program hidden). False where the program has no X display.
bool askWindowManagerToActivate(QWidget& window);
} // namespace PlatformWindow
