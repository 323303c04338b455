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

// A host as the operator writes it: an IPv4 literal, an IPv6 literal bare or in brackets (as it
// stands in a URL), or a name. Neither a literal nor a name when it is blank, when brackets hold
// anything but an IPv6 literal, or when a name has no ASCII form: such a host is unknown.
struct Host {
    QHostAddress address; // the literal's address; null for a name
    // The name's ASCII (IDNA) form, the only form a name service or a URL knows. Qt makes it the
    // same way whatever the locale, which a conversion left to a library may not.
    QByteArray name;

    bool isLiteral() const { return !address.isNull(); }
    bool isKnown() const { return isLiteral() || !name.isEmpty(); }
};
Host parse(const QString& written);

// The answer: the host's addresses in the order the system prefers them, none when the name
// is unknown.
using Done = std::function<void(const QList<QHostAddress>& addresses)>;

// Looks `host` up on a new thread and hands the answer to `done` on `context`'s thread, unless
// `context` has gone by then. `host` is read as parse() reads it: a name is looked up by its
// ASCII form, and a host that parse() does not know is unknown. False when the system refused
// the thread: `done` is then never called.
[[nodiscard]] bool start(const QString& host, QObject* context, Done done);

} // namespace HostLookup
