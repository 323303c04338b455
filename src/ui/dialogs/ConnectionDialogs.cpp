#include "ui/dialogs/ConnectionDialogs.h"

namespace {
ConnectionDialogs*& current() {
    static ConnectionDialogs* dialogs = nullptr;
    return dialogs;
}
} // namespace

ConnectionDialogs* ConnectionDialogs::installed() {
    return current();
}

void ConnectionDialogs::install(ConnectionDialogs* dialogs) {
    current() = dialogs;
}
