/*
 * Fills a DatabaseException's message through DatabaseErrorText, either from a connection, which
 * also supplies the error code and its text, or from a message the caller gives.
 */
#include "records/PXR_ActiveRecord_Exceptions.h"

#include "records/PXR_Database.h"

namespace PXR_ActiveRecord {

DatabaseException::DatabaseException(const Database& connection, const QString& sql) {
    auto parts = DatabaseErrorText::FromConnection(connection, sql);
    ErrorCode = parts.errorCode;
    ErrorMessage = parts.errorMessage;
    setMessage(parts.message);
}

DatabaseException::DatabaseException(const QString& message, const QString& sql)
    : RuntimeException(DatabaseErrorText::FromMessage(message, sql)) {
}

} // namespace PXR_ActiveRecord
