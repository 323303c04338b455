#include "ProgramHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
const QString kOneInstance = QStringLiteral("You can only run one instance of Fulgara Simulator at a time");
constexpr char kReadOnly[] = "The Database File is READ ONLY";
constexpr char kNoDataFolder[] = "There was an error creating the data folder.  Cannot continue.";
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
    LockFileLeftUnreadable // a start left a lock file its user may not open; every folder can be written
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

// The built program run as a user whose data home it cannot use: it says why and ends, and
// says that another instance runs only when one does.
class DataHomeNotWritableTest : public ::testing::TestWithParam<DataHomeCase> {
protected:
    QString dataHome() const { return home.dataHome(); }
    QString runFolder() const { return home.runFolder(); }
    QString dataFolder() const { return dataHome() + QStringLiteral("/ombrel7/fulgara simulator"); }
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

    ProgramHome home;
};

TEST_P(DataHomeNotWritableTest, StartUpSaysWhyItCannotGoOn) {
    if (GetParam().home != Home::ReadOnlyAndEmpty) {
        const auto [code, err] = runOnce(false);
        ASSERT_EQ(code, 0) << err.toStdString();
        ASSERT_TRUE(err.contains(kStarted)) << err.toStdString();
    }
    if (GetParam().home == Home::LockFileLeftUnreadable) {
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << lockFile().toStdString();
        lock.close();
        ASSERT_TRUE(lock.setPermissions({}));
    } else {
        makeDataHomeReadOnly();
    }

    const auto [code, err] = runOnce(true);

    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromLatin1(GetParam().message))) << err.toStdString();
    EXPECT_FALSE(err.contains(kOneInstance)) << err.toStdString();
    EXPECT_FALSE(err.contains(kStarted)) << err.toStdString();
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
                     kReadOnly}),
    [](const auto& homeCase) { return std::string(homeCase.param.name); });

} // namespace
