/*
 * Ties each record to the open data file: a record takes the connection that is current when it is
 * constructed and reads its last insert id from that one.
 */
#include "DataFileFixture.h"

#include "datafile/clsActiveRecord.h"
#include "datafile/clsT_SysVar.h"
#include "datafile/gDataFile.h"

#include "core/RuntimeException.h"

namespace {

using ActiveRecordTest = DataFileFixture;

TEST_F(ActiveRecordTest, RecordHoldsTheConnectionCurrentAtItsMaking) {
    gDataFile::clsT_SysVar record;
    EXPECT_EQ(record.Db(), gDataFile::gDB().get());
}

TEST_F(ActiveRecordTest, LastInsertIdIsThatOfTheRecordsConnection) {
    gDataFile::clsT_SysVar record;
    record.sVarName = QStringLiteral("n");
    record.Save();
    EXPECT_EQ(record.GetLastInsertID(), record.isysvar_id);
    // A new data file already holds one t_sysvar row, so this one gets id 2.
    EXPECT_EQ(record.isysvar_id, 2);
}

TEST(ActiveRecordClosed, RecordMadeBeforeAnyOpenHasNoConnection) {
    gDataFile::ResetForTesting();
    gDataFile::clsT_SysVar record;
    EXPECT_EQ(record.Db(), nullptr);
    EXPECT_THROW(record.GetLastInsertID(), NilObjectException);
}

} // namespace
