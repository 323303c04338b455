#include "ui/dialogs/ProgramConnectionDialogs.h"

#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/dialogs/winSelectTCPIPAddress.h"
#include "ui/dialogs/winSerialTransitionSetup.h"
#include "ui/dialogs/winSimulator.h"

#include "platform/gui/PlatformWindow.h"

#include <QWidget>

// The caller's window is not made the parent: the dialogs are windows of their own, modal to
// the whole application, and each is released as soon as it has answered. They open centred
// over the caller's window, where the question came from.
bool ProgramConnectionDialogs::AskForCOMPort(QWidget* parent) {
    winSelectCOMPort window;
    PlatformWindow::centreOver(&window, parent);
    return window.AskForCOMPort();
}

bool ProgramConnectionDialogs::AskForTunnelAddress(QWidget* parent) {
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
