// Loading, saving, deleting and validating a record.

#include "core/RuntimeException.h"
#include "records/PXR_ActiveRecord.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_ActiveRecord_TableInfo.h"
#include "records/PXR_ActiveRecord_ValidationErrors.h"
#include "records/UnreadableRows.h"

#include <typeinfo>

namespace PXR_ActiveRecord {

bool Base::Load(qint64 key) {
    auto adapter = GetDatabaseAdapter();
    bool read = false;
    {
        RecordSet rs = checked(adapter.get(), "database adapter")->SelectRecord(*this, key);
        read = !rs.AfterLastRow() && ReadReadable(rs);
    }
    // Said once the statement is done, so that the log's row is not written under it.
    UnreadableRows::Tell();
    return read;
}

Base::Snapshot Base::TakeSnapshot() const {
    Snapshot snapshot;
    const auto info = TableInfo();
    if (info->piPrimaryKey)
        snapshot.key = info->piPrimaryKey->Value(*this);
    snapshot.saved = m_dictSavedPropertyValue;
    return snapshot;
}

void Base::Restore(const Snapshot& snapshot) {
    const auto info = TableInfo();
    if (info->piPrimaryKey)
        info->piPrimaryKey->SetValue(*this, snapshot.key);
    m_dictSavedPropertyValue = snapshot.saved;
}

void Base::SaveInTransaction(DatabaseAdapter& adapter) {
    BeforeSave();
    // Tested after BeforeSave: a handler that sets the key decides the path.
    if (IsNew()) {
        BeforeCreate();
        ID(adapter.InsertRecord(*this, m_dictSavedPropertyValue));
        AfterSave();
        AfterCreate();
    } else {
        BeforeUpdate();
        if (IsRecordModified())
            adapter.UpdateRecord(*this, m_dictSavedPropertyValue);
        AfterSave();
        AfterUpdate();
    }
}

// Inside the caller's transaction, a record whose class handles no event saves in a level
// that holds its one statement: a savepoint around it would cost as much again as the
// statement itself and change nothing, since SQLite undoes a failed statement by itself.
bool Base::SaveInStatementLevel(DatabaseAdapter& adapter) {
    // Another adapter class may open its levels otherwise; it gets the usual calls.
    if (typeid(adapter) != typeid(SQLiteDatabaseAdapter) || !Type().SavesAlone(*this))
        return false;
    auto& sqlite = static_cast<SQLiteDatabaseAdapter&>(adapter);
    if (!sqlite.BeginStatementLevel(*TableInfo()))
        return false;
    std::optional<Snapshot> before;
    try {
        before = TakeSnapshot();
        SaveInTransaction(adapter);
    } catch (...) {
        sqlite.EndStatementLevel(true);
        if (before)
            Restore(*before);
        throw;
    }
    sqlite.EndStatementLevel(false);
    return true;
}

void Base::Save() {
    auto adapter = GetDatabaseAdapter();
    if (SaveInStatementLevel(*checked(adapter.get(), "database adapter")))
        return;
    adapter->BeginTransaction();
    // A failed save leaves the record as it was, key and saved values included, so it
    // is not taken for stored (or for unmodified) when its row was rolled back.
    std::optional<Snapshot> before;
    try {
        before = TakeSnapshot();
        SaveInTransaction(*adapter);
    } catch (...) {
        adapter->RollbackTransaction();
        if (before)
            Restore(*before);
        throw;
    }
    try {
        adapter->CommitTransaction();
    } catch (...) {
        Restore(*before);
        throw;
    }
}

void Base::Delete() {
    if (IsNew())
        return;
    auto adapter = GetDatabaseAdapter();
    checked(adapter.get(), "database adapter")->BeginTransaction();
    try {
        BeforeDelete();
        adapter->DeleteRecord(*this);
        AfterDelete();
    } catch (...) {
        adapter->RollbackTransaction();
        throw;
    }
    adapter->CommitTransaction();
}

bool Base::Validate(ValidationErrors* errors) {
    ValidateEvent(errors);
    return checked(errors, "validation errors")->ErrorCount() == 0;
}

} // namespace PXR_ActiveRecord
