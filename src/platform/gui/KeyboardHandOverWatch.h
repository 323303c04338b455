#pragma once

#include <QtGlobal>

#include <functional>

// Whether the window manager gave the keyboard to the window of the program it was asked for,
// judged from the active windows it reports. A window manager may move the keyboard by a choice
// of its own (passing it on from a window that just closed) and then refuse the program's
// request as older than that move, though the request was made for the same closing: the
// program asks once more, later than that move. The state is what was asked and what has been
// reported since the operator's last act, not the order in which the request and the reports
// crossed.
class KeyboardHandOverWatch {
public:
    // Who holds the keyboard when the window manager reports a window active.
    enum class Holder {
        // Nobody, or a window of the window manager's own: its choice is not made yet.
        Nobody,
        // A window of the program that is not on the screen (closed, hidden or minimized): a
        // report from before it left.
        GoneWindow,
        // A window of the program on the screen.
        ProgramWindow,
        // Another program's window: the keyboard has left the program, and stays where it went.
        OtherProgram,
    };
    // What the window of that id is now (0: Nobody).
    using HolderOf = std::function<Holder(quint64 window)>;

    explicit KeyboardHandOverWatch(HolderOf holderOf);

    // The program has asked the window manager to give `window` the keyboard; it replaces a
    // request still watched. The window to ask for once more (0 for none): when the window
    // manager's latest choice, made since the operator's last act, is another window of the
    // program on the screen.
    quint64 asked(quint64 window);
    // A key or a button pressed in a window of the program: from now on the operator's act
    // decides, and a request still watched is left as it ends.
    void operatorActed();
    // The window manager reports `window` (0 for none) active. The window to ask for once more
    // (0 for none): when a request is watched and the window manager's choice is another window
    // of the program on the screen. The first choice on the screen reported ends the watch: the
    // asked window, another program's, or another of the program's.
    quint64 reported(quint64 window);

    // The window whose request is being watched; 0 for none.
    quint64 watched() const { return mAsked; }

private:
    quint64 decide();

    HolderOf mHolderOf;
    quint64 mAsked = 0;
    quint64 mLatest = 0;
    // Nothing reported yet, or the latest report came before the operator's last act: the
    // operator chose from it.
    bool mActedSince = true;
};
