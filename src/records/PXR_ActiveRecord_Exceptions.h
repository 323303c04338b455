#pragma once

#include "records/PXR_Database.h"

namespace PXR_ActiveRecord {

// The record layer's twin of PXR_Database.DatabaseException; neither derives from the
// other, so a handler for one does not catch the other.
class DatabaseException : public DatabaseExceptionBase {
public:
    using DatabaseExceptionBase::DatabaseExceptionBase;

    QString className() const override { return QStringLiteral("PXR_ActiveRecord.DatabaseException"); }
};

// Misuse of the registration context.
class ActiveRecordException : public RuntimeException {
public:
    explicit ActiveRecordException(const QString& message) : RuntimeException(message) {}
    QString className() const override { return QStringLiteral("PXR_ActiveRecord.ActiveRecordException"); }
};

// An operation the record layer does not offer for this kind of object (a connection
// that is not SQLite).
class UnsupportedOperationException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
    QString className() const override { return QStringLiteral("UnsupportedOperationException"); }
};

} // namespace PXR_ActiveRecord
