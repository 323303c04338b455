#include "datafile/clsActiveRecord.h"

#include "datafile/gDataFile.h"

namespace gDataFile {

clsActiveRecord::clsActiveRecord() : mDb(gDB()) {
}

Database* clsActiveRecord::Db() const {
    return mDb.get();
}

qint64 clsActiveRecord::GetLastInsertID() const {
    return mDb ? mDb->LastRowID() : 0;
}

} // namespace gDataFile
