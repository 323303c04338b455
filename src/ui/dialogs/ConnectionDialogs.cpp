/*
 * install and installed share one process-wide pointer held in a function static; replacing it
 * deletes nothing.
 */
#include "ui/dialogs/ConnectionDialogs.h"

namespace {
ConnectionDialogs*& currentDialogs() {
    static ConnectionDialogs* dialogs = nullptr;
    return dialogs;
}
} // namespace

ConnectionDialogs* ConnectionDialogs::installed() {
    return currentDialogs();
}

void ConnectionDialogs::install(ConnectionDialogs* dialogs) {
    currentDialogs() = dialogs;
}
