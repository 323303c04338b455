/*
 * Gives connection tests a real TCP peer on the loopback interface and ways to wait for network
 * events. Everything runs on the test's own thread, so the peer accepts and reads only while
 * waitFor(), settle() or another call runs the event loop.
 */
#include "MonitorConnectionsFixture.h"

#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

LoopbackPeer::LoopbackPeer(const QHostAddress& address) : mAddress(address) {
    // Port 0 lets the system choose; the choice is kept so that restart() can listen on the same
    // port.
    mServer.listen(mAddress, 0);
    mPort = mServer.serverPort();
    QObject::connect(&mServer, &QTcpServer::newConnection, &mServer, [this] {
        while (QTcpSocket* socket = mServer.nextPendingConnection()) {
            // The lambda keeps an index and not a reference, because appending an entry for a
            // later connection may move the list's elements.
            const qsizetype index = received.size();
            received.append(QByteArray());
            sockets.append(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, &mServer,
                             [this, socket, index] { received[index].append(socket->readAll()); });
        }
    });
}

LoopbackPeer::~LoopbackPeer() {
    closeAll();
}

void LoopbackPeer::closeAll() {
    // The sockets are only closed: they are children of the server, which deletes them.
    for (QTcpSocket* socket : std::as_const(sockets))
        socket->close();
}

void MonitorConnectionsFixture::SetUp() {
    DataFileFixture::SetUp();
    links = std::make_unique<MonitorConnections>(host, options());
}

void MonitorConnectionsFixture::TearDown() {
    links.reset();
    settle(20);
    DataFileFixture::TearDown();
}

MonitorConnections::Options MonitorConnectionsFixture::options() const {
    MonitorConnections::Options result;
    result.listenAddress = QHostAddress::LocalHost;
    return result;
}

bool MonitorConnectionsFixture::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(TimeRoom::ms(timeoutMs));
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running the event loop.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void MonitorConnectionsFixture::settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

quint16 MonitorConnectionsFixture::freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QStringList MonitorConnectionsFixture::logMessages() const {
    QStringList result;
    const qint64 count = rowCount(QStringLiteral("t_log"));
    for (qint64 i = 0; i < count; ++i)
        result << cell(QStringLiteral("SELECT logmessage FROM t_log ORDER BY rowid LIMIT 1 OFFSET ?"), {i})
                      .toString();
    return result;
}
