#pragma once

#include <QHash>
#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace PXR_ActiveRecord {

class DatabaseAdapter;
class RecordType;

namespace P {

class TableInfo;

// Holds an exclusive lock on a section for its lifetime.
class ScopedLock {
public:
    // Raises ActiveRecordException "Lock is set to Nil" for no section.
    explicit ScopedLock(QReadWriteLock* section);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    QReadWriteLock* m_cs;
};

// The process-wide registry: the adapter that serves each record class and the table
// information of each. Any thread may read it while another registers, so every access
// takes the section (shared for reading). Qt's lock lets a waiting registration go before
// new readers, so a stream of lookups cannot starve it.
class Context {
public:
    qint64 ConnectionAdapter_Count() const;
    // The adapter of the type or, failing that, of its nearest base class that has one.
    std::shared_ptr<DatabaseAdapter> ConnectionAdapter_Get(const RecordType* recordType) const;
    void ConnectionAdapter_Remove(const RecordType* recordType);
    void ConnectionAdapter_Set(const RecordType* recordType, std::shared_ptr<DatabaseAdapter> adapter);
    // The table information of exactly this type; base classes are not consulted.
    std::shared_ptr<const TableInfo> TableInfo_Get(const RecordType* recordType) const;
    std::vector<std::shared_ptr<const TableInfo>> TableInfo_List() const;
    void TableInfo_Set(const RecordType* recordType, std::shared_ptr<const TableInfo> tableInfo);
    // Counts the registrations of table information: a lookup made while it had a given
    // count still holds as long as the count is unchanged.
    quint64 TableInfo_Generation() const { return m_tableInfoGeneration.load(std::memory_order_acquire); }
    // The same for the adapters: counts their settings and removals.
    quint64 ConnectionAdapter_Generation() const {
        return m_adapterGeneration.load(std::memory_order_acquire);
    }

private:
    void CheckRecordType(const RecordType* recordType) const;

    mutable QReadWriteLock m_cs;
    QHash<QString, std::shared_ptr<DatabaseAdapter>> m_dictTypeDb;
    QHash<QString, std::shared_ptr<const TableInfo>> m_dictTypeTableInfo;
    std::atomic<quint64> m_tableInfoGeneration = 0;
    std::atomic<quint64> m_adapterGeneration = 0;
};

} // namespace P

P::Context& GetContext();

// Transaction levels on the adapter registered for PXR_ActiveRecord.Base; raise
// NilObjectException when the record layer was never connected.
void BeginTransaction();
void CommitTransaction();
void RollbackTransaction();

} // namespace PXR_ActiveRecord
