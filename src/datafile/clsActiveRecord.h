#pragma once

#include "records/PXR_ActiveRecord_Base.h"
#include "records/SQLiteDatabase.h"

#include <memory>

namespace gDataFile {

// Base of every table class: a record keeps the connection that was current when it was
// made, so a later re-open does not move it to another file half-way.
class clsActiveRecord : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsActiveRecord, "gDataFile.clsActiveRecord", PXR_ActiveRecord::Base)
public:
    clsActiveRecord();
    Database* Db() const override;
    virtual qint64 GetLastInsertID() const;

private:
    std::shared_ptr<SQLiteDatabase> mDb;
};

} // namespace gDataFile
