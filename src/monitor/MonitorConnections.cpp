#include "monitor/MonitorConnections.h"

#include "monitor/IConnectionsHost.h"

#include "core/UnhandledExceptions.h"
#include "core/modGlobals_checks.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "platform/HostLookup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Received bytes are read and dropped in chunks of this size, so nothing accumulates.
constexpr qint64 kDrainChunk = 4096;

void drain(QIODevice& device) {
    char chunk[kDrainChunk];
    while (device.bytesAvailable() > 0) {
        if (device.read(chunk, kDrainChunk) <= 0)
            break;
    }
}

// A peer that stops reading (or a line held by XOFF) must not make the station's memory grow:
// past this much unsent output, further lines are dropped until the peer catches up.
constexpr qint64 kMostUnsent = 64 * 1024;

void writeBounded(QIODevice& device, const QString& text) {
    if (device.bytesToWrite() > kMostUnsent)
        return;
    device.write(text.toUtf8());
}

const QString kNoLocation;

// What the station's own connection work has to report goes to the application log and to
// the self-closing notice, which leaves the keyboard with the main window: a modal box would
// hold the sensor keys until someone came to answer it.
void reportError(const QString& header, const QString& explanation) {
    gDataFile::dbLog_Insert(explanation.isEmpty() ? header : header + QLatin1Char(' ') + explanation,
                            kNoLocation);
    modGlobals::MsgBoxWithTimout(header, explanation, MonitorConnections::kErrorNoticeSeconds);
}

template <typename F> void guarded(F&& work) {
    try {
        work();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}
} // namespace

int SocketErrorCode::fromQt(QAbstractSocket::SocketError error) {
    struct Row {
        QAbstractSocket::SocketError qt;
        int code;
    };
    static constexpr Row kTable[] = {
        {QAbstractSocket::RemoteHostClosedError, kConnectionLost},
        {QAbstractSocket::HostNotFoundError, kHostNotFound},
        {QAbstractSocket::SocketTimeoutError, kSendCut},
        {QAbstractSocket::ConnectionRefusedError, 100},
        {QAbstractSocket::NetworkError, 101},
        {QAbstractSocket::SocketAccessError, 104},
        {QAbstractSocket::AddressInUseError, 105},
        {QAbstractSocket::SocketAddressNotAvailableError, 106},
        {QAbstractSocket::SocketResourceError, 108},
    };
    for (const Row& row : kTable) {
        if (row.qt == error)
            return row.code;
    }
    // Conditions the station never meets on plain TCP: one number for all, never a quiet one.
    return 100;
}

MonitorConnections::MonitorConnections(IConnectionsHost& host, QObject* parent)
    : MonitorConnections(host, Options{}, parent) {
}

MonitorConnections::MonitorConnections(IConnectionsHost& host, Options options, QObject* parent)
    : QObject(parent), mHost(host), mOptions(std::move(options)), tcpSimulatorOutput(new QTcpServer(this)),
      tcpTunnel(new QTcpSocket(this)), tcpCustomOutputSocket(new QTcpSocket(this)) {
    if (!mOptions.serialPortAvailable)
        mOptions.serialPortAvailable = &modGlobals::IsSerialPortAvailable;

    connect(tcpSimulatorOutput, &QTcpServer::newConnection, this,
            [this] { guarded([this] { tcpSimulatorOutput_NewConnection(); }); });
    connect(tcpSimulatorOutput, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        guarded([this, error] { simulatorListenFailed(SocketErrorCode::fromQt(error)); });
    });
    mSimulatorRelisten.setSingleShot(true);
    connect(&mSimulatorRelisten, &QTimer::timeout, this,
            [this] { guarded([this] { simulatorRelistenTick(); }); });

    connect(tcpTunnel, &QTcpSocket::connected, this, [this] { guarded([this] { tcpTunnel_Connected(); }); });
    connect(tcpTunnel, &QTcpSocket::readyRead, this,
            [this] { guarded([this] { tcpTunnel_DataAvailable(); }); });
    connect(tcpTunnel, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        guarded([this, error] { tcpTunnel_Error(error); });
    });
    mTunnelReconnect.setSingleShot(true);
    connect(&mTunnelReconnect, &QTimer::timeout, this,
            [this] { guarded([this] { tunnelReconnectTick(); }); });

    connect(tcpCustomOutputSocket, &QTcpSocket::connected, this,
            [this] { guarded([this] { tcpCustomOutputSocket_Connected(); }); });
    connect(tcpCustomOutputSocket, &QTcpSocket::readyRead, this, [this] { drain(*tcpCustomOutputSocket); });
    connect(tcpCustomOutputSocket, &QTcpSocket::bytesWritten, this, [this] {
        guarded([this] {
            if (mCustomSending && tcpCustomOutputSocket->bytesToWrite() == 0)
                tcpCustomOutputSocket_SendComplete();
        });
    });
    connect(tcpCustomOutputSocket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                guarded([this, error] { tcpCustomOutputSocket_Error(error); });
            });
    connect(tcpCustomOutputSocket, &QTcpSocket::disconnected, this,
            [this] { guarded([this] { tcpCustomOutputSocket_Disconnected(); }); });
    mCustomTimeout.setSingleShot(true);
    connect(&mCustomTimeout, &QTimer::timeout, this,
            [this] { guarded([this] { customOutputTimeoutTick(); }); });
}

MonitorConnections::~MonitorConnections() {
    // The sockets' last signals must not reach a half-destroyed object.
    tcpSimulatorOutput->disconnect(this);
    tcpTunnel->disconnect(this);
    tcpCustomOutputSocket->disconnect(this);
    if (mSimulatorClient)
        mSimulatorClient->disconnect(this);
    if (oSerial) {
        oSerial->DataAvailable = nullptr;
        oSerial->Error = nullptr;
    }
}

QString MonitorConnections::SerialError() {
    return Localized(QStringLiteral("ccMainSerial.SerialError"),
                     QStringLiteral("A serial port error occurred."));
}

QString MonitorConnections::SerialErrorMsg() {
    return Localized(QStringLiteral("ccMainSerial.SerialErrorMsg"),
                     QStringLiteral("Unable to open serial port."));
}

void MonitorConnections::LogEvent(const QString& text) {
    const QString stamp = Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    gDataFile::dbLog_Insert(stamp + QLatin1Char('\t') + text + QStringLiteral("\r\n"), kNoLocation);
}

// ---- Serial link ----

void MonitorConnections::SerialInitiaize() {
    oSerial = std::make_unique<cSerial>();
    oSerial->setBaudRate(QSerialPort::Baud2400);
    oSerial->setDataBits(QSerialPort::Data8);
    oSerial->setParity(QSerialPort::NoParity);
    oSerial->setStopBits(QSerialPort::OneStop);
    // XON/XOFF on, and with it CTS flow control off.
    oSerial->setFlowControl(QSerialPort::SoftwareControl);
    // The port keeps only a little of what arrives; the handler drops even that.
    oSerial->setReadBufferSize(kDrainChunk);
    oSerial->DataAvailable = [this] {
        SerialDataAvailable();
    };
    oSerial->Error = [this] {
        SetSerialError();
    };
}

void MonitorConnections::SerialSetPort() {
    if (mHost.serialPortOpen()) {
        if (oSerial)
            oSerial->close();
        mHost.setSerialPortOpen(false);
    }
    const QString name = Preferences::StringValue(PreferenceKeys::SerialPortName, QString());
    // No port chosen: nothing to tell.
    if (name.isEmpty())
        return;
    // A chosen port that is gone (unplugged, renamed) is as unusable as one that is taken, and
    // the person watching the live data must hear of either.
    const QString device = modGlobals::FindSerialPort(name);
    if (device.isEmpty() || !mOptions.serialPortAvailable(name)) {
        gDataFile::dbLog_Insert(name + QLatin1Char(' ') + mStrings::is_NOT_available(), kNoLocation);
        if (mHost.dataMode() == 0)
            modGlobals::MsgBoxWithTimout(SerialError(), SerialErrorMsg(), kErrorNoticeSeconds);
        return;
    }
    if (!oSerial)
        SerialInitiaize();
    oSerial->setPortName(device);
    if (oSerial->open(QIODevice::ReadWrite)) {
        // A pseudo-terminal refuses DTR; the port is open all the same.
        oSerial->setDataTerminalReady(true);
        mHost.setSerialPortOpen(true);
        return;
    }
    // A port that did not open is never counted as open, whatever the data mode.
    gDataFile::dbLog_Insert(name + QStringLiteral(" could not be opened."), kNoLocation);
    if (mHost.dataMode() == 0)
        modGlobals::MsgBoxWithTimout(SerialError(), SerialErrorMsg(), kErrorNoticeSeconds);
}

void MonitorConnections::SerialWrite(const QString& text) {
    if (!mHost.serialPortOpen() || !oSerial || !oSerial->isOpen())
        return;
    writeBounded(*oSerial, text);
}

void MonitorConnections::SerialDrop() {
    oSerial.reset();
}

void MonitorConnections::SerialDataAvailable() {
    if (oSerial)
        drain(*oSerial);
}

void MonitorConnections::SetSerialError() {
    if (!oSerial)
        return;
    const QSerialPort::SerialPortError error = oSerial->error();
    oSerial->clearError();
    // A device that went away (its line hung up) fails every read, without end, while the port
    // stays open: the port is closed once and later writes are skipped. Other serial errors
    // have no effect.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (!gone || !oSerial->isOpen())
        return;
    const QString name = oSerial->portName();
    oSerial->close();
    gDataFile::dbLog_Insert(name + QStringLiteral(" was closed: the serial device is gone."), kNoLocation);
}

// ---- Simulator output server ----

void MonitorConnections::TCPSimulatorInit() {
    mSimulatorRelisten.stop();
    mSimulatorBackoff.reset();
    if (mSimulatorClient)
        mSimulatorClient->abort();
    tcpSimulatorOutput->close();
    mSimulatorPort = PortFromPreferences(PreferenceKeys::SIMPORT, kDefaultSimulatorPort);
    simulatorListenNow();
}

bool MonitorConnections::simulatorListenNow() {
    if (!tcpSimulatorOutput->listen(mOptions.listenAddress, mSimulatorPort)) {
        simulatorListenFailed(SocketErrorCode::fromQt(tcpSimulatorOutput->serverError()));
        return false;
    }
    mSimulatorBackoff.reset();
    mSimulatorShown.clear();
    const QString address = mOptions.listenAddress == QHostAddress::Any ? modGlobals::GetTCPIPAddress()
                                                                        : mOptions.listenAddress.toString();
    gDataFile::dbLog_Insert(QStringLiteral("TCP Tunnel Listening at Address ") + address +
                                QStringLiteral(" Port ") + QString::number(tcpSimulatorOutput->serverPort()),
                            kNoLocation);
    return true;
}

void MonitorConnections::simulatorListenFailed(int code) {
    tcpSimulatorOutput->close();
    showSimulatorError(code);
    mSimulatorRelisten.start(mSimulatorBackoff.next());
}

void MonitorConnections::simulatorRelistenTick() {
    mSimulatorRelisten.stop();
    if (!tcpSimulatorOutput->isListening())
        simulatorListenNow();
}

void MonitorConnections::showSimulatorError(int code) {
    if (code == SocketErrorCode::kConnectionLost || code == SocketErrorCode::kHostNotFound)
        return;
    if (mSimulatorShown.contains(code))
        return;
    mSimulatorShown.insert(code);
    reportError(mStrings::Simulator_TCP_Output_Error() + QString::number(code), QString());
}

void MonitorConnections::tcpSimulatorOutput_NewConnection() {
    while (QTcpSocket* incoming = tcpSimulatorOutput->nextPendingConnection()) {
        if (mSimulatorClient) {
            // The server serves one client: the one already connected keeps the line.
            incoming->abort();
            incoming->deleteLater();
            continue;
        }
        mSimulatorClient = incoming;
        mSimulatorShown.clear();
        connect(incoming, &QTcpSocket::readyRead, this, [incoming] { drain(*incoming); });
        connect(incoming, &QTcpSocket::errorOccurred, this,
                [this, incoming](QAbstractSocket::SocketError error) {
                    guarded([this, incoming, error] { tcpSimulatorOutput_Error(incoming, error); });
                });
        connect(incoming, &QTcpSocket::disconnected, this, [this, incoming] {
            if (mSimulatorClient == incoming)
                mSimulatorClient = nullptr;
            incoming->deleteLater();
        });
    }
}

void MonitorConnections::tcpSimulatorOutput_Error(QTcpSocket* client, QAbstractSocket::SocketError error) {
    showSimulatorError(SocketErrorCode::fromQt(error));
    // The server itself goes on listening; only this client's connection ends.
    if (mSimulatorClient == client)
        mSimulatorClient = nullptr;
    client->abort();
    client->deleteLater();
}

void MonitorConnections::SimulatorWrite(const QString& text) {
    // Without a client the text is dropped: a simulated line is only worth something live.
    if (mSimulatorClient && mSimulatorClient->state() == QAbstractSocket::ConnectedState)
        writeBounded(*mSimulatorClient, text);
}

bool MonitorConnections::simulatorListening() const {
    return tcpSimulatorOutput->isListening();
}

qint64 MonitorConnections::simulatorUnsentBytes() const {
    return mSimulatorClient ? mSimulatorClient->bytesToWrite() : 0;
}

bool MonitorConnections::simulatorClientConnected() const {
    return mSimulatorClient && mSimulatorClient->state() == QAbstractSocket::ConnectedState;
}

// ---- Tunnel ----

void MonitorConnections::TunnelConnect(const QString& address, quint16 port) {
    mTunnelReconnect.stop();
    mTunnelBackoff.reset();
    mTunnelRestoring = false;
    mTunnelAddress = address;
    mTunnelPort = port;
    if (tcpTunnel->state() != QAbstractSocket::UnconnectedState)
        tcpTunnel->abort();
    tunnelConnectNow();
}

void MonitorConnections::TunnelDisconnect() {
    mTunnelReconnect.stop();
    mTunnelRestoring = false;
    ++mTunnelAttempt;
    tcpTunnel->abort();
}

void MonitorConnections::tunnelReconnectTick() {
    mTunnelReconnect.stop();
    if (tcpTunnel->state() == QAbstractSocket::UnconnectedState)
        tunnelConnectNow();
}

void MonitorConnections::tunnelConnectNow() {
    // Tried again once a thread can start; nothing is shown, as nothing has failed yet.
    if (!connectSocket(*tcpTunnel, mTunnelAddress, mTunnelPort, mTunnelAttempt, mTunnelUntried))
        mTunnelReconnect.start(mTunnelBackoff.next());
}

bool MonitorConnections::connectSocket(QTcpSocket& socket, const QString& host, quint16 port,
                                       quint64& attempt, QList<QHostAddress>& untried) {
    const quint64 current = ++attempt;
    untried.clear();
    // A literal is connected to as it stands, bare or in brackets; anything else goes to the
    // lookup, which finds a name by its ASCII form and answers a host it cannot know with none.
    if (const HostLookup::Host literal = HostLookup::parse(host); literal.isLiteral()) {
        socket.connectToHost(literal.address, port);
        return true;
    }
    return HostLookup::start(host, this, [this, &socket, port, &attempt, &untried, current](
                                             const QList<QHostAddress>& addresses) {
        guarded([&] {
            // A newer attempt, a disconnect or a close came meanwhile.
            if (current != attempt || socket.state() != QAbstractSocket::UnconnectedState)
                return;
            if (addresses.isEmpty()) {
                // As the socket reports a name it could not find.
                if (&socket == tcpTunnel)
                    tcpTunnel_Error(QAbstractSocket::HostNotFoundError);
                else
                    tcpCustomOutputSocket_Error(QAbstractSocket::HostNotFoundError);
                return;
            }
            untried = addresses;
            socket.connectToHost(untried.takeFirst(), port);
        });
    });
}

bool MonitorConnections::tryNextAddress(QTcpSocket& socket, quint16 port, QList<QHostAddress>& untried) {
    if (untried.isEmpty())
        return false;
    socket.abort();
    socket.connectToHost(untried.takeFirst(), port);
    return true;
}

void MonitorConnections::TunnelWrite(const QString& text) {
    // While the tunnel is down the text is dropped.
    if (tcpTunnel->state() == QAbstractSocket::ConnectedState)
        writeBounded(*tcpTunnel, text);
}

bool MonitorConnections::tunnelConnected() const {
    return tcpTunnel->state() == QAbstractSocket::ConnectedState;
}

void MonitorConnections::tcpTunnel_Connected() {
    mTunnelUntried.clear();
    mTunnelBackoff.reset();
    mTunnelRestoring = false;
    mTunnelShown.clear();
    gDataFile::dbLog_Insert(QStringLiteral("TCPTunnel Connected to: ") + tcpTunnel->peerAddress().toString(),
                            kNoLocation);
}

void MonitorConnections::tcpTunnel_DataAvailable() {
    drain(*tcpTunnel);
}

void MonitorConnections::tcpTunnel_Error(QAbstractSocket::SocketError error) {
    const int code = SocketErrorCode::fromQt(error);
    if (code == SocketErrorCode::kNone)
        return;
    if (tryNextAddress(*tcpTunnel, mTunnelPort, mTunnelUntried))
        return;
    if (code == SocketErrorCode::kConnectionLost) {
        tcpTunnel->abort();
        mTunnelRestoring = true;
        mTunnelReconnect.start(mTunnelBackoff.next());
        return;
    }
    tcpTunnel->abort();
    // A peer that is restarting refuses the first attempts to come back.
    if (mTunnelRestoring)
        mTunnelReconnect.start(mTunnelBackoff.next());
    const QString number = QString::number(code);
    gDataFile::dbLog_Insert(QStringLiteral("Serial Port TCP/IP Tunnel Error.  Error Number: ") + number,
                            kNoLocation);
    qWarning().noquote()
        << QStringLiteral("ccMainSerial.tcpTunnel.ErrorSerial Port TCP/IP Tunnel Error.  Error Number: ") +
               number;
    if (mTunnelShown.contains(code))
        return;
    mTunnelShown.insert(code);
    modGlobals::MsgBoxWithTimout(QStringLiteral("A Serial Port TCP/IP Tunnel error occurred."),
                                 QStringLiteral("Error Number: ") + number, kTunnelErrorSeconds);
}

// ---- Custom output ----

void MonitorConnections::CustomOutputSend(const QString& address, quint16 port, const QString& text) {
    mCustomQueue.push_back({address, port, text + QStringLiteral("\r\n")});
    if (!mCustomSending)
        customOutputStartNext();
}

void MonitorConnections::CustomOutputConnect(const QString& address, quint16 port) {
    if (mCustomSending || tcpCustomOutputSocket->state() != QAbstractSocket::UnconnectedState)
        return;
    // Without a thread for the lookup the next text connects for itself.
    mCustomPort = port;
    (void)connectSocket(*tcpCustomOutputSocket, address, port, mCustomAttempt, mCustomUntried);
}

void MonitorConnections::CustomOutputClose() {
    // A text on its way is let through; otherwise the connection ends here.
    if (!mCustomSending)
        tcpCustomOutputSocket->abort();
}

void MonitorConnections::customOutputStartNext() {
    // A deferred start may find a send already under way: the queue moves on after it.
    if (mCustomSending || mCustomQueue.empty())
        return;
    if (tcpCustomOutputSocket->state() != QAbstractSocket::UnconnectedState)
        tcpCustomOutputSocket->abort();
    mCustomSending = true;
    const CustomOutput& next = mCustomQueue.front();
    mCustomTimeout.start(mOptions.customOutputTimeoutMs);
    mCustomPort = next.port;
    if (connectSocket(*tcpCustomOutputSocket, next.address, next.port, mCustomAttempt, mCustomUntried))
        return;
    // No thread for the lookup: the text keeps its place and is tried again, and nothing is
    // shown, as nothing has failed yet.
    mCustomTimeout.stop();
    mCustomSending = false;
    QTimer::singleShot(mCustomLookupBackoff.next(), this,
                       [this] { guarded([this] { customOutputStartNext(); }); });
}

void MonitorConnections::tcpCustomOutputSocket_Connected() {
    mCustomUntried.clear();
    mCustomLookupBackoff.reset();
    if (!mCustomSending || mCustomQueue.empty())
        return;
    tcpCustomOutputSocket->write(mCustomQueue.front().line.toUtf8());
}

void MonitorConnections::customOutputTimeoutTick() {
    mCustomTimeout.stop();
    if (!mCustomSending)
        return;
    // The time is up for every address of the name alike.
    mCustomUntried.clear();
    tcpCustomOutputSocket_Error(QAbstractSocket::SocketTimeoutError);
}

void MonitorConnections::tcpCustomOutputSocket_Error(QAbstractSocket::SocketError error) {
    if (tryNextAddress(*tcpCustomOutputSocket, mCustomPort, mCustomUntried))
        return;
    const int code = SocketErrorCode::fromQt(error);
    const bool quiet = code == SocketErrorCode::kConnectionLost || code == SocketErrorCode::kSendCut;
    if (!quiet && !mCustomShown.contains(code)) {
        mCustomShown.insert(code);
        reportError(mStrings::Custom_TCP_Output_Erro() + QString::number(code), QString());
    }
    if (!mCustomSending)
        return;
    // The text is given up; the next one gets a connection of its own.
    mCustomTimeout.stop();
    mCustomSending = false;
    ++mCustomAttempt; // a lookup still under way is for the text given up
    mCustomQueue.pop_front();
    tcpCustomOutputSocket->abort();
    QTimer::singleShot(0, this, [this] { guarded([this] { customOutputStartNext(); }); });
}

void MonitorConnections::tcpCustomOutputSocket_SendComplete() {
    mCustomTimeout.stop();
    mCustomShown.clear();
    tcpCustomOutputSocket->disconnectFromHost();
}

void MonitorConnections::tcpCustomOutputSocket_Disconnected() {
    if (!mCustomSending)
        return;
    mCustomSending = false;
    if (!mCustomQueue.empty())
        mCustomQueue.pop_front();
    // The socket finishes its own closing after this signal; a connect made inside it is lost.
    QTimer::singleShot(0, this, [this] { guarded([this] { customOutputStartNext(); }); });
}

void MonitorConnections::CloseAll() {
    mSimulatorRelisten.stop();
    mTunnelReconnect.stop();
    mTunnelRestoring = false;
    mCustomTimeout.stop();
    if (mSimulatorClient)
        mSimulatorClient->abort();
    tcpSimulatorOutput->close();
    ++mTunnelAttempt;
    tcpTunnel->abort();
    ++mCustomAttempt;
    mCustomQueue.clear();
    mCustomSending = false;
    tcpCustomOutputSocket->abort();
    if (oSerial)
        oSerial->close();
}
