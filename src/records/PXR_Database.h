#pragma once

#include "core/RuntimeException.h"

class Database;
class RecordSet;

// What the two database exception classes share: the message forms and the error fields.
// Each derives from it on its own, so a handler for one of them never catches the other.
// SQL texts hold "?" placeholders only, so no stored value reaches the message.
class DatabaseExceptionBase : public RuntimeException {
public:
    // From the connection's last error: "<code>: <message>" + CR LF + 3 blanks + SQL.
    DatabaseExceptionBase(const Database& connection, const QString& sql);
    // From a given message: message + CR LF + 6 blanks + SQL.
    DatabaseExceptionBase(const QString& message, const QString& sql);

    qint64 ErrorCode = 0;
    QString ErrorMessage;
};

namespace PXR_Database {

// A failed statement of the data layer: the database's error and, on a line of its
// own, the SQL text.
class DatabaseException : public DatabaseExceptionBase {
public:
    using DatabaseExceptionBase::DatabaseExceptionBase;

    QString className() const override { return QStringLiteral("PXR_Database.DatabaseException"); }
};

// Runs a SELECT (values bound to its placeholders) and raises DatabaseException when
// the connection reports an error.
RecordSet SQLSelectRaiseOnError(Database& connection, const QString& sql, const QVariantList& values = {});

} // namespace PXR_Database
