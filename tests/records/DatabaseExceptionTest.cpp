/*
 * Checks what the two DatabaseException classes report when built from a connection and when built
 * from a text, and when SQLSelectRaiseOnError throws one. One template runs the same checks for
 * both classes against the fixture's database. The connection form takes its code and text from
 * the last statement, so each construction depends on the SQL that ran just before it.
 */
#include "RecordsFixture.h"

#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_Database.h"

namespace {

class DatabaseExceptionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<SQLiteDatabase> db = SQLiteDatabase::Open(dir.filePath("e.sqlite"));
};

// Both exception classes build their messages the same way.
template <class E> void checkMessageForms(SQLiteDatabase& db) {
    // Not valid SQL, so it leaves error code 1 on the connection for the constructors below to
    // pick up.
    db.SQLExecute("x");
    ASSERT_TRUE(db.Error());
    E fromConnection(db, "x");
    EXPECT_EQ(fromConnection.Message(), "1: near \"x\": syntax error\r\n   x");
    EXPECT_EQ(fromConnection.ErrorCode, 1);
    EXPECT_EQ(fromConnection.ErrorMessage, "near \"x\": syntax error");

    E noSql(db, "");
    EXPECT_EQ(noSql.Message(), "1: near \"x\": syntax error");

    // A statement that succeeds resets the error state. Without an error the message holds only
    // the SQL part, and with empty SQL nothing at all.
    db.SQLExecute("SELECT 1");
    ASSERT_FALSE(db.Error());
    E clean(db, "");
    EXPECT_EQ(clean.Message(), "");
    EXPECT_EQ(clean.ErrorCode, 0);
    EXPECT_EQ(clean.ErrorMessage, "Unknown error");
    EXPECT_EQ(E(db, "S").Message(), "\r\n   S");

    // The text form has no connection to ask, so the code stays 0 and ErrorMessage stays empty. It
    // indents the SQL by six spaces, the connection form by three.
    E given("", "S");
    EXPECT_EQ(given.Message(), "\r\n      S");
    EXPECT_EQ(given.ErrorCode, 0);
    EXPECT_EQ(given.ErrorMessage, "");
    EXPECT_EQ(E("boom", "").Message(), "boom");
    EXPECT_EQ(E("boom", "S").Message(), "boom\r\n      S");
}

TEST_F(DatabaseExceptionTest, MessageFormsOfBothClasses) {
    checkMessageForms<PXR_Database::DatabaseException>(*db);
    checkMessageForms<PXR_ActiveRecord::DatabaseException>(*db);
}

TEST_F(DatabaseExceptionTest, ClassNamesAndNoCrossCatching) {
    EXPECT_EQ(PXR_Database::DatabaseException("m", "").className(), "PXR_Database.DatabaseException");
    EXPECT_EQ(PXR_ActiveRecord::DatabaseException("m", "").className(), "PXR_ActiveRecord.DatabaseException");
    EXPECT_EQ(PXR_ActiveRecord::ActiveRecordException("m").className(),
              "PXR_ActiveRecord.ActiveRecordException");
    EXPECT_EQ(PXR_ActiveRecord::ActiveRecordException("m").Message(), "m");
    static_assert(!std::is_base_of_v<PXR_Database::DatabaseException, PXR_ActiveRecord::DatabaseException>);
    static_assert(!std::is_base_of_v<PXR_ActiveRecord::DatabaseException, PXR_Database::DatabaseException>);
    static_assert(std::is_base_of_v<RuntimeException, PXR_ActiveRecord::ActiveRecordException>);
}

TEST_F(DatabaseExceptionTest, SQLSelectRaiseOnError) {
    try {
        PXR_Database::SQLSelectRaiseOnError(*db, "SELECT * FROM missing WHERE a=?", {42});
        FAIL() << "no exception";
    } catch (const PXR_Database::DatabaseException& e) {
        // Six spaces and code 0 show that the text form was used here, although a connection was
        // at hand.
        EXPECT_EQ(e.Message(), "no such table: missing\r\n      SELECT * FROM missing WHERE a=?");
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_EQ(e.ErrorMessage, "");
    }
    RecordSet empty = PXR_Database::SQLSelectRaiseOnError(*db, "SELECT 1 WHERE 0");
    EXPECT_TRUE(empty.AfterLastRow());
    // Values bind in order and columns count from 1, so 41 + 1 is read as column 1.
    RecordSet one = PXR_Database::SQLSelectRaiseOnError(*db, "SELECT ? + 1", {41});
    EXPECT_EQ(one.IntegerValue(1), 42);
}

} // namespace
