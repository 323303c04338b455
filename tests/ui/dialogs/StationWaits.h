#pragma once

// Waiting for a running station in the dialogs' tests, and a free loopback port for its
// servers.

#include "support/TimeRoom.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <functional>

namespace station_waits {

// Runs the event loop until the condition holds; false when the time room ran out first.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(TimeRoom::ms(timeoutMs));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

inline quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace station_waits
