#include "records/PXR_Database.h"

#include "records/Database.h"

DatabaseExceptionBase::DatabaseExceptionBase(const Database& connection, const QString& sql) {
    QString message;
    if (connection.Error()) {
        ErrorCode = connection.ErrorCode();
        ErrorMessage = connection.ErrorMessage();
        message = QString::number(ErrorCode) + QStringLiteral(": ") + ErrorMessage;
    } else {
        ErrorMessage = QStringLiteral("Unknown error");
    }
    if (!sql.isEmpty())
        message += QStringLiteral("\r\n   ") + sql;
    setMessage(message);
}

DatabaseExceptionBase::DatabaseExceptionBase(const QString& message, const QString& sql)
    : RuntimeException(sql.isEmpty() ? message : message + QStringLiteral("\r\n      ") + sql) {
}

namespace PXR_Database {

RecordSet SQLSelectRaiseOnError(Database& connection, const QString& sql, const QVariantList& values) {
    RecordSet rs = connection.SQLSelect(sql, values);
    if (connection.Error())
        throw DatabaseException(connection.ErrorMessage(), sql);
    return rs;
}

} // namespace PXR_Database
