#pragma once

#include <QList>

#include <functional>

class QWidget;

// Which of the program's minimized windows went away together. A window manager minimizes a
// window's whole family with it, the program minimizes what a modal window blocks, and the
// reports of it all come one by one or in one batch, in an order that differs from one window
// manager to the next and from one run to the next. So nothing here hangs on which report came
// first: the groups are read off the reported state when they are needed (which windows are away,
// how they are linked), and the only times kept are those that no batch can reorder: when the
// program showed a window, and whether a window was already away then.
namespace WindowsAwayTogether {
// The program showed `window` (the window system bringing it back is no show).
void noteShown(const QWidget& window);
// The window system reported `window` minimized; a second report changes nothing.
void noteAway(const QWidget& window);
// `window` came back from the minimized state, or ended: nothing of its last time away counts.
void noteBack(const QWidget& window);
// Whether `window` was reported minimized and has not been noted back since.
bool notedAway(const QWidget& window);
// Whether two windows are of one piece when away together: one family, or one blocking the other.
using Linked = std::function<bool(const QWidget&, const QWidget&)>;
// Of the windows `away`, those that went away with `window` (away itself or not): linked to it,
// or to one linked to it, and so on, none of a pair away before the other was shown (that one
// the operator minimized alone, before the other came). `window` is not in the list.
QList<QWidget*> awayWith(const QWidget& window, const QList<QWidget*>& away, const Linked& linked);
} // namespace WindowsAwayTogether
