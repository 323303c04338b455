#include "platform/gui/KeyboardHandOverWatch.h"

#include <utility>

KeyboardHandOverWatch::KeyboardHandOverWatch(HolderOf holderOf, InFrontOf inFrontOf)
    : mHolderOf(std::move(holderOf)), mInFrontOf(std::move(inFrontOf)) {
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
    // The focus is where the operator acted.
    mActedSince = true;
    mAsked = 0;
    mCameBack = mWithNoWindow = false;
}

quint64 KeyboardHandOverWatch::cameBack() {
    mCameBack = true;
    return handOnFromNoWindow();
}

quint64 KeyboardHandOverWatch::focusMoved(quint64 window) {
    mLatest = window;
    mActedSince = false;
    mWithNoWindow = window == 0;
    if (window && mHolderOf(window) == Holder::OtherProgram)
        mCameBack = false;
    if (const quint64 front = handOnFromNoWindow())
        return front;
    if (window && mHolderOf(window) == Holder::BlockedWindow) {
        // Asked now, at a time later than the move: a window manager that weighs a request by its
        // time (KWin) refuses Qt's own, stamped before the click that moved the focus.
        mAsked = mInFrontOf(window);
        return mAsked;
    }
    return decide();
}

// The window manager's choice after windows came back is no window: the keys would go nowhere.
quint64 KeyboardHandOverWatch::handOnFromNoWindow() {
    if (!mCameBack || !mWithNoWindow)
        return 0;
    // Answered: only a later report of no window counts again.
    if (const quint64 front = mInFrontOf(0)) {
        mCameBack = mWithNoWindow = false;
        return mAsked = front;
    }
    return 0;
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
