// The report windows' workers only read the data file: each reads through a read-only
// connection of its own, while the main thread's connection goes on writing.

#include "ManagerFixture.h"

#include "platform/DesktopServices.h"
#include "records/SQLiteDatabase.h"
#include "reports/windows/winReport.h"
#include "support/TimeRoom.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// A limit in milliseconds, not a delay: the waits end as soon as their condition holds.
const int kWorkerWait = TimeRoom::ms(30000);

// The hooks run on worker threads while the test waits on the main thread, so what they find is
// passed back through atomics.
class ManagerWorkersReadOnly : public ManagerDataFixture {
protected:
    void SetUp() override {
        ManagerDataFixture::SetUp();
        // Reports success without opening anything, so an export starts no outside program.
        DesktopServices::installOpener([](const QUrl&) { return true; });
    }
    void TearDown() override {
        // The hooks capture the fixture, so they are removed before it goes away.
        winReports::installExportLineHook({});
        winReport::installBuildHook({});
        DesktopServices::installOpener({});
        ManagerDataFixture::TearDown();
    }

    // On the worker: the mode of the connection it reads through, and whether a write there
    // is refused.
    static void Probe(std::atomic<int>& mode, std::atomic<bool>& writeRefused) {
        auto own = SQLiteDatabase::ForCurrentThread(gDataFile::gDB());
        mode = own->OpenMode() == SQLiteDatabase::Mode::ReadOnly ? 1 : 0;
        // Aimed at the real table, so a write that got through would also show in the row counts
        // at the end of each test.
        own->SQLExecute(QStringLiteral("DELETE FROM t_comm"));
        writeRefused = own->Error();
    }

    // Stays -1 until a probe has run, which tells "not probed" from 0, a connection that is not
    // read-only.
    std::atomic<int> mode{-1};
    std::atomic<bool> writeRefused{false};
    std::atomic<bool> probed{false};
};

TEST_F(ManagerWorkersReadOnly, TheExportReadsThroughAReadOnlyConnection) {
    Comm(QStringLiteral("UC"), At(14, 5, 9));
    winReports::installExportLineHook([this](PXR_Thread&) {
        if (!probed.exchange(true))
            Probe(mode, writeRefused);
    });
    QTemporaryDir folder;
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Raw Comm Log"));
    dialogs.queueFileName(folder.filePath(QStringLiteral("out.txt")));
    window.pbExport->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return PXR_Thread::RunsUnderWay() == 0; }, kWorkerWait));
    ASSERT_TRUE(probed);
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(writeRefused);
    EXPECT_EQ(gDataFile::gDB()->SQLSelect(QStringLiteral("SELECT count(*) FROM t_comm")).IntegerValue(1), 1);
}

TEST_F(ManagerWorkersReadOnly, ThePreviewsBuildReadsThroughAReadOnlyConnection) {
    Comm(QStringLiteral("UA"), At(10, 30));
    // Sets probed last, so the main thread, which waits for it, finds both results in place. The
    // export test sets it first and therefore waits for the run to end.
    winReport::installBuildHook([this](PXR_Thread&, const QString&) {
        Probe(mode, writeRefused);
        probed = true;
    });
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Overview"));
    window.pbRun->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return probed.load(); }, kWorkerWait));
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(writeRefused);
    // The main thread writes meanwhile as usual.
    Comm(QStringLiteral("UC"), At(10, 40));
    // The row from before the build plus the one just added; had the worker's delete worked, only
    // 1 would be left.
    EXPECT_EQ(gDataFile::gDB()->SQLSelect(QStringLiteral("SELECT count(*) FROM t_comm")).IntegerValue(1), 2);
}

} // namespace
