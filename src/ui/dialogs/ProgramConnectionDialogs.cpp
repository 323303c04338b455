#include "ui/dialogs/ProgramConnectionDialogs.h"

#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/dialogs/winSelectTCPIPAddress.h"
#include "ui/dialogs/winSerialTransitionSetup.h"
#include "ui/dialogs/winSimulator.h"

#include "platform/gui/PlatformWindow.h"

#include <QPointer>
#include <QWidget>

namespace {
// The window manager may hand the keyboard to any other window when a modal one closes
// (the main window, whose keys are sensor messages): it goes back to the window that asked.
class CallerGetsTheKeyboardBack {
public:
    explicit CallerGetsTheKeyboardBack(QWidget* caller) : mCaller(caller ? caller->window() : nullptr) {}
    ~CallerGetsTheKeyboardBack() {
        if (mCaller && mCaller->isVisible())
            PlatformWindow::bringToFront(mCaller);
    }
    CallerGetsTheKeyboardBack(const CallerGetsTheKeyboardBack&) = delete;
    CallerGetsTheKeyboardBack& operator=(const CallerGetsTheKeyboardBack&) = delete;

private:
    QPointer<QWidget> mCaller;
};
} // namespace

// The caller's window is not made the parent: the dialogs are windows of their own, modal to
// the whole application, and each is released as soon as it has answered. They open centred
// over the caller's window, where the question came from, and leave the keyboard to it.
bool ProgramConnectionDialogs::AskForCOMPort(QWidget* parent) {
    const CallerGetsTheKeyboardBack back(parent);
    winSelectCOMPort window;
    PlatformWindow::centreOver(&window, parent);
    return window.AskForCOMPort();
}

bool ProgramConnectionDialogs::AskForTunnelAddress(QWidget* parent) {
    const CallerGetsTheKeyboardBack back(parent);
    winSelectTCPIPAddress window;
    PlatformWindow::centreOver(&window, parent);
    return window.AskForTunnelAddress();
}

void ProgramConnectionDialogs::ShowSerialTransitionSetup() {
    winSerialTransitionSetup::instance();
}

void installConnectionWindows() {
    static ProgramConnectionDialogs dialogs;
    ConnectionDialogs::install(&dialogs);
    installKeyInstructionsOpener();
}
