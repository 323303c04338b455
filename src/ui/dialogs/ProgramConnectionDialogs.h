#pragma once

#include "ui/dialogs/ConnectionDialogs.h"

// The program's connection windows behind the system settings dialog's buttons and popup.
class ProgramConnectionDialogs final : public ConnectionDialogs {
public:
    bool AskForCOMPort(QWidget* parent) override;
    bool AskForTunnelAddress(QWidget* parent) override;
    void ShowSerialTransitionSetup() override;
};

// Installs the connection windows and the key-instruction window's openers. Called once at
// start-up.
void installConnectionWindows();
