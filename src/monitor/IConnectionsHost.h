#pragma once

#include <QtGlobal>

// What the station's connections take from the monitor container that owns them.
class IConnectionsHost {
public:
    virtual ~IConnectionsHost() = default;

    // True while the station counts its serial port as open.
    virtual bool serialPortOpen() const = 0;
    virtual void setSerialPortOpen(bool open) = 0;

    // The settings' data mode; 0 is live data.
    virtual qint64 dataMode() const = 0;
};
