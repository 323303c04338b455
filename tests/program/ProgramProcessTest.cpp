#include "support/TimeRoom.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
const QString kOneInstance = QStringLiteral("You can only run one instance of Fulgara Simulator at a time");
const QString kStartedMarker = QStringLiteral("App.AppInit_InDemo");
const QString kLockName = QStringLiteral("com.ombrel.fulgarasimulator.instance.lock");
const QString kPrefsName = QStringLiteral("com.ombrel.fulgarasimulator.xml");
const QString kPrefsLoadError = QStringLiteral("Error Opening Preferences File");
// Only a hang reaches it: the program starts in well under a second on an idle machine.
const int kWaitMs = TimeRoom::ms(30000);

// One user login: its own data home, runtime folder and home folder. Boxes go to stderr.
class ProgramProcessTest : public ::testing::Test {
protected:
    ProgramProcessTest() {
        QDir(root.path()).mkpath(QStringLiteral("data"));
        QDir(root.path()).mkpath(QStringLiteral("home"));
        QDir(root.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(runFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~ProgramProcessTest() override { killAll(); }

    void killAll() {
        for (auto& p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kWaitMs);
            }
        }
    }

    QString dataHome() const { return root.path() + QStringLiteral("/data"); }
    QString runFolder() const { return root.path() + QStringLiteral("/run"); }
    QString dataFolder() const { return dataHome() + QStringLiteral("/ombrel7/fulgara simulator"); }

    QProcess& start(const std::function<void(QProcessEnvironment&)>& change = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FULGARA_DATA_HOME"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runFolder());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/home/.config"));
        env.insert(QStringLiteral("HOME"), root.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("FULGARA_DIALOGS"), QStringLiteral("log"));
        if (change)
            change(env);
        p->setProcessEnvironment(env);
        p->setProgram(QStringLiteral(FULGARA_EXECUTABLE));
        p->start();
        processes.push_back(std::move(p));
        return *processes.back();
    }

    // Reads stderr until `text` appears or the process ends.
    static bool waitForOutput(QProcess& p, const QString& text, QByteArray& seen) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs) {
            p.waitForReadyRead(100);
            seen += p.readAllStandardError();
            if (QString::fromUtf8(seen).contains(text))
                return true;
            if (p.state() == QProcess::NotRunning)
                return QString::fromUtf8(seen + p.readAllStandardError()).contains(text);
        }
        return false;
    }

    static bool finish(QProcess& p, QByteArray& seen) {
        const bool done = p.waitForFinished(kWaitMs);
        seen += p.readAllStandardError();
        return done;
    }

    // Stops the process and waits until the kernel shows every thread of it stopped: a thread
    // inside a write or an fsync stops only when that call returns. From then on the process
    // changes no file, and it still holds its lock as a live process.
    static bool holdStill(QProcess& p) {
        return ::kill(pid_t(p.processId()), SIGSTOP) == 0 && waitForThreads(p, true);
    }
    static bool letGo(QProcess& p) {
        return ::kill(pid_t(p.processId()), SIGCONT) == 0 && waitForThreads(p, false);
    }
    static bool waitForThreads(const QProcess& p, bool stopped) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(p.processId());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs) {
            const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (threads.isEmpty())
                return false; // the process is gone
            const bool all = std::all_of(threads.cbegin(), threads.cend(), [&](const QString& thread) {
                return isStopped(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat")) == stopped;
            });
            if (all)
                return true;
            QThread::yieldCurrentThread();
        }
        return false;
    }
    // The state letter of a stat line follows the command name in parentheses; "T" is a
    // stop by a signal. A thread that ended meanwhile counts as stopped.
    static bool isStopped(const QString& statPath) {
        QFile stat(statPath);
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(") ");
        return end < 0 || end + 2 >= line.size() || line[end + 2] == 'T';
    }

    // Every file and folder of the login's data home and runtime folder, with its size, time
    // of last change and contents: a file written again with other contents differs even
    // within one tick of the file system's clock.
    QMap<QString, QString> snapshot() const {
        QMap<QString, QString> files;
        for (const QString& top : {dataHome(), runFolder()}) {
            QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info(it.next());
                QByteArray digest;
                if (QFile file(info.filePath()); info.isFile() && file.open(QIODevice::ReadOnly))
                    digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
                files.insert(info.filePath(), QStringLiteral("%1 %2 %3")
                                                  .arg(info.size())
                                                  .arg(info.lastModified().toMSecsSinceEpoch())
                                                  .arg(QString::fromLatin1(digest)));
            }
        }
        return files;
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProgramProcessTest, FirstStartMakesThePrivateDataFolderAndSavesPreferencesWhenTerminated) {
    QProcess& program = start();
    QByteArray err;
    ASSERT_TRUE(waitForOutput(program, kStartedMarker, err)) << err.constData();

    for (const QString& folder : {dataHome() + "/ombrel7", dataFolder()}) {
        SCOPED_TRACE(folder.toStdString());
        const QFileInfo info(folder);
        ASSERT_TRUE(info.isDir());
        const auto ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        EXPECT_EQ(info.permissions() & ownerAll, ownerAll);
        EXPECT_EQ(info.permissions() & 0x0077, 0) << "group and others have no access";
    }
    EXPECT_FALSE(QFile::exists(dataFolder() + "/" + kPrefsName));

    program.terminate();
    ASSERT_TRUE(finish(program, err)) << err.constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QFileInfo prefs(dataFolder() + "/" + kPrefsName);
    EXPECT_TRUE(prefs.exists()) << err.constData();
    EXPECT_EQ(prefs.permissions() & 0x0077, 0) << "group and others cannot read the preferences";
    EXPECT_FALSE(QFile::exists(runFolder() + "/" + kLockName));
}

TEST_F(ProgramProcessTest, SecondStartShowsOneInstanceMessageAndTouchesNoFile) {
    QProcess& first = start();
    QByteArray firstErr;
    ASSERT_TRUE(waitForOutput(first, kStartedMarker, firstErr)) << firstErr.constData();
    // A preferences file that cannot be decoded: reading it would show its load-error message.
    QFile prefs(dataFolder() + "/" + kPrefsName);
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("not a preferences file");
    prefs.close();
    // The first instance goes on writing to its data file (its start-up rows, the station's
    // own) for as long as it likes; held still, it cannot, and every change from here on is
    // the second start's doing.
    ASSERT_TRUE(holdStill(first));
    const auto before = snapshot();

    QProcess& second = start();
    QByteArray secondErr;
    ASSERT_TRUE(finish(second, secondErr)) << secondErr.constData();

    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(secondErr).contains(kOneInstance)) << secondErr.constData();
    EXPECT_FALSE(QString::fromUtf8(secondErr).contains(kStartedMarker));
    EXPECT_FALSE(QString::fromUtf8(secondErr).contains(kPrefsLoadError)) << secondErr.constData();
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(letGo(first));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ProgramProcessTest, StartAfterTheFirstInstanceWasKilledSucceeds) {
    QProcess& first = start();
    QByteArray err;
    ASSERT_TRUE(waitForOutput(first, kStartedMarker, err)) << err.constData();
    first.kill();
    ASSERT_TRUE(first.waitForFinished(kWaitMs));
    ASSERT_TRUE(QFile::exists(runFolder() + "/" + kLockName)) << "a killed instance leaves its lock behind";

    QProcess& next = start();
    QByteArray nextErr;
    EXPECT_TRUE(waitForOutput(next, kStartedMarker, nextErr)) << nextErr.constData();
    EXPECT_FALSE(QString::fromUtf8(nextErr).contains(kOneInstance));
    EXPECT_EQ(next.state(), QProcess::Running);
}

TEST_F(ProgramProcessTest, DataFolderThatCannotBeMadeEndsStartUpWithItsMessage) {
    QFile blocker(dataHome() + "/ombrel7");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QProcess& program = start();
    QByteArray err;
    ASSERT_TRUE(finish(program, err)) << err.constData();

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << "a start-up ended by an error says so to whoever ran it";
    const QString text = QString::fromUtf8(err);
    EXPECT_TRUE(text.contains("Error Creating Preferences Location")) << err.constData();
    EXPECT_TRUE(text.contains("There was an error creating the data folder.  Cannot continue."));
    EXPECT_FALSE(text.contains(kStartedMarker));
}

// A disk with no room left, wherever the start meets it first: the lock in the data folder (a login
// without a runtime folder), the data file's first writes as it opens (SQLite says "disk I/O
// error" or "database or disk is full"), or a data file still to be made. The user is told the
// disk is full, never that the file is read only or damaged. The data home is a small file system
// of its own, filled to its last block: mounting one needs root, and the case is skipped elsewhere.
struct FullDiskCase {
    const char* name;
    bool dataFileExists;
    bool runtimeFolder;
};

class ProgramOnAFullDisk : public ProgramProcessTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                             QStringLiteral("-o"), QStringLiteral("size=2m"),
                                                             QStringLiteral("tmpfs"), dataHome()}) == 0;
        if (!mounted)
            GTEST_SKIP() << "no tmpfs could be mounted here";
    }
    void TearDown() override {
        killAll();
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dataHome()});
    }
    // Writes until the file system refuses another byte.
    bool fill() const {
        QFile filler(dataHome() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        for (qint64 block : {qint64(64 * 1024), qint64(512), qint64(1)}) {
            const QByteArray bytes(block, 'x');
            while (filler.write(bytes) == block && filler.flush()) {
            }
            filler.unsetError();
        }
        return true;
    }
    bool mounted = false;
};

TEST_P(ProgramOnAFullDisk, SaysTheDiskIsFullAndEndsWithAnError) {
    const FullDiskCase& c = GetParam();
    if (c.dataFileExists) {
        QProcess& first = start([](QProcessEnvironment& env) {
            env.insert(QStringLiteral("FULGARA_EXIT_AFTER_START"), QStringLiteral("1"));
        });
        QByteArray firstErr;
        ASSERT_TRUE(finish(first, firstErr)) << firstErr.constData();
        ASSERT_EQ(first.exitCode(), 0) << firstErr.constData();
        ASSERT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Fulgara Data.sqlite")));
    }
    ASSERT_TRUE(fill());

    QProcess& program = start([&c](QProcessEnvironment& env) {
        if (!c.runtimeFolder)
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    });
    QByteArray err;
    ASSERT_TRUE(finish(program, err)) << err.constData();
    const QString text = QString::fromUtf8(err);
    EXPECT_TRUE(text.contains(QStringLiteral("dialog: The Disk Is Full |"))) << err.constData();
    EXPECT_FALSE(text.contains(QStringLiteral("READ ONLY")));
    EXPECT_FALSE(text.contains(QStringLiteral("Error Opening Datafile")));
    EXPECT_FALSE(text.contains(kStartedMarker));
    EXPECT_EQ(program.exitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramOnAFullDisk,
                         ::testing::Values(FullDiskCase{"LockInTheDataFolder", true, false},
                                           FullDiskCase{"DataFileThatExists", true, true},
                                           FullDiskCase{"DataFileStillToBeMade", false, true}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& param) {
                             return std::string(param.param.name);
                         });
} // namespace
