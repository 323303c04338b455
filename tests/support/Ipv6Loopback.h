#pragma once

// Whether ::1 can be listened on here. The cases that need it skip, saying so, on a machine
// whose loopback has no IPv6; everywhere else they run.

#include <QHostAddress>
#include <QTcpServer>

namespace Ipv6Loopback {
inline bool usable() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

inline constexpr const char* kSkipReason = "::1 cannot be listened on: this machine's loopback has no IPv6";
} // namespace Ipv6Loopback
