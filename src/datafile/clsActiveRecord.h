#pragma once

#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_RecordType.h"
#include "records/SQLiteDatabase.h"

#include <memory>

namespace gDataFile {

// Base of every table class of the data file. A record keeps the connection that was
// current when it was made, so a record made before the file was opened again still
// answers for (and keeps open) the earlier connection; the record layer's loads and saves
// go through the connection of the last opening.
class clsActiveRecord : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsActiveRecord, "gDataFile.clsActiveRecord", PXR_ActiveRecord::Base)
public:
    clsActiveRecord();

    // The record's own connection; null for a record made before the first opening.
    SQLiteDatabase* Db() const override;
    // The row id of the last insert on the record's connection. Raises NilObjectException
    // for a record made before the first opening.
    qint64 GetLastInsertID() const;

private:
    std::shared_ptr<SQLiteDatabase> m_db;
};

} // namespace gDataFile
