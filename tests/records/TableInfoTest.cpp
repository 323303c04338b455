/*
 * Checks how the columns of a database table are matched to the declared properties of a record
 * class, and which types each match receives. Most cases register a class through Table or
 * MapTableInfo and then read the stored description with GetTableInfo. The rest call the helpers
 * beneath that mapping directly: the prefix search, the type tables and the readers of schema
 * rows. Where registration is expected to complain, an AssertLog collects the assertion texts for
 * comparison.
 */
#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_TableInfo.h"
#include "records/SQLiteDatabase.h"

using namespace PXR_ActiveRecord;

namespace {

using TableInfoTest = RecordsTest;

TEST_F(TableInfoTest, LogTableMapsEveryColumnWithItsTypes) {
    auto info = GetTableInfo(clsT_Log::StaticType());
    EXPECT_EQ(info->sTableName, "t_Log");
    EXPECT_EQ(info->sPrimaryKey, "log_id");
    ASSERT_NE(info->piPrimaryKey, nullptr);
    EXPECT_EQ(info->piPrimaryKey->Name(), "ilog_id");
    EXPECT_EQ(info->tyClass, &clsT_Log::StaticType());
    struct Expected {
        const char* column;
        const char* property;
        DbType type;
        qint64 bind;
        bool key;
    };
    // The rows stand in column order because the loop compares by index. The expected bind value
    // follows from the type: logdate, a Timestamp, binds as 3 just like the Text columns, while
    // the Boolean isTest binds as 100.
    const Expected expected[] = {
        {"log_id", "ilog_id", DbType::Integer, 1, true},
        {"logdate", "dtmLogDate", DbType::Timestamp, 3, false},
        {"logmessage", "sLogMessage", DbType::Text, 3, false},
        {"location", "sLocation", DbType::Text, 3, false},
        {"isTest", "bIsTest", DbType::Boolean, 100, false},
    };
    // Stops here on a different size, since the loop would otherwise index past the end of
    // aroField.
    ASSERT_EQ(info->aroField.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const P::FieldInfo& field = info->aroField[i];
        SCOPED_TRACE(expected[i].column);
        EXPECT_EQ(field.sFieldName, expected[i].column);
        EXPECT_EQ(field.piFieldProperty->Name(), expected[i].property);
        EXPECT_EQ(field.enFieldType(), expected[i].type);
        EXPECT_EQ(field.iDbType, expected[i].bind);
        EXPECT_EQ(field.bPrimaryKey, expected[i].key);
        EXPECT_EQ(field.IsKey(), expected[i].key);
    }
}

// A property fits when a listed prefix followed by the column name spells its name. The split made
// in the declaration does not matter: m_idcode is declared as "m_id" plus "code", yet the column
// idcode reaches it through "m_".
TEST(FindFieldProperty, PrefixMustBeOneOfTheListAndFirstDeclaredWins) {
    const RecordType& type = clsT_Props::StaticType();
    const struct {
        const char* column;
        const char* property; // "" = none
    } cases[] = {
        {"plain", ""},                               // empty prefix never qualifies
        {"other", ""},                               // "x" is not a prefix of the list
        {"code", "m_idcode"},                        // both "m_id" and "m_" qualify; the first declared wins
        {"idcode", "m_idcode"}, {"UPPER", "SUpper"}, // letter case of neither side matters
        {"missing", ""},
    };
    for (const auto& c : cases) {
        const PropertyInfo* found = FindFieldProperty(type, c.column);
        // A null QString equals an empty one, so a search without result matches the "" rows of
        // the list.
        EXPECT_EQ(found ? found->Name() : QString(), QString::fromLatin1(c.property)) << c.column;
    }
}

// Two steps are checked in a chain, from schema code to DbType and from that DbType to the bind
// value. Several codes share a type, so the first step cannot be reversed: 0, 1, 3, 4, 11 and 15
// all give Integer.
TEST(DbTypeMapping, SchemaCodesAndSQLiteBindTypes) {
    const struct {
        qint64 code;
        DbType type;
        qint64 bind;
    } cases[] = {
        {0, DbType::Integer, 1},    {1, DbType::Integer, 1},    {2, DbType::SmallInt, 1},
        {3, DbType::Integer, 1},    {4, DbType::Integer, 1},    {5, DbType::Text, 3},
        {6, DbType::Float, 2},      {7, DbType::Double, 2},     {8, DbType::Date, 3},
        {9, DbType::Time, 3},       {10, DbType::Timestamp, 3}, {11, DbType::Integer, 1},
        {12, DbType::Boolean, 100}, {13, DbType::Decimal, 101}, {14, DbType::Binary, 4},
        {15, DbType::Integer, 1},   {19, DbType::Int64, 101},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DbTypeFromSchemaCode(c.code), c.type) << c.code;
        EXPECT_EQ(SQLiteBindType(c.type), c.bind) << c.code;
    }
}

// Letter case and a length in parentheses do not affect the result: "int" gives 3 like "INTEGER",
// and "VARCHAR(40)" gives 5. An empty or unknown declaration also gives 5, which
// DbTypeFromSchemaCode turns into Text.
TEST(SQLiteFieldTypes, DeclaredTypesGiveSchemaCodes) {
    const struct {
        const char* declared;
        int code;
    } cases[] = {
        {"DATETIME", 10},     {"timestamp", 10}, {"DATE", 8},     {"TIME", 9},
        {"BOOLEAN", 12},      {"INTEGER", 3},    {"int", 3},      {"BIGINT", 19},
        {"SMALLINT", 2},      {"DOUBLE", 7},     {"REAL", 7},     {"FLOAT", 6},
        {"NUMERIC(10,2)", 7}, {"BLOB", 14},      {"TEXT", 5},     {"VARCHAR(40)", 5},
        {"CHAR(2)", 5},       {"", 5},           {"whatever", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLiteDatabase::FieldTypeCode(QString::fromLatin1(c.declared)), c.code) << c.declared;
}

TEST_F(TableInfoTest, UnmappedColumnIsNamedInTheAssertionAndLeftOut) {
    db->SQLExecute("CREATE TABLE t_extra (extra_id INTEGER PRIMARY KEY, covered TEXT, orphan TEXT)");
    // The log is created before Table runs because the assertion comes during registration.
    AssertLog log;
    Table(*db, "t_extra", clsT_Partial::StaticType());
    EXPECT_EQ(log.messages(), QStringList{"No property for field gTest.clsT_Partial.orphan"});
    auto info = GetTableInfo(clsT_Partial::StaticType());
    ASSERT_EQ(info->aroField.size(), 2u);
    EXPECT_EQ(info->ColumnNames, QStringList({"extra_id", "covered"}));
}

TEST_F(TableInfoTest, ExcludedColumnIsLeftOutSilently) {
    db->SQLExecute("CREATE TABLE t_extra (extra_id INTEGER PRIMARY KEY, covered TEXT, orphan TEXT)");
    AssertLog log;
    // Option names are matched without regard to letter case, so ORPHAN takes out the column
    // orphan, which would otherwise raise the assertion of the previous case.
    Table(*db, "t_extra", clsT_Partial::StaticType(),
          {FieldOpt{"ORPHAN", true}, FieldOpt{"covered", true}, FieldOpt{"covered", false}});
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('|').toStdString();
    // The last option for a column decides: "covered" stays mapped.
    EXPECT_EQ(GetTableInfo(clsT_Partial::StaticType())->ColumnNames, QStringList({"extra_id", "covered"}));
}

TEST_F(TableInfoTest, MissingTableAndMissingKeyAreAssertedAndRegistrationGoesOn) {
    AssertLog log;
    Table(*db, "t_none", clsT_Partial::StaticType());
    // The order counts: the missing table is reported first, and as no columns were read there is
    // no key either, which brings the second message.
    EXPECT_EQ(log.messages(),
              QStringList({"Table not found: t_none", "The table needs to have a primary key"}));
    auto info = GetTableInfo(clsT_Partial::StaticType());
    EXPECT_TRUE(info->aroField.empty());
    EXPECT_EQ(info->sTableName, "t_none");
    EXPECT_EQ(info->piPrimaryKey, nullptr);
}

// Each key column keeps its own bPrimaryKey flag, but sPrimaryKey has room for one name. With
// (extra_id, covered) the second overwrites the first.
TEST_F(TableInfoTest, TwoKeyColumnsKeepTheLaterAsKey) {
    db->SQLExecute("CREATE TABLE t_extra (extra_id INTEGER, covered TEXT, PRIMARY KEY (extra_id, covered))");
    Table(*db, "t_extra", clsT_Partial::StaticType());
    auto info = GetTableInfo(clsT_Partial::StaticType());
    ASSERT_EQ(info->aroField.size(), 2u);
    EXPECT_TRUE(info->aroField[0].bPrimaryKey);
    EXPECT_TRUE(info->aroField[1].bPrimaryKey);
    EXPECT_EQ(info->sPrimaryKey, "covered");
}

TEST_F(TableInfoTest, ForeignConnectionLeavesBindTypesUnset) {
    OtherDatabase other;
    // The schema still comes from the SQLite connection passed to MapTableInfo, while the adapter
    // in the context now leads to a connection of another class. That is enough to leave iDbType
    // at 0.
    GetContext().ConnectionAdapter_Set(&Base::StaticType(), std::make_shared<PlainAdapter>(&other));
    auto info = MapTableInfo(*db, "t_log", clsT_Log::StaticType(), {}, false);
    ASSERT_EQ(info->aroField.size(), 5u);
    for (const auto& field : info->aroField)
        EXPECT_EQ(field.iDbType, 0) << field.sFieldName.toStdString();
    // Puts the fixture's connection back before other goes out of scope, because PlainAdapter
    // holds a bare pointer to it.
    connect(db);
}

TEST_F(TableInfoTest, SchemaRowReaders) {
    // A row without any of the expected schema columns gives the fallback values: "unknown", 0 and
    // false.
    RecordSet none = db->SQLSelect("SELECT 1 AS x");
    EXPECT_EQ(ColumnName(none), "unknown");
    EXPECT_EQ(FieldType(none), 0);
    EXPECT_FALSE(Field_IsPrimary(none));
    RecordSet row =
        db->SQLSelect("SELECT 'a' AS column_name, 'b' AS COLUMNNAME, 7 AS data_type, 1 AS isprimary, "
                      "0 AS IsPrimary");
    // With both spellings present COLUMNNAME wins over column_name, and the isprimary of 1 counts
    // although an IsPrimary of 0 follows it.
    EXPECT_EQ(ColumnName(row), "b");
    EXPECT_EQ(FieldType(row), 7);
    EXPECT_TRUE(Field_IsPrimary(row));
}

} // namespace
