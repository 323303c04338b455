/*
 * Keeps two hash maps keyed by a record type's full name, one to database adapters and one to
 * table information, behind a single read-write lock. Each change also raises that map's
 * generation counter, which callers compare to tell whether a result they cached still holds. The
 * free transaction functions at the end look up the adapter registered for the base record class
 * and forward to it.
 */
#include "records/PXR_ActiveRecord_Context.h"

#include "core/RuntimeException.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_ActiveRecord_TableInfo.h"

namespace PXR_ActiveRecord {

namespace P {

ScopedLock::ScopedLock(QReadWriteLock* section) : m_cs(section) {
    // Throwing here means the destructor never runs, so it can unlock without testing for null.
    if (!m_cs)
        throw ActiveRecordException(QStringLiteral("Lock is set to Nil"));
    m_cs->lockForWrite();
}

ScopedLock::~ScopedLock() {
    m_cs->unlock();
}

void Context::CheckRecordType(const RecordType* recordType) const {
    checked(recordType, "record type");
    if (!recordType->IsSubclassOf(Base::StaticType()))
        throw ActiveRecordException(
            QStringLiteral("Invalid type. Expected a subclass of PXR_ActiveRecord.Base"));
}

qint64 Context::ConnectionAdapter_Count() const {
    QReadLocker lock(&m_cs);
    return m_dictTypeDb.size();
}

std::shared_ptr<DatabaseAdapter> Context::ConnectionAdapter_Get(const RecordType* recordType) const {
    QReadLocker lock(&m_cs);
    // With an adapter set only for Base, a class two levels below it misses twice and matches on
    // the third name. A null type skips the loop and gives null.
    for (const RecordType* type = recordType; type; type = type->BaseType()) {
        auto it = m_dictTypeDb.constFind(type->FullName());
        if (it != m_dictTypeDb.cend())
            return *it;
    }
    return nullptr;
}

void Context::ConnectionAdapter_Remove(const RecordType* recordType) {
    CheckRecordType(recordType);
    ScopedLock lock(&m_cs);
    // The type is not left without an adapter if a base class has one: later lookups fall through
    // to that.
    m_dictTypeDb.remove(recordType->FullName());
    // Raised under the write lock: raised before it, a reader could pair the new count with the
    // old adapter and keep it.
    m_adapterGeneration.fetch_add(1, std::memory_order_release);
}

void Context::ConnectionAdapter_Set(const RecordType* recordType, std::shared_ptr<DatabaseAdapter> adapter) {
    checked(recordType, "record type");
    checked(adapter.get(), "database adapter");
    CheckRecordType(recordType);
    ScopedLock lock(&m_cs);
    // Replaces an earlier adapter of the same name; callers still holding that one keep it alive.
    m_dictTypeDb.insert(recordType->FullName(), std::move(adapter));
    m_adapterGeneration.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<const TableInfo> Context::TableInfo_Get(const RecordType* recordType) const {
    checked(recordType, "record type");
    QReadLocker lock(&m_cs);
    auto it = m_dictTypeTableInfo.constFind(recordType->FullName());
    return it != m_dictTypeTableInfo.cend() ? *it : nullptr;
}

std::vector<std::shared_ptr<const TableInfo>> Context::TableInfo_List() const {
    QReadLocker lock(&m_cs);
    std::vector<std::shared_ptr<const TableInfo>> list;
    list.reserve(m_dictTypeTableInfo.size());
    for (const auto& info : m_dictTypeTableInfo)
        list.push_back(info);
    return list;
}

void Context::TableInfo_Set(const RecordType* recordType, std::shared_ptr<const TableInfo> tableInfo) {
    checked(recordType, "record type");
    ScopedLock lock(&m_cs);
    m_dictTypeTableInfo.insert(recordType->FullName(), std::move(tableInfo));
    m_tableInfoGeneration.fetch_add(1, std::memory_order_release);
}

} // namespace P

P::Context& GetContext() {
    static P::Context context;
    return context;
}

namespace {
std::shared_ptr<DatabaseAdapter> baseAdapter() {
    // Looked up afresh on each call, so the registration must stay the same between a begin and
    // its commit or rollback.
    auto adapter = GetContext().ConnectionAdapter_Get(&Base::StaticType());
    checked(adapter.get(), "database adapter");
    return adapter;
}
} // namespace

void BeginTransaction() {
    baseAdapter()->BeginTransaction();
}

void CommitTransaction() {
    baseAdapter()->CommitTransaction();
}

void RollbackTransaction() {
    baseAdapter()->RollbackTransaction();
}

} // namespace PXR_ActiveRecord
