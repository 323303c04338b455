#pragma once

#include "app/core/RuntimeException.h"

class Database;
class RecordSet;

namespace PXR_Database {

// A failed statement of the data layer: the database's error and, on a line of its
// own, the SQL text. SQL texts hold "?" placeholders only, so no stored value reaches
// the message.
class DatabaseException : public RuntimeException {
public:
    // From the connection's last error: "<code>: <message>" + CR LF + 3 blanks + SQL.
    DatabaseException(const Database& connection, const QString& sql);
    // From a given message: message + CR LF + 6 blanks + SQL.
    DatabaseException(const QString& message, const QString& sql);

    qint64 ErrorCode = 0;
    QString ErrorMessage;

    QString className() const override { return QStringLiteral("PXR_Database.DatabaseException"); }
};

// Runs a SELECT (values bound to its placeholders) and raises DatabaseException when
// the connection reports an error.
RecordSet SQLSelectRaiseOnError(Database& connection, const QString& sql, const QVariantList& values = {});

} // namespace PXR_Database

namespace DatabaseErrorText {
// The two message forms shared by both database exception classes.
struct Parts {
    QString message;
    qint64 errorCode = 0;
    QString errorMessage;
};
Parts FromConnection(const Database& connection, const QString& sql);
QString FromMessage(const QString& message, const QString& sql);
} // namespace DatabaseErrorText
