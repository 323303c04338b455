#include "ProgramHome.h"

#include "records/SQLiteDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
const QString kOneInstance = QStringLiteral("You can only run one instance of Fulgara Simulator at a time");
constexpr char kReadOnly[] = "The Database File is READ ONLY";
constexpr char kNoDataFolder[] = "There was an error creating the data folder.  Cannot continue.";
constexpr char kLockFolderNotWritable[] = "cannot write its lock file in the folder";
constexpr char kOpenError[] = "Error Opening Datafile";
const QString kStarted = QStringLiteral("App.AppInit_InDemo");
const QString kLockName = QStringLiteral("com.ombrel.fulgarasimulator.instance.lock");
const char kCannotDrop[] = "cannot give up the file rights of root\n";

// Run in the child before the program starts: root's rights over every file's mode go, from
// the program and whatever it runs, so that a folder without write rights is one it cannot
// write, as for any user. Anyone else has none to give up.
void GiveUpRootFileRights() {
    if (::geteuid() != 0)
        return;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
            [[maybe_unused]] const auto written = ::write(2, kCannotDrop, sizeof kCannotDrop - 1);
            ::_exit(125);
        }
    }
}

// How the data home is found and what is in it when the program starts.
enum class Home {
    ReadOnlyAfterAStart,   // a start made the data folder and the data file; then no folder can be written
    ReadOnlyAndEmpty,      // a first start in a folder that cannot be written: the data folder cannot be made
    LockFileLeftUnreadable, // a start left a lock file its user may not open; every folder can be written
    ReadOnlyWithUnfinishedWrite, // as ReadOnlyAfterAStart, a write that never ended left in a journal
    ReadOnlyWithUnfinishedLog,   // as ReadOnlyAfterAStart, a writer that died left its write-ahead log
    FileReadOnlyWithUnfinishedWrite, // only the data file cannot be written, a journal left beside it
    RuntimeFolderReadOnly        // a start made every folder; then the runtime folder cannot be written
};

struct DataHomeCase {
    const char* name;
    bool fulgaraHome;   // FULGARA_DATA_HOME names the data home, else XDG_DATA_HOME
    bool runtimeFolder; // XDG_RUNTIME_DIR names a folder
    Home home;
    const char* message;
};

void PrintTo(const DataHomeCase& homeCase, std::ostream* out) {
    *out << homeCase.name;
}

// The built program run as a user whose data home or runtime folder it cannot use: it says why
// and ends, and says that another instance runs only when one does.
class DataHomeNotWritableTest : public ::testing::TestWithParam<DataHomeCase> {
protected:
    QString dataHome() const { return home.dataHome(); }
    QString runFolder() const { return home.runFolder(); }
    QString dataFolder() const { return dataHome() + QStringLiteral("/ombrel7/fulgara simulator"); }
    QString dataFile() const { return dataFolder() + QStringLiteral("/Fulgara Data.sqlite"); }
    // Where the program keeps its lock: the runtime folder, unless the data home is named by
    // FULGARA_DATA_HOME or there is none.
    QString lockFile() const {
        const bool inRuntime = GetParam().runtimeFolder && !GetParam().fulgaraHome;
        return (inRuntime ? runFolder() : dataFolder()) + QLatin1Char('/') + kLockName;
    }

    // The program's exit code and what it wrote to stderr.
    std::pair<int, QString> runOnce(bool asUser) {
        QProcessEnvironment env = home.environment();
        env.insert(GetParam().fulgaraHome ? QStringLiteral("FULGARA_DATA_HOME")
                                          : QStringLiteral("XDG_DATA_HOME"),
                   dataHome());
        if (GetParam().runtimeFolder)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runFolder());
        return ProgramHome::run(env, asUser ? std::function<void()>(GiveUpRootFileRights) : std::function<void()>());
    }

    // Takes the write right from the data home and every folder in it.
    void makeDataHomeReadOnly() {
        QDirIterator it(dataHome(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        QStringList folders{dataHome()};
        while (it.hasNext())
            folders << it.next();
        for (const QString& folder : folders)
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner))
                << folder.toStdString();
    }

    // Leaves beside the data file what a writer that died in the middle of its work leaves: the
    // file as it stood then, with the rollback journal of a write not yet committed (the file
    // in the older journal form), or with a write-ahead log and its index holding a committed
    // write not yet copied into the file.
    void leaveUnfinishedWrite(bool writeAheadLog) {
        QTemporaryDir aside;
        const QStringList companions = writeAheadLog ? QStringList{QStringLiteral("-wal"), QStringLiteral("-shm")}
                                                     : QStringList{QStringLiteral("-journal")};
        {
            auto db = SQLiteDatabase::Open(dataFile());
            const QStringList statements =
                writeAheadLog ? QStringList{QStringLiteral("PRAGMA wal_autocheckpoint = 0")}
                              : QStringList{QStringLiteral("PRAGMA journal_mode = DELETE"),
                                            QStringLiteral("PRAGMA cache_size = 1"), QStringLiteral("BEGIN")};
            for (const QString& sql : statements) {
                db->SQLExecute(sql);
                ASSERT_FALSE(db->Error()) << sql.toStdString();
            }
            // Enough rows that pages go to the file before the commit, their old content to
            // the journal.
            for (int i = 0; i < 200; ++i) {
                db->SQLExecute(QStringLiteral("INSERT INTO t_log (logdate, logmessage) VALUES (?, ?)"),
                               {QStringLiteral("2026-01-01 00:00:00"), QString(500, QLatin1Char('u'))});
                ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
            }
            for (const QString& suffix : QStringList{QString()} + companions)
                ASSERT_TRUE(QFile::copy(dataFile() + suffix, aside.filePath(QStringLiteral("data") + suffix)))
                    << suffix.toStdString();
            if (!writeAheadLog)
                db->SQLExecute(QStringLiteral("ROLLBACK"));
        }
        for (const QString& suffix : QStringList{QString()} + companions) {
            QFile::remove(dataFile() + suffix);
            ASSERT_TRUE(QFile::copy(aside.filePath(QStringLiteral("data") + suffix), dataFile() + suffix))
                << suffix.toStdString();
        }
    }

    ProgramHome home;
};

TEST_P(DataHomeNotWritableTest, StartUpSaysWhyItCannotGoOn) {
    if (GetParam().home != Home::ReadOnlyAndEmpty) {
        const auto [code, err] = runOnce(false);
        ASSERT_EQ(code, 0) << err.toStdString();
        ASSERT_TRUE(err.contains(kStarted)) << err.toStdString();
    }
    switch (GetParam().home) {
    case Home::LockFileLeftUnreadable: {
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << lockFile().toStdString();
        lock.close();
        ASSERT_TRUE(lock.setPermissions({}));
        break;
    }
    case Home::RuntimeFolderReadOnly:
        ASSERT_TRUE(QFile::setPermissions(runFolder(), QFile::ReadOwner | QFile::ExeOwner));
        break;
    case Home::ReadOnlyWithUnfinishedWrite:
    case Home::ReadOnlyWithUnfinishedLog:
        leaveUnfinishedWrite(GetParam().home == Home::ReadOnlyWithUnfinishedLog);
        makeDataHomeReadOnly();
        break;
    case Home::FileReadOnlyWithUnfinishedWrite:
        leaveUnfinishedWrite(false);
        ASSERT_TRUE(QFile::setPermissions(dataFile(), QFile::ReadOwner));
        break;
    case Home::ReadOnlyAfterAStart:
    case Home::ReadOnlyAndEmpty:
        makeDataHomeReadOnly();
        break;
    }

    const auto [code, err] = runOnce(true);

    EXPECT_EQ(code, kStartupErrorExitCode) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromLatin1(GetParam().message))) << err.toStdString();
    EXPECT_FALSE(err.contains(kOneInstance)) << err.toStdString();
    EXPECT_FALSE(err.contains(kStarted)) << err.toStdString();
    EXPECT_FALSE(err.contains(kOpenError)) << err.toStdString();
    // A lock that cannot be written outside the data folder is no fault of the data file's:
    // the message names the folder to mend.
    if (std::string_view(GetParam().message) == kLockFolderNotWritable) {
        EXPECT_TRUE(err.contains(QLatin1Char('"') + runFolder() + QLatin1Char('"'))) << err.toStdString();
        EXPECT_FALSE(err.contains(kReadOnly)) << err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Homes, DataHomeNotWritableTest,
    ::testing::Values(
        DataHomeCase{"FulgaraHomeReadOnly", true, false, Home::ReadOnlyAfterAStart, kReadOnly},
        DataHomeCase{"FulgaraHomeReadOnlyWithRuntimeFolder", true, true, Home::ReadOnlyAfterAStart,
                     kReadOnly},
        DataHomeCase{"XdgHomeReadOnly", false, false, Home::ReadOnlyAfterAStart, kReadOnly},
        DataHomeCase{"XdgHomeReadOnlyWithRuntimeFolder", false, true, Home::ReadOnlyAfterAStart, kReadOnly},
        DataHomeCase{"FulgaraHomeReadOnlyAndEmpty", true, false, Home::ReadOnlyAndEmpty, kNoDataFolder},
        DataHomeCase{"FulgaraHomeReadOnlyAndEmptyWithRuntimeFolder", true, true, Home::ReadOnlyAndEmpty,
                     kNoDataFolder},
        DataHomeCase{"XdgHomeReadOnlyAndEmpty", false, false, Home::ReadOnlyAndEmpty, kNoDataFolder},
        DataHomeCase{"XdgHomeReadOnlyAndEmptyWithRuntimeFolder", false, true, Home::ReadOnlyAndEmpty,
                     kNoDataFolder},
        DataHomeCase{"FulgaraHomeUnreadableLockFile", true, false, Home::LockFileLeftUnreadable, kReadOnly},
        DataHomeCase{"XdgHomeUnreadableLockFileInRuntimeFolder", false, true, Home::LockFileLeftUnreadable,
                     kLockFolderNotWritable},
        DataHomeCase{"XdgHomeWithReadOnlyRuntimeFolder", false, true, Home::RuntimeFolderReadOnly,
                     kLockFolderNotWritable},
        DataHomeCase{"XdgHomeReadOnlyWithUnfinishedWriteWithRuntimeFolder", false, true,
                     Home::ReadOnlyWithUnfinishedWrite, kReadOnly},
        DataHomeCase{"XdgHomeReadOnlyWithUnfinishedLogWithRuntimeFolder", false, true,
                     Home::ReadOnlyWithUnfinishedLog, kReadOnly},
        DataHomeCase{"DataFileReadOnlyWithUnfinishedWrite", false, false, Home::FileReadOnlyWithUnfinishedWrite,
                     kReadOnly}),
    [](const auto& homeCase) { return std::string(homeCase.param.name); });

} // namespace
