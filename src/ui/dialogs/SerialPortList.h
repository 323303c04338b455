#pragma once

#include <QStringList>

// The serial ports the output connection chooser offers, by device path ("/dev/ttyUSB0"), in
// the system's order. The program lists the system's ports; tests list the ends of their own
// pseudo-terminal pairs, which the system does not enumerate.
class SerialPortList {
public:
    virtual ~SerialPortList() = default;

    virtual QStringList ports() const = 0;
    // True when the port opens with the sensor link's line settings (it is closed again).
    virtual bool isAvailable(const QString& path) const;

    // The installed list (not owned); the system's own when none is installed.
    static SerialPortList& installed();
    // Installs one (not owned); nullptr puts the system's back.
    static void install(SerialPortList* list);
};

// The system's serial ports.
class SystemSerialPortList final : public SerialPortList {
public:
    QStringList ports() const override;
};
