#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

void DataFileFixture::SetUp() {
    ASSERT_TRUE(gDataFile::dbOpen());
}

SQLiteDatabase& DataFileFixture::db() {
    return *gDataFile::gDB();
}
