#pragma once

#include "monitor/cSerial.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class IConnectionsHost;
class QTcpServer;
class QTcpSocket;

// Retry delays of a channel that re-connects or re-listens after an error: 1 s, doubling up
// to 30 s, back to 1 s once the channel stands again.
class ConnectionBackoff {
public:
    static constexpr int kFirstMs = 1000;
    static constexpr int kLongestMs = 30000;
    int next() {
        const int delay = mNextMs;
        mNextMs = qMin(mNextMs * 2, kLongestMs);
        return delay;
    }
    void reset() { mNextMs = kFirstMs; }

private:
    int mNextMs = kFirstMs;
};

// Error numbers as the station logs and shows them; every socket error maps through one table.
namespace SocketErrorCode {
inline constexpr int kNone = 0;
inline constexpr int kSendCut = 22;         // a send that could not finish (timed out)
inline constexpr int kConnectionLost = 102; // closed by the peer
inline constexpr int kHostNotFound = 103;
int fromQt(QAbstractSocket::SocketError error);
} // namespace SocketErrorCode

// Every channel through which the station talks to other equipment: the detector link (serial
// port, simulator output server or tunnel) and the custom output client. All on the main thread.
class MonitorConnections : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Where the simulator output server listens; the station listens on every interface.
        QHostAddress listenAddress = QHostAddress::Any;
        // The port check run before the serial port is opened.
        std::function<bool(const QString&)> serialPortAvailable;
        // A custom output whose connection is not standing after this long is given up.
        int customOutputTimeoutMs = 10000;
    };

    static constexpr quint16 kDefaultSimulatorPort = 6784;
    static constexpr int kTunnelErrorSeconds = 60;
    // How long the self-closing notice of a connection error stays up.
    static constexpr int kErrorNoticeSeconds = 60;

    // The port stored in the preferences under `key`. A stored value outside 1 to 65535 or
    // a text (a hand-edited or damaged preferences file) is never cut down to 16 bits or left
    // to the system to choose: it is logged once and `fallback` is used instead. 0 means no
    // usable port (no fallback given), and the caller makes no connection; that is logged
    // once too, a missing key included.
    static quint16 PortFromPreferences(const QString& key, quint16 fallback);

    MonitorConnections(IConnectionsHost& host, Options options, QObject* parent = nullptr);
    explicit MonitorConnections(IConnectionsHost& host, QObject* parent = nullptr);
    ~MonitorConnections() override;

    // Serial link.
    void SerialInitiaize();
    void SerialSetPort();
    void SerialWrite(const QString& text);
    // Drops the serial-port object, closing it; the open flag is left as it is.
    void SerialDrop();
    cSerial* serial() const { return oSerial.get(); }

    // Simulator output server.
    void TCPSimulatorInit();
    void SimulatorWrite(const QString& text);
    bool simulatorListening() const;
    quint16 simulatorPort() const { return mSimulatorPort; }
    bool simulatorClientConnected() const;
    qint64 simulatorUnsentBytes() const;
    // Re-listen after an error; public so tests need not wait for the timer.
    void simulatorRelistenTick();
    const QTimer& simulatorRelistenTimer() const { return mSimulatorRelisten; }

    // Tunnel.
    void TunnelConnect(const QString& address, quint16 port);
    void TunnelDisconnect();
    void TunnelWrite(const QString& text);
    bool tunnelConnected() const;
    void tunnelReconnectTick();
    const QTimer& tunnelReconnectTimer() const { return mTunnelReconnect; }

    // Custom output: every text travels as one CR LF line on a connection of its own.
    void CustomOutputSend(const QString& address, quint16 port, const QString& text);
    void CustomOutputConnect(const QString& address, quint16 port);
    void CustomOutputClose();
    void customOutputTimeoutTick();
    int customOutputPending() const { return static_cast<int>(mCustomQueue.size()); }

    // Ends every connection and retry; the container's close handler calls it.
    void CloseAll();

    // An application log row stamped with the present moment, as a tab-separated line.
    static void LogEvent(const QString& text);

    static QString SerialError();
    static QString SerialErrorMsg();

private:
    struct CustomOutput {
        QString address;
        quint16 port = 0;
        QString line;
    };

    void SerialDataAvailable();
    void SetSerialError();

    bool simulatorListenNow();
    void simulatorListenFailed(int code);
    void tcpSimulatorOutput_NewConnection();
    void tcpSimulatorOutput_Error(QTcpSocket* client, QAbstractSocket::SocketError error);
    void showSimulatorError(int code);

    // Connects the socket to `host`: a literal address at once, a name once it has been looked
    // up (the addresses tried in turn, as the socket itself would). False when the lookup's
    // thread could not start: nothing was asked of the socket.
    bool connectSocket(QTcpSocket& socket, const QString& host, quint16 port, quint64& attempt,
                       QList<QHostAddress>& untried);
    // A connect that failed while addresses of the name were left goes on with the next one.
    static bool tryNextAddress(QTcpSocket& socket, quint16 port, QList<QHostAddress>& untried);

    void tunnelConnectNow();
    void tcpTunnel_Connected();
    void tcpTunnel_DataAvailable();
    void tcpTunnel_Error(QAbstractSocket::SocketError error);

    void customOutputStartNext();
    void tcpCustomOutputSocket_Connected();
    void tcpCustomOutputSocket_Error(QAbstractSocket::SocketError error);
    void tcpCustomOutputSocket_SendComplete();
    void tcpCustomOutputSocket_Disconnected();

    IConnectionsHost& mHost;
    Options mOptions;

    std::unique_ptr<cSerial> oSerial;

    QTcpServer* tcpSimulatorOutput;
    QPointer<QTcpSocket> mSimulatorClient;
    quint16 mSimulatorPort = kDefaultSimulatorPort;
    QTimer mSimulatorRelisten;
    ConnectionBackoff mSimulatorBackoff;
    QSet<int> mSimulatorShown;

    QTcpSocket* tcpTunnel;
    QString mTunnelAddress;
    quint16 mTunnelPort = 0;
    QTimer mTunnelReconnect;
    ConnectionBackoff mTunnelBackoff;
    // Set while the tunnel is being brought back after a lost connection: a failed attempt
    // then schedules the next one (the back-off doubling up to its ceiling) instead of leaving
    // the tunnel down until the next initialization.
    bool mTunnelRestoring = false;
    QSet<int> mTunnelShown;
    quint64 mTunnelAttempt = 0;         // a looked-up name answers only its own attempt
    QList<QHostAddress> mTunnelUntried; // the looked-up addresses not yet tried

    QTcpSocket* tcpCustomOutputSocket;
    std::deque<CustomOutput> mCustomQueue;
    bool mCustomSending = false;
    QTimer mCustomTimeout;
    QSet<int> mCustomShown;
    quint64 mCustomAttempt = 0;
    QList<QHostAddress> mCustomUntried;
    quint16 mCustomPort = 0;
    // A text whose name could not be looked up for want of a thread waits, and is tried again.
    ConnectionBackoff mCustomLookupBackoff;
};
