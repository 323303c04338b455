#pragma once

// Registration of record classes with their connection and tables.

#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_TableInfo.h"

#include <QList>

#include <memory>

class Database;

namespace PXR_ActiveRecord {

// Registers an adapter for the connection under PXR_ActiveRecord.Base (every record
// class then uses it) or under the given record type.
void Connect(std::shared_ptr<Database> connection);
void Connect(const RecordType* recordType, std::shared_ptr<Database> connection);
// An SQLite adapter; any other connection raises UnsupportedOperationException.
std::shared_ptr<DatabaseAdapter> CreateDatabaseAdapter(std::shared_ptr<Database> connection);
// Maps the table's columns onto the record class's declared properties and registers it.
void Table(Database& connection, const QString& tableName, const RecordType& recordType,
           const QList<FieldOpt>& options = {});
// The class's table information, registering it on the fly under a table named after it.
std::shared_ptr<const P::TableInfo> GetTableInfo(const RecordType& recordType);
QString FindMatchingTable(DatabaseAdapter& adapter, const QString& className);

} // namespace PXR_ActiveRecord
