#pragma once

#include "DataFileFixture.h"

#include "monitor/IConnectionsHost.h"
#include "monitor/MonitorConnections.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

// The container's side as the connections see it.
class FakeConnectionsHost final : public IConnectionsHost {
public:
    bool serialPortOpen() const override { return open; }
    void setSerialPortOpen(bool value) override { open = value; }
    qint64 dataMode() const override { return mode; }

    bool open = false;
    qint64 mode = 0;
};

// A loopback peer that accepts every connection and keeps what each one sent.
class LoopbackPeer {
public:
    // Listens on 127.0.0.1, or on the loopback address given (::1).
    explicit LoopbackPeer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    ~LoopbackPeer();
    quint16 port() const { return mPort; }
    // Received bytes, one entry per accepted connection, in order of acceptance.
    QList<QByteArray> received;
    QList<QTcpSocket*> sockets;
    // Ends every accepted connection from this side.
    void closeAll();
    // Stops accepting; the port is free afterwards.
    void stop() { mServer.close(); }
    // Accepts again on the same port, as a restarted peer would.
    bool restart() { return mServer.listen(mAddress, mPort); }

private:
    QHostAddress mAddress;
    QTcpServer mServer;
    quint16 mPort = 0;
};

class MonitorConnectionsFixture : public DataFileFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the event loop until the condition holds or 5 s have gone.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
    // Runs the event loop for a short while, for things that must not happen.
    static void settle(int ms = 100);
    // A port on 127.0.0.1 that was free a moment ago.
    static quint16 freePort();

    // The application log's messages, oldest first.
    QStringList logMessages() const;

    MonitorConnections::Options options() const;

    FakeConnectionsHost host;
    std::unique_ptr<MonitorConnections> links;
};
