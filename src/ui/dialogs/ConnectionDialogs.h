#pragma once

class QWidget;

// The windows that the system settings dialog opens but that belong to the connection part of
// the program: the serial port chooser, the tunnel address dialog and the serial custom-output
// editor. That part installs its implementation at start-up; until one is installed the two
// choosers answer Cancel and the editor does not open, so the dialog falls back to Demo.
class ConnectionDialogs {
public:
    virtual ~ConnectionDialogs() = default;

    // A new port chooser, shown modally; true when it was confirmed (it has then stored the
    // connection in the preferences itself).
    virtual bool AskForCOMPort(QWidget* parent) = 0;
    // A new tunnel address dialog, shown modally; true when it was confirmed.
    virtual bool AskForTunnelAddress(QWidget* parent) = 0;
    // The program's single serial custom-output editor, created on first use and shown
    // modeless; returns at once.
    virtual void ShowSerialTransitionSetup() = 0;

    // The installed implementation (not owned), or nullptr.
    static ConnectionDialogs* installed();
    // Installs one (not owned); nullptr removes it.
    static void install(ConnectionDialogs* dialogs);
};
