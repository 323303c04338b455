#pragma once

#include "records/PXR_ActiveRecord_RecordType.h"
#include "records/SavedValues.h"

#include <memory>
#include <optional>

class Database;
class RecordSet;

namespace PXR_ActiveRecord {

class DatabaseAdapter;
class ValidationErrors;
namespace P {
class TableInfo;
}

// Base of every record class: one instance is one row of the table its class is
// registered with. It keeps the values last read from or written to the row, to tell
// whether it was modified. Record classes declare themselves with PXR_ACTIVE_RECORD and
// their fields with DeclareFields; a class that fills itself from a record set calls
// ReadRecord from its own constructor.
class Base {
public:
    using PXR_Parent = void;

    Base();
    virtual ~Base();

    static const RecordType& StaticType();
    virtual const RecordType& Type() const { return StaticType(); }

    // A new record of the same class with the same values but the key; null (and an
    // assertion) when the class has no parameterless constructor.
    virtual std::unique_ptr<Base> Clone() const;
    virtual Database* Db() const;
    virtual void Delete();
    virtual QString GetTableName() const;
    virtual qint64 ID() const;
    virtual void ID(qint64 value);
    virtual bool IsModified() const;
    // A record is new until it is read from a row or written to one; one that was is saved by
    // the key it was read with, whatever that key is (another program may have written 0 or
    // less).
    virtual bool IsNew() const;
    // Reads the row with that key; false, and nothing changed, when there is none or it cannot
    // be read (see ReadReadable).
    virtual bool Load(qint64 key);
    // Fills the record from the record set's current row, as ReadRecord does, unless the row
    // holds a value its column cannot hold (see UnreadableRows.h): then the record is left as
    // it was, the row noted to be said at the next UnreadableRows::Tell, and false returned. A
    // row already met so in this run is not read again.
    bool ReadReadable(const RecordSet& recordSet);
    // -1, 0 or 1; nil gives 1, two new records are never equal.
    virtual int Operator_Compare(const Base* other) const;
    // Inserts a new record or updates a modified stored one, with its events, inside a
    // transaction level. Raises the failure; the record is then as it was before.
    virtual void Save();
    // Raises the ValidateEvent; true when the collection holds no message afterwards.
    virtual bool Validate(ValidationErrors* errors);

    // The key and the saved values: what a save changes besides the row. A caller whose
    // enclosing transaction is rolled back after the record's own save succeeded puts them
    // back, so that the record is written again by the next save.
    struct Snapshot {
        QVariant key;
        std::optional<SavedValues> saved;
    };
    Snapshot TakeSnapshot() const;
    void Restore(const Snapshot& snapshot);

    // The saved values; null until the first read or write.
    const SavedValues* SavedPropertyValues() const;

    friend bool operator==(const Base& a, const Base& b) { return a.Operator_Compare(&b) == 0; }
    friend bool operator<(const Base& a, const Base& b) { return a.Operator_Compare(&b) < 0; }

protected:
    std::shared_ptr<DatabaseAdapter> GetDatabaseAdapter() const;
    // Fills the mapped properties from the record set's current row.
    virtual void ReadRecord(const RecordSet& recordSet);

    // Events; each does nothing unless the record class handles it.
    virtual void AfterCreate() {}
    virtual void AfterDelete() {}
    virtual void AfterSave() {}
    virtual void AfterUpdate() {}
    virtual void BeforeCreate() {}
    virtual void BeforeDelete() {}
    virtual void BeforeSave() {}
    virtual void BeforeUpdate() {}
    virtual void ValidateEvent(ValidationErrors* errors) {}

private:
    bool IsRecordModified() const;
    // The path of the file the record's rows are in; empty when its connection has none.
    QString FilePath() const;
    void ReadRecordInto(const RecordSet& recordSet, std::shared_ptr<const P::TableInfo> tableInfo,
                        std::optional<SavedValues>& saved);
    void SaveInTransaction(DatabaseAdapter& adapter);
    bool SaveInStatementLevel(DatabaseAdapter& adapter);
    std::shared_ptr<const P::TableInfo> TableInfo() const;

    std::optional<SavedValues> m_dictSavedPropertyValue;
};

} // namespace PXR_ActiveRecord
