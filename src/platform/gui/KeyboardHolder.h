#pragma once

#include <optional>

namespace PlatformWindow {
// Who has the keyboard: a window of this program, a window of another program, or nobody (every
// window of the program minimized, say, and no other program's window active either).
enum class KeyboardHolder { ThisProgram, AnotherProgram, Nobody };

// Who has the keyboard now, as the window system says: a window of this program when the input
// focus is in one of its windows, else as the window manager tells of its active window. Without
// a window manager that tells it, the input focus alone: nobody when it is on no window. Where
// the program has no X display, only this program's own windows are known: a window of it that
// has the keyboard, or nobody.
KeyboardHolder keyboardHolder();
// Whether a window of another program has the keyboard now (keyboardHolder).
bool keyboardInAnotherProgram();
// Tests without a window system say who has the keyboard; std::nullopt gives the window system
// its say again.
void setKeyboardHolderForTesting(std::optional<KeyboardHolder> holder);
} // namespace PlatformWindow
