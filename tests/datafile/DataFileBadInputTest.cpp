/*
 * Feeds dbOpen files it cannot use and checks both the answer and the bytes left behind. Damaged
 * files raise a DatabaseException without a box, while a file that opens but fails the write test
 * makes dbOpen return false, request quit and, where the box is checked, show one message. The
 * tests prepare the file first, drop any connection with ResetForTesting, then set the open
 * options just before the open under test. Contents are compared after the connections involved
 * have let go.
 */
#include "DataFileBytes.h"
#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

#include "prefs/Preferences.h"
#include "records/PXR_Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// The content is a function, so registering the cases only stores it; the SQLite sample files are
// built when the test runs.
struct DamagedFile {
    const char* name;
    std::function<QByteArray()> bytes;
};

class DataFileDamagedTest : public DataFileClosedFixture,
                            public ::testing::WithParamInterface<DamagedFile> {};

// Never modified, never mistaken for a data file: the open raises with the reason.
TEST_P(DataFileDamagedTest, RaisesAndLeavesEveryByte) {
    // No open has run yet to make the folder, and QFile does not create missing directories.
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    const QByteArray original = GetParam().bytes();
    WriteAll(dataFilePath(), original);

    EXPECT_THROW(gDataFile::dbOpen(), PXR_Database::DatabaseException);

    // Drops whatever connection the failed open may have left before the bytes are compared, so a
    // change made on closing would show too.
    gDataFile::ResetForTesting();
    EXPECT_EQ(ReadAll(dataFilePath()), original);
    EXPECT_FALSE(QFile::exists(dataFilePath() + QStringLiteral("-journal")));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataFileDamagedTest,
    ::testing::Values(
        DamagedFile{"ShortText",
                    [] {
                        return QByteArrayLiteral("hello");
                    }},
        DamagedFile{"LongText",
                    [] {
                        return QByteArrayLiteral("Station notes, not a database.\n").repeated(300);
                    }},
        DamagedFile{"HeaderOnly",
                    [] {
                        // The SQLite header is 100 bytes long, so the header is complete but the
                        // rest of page 1 is missing.
                        return SampleDataFile(true).left(100);
                    }},
        DamagedFile{"HalfThePages",
                    [] {
                        // Dividing before multiplying keeps the cut on a page boundary: 81920
                        // bytes give 10 * 4096 = 40960. The size is then a whole number of pages,
                        // and only the header's page count tells that half are gone.
                        return SampleDataFile(true).left(SampleDataFile(true).size() / 8192 * 4096);
                    }},
        DamagedFile{"CutMidPage",
                    [] {
                        // 1000 bytes are less than a page of 4096, so the last page is left
                        // incomplete.
                        return SampleDataFile(false).chopped(1000);
                    }},
        DamagedFile{"SchemaPageDamaged",
                    [] {
                        // The first 100 bytes stay intact, so the file still looks like a database
                        // until its schema is read.
                        return WithDamagedSchemaPage(SampleDataFile(true));
                    }},
        DamagedFile{"SchemaPageDamagedOldJournal",
                    [] {
                        return WithDamagedSchemaPage(SampleDataFile(false));
                    }}),
    [](const auto& fileCase) { return std::string(fileCase.param.name); });

using DataFileRefusedWriteTest = DataFileClosedFixture;

TEST_F(DataFileRefusedWriteTest, ReadOnlyFileShowsItsMessageRequestsQuitAndWritesNothing) {
    ASSERT_TRUE(gDataFile::dbOpen());
    // Left for the e-mail settings import to fill, which must not run on this file.
    gDataFile::gDB()->SQLExecute(QStringLiteral("DELETE FROM t_setup"));
    gDataFile::ResetForTesting();
    // With t_setup empty and this preference on, the import would have something to do; the checks
    // below show that the preference stays and the table remains empty.
    Preferences::setBooleanValue(QStringLiteral("EMailEnabled"), true);
    const QByteArray before = ReadAll(dataFilePath());
    gDataFile::OpenOptions options;
    options.readOnly = true;
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_FALSE(gDataFile::dbOpen());

    EXPECT_TRUE(gDataFile::QuitRequested());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "The Database File is READ ONLY");
    EXPECT_EQ(
        dialogs.asked[0].explanation,
        "The database file is in a read only state and we cannot continue.  This may be the result of the "
        "current user not having Admin rights on this computer.\r\rPlease read the user manual for "
        "instructions on how to correct this problem.");
    EXPECT_TRUE(Preferences::BooleanValue(QStringLiteral("EMailEnabled"), false));
    gDataFile::ResetForTesting();
    EXPECT_EQ(ReadAll(dataFilePath()), before);
    // cell opens its own read-only connection, so this counts what is really in the file.
    EXPECT_EQ(rowCount(QStringLiteral("t_setup")), 0);
}

// A file of the older journal form without the later columns and indexes: nothing can be
// added to it, so it gets the read-only message too, and not a byte changes.
TEST_F(DataFileRefusedWriteTest, ReadOnlyFileOfAnOlderLayoutGetsTheReadOnlyMessage) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    // This sample has only t_log, so the open would have to add every other table.
    const QByteArray old = SampleDataFile(false);
    WriteAll(dataFilePath(), old);
    gDataFile::OpenOptions options;
    options.readOnly = true;
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_FALSE(gDataFile::dbOpen());

    EXPECT_TRUE(gDataFile::QuitRequested());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "The Database File is READ ONLY");
    gDataFile::ResetForTesting();
    EXPECT_EQ(ReadAll(dataFilePath()), old);
}

// Another program holding the write lock: the write test cannot write, like a read-only file.
TEST_F(DataFileRefusedWriteTest, FileLockedByAnotherWriterIsRefusedAndItsWorkSurvives) {
    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::ResetForTesting();
    auto other = SQLiteDatabase::Open(dataFilePath());
    // BEGIN IMMEDIATE takes the write lock at once. In write-ahead-log form others can still read,
    // so the open gets as far as its own write.
    other->SQLExecute(QStringLiteral("BEGIN IMMEDIATE"));
    other->SQLExecute(QStringLiteral("INSERT INTO t_sysvar (VarName, VarValue) VALUES ('other', 'y')"));
    ASSERT_FALSE(other->Error());
    gDataFile::OpenOptions options;
    // A short wait for the lock, so that the refusal comes after 20 ms and does not hold up the
    // test.
    options.busyTimeoutMs = 20;
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_FALSE(gDataFile::dbOpen());
    EXPECT_TRUE(gDataFile::QuitRequested());

    other->SQLExecute(QStringLiteral("COMMIT"));
    ASSERT_FALSE(other->Error());
    // The row a new file starts with and the other writer's row: the refused open has neither
    // added one nor undone the other's.
    EXPECT_EQ(rowCount(QStringLiteral("t_sysvar")), 2);
}

// A file in the older journal form, held exclusively: even switching its journal needs the
// lock, so the open raises before anything is written.
TEST_F(DataFileRefusedWriteTest, OldJournalFileHeldExclusivelyRaisesAndStaysUntouched) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    WriteAll(dataFilePath(), SampleDataFile(false));
    auto other = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
    other->SQLExecute(QStringLiteral("BEGIN EXCLUSIVE"));
    ASSERT_FALSE(other->Error()) << other->ErrorMessage().toStdString();
    const QByteArray before = ReadAll(dataFilePath());
    gDataFile::OpenOptions options;
    options.busyTimeoutMs = 20;
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_THROW(gDataFile::dbOpen(), PXR_Database::DatabaseException);

    other->SQLExecute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(ReadAll(dataFilePath()), before);
}

// A full disk, as SQLite's page limit shows it.
TEST_F(DataFileRefusedWriteTest, FullDiskWhileMakingTheTablesRaisesAndLeavesASoundFile) {
    gDataFile::OpenOptions options;
    // Runs on the connection the open itself uses, as the page limit belongs to a connection and
    // is not stored in the file. Each table needs a root page besides page 1, so four pages cannot
    // hold the nine tables.
    options.afterConnect = [](SQLiteDatabase& db) {
        db.SQLExecute(QStringLiteral("PRAGMA max_page_count = 4"));
    };
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_THROW(gDataFile::dbOpen(), PXR_Database::DatabaseException);

    gDataFile::ResetForTesting();
    EXPECT_EQ(cell(QStringLiteral("PRAGMA integrity_check")), QVariant(QStringLiteral("ok")));
}

TEST_F(DataFileRefusedWriteTest, FullDiskAtTheWriteTestIsRefusedAndKeepsEveryRow) {
    ASSERT_TRUE(gDataFile::dbOpen());
    // Committed before the disk fills up, to show below that the refusal costs no earlier row.
    gDataFile::dbLog_Insert(QStringLiteral("kept"), QString());
    gDataFile::ResetForTesting();
    gDataFile::OpenOptions options;
    // Fills the log up to the limit, last with the smallest rows, so no page has room for one more.
    options.afterConnect = [](SQLiteDatabase& db) {
        db.SQLExecute(QStringLiteral("PRAGMA max_page_count = 40"));
        // Each size is inserted until SQLite refuses it. When no 2000-character row fits, rows of
        // 200 take what is left, then rows of 1. Every insert commits by itself, so a failed one
        // takes no earlier row with it.
        for (const int size : {2000, 200, 1}) {
            do
                db.SQLExecute(QStringLiteral("INSERT INTO t_log (logdate, logmessage) VALUES ('x', ?)"),
                              {QString(size, QLatin1Char('f'))});
            while (!db.Error());
        }
    };
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_FALSE(gDataFile::dbOpen());

    EXPECT_TRUE(gDataFile::QuitRequested());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "The Disk Is Full");
    gDataFile::ResetForTesting();
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE logmessage = 'kept'")).toInt(), 1);
    // The row of the write test must not stay behind; only committed rows are counted here.
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE logmessage = 'Insert Test'")).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("PRAGMA integrity_check")), QVariant(QStringLiteral("ok")));
}

} // namespace
