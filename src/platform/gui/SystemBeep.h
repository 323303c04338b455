#pragma once

#include <functional>

// The system's alert sound. Tests install a sound of their own to count the beeps.
namespace SystemBeep {
void beep();
// Replaces the sound (QApplication::beep); an empty function puts it back.
void install(std::function<void()> sound);
} // namespace SystemBeep
