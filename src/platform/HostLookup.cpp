#include "platform/HostLookup.h"

#include "platform/WorkerStart.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QUrl>

#include <memory>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace HostLookup {

namespace {

// Shared by the caller and the lookup's thread. The thread touches nothing of Qt's but the
// posting of the answer, so a lookup still under way when the program ends does no harm.
struct Pending {
    QMutex lock;
    QObject* receiver = nullptr; // null once the context has gone
    QMetaObject::Connection watch;
    Done done;
};

QList<QHostAddress> addressesOf(const Host& host) {
    if (host.isLiteral())
        return {host.address};
    if (!host.isKnown())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    QList<QHostAddress> addresses;
    if (getaddrinfo(host.name.constData(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        const QHostAddress address(entry->ai_addr);
        if (!address.isNull() && !addresses.contains(address))
            addresses << address;
    }
    freeaddrinfo(found);
    return addresses;
}

} // namespace

Host parse(const QString& written) {
    Host host;
    QHostAddress address;
    // Brackets set an IPv6 literal apart where a colon could start a port; they hold nothing else.
    if (written.startsWith(u'[') && written.endsWith(u']')) {
        if (address.setAddress(written.mid(1, written.size() - 2)) &&
            address.protocol() == QAbstractSocket::IPv6Protocol)
            host.address = address;
        return host;
    }
    if (address.setAddress(written)) {
        host.address = address;
        return host;
    }
    // A name that has no ASCII form (an empty label, a blank, a bracket) is no name a name
    // service could know, and is never handed on as it is written.
    host.name = QUrl::toAce(written);
    return host;
}

bool start(const QString& host, QObject* context, Done done) {
    auto pending = std::make_shared<Pending>();
    pending->receiver = context;
    pending->done = std::move(done);
    // Made before the thread, so that a context that goes meanwhile is always seen.
    pending->watch = QObject::connect(context, &QObject::destroyed, [pending] {
        QMutexLocker hold(&pending->lock);
        pending->receiver = nullptr;
    });
    std::thread lookup;
    const bool started = WorkerStart::start(lookup, [target = parse(host), pending] {
        const QList<QHostAddress> addresses = addressesOf(target);
        QMutexLocker hold(&pending->lock);
        if (!pending->receiver)
            return;
        // An answer still queued when the context goes is dropped with it.
        QMetaObject::invokeMethod(
            pending->receiver,
            [pending, addresses] {
                QObject::disconnect(pending->watch);
                pending->done(addresses);
            },
            Qt::QueuedConnection);
    });
    if (!started) {
        QObject::disconnect(pending->watch);
        return false;
    }
    // Nothing waits for a lookup: a name the system takes long to answer must not hold the end.
    lookup.detach();
    return true;
}

} // namespace HostLookup
