/*
 * Presses the report manager's Export Data button and follows the export to the file on disk, with
 * a real data file, scripted dialogs and a captured folder opener. A hook that runs on the export
 * thread counts lines and can hold the worker at a chosen one, so a test can inspect, change or
 * close the window while the export is under way. Such a test sets holdAtLine before the press,
 * waits for held, acts, and then sets release or lets the closed window stop the run. Further
 * tests cover refused, cancelled and failing exports, after which an earlier file must be
 * unchanged and no folder opened.
 */
#include "ManagerFixture.h"

#include "datafile/gDataFile.h"
#include "platform/DesktopServices.h"
#include "platform/FileIdentity.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// An upper limit only: the waits return as soon as their condition holds, so a long limit costs
// time just when a test fails.
const int kWait = TimeRoom::ms(30000);

class ManagerExportCommand : public ManagerDataFixture {
protected:
    void SetUp() override {
        ManagerDataFixture::SetUp();
        // Records the path and reports success, so no file manager opens during the tests.
        DesktopServices::installOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        // Runs on the export thread, while the members it touches are also used by the test's
        // thread.
        winReports::installExportLineHook([this](PXR_Thread& thread) {
            // Lines are numbered from 1, so the default holdAtLine of 0 matches none and the
            // export runs through.
            const int line = ++lines;
            if (line != holdAtLine)
                return;
            held = true;
            // The kill request has to end the hold as well: the test that closes the window waits
            // for the run to end without ever setting release.
            while (!release && !thread.KillRequested())
                QThread::msleep(1);
        });
    }
    void TearDown() override {
        // Comes first so that a worker still held after a test that stopped early can go on; the
        // base class then waits for stopping runs. The hook and the opener capture this object, so
        // both are taken out before it goes.
        release = true;
        winReports::installExportLineHook({});
        DesktopServices::installOpener({});
        ManagerDataFixture::TearDown();
    }

    QString Target(const QString& name = QStringLiteral("Raw Comm Log.txt")) const {
        return folder.filePath(name);
    }
    // The text for a missing file keeps it apart from an empty one in the comparisons.
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Presses Export Data with the file the save dialog answers.
    void Export(winReports& window, const QString& file) {
        // The answer must be queued before the click, because the save dialog is asked for during
        // it.
        dialogs.queueFileName(file);
        window.pbExport->click();
    }
    // Exports the Raw Comm Log to the file: refused with the data folder's own words before any
    // export starts.
    void ExpectRefused(const QString& file) {
        winReports& window = Manager();
        ChooseReport(window, QStringLiteral("Raw Comm Log"));
        Export(window, file);
        // Compares the whole list, so a second box would fail the test too.
        EXPECT_EQ(Boxes(),
                  QStringList{QStringLiteral(
                      "The data folder cannot be used here. / It holds the station's live data file. "
                      "Choose a file in another folder.")});
        EXPECT_EQ(window.ThreadExport->State(), PXR_Thread::kNotRunning);
        EXPECT_TRUE(Ended());
        EXPECT_TRUE(opened.isEmpty());
    }
    // Asks the thread class about its runs and not a window, so it also works once the window has
    // been closed and deleted.
    static bool Ended() {
        return QTest::qWaitFor([] { return PXR_Thread::RunsUnderWay() == 0; }, kWait);
    }
    // Lets the export run to its end and its last notice reach the window.
    static bool Finish(winReports& window) {
        // A spy records only what is emitted after it is made, so call this while the Finished
        // notice is still to come: right after the press or the release, before other waiting.
        QSignalSpy notices(window.ThreadExport, &PXR_Thread::HandleEvent);
        return QTest::qWaitFor(
            [&] {
                // The first argument of a notice is its name. Other notices may arrive earlier, so
                // the whole list is searched on each turn.
                for (const QList<QVariant>& notice : notices) {
                    if (notice.at(0).toString() == QStringLiteral("Finished"))
                        return true;
                }
                return false;
            },
            kWait);
    }

    // Lies outside the data home, since a target in the data folder is refused.
    QTemporaryDir folder;
    QStringList opened;
    // Atomic, like the three flags below, because the export thread and the test's thread both use
    // them.
    std::atomic<int> lines{0};
    std::atomic<int> holdAtLine{0};
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
};

TEST_F(ManagerExportCommand, AnExportShowsTheWaitCursorThenOpensTheFilesFolderOnce) {
    Comm(QStringLiteral("UC"), At(14, 5, 9));
    // The blanks and the small letters are deliberate: the code must still come out as "Sensor
    // Battery: Low".
    Comm(QStringLiteral(" ul "), At(14, 5, 10));
    Write(Target(), "an older file, longer than the new one\r\n");
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Raw Comm Log"));
    holdAtLine = 2;
    Export(window, Target());

    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests.first().suggestedName, QStringLiteral("Raw Comm Log.txt"));
    EXPECT_EQ(dialogs.fileRequests.first().filter, QStringLiteral("text/plain (*.txt)"));
    // The worker sets held and the window disables its button, each on its own thread, so the test
    // waits for both before it looks at the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held && !window.pbExport->isEnabled(); }, kWait));
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(window.pbRun->isEnabled());
    // A second press while it runs is ignored: no second dialog.
    window.pbExport_Action();
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    // With the worker held partway, the target still has its old bytes: the new content may
    // replace them only once the export is complete.
    EXPECT_EQ(Bytes(Target()), QByteArray("an older file, longer than the new one\r\n"));

    release = true;
    ASSERT_TRUE(Finish(window));
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Bytes(Target()),
              QByteArray("comm_id\toccurred\tmsg\r\n1\t2024-07-03 14:05:09\tFlash Detected: Caution\r\n"
                         "2\t2024-07-03 14:05:10\tSensor Battery: Low\r\n"));
    // The opener gets the folder, not the file, and a single entry shows that it was called once.
    EXPECT_EQ(opened, QStringList{QFileInfo(Target()).absolutePath()});
    EXPECT_TRUE(Boxes().isEmpty());
}

// The worker has its own copy of the request: the period chosen for a preview meanwhile
// changes nothing of the file.
TEST_F(ManagerExportCommand, RunReportDuringAnExportLeavesItsPeriodAlone) {
    Comm(QStringLiteral("UA"), At(10, 0));
    // This row of the day before would turn up in the file if the worker read the window's period
    // after Yesterday is chosen below.
    Comm(QStringLiteral("UW"), QDateTime(QDate(2024, 7, 2), QTime(10, 0)));
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Raw Comm Log"));
    holdAtLine = 1;
    Export(window, Target());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, kWait));
    ChooseRange(window, QStringLiteral("Yesterday"));
    window.pbRun->click();
    release = true;
    ASSERT_TRUE(Finish(window));
    EXPECT_EQ(Bytes(Target()),
              QByteArray("comm_id\toccurred\tmsg\r\n1\t2024-07-03 10:00:00\tFlash Detected: Alarm\r\n"));
}

TEST_F(ManagerExportCommand, ClosingTheManagerStopsTheExportAndKeepsTheEarlierFile) {
    for (int second = 0; second < 5; ++second)
        Comm(QStringLiteral("UA"), At(10, 0, second));
    Write(Target(), "kept\r\n");
    // A QPointer turns null when its window is deleted, which is what the check after the close
    // relies on.
    QPointer<winReports> window = &Manager();
    ChooseReport(*window, QStringLiteral("Raw Comm Log"));
    holdAtLine = 3;
    Export(*window, Target());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, kWait));
    window->close();
    ASSERT_TRUE(Ended());
    // Waiting events are delivered first and then the deferred delete, which must have run before
    // the pointer can be null.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Bytes(Target()), QByteArray("kept\r\n"));
    // The old file is the only one in the folder, so the stopped export left no partial file
    // beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Raw Comm Log.txt")});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(ManagerExportCommand, AFailingQueryShowsItsMessageAndWritesNoFile) {
    // Without its table the report's select fails, and the error text names the table.
    gDataFile::gDB()->SQLExecute(QStringLiteral("DROP TABLE t_transition"));
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Mode Change Report"));
    Export(window, Target(QStringLiteral("changes.txt")));
    ASSERT_TRUE(Finish(window));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked.first().message, QStringLiteral("Cannot Export"));
    EXPECT_TRUE(dialogs.asked.first().explanation.contains(QStringLiteral("t_transition")))
        << dialogs.asked.first().explanation.toStdString();
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("changes.txt"))));
    EXPECT_TRUE(opened.isEmpty());
    // A failed export has to give the button back so that the user can try again.
    EXPECT_TRUE(window.pbExport->isEnabled());
}

// A file-size limit stands for a disk that fills up while the file is written.
TEST_F(ManagerExportCommand, AFullDiskKeepsTheEarlierFileWholeAndSaysSo) {
    // Each row takes at least 45 bytes in the file, so 200 rows need over 9000 and pass the limit
    // of 2048 set below.
    for (int row = 0; row < 200; ++row)
        Comm(QStringLiteral("UA"), At(10, 0).addSecs(row));
    Write(Target(), "whole\r\n");
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Raw Comm Log"));

    // By default SIGXFSZ ends the process. Ignored, it lets the write that passes the limit fail
    // with an error, which the export can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    // Only the soft limit is lowered. The hard limit stays, or the old value could not be set
    // again afterwards.
    limit.rlim_cur = 2048;
    setrlimit(RLIMIT_FSIZE, &limit);
    Export(window, Target());
    // Kept in a variable and asserted later: an ASSERT here would return with the limit still in
    // force for the whole process.
    const bool finished = Finish(window);
    // The limit goes back before the signal's handling, so no write can meet the low limit while
    // the signal is deadly again.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    ASSERT_TRUE(finished);
    EXPECT_EQ(Bytes(Target()), QByteArray("whole\r\n"));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked.first().message, QStringLiteral("Cannot Export"));
    EXPECT_EQ(dialogs.asked.first().icon, DialogService::Icon::Caution);
    const QStringList lines = dialogs.asked.first().explanation.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << dialogs.asked.first().explanation.toStdString();
    EXPECT_EQ(lines[0], QDir::toNativeSeparators(Target()));
    EXPECT_EQ(lines[1], QStringLiteral("The export file could not be written."));
    EXPECT_FALSE(lines[2].trimmed().isEmpty()); // the system's reason
    EXPECT_TRUE(opened.isEmpty());
}

// A file that cannot be made says which file and why, under a warning, as a PDF save does.
TEST_F(ManagerExportCommand, AFileThatCannotBeCreatedIsNamedWithTheReason) {
    Comm(QStringLiteral("UA"), At(10, 0));
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Raw Comm Log"));
    // The parent folder does not exist, so opening the file for writing must fail; the export does
    // not make the folder.
    const QString target = Target(QStringLiteral("no such folder/Raw Comm Log.txt"));
    Export(window, target);
    ASSERT_TRUE(Finish(window));
    ASSERT_EQ(dialogs.asked.size(), 1);
    const DialogService::Message& box = dialogs.asked.first();
    EXPECT_EQ(box.message, QStringLiteral("Cannot Export"));
    EXPECT_EQ(box.icon, DialogService::Icon::Caution);
    const QStringList lines = box.explanation.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << box.explanation.toStdString();
    EXPECT_EQ(lines[0], QDir::toNativeSeparators(target));
    EXPECT_EQ(lines[1], QStringLiteral("Could not create the text output stream."));
    EXPECT_FALSE(lines[2].trimmed().isEmpty()); // the system's reason
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(opened.isEmpty());
}

// A new manager starts on the Overview, so no report is chosen here.
TEST_F(ManagerExportCommand, TheOverviewSaysItHasNoFileAndAsksForNone) {
    winReports& window = Manager();
    window.pbExport->click();
    EXPECT_EQ(Boxes(),
              QStringList{QStringLiteral("Cannot Export / The Overview report has no export file.")});
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
    EXPECT_EQ(window.ThreadExport->State(), PXR_Thread::kNotRunning);
    EXPECT_TRUE(window.pbExport->isEnabled());
}

TEST_F(ManagerExportCommand, ARefusedPeriodOrACancelledDialogStartsNothing) {
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Flash Counts"));
    // An empty file name is how the save dialog reports that it was cancelled.
    Export(window, QString());
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests.first().suggestedName, QStringLiteral("Flash Counts.txt"));
    EXPECT_EQ(window.ThreadExport->State(), PXR_Thread::kNotRunning);

    // An end of 00:00 with a start of 00:01 turns the period round.
    window.tmend->setTime(QTime(0, 0));
    window.tmStart->setTime(QTime(0, 1));
    window.pbExport->click();
    // Still the one request from before: the period is checked ahead of the save dialog.
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral(
                           "Validation Error / End date/time is before start date/time.  Please correct.")});
    EXPECT_TRUE(opened.isEmpty());
}

// A link elsewhere to a file the data folder does not hold yet would have the export create
// it there: refused before any export starts.
TEST_F(ManagerExportCommand, ALinkIntoTheDataFolderIsRefusedAndNothingStarts) {
    // Nothing exists under this name yet, so the link made next dangles. The check has to follow
    // the link to where the file would land, not just ask whether the target exists.
    const QString landing = QDir(home.dataFolder()).filePath(QStringLiteral("Raw Comm Log.txt"));
    ASSERT_TRUE(QFile::link(landing, Target()));
    ExpectRefused(Target());
    EXPECT_FALSE(QFileInfo::exists(landing));
}

// A second name of the data file in another folder is the data file all the same: refused
// with the data folder's own words before any export starts, and the data file stays as it
// was (its size and its identity only: a descriptor of the live file opened here would drop
// SQLite's locks).
TEST_F(ManagerExportCommand, AHardLinkToTheDataFileIsRefusedAndNothingStarts) {
    const QString dataFile = QDir(home.dataFolder()).filePath(QString::fromUtf8(gDataFile::kDataFileName));
    const qint64 size = QFileInfo(dataFile).size();
    // A hard link is a second directory entry for the same file, so the path alone does not lead
    // back to the data folder. Both names must be on one file system for this to succeed.
    ASSERT_EQ(::link(QFile::encodeName(dataFile).constData(), QFile::encodeName(Target()).constData()), 0);
    ExpectRefused(Target());
    EXPECT_EQ(QFileInfo(Target()).size(), size);
    // The same identity shows that the name still leads to the live data file and was not replaced
    // by a new one.
    EXPECT_EQ(FileIdentity::of(Target()), FileIdentity::of(dataFile));
}

} // namespace
