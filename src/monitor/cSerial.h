#pragma once

#include <QSerialPort>

#include <functional>

// The station's serial port: the platform's port with two callbacks that, when set, take the
// place of the matching signals. A handler that throws never reaches the event loop.
class cSerial : public QSerialPort {
    Q_OBJECT
public:
    using SerialDelegate = std::function<void()>;

    explicit cSerial(QObject* parent = nullptr);

    SerialDelegate DataAvailable;
    SerialDelegate Error;

signals:
    void DataAvailableRaised();
    void ErrorRaised();

private:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
};
