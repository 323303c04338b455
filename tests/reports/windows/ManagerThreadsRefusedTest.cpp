// Run Report and Export Data while the system refuses every new thread: the preview and the
// manager say in words that the work could not start and stay usable, and the same button does
// the work once threads can start again. Each case runs in a process of its own, limited as
// the system limits it.
#include "ManagerFixture.h"

#include "platform/DesktopServices.h"
#include "reports/engine/model/Document.h"
#include "reports/windows/ReportExportFile.h"
#include "reports/windows/winReport.h"
#include "support/LimitedChild.h"
#include "support/TimeRoom.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

const char kManagerCase[] = "FULGARA_REFUSED_MANAGER_CASE";
// Room beside what the open manager holds; processor seconds against a hang only.
constexpr long kManagerRoom = 128;
constexpr rlim_t kManagerHangSeconds = 60;
const int kManagerWait = TimeRoom::ms(30000);

// Collects what a child case found wrong, each said on stderr for the parent's log.
struct ManagerVerdict {
    bool held = true;
    void check(bool ok, const char* what) {
        if (!ok)
            fprintf(stderr, "not so: %s\n", what);
        held = held && ok;
    }
};

class ManagerThreadsRefused : public ManagerDataFixture {
protected:
    void SetUp() override {
        ManagerDataFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        DesktopServices::installOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        Comm(QStringLiteral("UA"), At(10, 30));
        Comm(QStringLiteral("UC"), At(10, 45));
    }
    void TearDown() override {
        DesktopServices::installOpener({});
        ManagerDataFixture::TearDown();
    }

    void RunReportCase(winReports& window, ManagerVerdict& verdict);
    void ExportCase(winReports& window, ManagerVerdict& verdict);

    QTemporaryDir folder;
    QStringList opened;
};

TEST(ManagerThreadsRefusedCases, RunReportAndExportSayWhyAndWorkOnceThreadsCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (const char* which : {"run", "export"}) {
        // The child's temporary folders go in here, so that they go with it whatever it does.
        QTemporaryDir room;
        ASSERT_TRUE(room.isValid());
        EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("ManagerThreadsRefused.DISABLED_Case"),
                                          {{QString::fromLatin1(kManagerCase), QString::fromLatin1(which)},
                                           {QStringLiteral("TMPDIR"), room.path()}}))
            << which;
    }
}

// The child's side of the test above.
TEST_F(ManagerThreadsRefused, DISABLED_Case) {
    const QByteArray which = qgetenv(kManagerCase);
    if (which != "run" && which != "export")
        _exit(2);
    ManagerMainWindow main;
    main.show();
    winReports& window = Manager();
    SetPeriod(window, QDate(2024, 7, 3), QTime(0, 0), QTime(23, 59, 59));
    ChooseReport(window, QStringLiteral("Raw Comm Log"));
    ManagerVerdict verdict;
    if (!LimitedChild::limitWithoutThreads(kManagerRoom, kManagerHangSeconds))
        _exit(2);
    if (which == "run")
        RunReportCase(window, verdict);
    else
        ExportCase(window, verdict);
    _exit(verdict.held ? LimitedChild::kCaseHeld : 1);
}

void ManagerThreadsRefused::RunReportCase(winReports& window, ManagerVerdict& verdict) {
    window.pbRun->click();
    const QList<winReport*> refused = Previews();
    if (refused.size() != 1)
        _exit(2);
    winReport& preview = *refused.first();
    const winReport* const first = &preview;
    const QString expected = winReport::kReportError() + QStringLiteral(" / ") + winReport::kReportNotBuilt() +
                             QLatin1Char('\n') + winReport::kWorkNotStarted();
    verdict.check(Boxes() == QStringList{expected}, "the refusal is said in words");
    if (Boxes() != QStringList{expected})
        fprintf(stderr, "shown: %s\n", qPrintable(Boxes().join(QStringLiteral(" | "))));
    verdict.check(preview.windowTitle() == QStringLiteral("Communications Log"), "the preview names its report");
    verdict.check(preview.pageLabel()->text() == QStringLiteral("(no document)"), "the page label says so");
    verdict.check(PXR_Thread::RunsUnderWay() == 0, "no run is left under way");
    verdict.check(window.pbRun->isEnabled(), "Run Report is still offered");
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);

    // The same button, now that threads can start again: a new preview, built.
    window.pbRun->click();
    winReport* built = nullptr;
    for (winReport* open : Previews()) {
        if (open != first)
            built = open;
    }
    verdict.check(built != nullptr, "Run Report opens a new preview");
    if (!built)
        return;
    verdict.check(QTest::qWaitFor([&] { return built->document() != nullptr; }, kManagerWait), "the report is built");
    verdict.check(built->document() && built->document()->PageCount() == 1, "its one page");
    verdict.check(built->windowTitle() == QStringLiteral("Communications Log"), "it names its report");
    verdict.check(built->pageLabel()->text() == QStringLiteral("1/1"), "its page label");
    verdict.check(dialogs.asked.size() == 1, "no further box");
}

void ManagerThreadsRefused::ExportCase(winReports& window, ManagerVerdict& verdict) {
    const QString file = folder.filePath(QStringLiteral("Raw Comm Log.txt"));
    dialogs.queueFileName(file);
    window.pbExport->click();
    const QString expected = ReportExportFile::kCannotExport() + QStringLiteral(" / ") +
                             QDir::toNativeSeparators(file) + QLatin1Char('\n') + winReport::kWorkNotStarted();
    verdict.check(Boxes() == QStringList{expected}, "the refusal is said in words");
    if (Boxes() != QStringList{expected})
        fprintf(stderr, "shown: %s\n", qPrintable(Boxes().join(QStringLiteral(" | "))));
    verdict.check(window.pbExport->isEnabled() && window.cursor().shape() == Qt::ArrowCursor,
                  "Export Data is still offered");
    verdict.check(window.ThreadExport->State() == PXR_Thread::kNotRunning && PXR_Thread::RunsUnderWay() == 0,
                  "no run is left under way");
    verdict.check(!QFile::exists(file) && opened.isEmpty(), "no file came out");
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);

    // The same button, now that threads can start again.
    dialogs.queueFileName(file);
    window.pbExport->click();
    verdict.check(dialogs.fileRequests.size() == 2, "the button asks for the file again");
    if (dialogs.fileRequests.size() != 2)
        return; // nothing started, nothing to wait for
    verdict.check(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kManagerWait), "the export ends");
    verdict.check(opened == QStringList{folder.path()}, "the file's folder is opened");
    QFile written(file);
    const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    verdict.check(bytes.count("\r\n") == 3, "the file holds the header and both rows");
    verdict.check(dialogs.asked.size() == 1, "no further box");
    verdict.check(window.pbExport->isEnabled(), "Export Data is offered again");
}

} // namespace
