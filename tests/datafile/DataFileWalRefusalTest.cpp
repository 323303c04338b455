#include "DataFileBytes.h"
#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

#include "records/PXR_Database.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <functional>
#include <vector>

namespace {

// Only a hang reaches it: the other program starts and answers in well under a second.
const int kWaitMs = TimeRoom::ms(30000);

// The names only, as one text: a listing opens none of the files.
std::string FolderNames(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .join(QStringLiteral(" | "))
        .toStdString();
}

// Every entry of the folder by name, with the bytes of each file. Read only while no
// connection of this process holds the files: closing a descriptor of one would drop its locks.
QMap<QString, QByteArray> FolderContent(const QString& folder) {
    QMap<QString, QByteArray> content;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        content.insert(name, ReadAll(dir.filePath(name)));
    return content;
}

// A file of the data file's name that the open refuses.
struct RefusedFile {
    const char* name;
    // Run in write-ahead-log form on a data file of the current layout, or on a database of
    // nothing else when `alone` is set.
    std::vector<const char*> statements;
    bool alone = false;
    // Else the file's bytes.
    std::function<QByteArray()> bytes;
};

void PrintTo(const RefusedFile& fileCase, std::ostream* out) {
    *out << fileCase.name;
}

class DataFileWalRefusalTest : public DataFileClosedFixture,
                               public ::testing::WithParamInterface<RefusedFile> {
protected:
    void makeFile(const RefusedFile& fileCase) {
        ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
        if (fileCase.bytes) {
            WriteAll(dataFilePath(), fileCase.bytes());
            return;
        }
        if (!fileCase.alone) {
            ASSERT_TRUE(gDataFile::dbOpen());
            gDataFile::ResetForTesting();
        }
        auto file = SQLiteDatabase::Open(dataFilePath());
        for (const char* sql : fileCase.statements) {
            file->SQLExecute(QString::fromLatin1(sql));
            ASSERT_FALSE(file->Error()) << sql << ": " << file->ErrorMessage().toStdString();
        }
    }
};

// The folder holds afterwards exactly what it held: the refused file's bytes, and no -wal or
// -shm beside it that SQLite made while the file was checked.
TEST_P(DataFileWalRefusalTest, LeavesTheFolderAsItWas) {
    ASSERT_NO_FATAL_FAILURE(makeFile(GetParam()));
    ASSERT_EQ(FolderNames(home.dataFolder()), std::string(gDataFile::kDataFileName));
    const QByteArray file = ReadAll(dataFilePath());
    if (file.startsWith("SQLite format 3")) {
        ASSERT_TRUE(InWalForm(file));
    }
    const QMap<QString, QByteArray> before = FolderContent(home.dataFolder());

    EXPECT_THROW(gDataFile::dbOpen(), PXR_Database::DatabaseException);

    gDataFile::ResetForTesting();
    EXPECT_EQ(FolderNames(home.dataFolder()),
              QStringList(before.keys()).join(QStringLiteral(" | ")).toStdString());
    EXPECT_TRUE(FolderContent(home.dataFolder()) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataFileWalRefusalTest,
    ::testing::Values(
        RefusedFile{"ForeignTableAlone", {"CREATE TABLE t_setup(x)"}, true, {}},
        RefusedFile{"ForeignTable", {"DROP TABLE t_log", "CREATE TABLE t_log(x)"}, false, {}},
        RefusedFile{"ViewUnderATablesName",
                    {"DROP TABLE t_setup", "CREATE VIEW t_setup AS SELECT * FROM t_settings"},
                    false,
                    {}},
        RefusedFile{"TableUnderAnIndexsName", {"DROP INDEX msgIDX", "CREATE TABLE msgIDX(x)"}, false, {}},
        RefusedFile{"IndexUnderATablesName",
                    {"DROP TABLE t_transition", "CREATE INDEX t_transition ON t_comm (occurred)"},
                    false,
                    {}},
        // A later layout whose table has a column of its own that the program could never fill.
        RefusedFile{"LaterLayoutWithARequiredColumn",
                    {"DROP TABLE t_comm",
                     "CREATE TABLE t_comm(comm_id integer PRIMARY KEY AUTOINCREMENT, occurred DATETIME, "
                     "location text, msg text, isTest BOOLEAN, owner text NOT NULL)"},
                    false,
                    {}},
        RefusedFile{"Damaged",
                    {},
                    false,
                    [] {
                        return WithDamagedSchemaPage(SampleDataFile(true));
                    }},
        RefusedFile{"TruncatedToItsHeader",
                    {},
                    false,
                    [] {
                        return SampleDataFile(true).left(100);
                    }},
        RefusedFile{"TruncatedToHalfItsPages",
                    {},
                    false,
                    [] {
                        const QByteArray whole = SampleDataFile(true);
                        return whole.left(whole.size() / 8192 * 4096);
                    }},
        RefusedFile{"NotSQLite",
                    {},
                    false,
                    [] {
                        return QByteArrayLiteral("Station notes, not a database.\n").repeated(300);
                    }}),
    [](const auto& fileCase) { return std::string(fileCase.param.name); });

using DataFileWalTest = DataFileClosedFixture;

// The check makes nothing beside a file it accepts either, and the file opens and takes rows.
TEST_F(DataFileWalTest, AcceptedFileOpensAndWorks) {
    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::ResetForTesting();
    ASSERT_EQ(FolderNames(home.dataFolder()), std::string(gDataFile::kDataFileName));
    ASSERT_TRUE(InWalForm(ReadAll(dataFilePath())));

    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::dbLog_Insert(QStringLiteral("written"), QString());

    EXPECT_EQ(cell(QStringLiteral("SELECT logmessage FROM t_log")), QVariant(QStringLiteral("written")));
    gDataFile::ResetForTesting();
    EXPECT_EQ(FolderNames(home.dataFolder()), std::string(gDataFile::kDataFileName));
}

// A file this user may not write gets the read-only message and the program quits: nothing is
// left beside it for that either.
TEST_F(DataFileWalTest, ReadOnlyFileIsRefusedAndLeavesTheFolderAsItWas) {
    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::ResetForTesting();
    const QMap<QString, QByteArray> before = FolderContent(home.dataFolder());
    gDataFile::OpenOptions options;
    options.readOnly = true;
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_FALSE(gDataFile::dbOpen());

    EXPECT_TRUE(gDataFile::QuitRequested());
    gDataFile::ResetForTesting();
    EXPECT_EQ(FolderNames(home.dataFolder()),
              QStringList(before.keys()).join(QStringLiteral(" | ")).toStdString());
    EXPECT_TRUE(FolderContent(home.dataFolder()) == before);
}

// Another program holding the file open with committed rows still in its log, not yet copied
// into the file itself (Debian's Python and its SQLite module stand in for it).
class OtherProgram {
public:
    OtherProgram(const QString& path, const QStringList& statements) {
        static const char* const script = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA wal_autocheckpoint=0")
for sql in sys.argv[2:]:
    db.execute(sql)
print("ready", flush=True)
sys.stdin.read()
db.close()
)";
        mProcess.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral("-c"), QString::fromLatin1(script), path} + statements);
        while (!mReady && mProcess.waitForReadyRead(kWaitMs))
            mReady = mProcess.readAllStandardOutput().contains("ready");
    }
    ~OtherProgram() { end(); }

    bool ready() const { return mReady; }
    // Closes its connection, which copies the log into the file and removes it.
    bool end() {
        if (mProcess.state() == QProcess::NotRunning)
            return mProcess.exitStatus() == QProcess::NormalExit && mProcess.exitCode() == 0;
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(kWaitMs))
            mProcess.kill();
        return mProcess.exitStatus() == QProcess::NormalExit && mProcess.exitCode() == 0;
    }

private:
    QProcess mProcess;
    bool mReady = false;
};

// A foreign file that another program has open: its log, with rows no one has copied into the
// file yet, stays as it was, and the other program's work is whole when it ends.
TEST_F(DataFileWalTest, AnotherProgramsLiveLogBesideARefusedFileStaysUntouched) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    {
        auto file = SQLiteDatabase::Open(dataFilePath());
        file->SQLExecute(QStringLiteral("CREATE TABLE t_setup(x)"));
        ASSERT_FALSE(file->Error());
    }
    OtherProgram other(dataFilePath(), {QStringLiteral("INSERT INTO t_setup VALUES ('not yet copied')")});
    ASSERT_TRUE(other.ready());
    const QString log = dataFilePath() + QStringLiteral("-wal");
    // The log is no file SQLite locks: reading it here drops nothing.
    const QByteArray logBefore = ReadAll(log);
    ASSERT_FALSE(logBefore.isEmpty());
    const std::string namesBefore = FolderNames(home.dataFolder());

    EXPECT_THROW(gDataFile::dbOpen(), PXR_Database::DatabaseException);
    gDataFile::ResetForTesting();

    EXPECT_EQ(FolderNames(home.dataFolder()), namesBefore);
    EXPECT_EQ(ReadAll(log), logBefore);
    ASSERT_TRUE(other.end());
    EXPECT_EQ(cell(QStringLiteral("SELECT x FROM t_setup")), QVariant(QStringLiteral("not yet copied")));
}

// The check reads another program's log too: a table it changed there and nowhere else yet is
// refused as surely as one in the file itself.
TEST_F(DataFileWalTest, ForeignTableOnlyInAnotherProgramsLiveLogIsRefused) {
    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::ResetForTesting();
    OtherProgram other(dataFilePath(),
                       {QStringLiteral("DROP TABLE t_setup"), QStringLiteral("CREATE TABLE t_setup(x)")});
    ASSERT_TRUE(other.ready());

    EXPECT_THROW(gDataFile::dbOpen(), PXR_Database::DatabaseException);
    gDataFile::ResetForTesting();

    ASSERT_TRUE(other.end());
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('t_setup')")), QVariant(1));
}

} // namespace
