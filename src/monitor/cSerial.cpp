/*
 * Passes the port's incoming data and errors to a callback or, when none is set, to a signal. The
 * choice is made at each event, so callbacks may be set after construction.
 */
#include "monitor/cSerial.h"

#include "core/UnhandledExceptions.h"

cSerial::cSerial(QObject* parent) : QSerialPort(parent) {
    connect(this, &QSerialPort::readyRead, this, &cSerial::onReadyRead);
    connect(this, &QSerialPort::errorOccurred, this, &cSerial::onErrorOccurred);
}

void cSerial::onReadyRead() {
    try {
        if (DataAvailable)
            DataAvailable();
        else
            emit DataAvailableRaised();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

void cSerial::onErrorOccurred(QSerialPort::SerialPortError error) {
    // Qt reports the end of every error as NoError too; only real errors count.
    if (error == QSerialPort::NoError)
        return;
    try {
        // Neither route carries the error code; the port's error() still gives it.
        if (Error)
            Error();
        else
            emit ErrorRaised();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}
