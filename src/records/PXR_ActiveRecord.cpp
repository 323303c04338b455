#include "records/PXR_ActiveRecord.h"

#include "core/RuntimeException.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/SQLiteDatabase.h"

namespace PXR_ActiveRecord {

void Connect(std::shared_ptr<Database> connection) {
    Connect(&Base::StaticType(), std::move(connection));
}

void Connect(const RecordType* recordType, std::shared_ptr<Database> connection) {
    checked(recordType, "record type");
    checked(connection.get(), "connection");
    auto adapter = CreateDatabaseAdapter(std::move(connection));
    GetContext().ConnectionAdapter_Set(recordType, std::move(adapter));
}

std::shared_ptr<DatabaseAdapter> CreateDatabaseAdapter(std::shared_ptr<Database> connection) {
    checked(connection.get(), "connection");
    if (std::dynamic_pointer_cast<SQLiteDatabase>(connection))
        return std::make_shared<SQLiteDatabaseAdapter>(std::move(connection));
    throw UnsupportedOperationException(QStringLiteral("Unsupported database type: ") +
                                        connection->className());
}

void Table(Database& connection, const QString& tableName, const RecordType& recordType,
           const QList<FieldOpt>& options) {
    auto info = MapTableInfo(connection, tableName, recordType, options, false);
    GetContext().TableInfo_Set(&recordType, std::move(info));
}

namespace {

// This thread's last lookup. Loading asks for the same class's table information once per
// row, and the registry's lock and name hashing cost more than reading the row's numbers.
// Record types are statics that live as long as the program, so their addresses identify them;
// there is one registry, so the generation alone tells whether the lookup still holds.
struct LastTableInfo {
    const RecordType* type = nullptr;
    quint64 generation = 0;
    std::shared_ptr<const P::TableInfo> info;
};
thread_local LastTableInfo lastTableInfo;

} // namespace

std::shared_ptr<const P::TableInfo> GetTableInfo(const RecordType& recordType) {
    P::Context& context = GetContext();
    // Read before the lookup, so that a registration made meanwhile makes the result stale.
    const quint64 generation = context.TableInfo_Generation();
    LastTableInfo& last = lastTableInfo;
    if (last.type == &recordType && last.generation == generation)
        return last.info;
    if (auto info = context.TableInfo_Get(&recordType)) {
        last = LastTableInfo{&recordType, generation, info};
        return info;
    }
    if (auto adapter = context.ConnectionAdapter_Get(&recordType)) {
        const QString tableName = FindMatchingTable(*adapter, recordType.Name());
        if (!tableName.isEmpty()) {
            Table(*checked(adapter->Db(), "connection"), tableName, recordType);
            if (auto info = context.TableInfo_Get(&recordType))
                return info;
        }
    }
    throw RuntimeException(QStringLiteral("Class does not have a table registered for it: ") +
                           recordType.FullName());
}

QString FindMatchingTable(DatabaseAdapter& adapter, const QString& className) {
    QStringList candidates = {className, QStringLiteral("tbl") + className};
    if (className.size() > 3 && className.left(3).compare(QLatin1String("cls"), Qt::CaseInsensitive) == 0) {
        const QChar fourth = className.at(3);
        if (fourth >= QLatin1Char('A') && fourth <= QLatin1Char('Z')) {
            const QString rest = className.mid(3);
            candidates << rest << QStringLiteral("tbl") + rest;
        }
    }
    for (const QString& candidate : candidates)
        if (adapter.HasTable(candidate))
            return candidate;
    return QString();
}

} // namespace PXR_ActiveRecord
