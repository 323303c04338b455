#pragma once

#include <QtGlobal>

#include <functional>

// Whether the keyboard went to the window of the program it was asked for, judged from where
// the window system puts the focus next. A window manager may move the keyboard by a choice of
// its own (passing it on from a window that just closed) and then refuse the program's request
// as older than that move, though the request was made for the same closing: the program asks
// once more, later than that move. The state is what was asked and where the focus has gone
// since the operator's last act, not the order in which the request and the moves crossed. Nor do
// the keys stay on no window where a window manager drops the focus as it puts windows back.
class KeyboardHandOverWatch {
public:
    // Who holds the keyboard when the focus goes to a window.
    enum class Holder {
        // Nobody: the window manager's choice is not made yet.
        Nobody,
        // A window of the program off the screen (closed, hidden or minimized): a move from before.
        GoneWindow,
        // A window of the program on the screen.
        ProgramWindow,
        // A window of the program on the screen that a modal window keeps from input.
        BlockedWindow,
        // Another program's window: the keyboard has left the program, and stays where it went.
        OtherProgram,
    };
    // What the window of that id is now (0: Nobody).
    using HolderOf = std::function<Holder(quint64 window)>;
    // The program's window in front of the window of that id, or of them all for 0 (0: none).
    using InFrontOf = std::function<quint64(quint64 window)>;

    KeyboardHandOverWatch(HolderOf holderOf, InFrontOf inFrontOf);

    // The program has asked the window manager to give `window` the keyboard; it replaces a
    // request still watched. The window to ask for once more (0 for none): when the focus last
    // went, since the operator's last act, to another window of the program on the screen.
    quint64 asked(quint64 window);
    // A key or a button pressed in a window of the program: from now on the operator's act
    // decides, and a request still watched is left as it ends.
    void operatorActed();
    // The focus has gone to `window` (0 for none). The window to ask for once more (0 for
    // none): when a request is watched and `window` is another window of the program on the
    // screen. The first move to a window on the screen ends the watch: to the window asked
    // for, another program's, or another of the program's. A move to a window a modal window
    // blocks asks for that modal window, whoever made the move (the operator's click on the
    // blocked window, a window manager's own choice) and whatever was asked before: it is
    // watched in turn. A move to no window may hand the keyboard on (cameBack).
    quint64 focusMoved(quint64 window);
    // A window of the program came back on the screen. The window in front to ask for (0: none),
    // once the focus is on no window too since the operator's last act, in whichever order; once.
    quint64 cameBack();

private:
    quint64 decide();
    quint64 handOnFromNoWindow();

    HolderOf mHolderOf;
    InFrontOf mInFrontOf;
    quint64 mAsked = 0;
    quint64 mLatest = 0;
    // No move heard of yet, or the latest came before the operator's last act: the operator
    // chose from it.
    bool mActedSince = true;
    // The latest move left the focus on no window; a window came back, not yet answered.
    bool mWithNoWindow = false, mCameBack = false;
};
