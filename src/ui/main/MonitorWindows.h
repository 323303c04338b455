#pragma once

#include <QtGlobal>

#include <functional>

class itrMain;

// Windows that the main window's panels and its monitor container open but that belong to
// other parts of the program (settings dialog, notification window, key-instruction and
// custom output windows, report manager). Each part installs its opener when it is linked
// in; an opener nobody installed opens nothing.
namespace MonitorWindows {

struct Openers {
    // The system settings dialog, shown modeless.
    std::function<void(itrMain&)> systemSettings;
    // The notification recipients window, modal: returns when it has closed.
    std::function<void(itrMain&)> notifications;
    // The key-instruction window's single instance, modeless, with the texts of the data
    // mode (1 demo, 2 simulation; any other keeps what it shows).
    std::function<void(qint64 dataMode)> keyInstructions;
    // The custom TCP/IP output set-up window's single instance, modeless.
    std::function<void()> customOutputSetup;
    // Closes the key-instruction window; the main window's container calls it as it shuts down.
    std::function<void()> closeAtShutdown;
    // Closes the open report manager; called at the same moment.
    std::function<void()> closeReportManagers;
};

// The program's one set of openers.
Openers& openers();

} // namespace MonitorWindows
