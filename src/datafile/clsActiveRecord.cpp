/*
 * Takes the shared pointer from gDB() once, at construction; Db hands it out even when null, while
 * GetLastInsertID passes it through checked first.
 */
#include "datafile/clsActiveRecord.h"

#include "datafile/gDataFile.h"

#include "core/RuntimeException.h"
#include "records/SQLiteDatabase.h"

namespace gDataFile {

clsActiveRecord::clsActiveRecord() : m_db(gDB()) {
}

SQLiteDatabase* clsActiveRecord::Db() const {
    return m_db.get();
}

qint64 clsActiveRecord::GetLastInsertID() const {
    return checked(m_db.get(), "clsActiveRecord.m_db")->LastRowID();
}

} // namespace gDataFile
