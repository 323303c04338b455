#pragma once

#include <QString>
#include <QtCore/qcontainerfwd.h>

class QHostAddress;

namespace modGlobals {
// True when the whole text has the form of an e-mail address: a local part of letters, digits,
// "_", "+" and "-" in dot-separated parts, "@", dot-separated domain labels, and a last label
// of 2 to 63 letters. Nothing may follow, not even a line break.
bool ValidEmailAdress(const QString& text);

// This computer's network address: the first non-loopback IPv4 address, else the first
// address of any kind, else the empty text. Safe on worker threads.
QString GetTCPIPAddress();
// The choice GetTCPIPAddress makes, on a given list of addresses.
QString ChooseTCPIPAddress(const QList<QHostAddress>& addresses);

// The device of the port that `portName` names: a listed port by its name (any letter case)
// or its device path, or an existing device that is not listed (a pseudo-terminal, a link to a
// port), as a path; the empty text when there is none. The set-up check and the port check both
// go by it, so that a port counts as present in one exactly when it does in the other.
QString FindSerialPort(const QString& portName);

// True when the port exists and opens with the sensor link's line settings (2400 baud, 8N1,
// XON/XOFF, DTR on); the port is closed again at once. `portName` is a port's name (any letter
// case) or a device path. A port in use, or one that cannot be opened, gives false.
bool IsSerialPortAvailable(const QString& portName);
} // namespace modGlobals
