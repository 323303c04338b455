#include "DataFileBytes.h"
#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

#include "records/PXR_Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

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

// The state a crash leaves, at each of `targets`: a file in the older journal form made by
// `statements`, half through a write of a table of many rows, with the journal of that write
// beside it.
void CopyWithUnfinishedWrite(std::initializer_list<const char*> statements, const QStringList& targets) {
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("old.sqlite"));
    auto old = SQLiteDatabase::Open(source);
    old->SQLExecute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    for (const char* sql : statements) {
        old->SQLExecute(QString::fromLatin1(sql));
        ASSERT_FALSE(old->Error()) << sql;
    }
    // Pages then go to the file before the commit, their old content to the journal.
    for (const char* sql : {"PRAGMA cache_size = 1", "BEGIN", "CREATE TABLE unfinished(x)"}) {
        old->SQLExecute(QString::fromLatin1(sql));
        ASSERT_FALSE(old->Error()) << sql;
    }
    for (int i = 0; i < 200; ++i)
        old->SQLExecute(QStringLiteral("INSERT INTO unfinished VALUES (?)"),
                        {QString(500, QLatin1Char('u'))});
    ASSERT_TRUE(QFile::exists(source + QStringLiteral("-journal")));
    for (const QString& target : targets) {
        ASSERT_TRUE(QFile::copy(source, target));
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
    }
    old->SQLExecute(QStringLiteral("ROLLBACK"));
}

// An older file whose last write never ended: only a writing connection can roll its
// journal back, and the file is still upgraded as any older one.
TEST_F(DataFileForeignLayoutTest, OlderFileWithAnUnfinishedWriteIsRolledBackAndUpgraded) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    CopyWithUnfinishedWrite(
        {"CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, logdate DateTime "
         "NOT NULL, logmessage text)",
         "INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-01 10:00:00', 'kept')"},
        {dataFilePath()});

    ASSERT_TRUE(gDataFile::dbOpen());

    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(logmessage || isTest || quote(location)) FROM t_log")),
              QVariant(QStringLiteral("kept0NULL")));
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'unfinished'")),
              QVariant(0));
}

// Another program's file whose last write never ended: it is refused, and left as SQLite's
// own rollback leaves it, byte for byte: in the older journal form, with nothing beside it.
TEST_F(DataFileForeignLayoutTest, ForeignFileWithAnUnfinishedWriteIsRolledBackOnlyAndRefused) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    QTemporaryDir elsewhere;
    const QString reference = elsewhere.filePath(QStringLiteral("reference.sqlite"));
    CopyWithUnfinishedWrite({"CREATE TABLE notes(entry)", "CREATE TABLE t_setup(owner, station)",
                             "INSERT INTO t_setup VALUES ('another program', 'north')"},
                            {dataFilePath(), reference});
    const QByteArray halfWritten = ReadAll(dataFilePath());
    // Opened by SQLite alone and read once, which rolls the write back.
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open(reference.toUtf8().constData(), &plain), SQLITE_OK);
    const int read = sqlite3_exec(plain, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(plain);
    ASSERT_EQ(read, SQLITE_OK);
    const QByteArray rolledBack = ReadAll(reference);
    ASSERT_NE(rolledBack, halfWritten);

    try {
        gDataFile::dbOpen();
        FAIL() << "no exception";
    } catch (const PXR_Database::DatabaseException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("t_setup"))) << e.Message().toStdString();
    }

    const QByteArray after = ReadAll(dataFilePath());
    EXPECT_EQ(after.mid(18, 2).toHex(), "0101");
    EXPECT_TRUE(after == rolledBack) << "the refused file differs from SQLite's own rollback";
    for (const char* companion : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(dataFilePath() + QLatin1String(companion))) << companion;
    EXPECT_EQ(gDataFile::gDB(), nullptr);
}

} // namespace
