#include "core/modGlobals_checks.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>

bool modGlobals::ValidEmailAdress(const QString& text) {
    // \A and \z rather than ^ and $: "$" would also match before a final line break, and a
    // header built from such an address could carry that break.
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A([a-zA-Z0-9_+-]+(\.[a-zA-Z0-9_+-]+)*)@([a-zA-Z0-9-]+(\.[a-zA-Z0-9-]+)*\.([a-zA-Z]{2,63}))\z)"));
    return pattern.match(text).hasMatch();
}

QString modGlobals::ChooseTCPIPAddress(const QList<QHostAddress>& addresses) {
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

QString modGlobals::GetTCPIPAddress() {
    return ChooseTCPIPAddress(QNetworkInterface::allAddresses());
}

QString modGlobals::FindSerialPort(const QString& portName) {
    if (portName.isEmpty())
        return {};
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        if (info.portName().compare(portName, Qt::CaseInsensitive) == 0 || info.systemLocation() == portName)
            return info.systemLocation();
    }
    // A pseudo-terminal or a symbolic link to a port is not among the listed ports.
    const QFileInfo path(portName);
    return path.isAbsolute() && path.exists() ? portName : QString();
}

namespace {
void applySensorLineSettings(QSerialPort& port) {
    port.setBaudRate(QSerialPort::Baud2400);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    // XON/XOFF on; with it hardware (CTS) flow control is off.
    port.setFlowControl(QSerialPort::SoftwareControl);
}
} // namespace

bool modGlobals::IsSerialPortAvailable(const QString& portName) {
    const QString device = FindSerialPort(portName);
    if (device.isEmpty())
        return false;
    QSerialPort port(device);
    applySensorLineSettings(port);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    // A pseudo-terminal refuses DTR; the port did open, which is what is asked.
    port.setDataTerminalReady(true);
    port.close();
    return true;
}
