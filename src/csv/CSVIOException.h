#pragma once

#include "core/RuntimeException.h"

// A file that cannot be opened, read or written. ErrorNumber() carries the system's error
// code, so callers can tell a missing permission from a full disk.
class CSVIOException : public RuntimeException {
public:
    CSVIOException(const QString& message, int systemErrorCode) : RuntimeException(message) {
        setErrorNumber(systemErrorCode);
    }
    QString className() const override { return QStringLiteral("IOException"); }
};
