#include "platform/gui/KeyboardHandOverWatch.h"

#include <utility>

KeyboardHandOverWatch::KeyboardHandOverWatch(HolderOf holderOf) : mHolderOf(std::move(holderOf)) {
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
    case Holder::ProgramWindow:
        break;
    }
    return std::exchange(mAsked, 0);
}
