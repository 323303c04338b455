#include "platform/gui/KeyboardHandOverWatch.h"

#include <utility>

KeyboardHandOverWatch::KeyboardHandOverWatch(HolderOf holderOf, ModalOf modalOf)
    : mHolderOf(std::move(holderOf)), mModalOf(std::move(modalOf)) {
}

quint64 KeyboardHandOverWatch::asked(quint64 window) {
    // Already there: the focus will not move, and need not.
    if (window == mLatest) {
        mAsked = 0;
        return 0;
    }
    mAsked = window;
    // A choice the operator has acted on since is not the window manager's own.
    return mActedSince ? 0 : decide();
}

void KeyboardHandOverWatch::operatorActed() {
    mActedSince = true;
    mAsked = 0;
}

quint64 KeyboardHandOverWatch::focusMoved(quint64 window) {
    mLatest = window;
    mActedSince = false;
    if (window && mHolderOf(window) == Holder::BlockedWindow) {
        // Asked now, at a time later than the move: a window manager that weighs a request by its
        // time (KWin) refuses Qt's own, stamped before the click that moved the focus.
        mAsked = mModalOf(window);
        return mAsked;
    }
    return decide();
}

quint64 KeyboardHandOverWatch::decide() {
    if (!mAsked)
        return 0;
    // There, whatever the program has heard of the window since.
    if (mLatest == mAsked) {
        mAsked = 0;
        return 0;
    }
    switch (mLatest ? mHolderOf(mLatest) : Holder::Nobody) {
    case Holder::Nobody:
    case Holder::GoneWindow:
        return 0;
    case Holder::OtherProgram:
        mAsked = 0;
        return 0;
    case Holder::BlockedWindow:
        // Its modal window was asked for as the focus came: watched until it has the focus.
        return 0;
    case Holder::ProgramWindow:
        break;
    }
    return std::exchange(mAsked, 0);
}
