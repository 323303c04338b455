#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// Finds the addresses of a host name that a socket is to connect to. Qt looks names up for its
// sockets on a pool of threads of its own, and once the system has refused that pool a thread,
// every later lookup of the process waits for good. A lookup here runs on a thread started the
// program's way instead, and a refused one says so, so that its caller tries again later.
namespace HostLookup {

// The address that `host` writes out (an IPv4 or IPv6 literal); null for a name to look up.
QHostAddress literal(const QString& host);

// The answer: the host's addresses in the order the system prefers them, none when the name
// is unknown.
using Done = std::function<void(const QList<QHostAddress>& addresses)>;

// Looks `host` up on a new thread and hands the answer to `done` on `context`'s thread, unless
// `context` has gone by then. A name written in other than ASCII is looked up by its ASCII
// (IDNA) form, as Qt's sockets do; one that has no such form is unknown. False when the
// system refused the thread: `done` is then never called.
[[nodiscard]] bool start(const QString& host, QObject* context, Done done);

} // namespace HostLookup
