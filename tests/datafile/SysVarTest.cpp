/*
 * Exercises the name and value table t_sysvar through the static calls of clsT_SysVar, with raw
 * SQL wherever the stored row itself matters. The expected counts build on the single row
 * table_version that a new data file holds, so storing one more name makes 2. Two tests work
 * behind the class's back, by a refused insert and by dropping the table, to see what its calls
 * then return or raise.
 */
#include "DataFileFixture.h"

#include "datafile/clsT_SysVar.h"
#include "datafile/gDataFile.h"

#include "core/RuntimeException.h"
#include "records/PXR_Database.h"

using gDataFile::clsT_SysVar;

namespace {

using SysVarTest = DataFileFixture;

TEST_F(SysVarTest, NewFileHoldsTheVersionAndReadingItWritesNothing) {
    EXPECT_EQ(clsT_SysVar::Count(), 1);
    // The default '9' differs from the stored '4', so getting '4' proves that the row was read.
    // Had the default been stored as well, the row count below would be 2.
    EXPECT_EQ(clsT_SysVar::GetValue(QStringLiteral("table_version"), QStringLiteral("9")),
              QStringLiteral("4"));
    EXPECT_EQ(rowCount(QStringLiteral("t_sysvar")), 1);
}

TEST_F(SysVarTest, MissingNameStoresItsFirstDefaultOnly) {
    EXPECT_EQ(clsT_SysVar::GetValue(QStringLiteral("Station"), QStringLiteral("north")),
              QStringLiteral("north"));
    // Another default is passed on purpose: 'north' comes back because the first call stored it.
    EXPECT_EQ(clsT_SysVar::GetValue(QStringLiteral("Station"), QStringLiteral("south")),
              QStringLiteral("north"));
    EXPECT_EQ(clsT_SysVar::Count(), 2);
    EXPECT_EQ(cell(QStringLiteral("SELECT VarValue FROM t_sysvar WHERE VarName = 'Station'")),
              QVariant(QStringLiteral("north")));
}

TEST_F(SysVarTest, SetValueInsertsOnceThenChangesOnlyTheValue) {
    clsT_SysVar::SetValue(QStringLiteral("Mode"), QStringLiteral("a"));
    // The id of the first insert is kept and later compared joined to the value: id 2 and 'd'
    // would give '2d'. A row deleted and inserted anew under another id would fail, though the
    // count stays 1.
    const QVariant id = cell(QStringLiteral("SELECT sysvar_id FROM t_sysvar WHERE VarName = 'Mode'"));
    for (const char* value : {"b", "c", "d"})
        clsT_SysVar::SetValue(QStringLiteral("Mode"), QString::fromLatin1(value));

    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_sysvar WHERE VarName = 'Mode'")).toInt(), 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT sysvar_id || VarValue FROM t_sysvar WHERE VarName = 'Mode'")),
              QVariant(id.toString() + QStringLiteral("d")));
}

// Names and values are bound, never spliced: quotes and SQL-looking text are stored as given.
TEST_F(SysVarTest, QuotesAndSqlTextRoundTrip) {
    const QString name = QStringLiteral("O'Brien'); DELETE FROM t_sysvar; --");
    const QString value = QStringLiteral("it's \"quoted\"\r\n%_");
    clsT_SysVar::SetValue(name, value);
    EXPECT_EQ(clsT_SysVar::GetValue(name, QString()), value);
    EXPECT_EQ(clsT_SysVar::Count(), 2);
}

TEST_F(SysVarTest, NamesDifferingInLetterCaseAreTwoNames) {
    EXPECT_EQ(clsT_SysVar::GetValue(QStringLiteral("TABLE_VERSION"), QStringLiteral("x")),
              QStringLiteral("x"));
    EXPECT_EQ(clsT_SysVar::Count(), 2);
}

TEST_F(SysVarTest, ListIsInByteOrderOfNames) {
    for (const char* name : {"beta", "Alpha", "alpha", "Beta"})
        clsT_SysVar::SetValue(QString::fromLatin1(name), QStringLiteral("v"));
    QStringList names;
    for (const auto& record : clsT_SysVar::List(QStringLiteral("ignored")))
        names << record->sVarName;
    // Capitals sort before small letters in byte order (A is 65, a is 97), so Beta precedes alpha.
    // All five names come back, so the argument given to List filters nothing.
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta", "alpha", "beta", "table_version"}));
}

TEST_F(SysVarTest, EmptyTableCountsZeroAndListsNothing) {
    db().SQLExecute(QStringLiteral("DELETE FROM t_sysvar"));
    EXPECT_EQ(clsT_SysVar::Count(), 0);
    EXPECT_TRUE(clsT_SysVar::List().empty());
}

TEST_F(SysVarTest, SecondRowWithTheSameNameIsRefused) {
    db().SQLExecute(QStringLiteral("INSERT INTO t_sysvar (VarName, VarValue) VALUES ('table_version', '5')"));
    // A refused statement does not throw from SQLExecute; it has to be looked up through Error().
    EXPECT_TRUE(db().Error());
    EXPECT_EQ(clsT_SysVar::GetValue(QStringLiteral("table_version"), QString()), QStringLiteral("4"));
}

TEST_F(SysVarTest, FailuresRaiseAndStoreNothing) {
    db().SQLExecute(QStringLiteral("DROP TABLE t_sysvar"));
    // A failure has to differ from an empty answer: with the table gone, a count of 0, the default
    // or an empty list would hide it.
    EXPECT_THROW(clsT_SysVar::Count(), PXR_Database::DatabaseException);
    EXPECT_THROW(clsT_SysVar::SetValue(QStringLiteral("a"), QStringLiteral("b")),
                 PXR_Database::DatabaseException);
    EXPECT_THROW(clsT_SysVar::GetValue(QStringLiteral("a"), QStringLiteral("b")),
                 PXR_Database::DatabaseException);
    EXPECT_THROW(clsT_SysVar::List(), PXR_Database::DatabaseException);
    // The open that follows makes the table again, with its version.
    ASSERT_TRUE(gDataFile::dbOpen());
    EXPECT_EQ(clsT_SysVar::Count(), 1);
}

} // namespace
