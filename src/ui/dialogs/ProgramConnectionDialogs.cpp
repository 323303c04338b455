#include "ui/dialogs/ProgramConnectionDialogs.h"

#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/dialogs/winSelectTCPIPAddress.h"
#include "ui/dialogs/winSerialTransitionSetup.h"
#include "ui/dialogs/winSimulator.h"

// The caller's window is not made the parent: the dialogs are windows of their own, modal to
// the whole application, and each is released as soon as it has answered.
bool ProgramConnectionDialogs::AskForCOMPort(QWidget*) {
    winSelectCOMPort window;
    return window.AskForCOMPort();
}

bool ProgramConnectionDialogs::AskForTunnelAddress(QWidget*) {
    winSelectTCPIPAddress window;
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
