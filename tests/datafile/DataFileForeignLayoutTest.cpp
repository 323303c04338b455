#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

#include "records/PXR_Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QStringList Column(SQLiteDatabase& db, const QString& sql) {
    QStringList values;
    for (RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db, sql); !rs.AfterLastRow(); rs.MoveNext())
        values << rs.StringValue(1);
    return values;
}

class DataFileForeignLayoutTest : public DataFileClosedFixture {
protected:
    // Statements run on the file of the current layout, left in the older journal form.
    void changeCurrentFile(std::initializer_list<const char*> statements) {
        ASSERT_TRUE(gDataFile::dbOpen());
        gDataFile::ResetForTesting();
        auto file = SQLiteDatabase::Open(dataFilePath());
        for (const char* sql : statements) {
            file->SQLExecute(QString::fromLatin1(sql));
            ASSERT_FALSE(file->Error()) << sql << ": " << file->ErrorMessage().toStdString();
        }
        file->SQLExecute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
};

// A database file with nothing in it yet is a new data file, as an empty file is.
TEST_F(DataFileForeignLayoutTest, DatabaseWithoutTablesIsSetUpAsNew) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    {
        auto file = SQLiteDatabase::Open(dataFilePath());
        file->SQLExecute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        file->SQLExecute(QStringLiteral("PRAGMA user_version = 7"));
        ASSERT_FALSE(file->Error());
    }
    ASSERT_GT(QFileInfo(dataFilePath()).size(), 0);

    ASSERT_TRUE(gDataFile::dbOpen());

    EXPECT_EQ(
        cell(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 't\\_%' "
                            "ESCAPE '\\'")),
        QVariant(9));
    EXPECT_EQ(rowCount(QStringLiteral("t_setup")), 1);
}

// Columns and tables a later layout may add are the file's own business, as long as the
// program's rows can go in without naming them.
TEST_F(DataFileForeignLayoutTest, ColumnsAndTablesOfALaterLayoutAreLeftBe) {
    changeCurrentFile({"ALTER TABLE t_setup ADD Later TEXT",
                       "ALTER TABLE t_log ADD Level INTEGER NOT NULL DEFAULT 0",
                       "CREATE TABLE t_later(x NOT NULL)", "CREATE VIEW v_log AS SELECT * FROM t_log"});

    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::dbLog_Insert(QStringLiteral("written"), QString());

    EXPECT_EQ(cell(QStringLiteral("SELECT logmessage || Level FROM t_log")),
              QVariant(QStringLiteral("written0")));
    EXPECT_EQ(rowCount(QStringLiteral("t_later")), 0);
}

// The file the program holds open, changed by another program meanwhile: the next open
// refuses it and keeps the connection it had.
TEST_F(DataFileForeignLayoutTest, TableChangedWhileOpenIsRefusedOnTheNextOpen) {
    ASSERT_TRUE(gDataFile::dbOpen());
    const auto held = gDataFile::gDB();
    {
        auto other = SQLiteDatabase::Open(dataFilePath());
        other->SQLExecute(QStringLiteral("DROP TABLE t_setup"));
        other->SQLExecute(QStringLiteral("CREATE TABLE t_setup(x)"));
        ASSERT_FALSE(other->Error());
    }

    try {
        gDataFile::dbOpen();
        FAIL() << "no exception";
    } catch (const PXR_Database::DatabaseException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("t_setup"))) << e.Message().toStdString();
    }

    EXPECT_EQ(gDataFile::gDB(), held);
    EXPECT_EQ(Column(*held, QStringLiteral("SELECT name FROM pragma_table_info('t_setup')")),
              QStringList{"x"});
}

// An older file whose last write never ended: only a writing connection can roll its
// journal back, and the file is still upgraded as any older one.
TEST_F(DataFileForeignLayoutTest, OlderFileWithAnUnfinishedWriteIsRolledBackAndUpgraded) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("old.sqlite"));
    auto old = SQLiteDatabase::Open(source);
    for (const char* sql : {"PRAGMA journal_mode=DELETE",
                            "CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, logdate DateTime "
                            "NOT NULL, logmessage text)",
                            "INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-01 10:00:00', 'kept')",
                            // Pages then go to the file before the commit, their old content to the journal.
                            "PRAGMA cache_size = 1", "BEGIN"}) {
        old->SQLExecute(QString::fromLatin1(sql));
        ASSERT_FALSE(old->Error()) << sql;
    }
    for (int i = 0; i < 200; ++i)
        old->SQLExecute(
            QStringLiteral("INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-02 10:00:00', ?)"),
            {QString(500, QLatin1Char('u'))});
    ASSERT_TRUE(QFile::exists(source + QStringLiteral("-journal")));
    // The state a crash leaves: the file half written, its journal beside it.
    ASSERT_TRUE(QFile::copy(source, dataFilePath()));
    ASSERT_TRUE(
        QFile::copy(source + QStringLiteral("-journal"), dataFilePath() + QStringLiteral("-journal")));
    old->SQLExecute(QStringLiteral("ROLLBACK"));

    ASSERT_TRUE(gDataFile::dbOpen());

    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(logmessage || isTest || quote(location)) FROM t_log")),
              QVariant(QStringLiteral("kept0NULL")));
}

} // namespace
