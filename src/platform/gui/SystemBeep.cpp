/*
 * Plays the alert through the installed function, or through Qt while none is set.
 */
#include "platform/gui/SystemBeep.h"

#include <QApplication>

namespace SystemBeep {

namespace {
// Built on first use, so initialisation order between files does not matter.
std::function<void()>& installed() {
    static std::function<void()> sound;
    return sound;
}
} // namespace

void beep() {
    if (installed())
        installed()();
    else
        QApplication::beep();
}

void install(std::function<void()> sound) {
    installed() = std::move(sound);
}

} // namespace SystemBeep
