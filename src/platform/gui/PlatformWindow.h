#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Window states the program asks the window system for.
namespace PlatformWindow {
// Maximizes the top-level window that holds `widget`; one already maximized stays so.
// Zoom never restores. A null widget is ignored.
void zoom(QWidget* widget);
// Puts the window in front of the others, ready for input; a minimized one comes back
// restored: the operator's act (a menu command, say). The request is watched
// (watchKeyboardRequest): a window manager's own choice that crossed it is overridden. A null
// widget is ignored.
void bringToFront(QWidget* window);
// Gives the top-level window that holds `widget` the state `state` (never minimized) and shows it,
// with what went away with it, as the program does by itself (its station's mode changed). While
// another program has the keyboard the window asks for attention instead, as the window system
// shows it; a window of the program that has it and takes input keeps it (the operator works there);
// otherwise it goes by the rule of windowInFront. A null widget is ignored.
void showInFrontByItself(QWidget* widget, Qt::WindowStates state);
// From now on, every window of the program that opens (is shown by the program, not
// brought back by the window system) is put in front, made active and gives the keyboard
// to its focus widget, or else to its first focus stop. Window managers do not always
// activate a new window by themselves (a tool window, or one whose launch they judge older
// than the user's last input): its keys would reach the window behind it. Popups, tool
// tips and windows shown without activating are left alone. Called once at start-up; a
// second call changes nothing.
void activateWindowsAsTheyOpen();
// From now on, a window of the program that opens while another program has the keyboard shows
// without taking it: the program opened it by itself (a worker's result, a timer, a box its own
// work raised), since the operator's act on one of its windows gives the program the keyboard
// first. Called once the program's start is done: the windows it opens as it starts are the
// operator's act of starting it, and take the keyboard wherever it was. A second call changes
// nothing.
void leaveTheKeyboardToOtherPrograms();
// The one rule for where the keyboard goes as the program's windows come back, are put back or one
// leaves (whoever brings them: a change of mode, a notice, a box that ends, a window manager): the
// window that the user sees in front of `from` (the window that came back, or one a box blocks), or
// without it of them all but `leaving` and the windows standing over it. Of the
// windows in sight (shown and not minimized, or a floating window a window manager took off the
// screen while the window it floats over stays on it), able to take the keyboard and held by no modal
// window, the one that opened, was activated or was put back by the window system last; then up the
// modal windows that hold it and the windows floating over it (the latest of them), as a window
// system stacks them. Never a window a box holds, nor the main window under a window floating over
// it. nullptr when there is none.
QWidget* windowInFront(const QWidget* leaving = nullptr, QWidget* from = nullptr);
// When `leaving` has the keyboard (or the window that had it has gone from the screen, or Qt has
// already dropped it as `leaving` hides), gives it to windowInFront(leaving) once `leaving` has gone
// or is minimized, over the window system's own choice. Nothing when `leaving` is still on the screen
// by then (its close was refused), nor when the keyboard had gone to another program. A minimized
// window that floats over others gives it to none of its family: a window manager may minimize that
// whole family with it. Several calls for one closing act once.
void handOnKeyboardFrom(QWidget* leaving);
// From now on, every window of the program that leaves the screen while it has the keyboard
// hands it on (handOnKeyboardFrom): closed by the program or by the window manager (its close
// box, a close request, Alt+F4), hidden or minimized. Called once at start-up; a second call
// changes nothing.
void handOnKeyboardAsWindowsClose();
// From now on, windows that went away together come back together, and a modal window stays in
// front of the windows it blocks, as one with them: a window manager minimizes a window's whole
// family with it, and a modal window minimized (by a window manager or the program's Minimize) takes
// the windows on the screen that it blocks, none left looking ready for input. When any window of
// such a group ends (however it ends) or comes back, the others come back as they were (maximized or
// not), with the modal windows that hold any of them; then, and when a blocked window is activated,
// the keyboard goes by windowInFront, unless another program has it (as the window ended, or as they
// came back): then they come back without it. A window minimized alone stays as it is. Called once
// at start-up; a second call changes nothing.
void keepModalWindowsInFront();
// The modal window that keeps `widget`'s window from input, as Qt decides it: of the modal
// windows shown, minimized ones included, the latest shown that is application-modal, or
// window-modal over a window of its family, unless `widget`'s window stands over it or is
// itself that window first. nullptr when none does.
QWidget* modalWindowBlocking(const QWidget* widget);
// Shows `window` kept by the window system in front of `owner`, as its transient. An owner
// never shown yet is waited for: the window shows just after it, which a window manager would
// otherwise stack over the window shown first. An owner hidden after it was shown, or
// destroyed before it showed, is not: the window shows alone. Without an owner the window
// just shows.
void showAbove(QWidget* window, QWidget* owner);
// Moves the top-level `window` so that its frame's centre is that of the window holding
// `over` (frames counted as `over`'s while `window` has none yet), wholly on the screen
// under that centre. Nothing when either is null.
void centreOver(QWidget* window, const QWidget* over);
// True when the top-level window that holds `widget` is minimized; false for null.
bool isMinimized(const QWidget* widget);

// A window's place as stored: any four ints, however far off the screens. Never put into a
// QRect as it is: the right or bottom edge of a far-off place overflows.
struct WindowPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a window that asks for `wanted` goes: on the area it overlaps most (the first area
// when it overlaps none), no larger than that area and wholly inside it. A width or height
// below 1 takes that of `fallback`, or the area's when `fallback` has none. `areas` are
// the available areas of the screens, the primary first; without any, the window keeps to
// a `fallback`-sized area at the origin.
QRect fitOnScreens(const WindowPlace& wanted, const QList<QRect>& areas, QSize fallback);
// Gives the window the place it asks for, brought onto the screens first (fitOnScreens
// with the screens' available areas and the window's current size as the fallback), so a
// stored place can neither hide the window nor make it larger than a screen. The frame is
// counted once the window has one (after it was first shown). A null window is ignored.
void placeOnScreen(QWidget* window, const WindowPlace& wanted);
// The window's geometry (without its frame), read without the overflow of
// QRect::width() for a window whose right edge lies beyond the largest int.
WindowPlace placeOf(const QWidget& window);
} // namespace PlatformWindow
