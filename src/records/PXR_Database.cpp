#include "records/PXR_Database.h"

#include "records/Database.h"

namespace DatabaseErrorText {

Parts FromConnection(const Database& connection, const QString& sql) {
    Parts parts;
    if (connection.Error()) {
        parts.errorCode = connection.ErrorCode();
        parts.errorMessage = connection.ErrorMessage();
        parts.message = QString::number(parts.errorCode) + QStringLiteral(": ") + parts.errorMessage;
    } else {
        parts.errorMessage = QStringLiteral("Unknown error");
    }
    if (!sql.isEmpty())
        parts.message += QStringLiteral("\r\n   ") + sql;
    return parts;
}

QString FromMessage(const QString& message, const QString& sql) {
    QString text = message;
    if (!sql.isEmpty())
        text += QStringLiteral("\r\n      ") + sql;
    return text;
}

} // namespace DatabaseErrorText

namespace PXR_Database {

DatabaseException::DatabaseException(const Database& connection, const QString& sql) {
    auto parts = DatabaseErrorText::FromConnection(connection, sql);
    ErrorCode = parts.errorCode;
    ErrorMessage = parts.errorMessage;
    setMessage(parts.message);
}

DatabaseException::DatabaseException(const QString& message, const QString& sql)
    : RuntimeException(DatabaseErrorText::FromMessage(message, sql)) {
}

RecordSet SQLSelectRaiseOnError(Database& connection, const QString& sql, const QVariantList& values) {
    RecordSet rs = connection.SQLSelect(sql, values);
    if (connection.Error())
        throw DatabaseException(connection.ErrorMessage(), sql);
    return rs;
}

} // namespace PXR_Database
