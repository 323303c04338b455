// Save As PDF and Print while the system refuses every new thread: the window says in words
// that the work could not start, stays usable, and the same button does the work once threads
// can start again. Each case runs in a process of its own, limited as the system limits it.
#include "PreviewFixture.h"

#include "platform/pdf/PdfTools.h"
#include "reports/windows/tbReports.h"
#include "support/LimitedChild.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace PreviewTest;

namespace {

const char kPreviewCase[] = "FULGARA_REFUSED_PREVIEW_CASE";
// Room beside what the shown preview holds; processor seconds against a hang only.
constexpr long kPreviewRoom = 128;
constexpr rlim_t kPreviewHangSeconds = 60;

// Collects what a child case found wrong, each said on stderr for the parent's log.
struct PreviewVerdict {
    bool held = true;
    void check(bool ok, const char* what) {
        if (!ok)
            fprintf(stderr, "not so: %s\n", what);
        held = held && ok;
    }
};

// The printer writes a PDF file in place of paper; the page set-up and the print dialog are
// answered through their seams, "all pages".
class PreviewThreadsRefused : public PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        printed = folder.filePath(QStringLiteral("printed.pdf"));
        saved = folder.filePath(QStringLiteral("saved.pdf"));
        winReport::installPrinterHook([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
        });
        PrinterSetup::installDialog([](QPrinter&) { return true; });
        winReport::installPrintDialog([this](QPrinter&, QWidget*) {
            ++printDialogs;
            return std::optional<winReport::PageRange>(winReport::PageRange{0, 0});
        });
    }
    void TearDown() override {
        winReport::installPrinterHook({});
        winReport::installPrintDialog({});
        PrinterSetup::installDialog({});
        PreviewFixture::TearDown();
    }

    static QAction* item(winReport& window, const char* name) {
        return window.toolbar()->item(QString::fromLatin1(name));
    }
    // The window as it is when nothing runs: no busy text or cursor, both items offered.
    static bool idle(winReport& window) {
        return !window.SavingPDF() && !window.Printing() && window.statusLabel()->text().isEmpty() &&
               window.cursor().shape() == Qt::ArrowCursor && item(window, "tbiPDF")->isEnabled() &&
               item(window, "tbiPrintAll")->isEnabled();
    }
    // The one box shown so far, as "message / explanation".
    QString onlyBox() const {
        if (dialogs.asked.size() != 1)
            return QStringLiteral("%1 boxes").arg(dialogs.asked.size());
        return dialogs.asked.first().message + QStringLiteral(" / ") + dialogs.asked.first().explanation;
    }

    QTemporaryDir folder;
    QString printed;
    QString saved;
    int printDialogs = 0;
};

TEST(PreviewThreadsRefusedCases, SaveAndPrintSayWhyAndWorkOnceThreadsCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (const char* which : {"pdf", "print"}) {
        // The child's temporary folders go in here, so that they go with it whatever it does.
        QTemporaryDir room;
        ASSERT_TRUE(room.isValid());
        EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("PreviewThreadsRefused.DISABLED_Case"),
                                          {{QString::fromLatin1(kPreviewCase), QString::fromLatin1(which)},
                                           {QStringLiteral("TMPDIR"), room.path()}}))
            << which;
    }
}

// The child's side of the test above.
TEST_F(PreviewThreadsRefused, DISABLED_Case) {
    const QByteArray which = qgetenv(kPreviewCase);
    const bool pdf = which == "pdf";
    if (!pdf && which != "print")
        _exit(2);
    winReport* window = ShownOverview();
    if (!window->document() || window->document()->PageCount() != 2)
        _exit(2);
    // The build's thread may still be on its way out after handing over the document: what is
    // counted below is only what the refused work leaves.
    if (!waitFor([] { return PXR_Thread::RunsUnderWay() == 0; }))
        _exit(2);
    PreviewVerdict verdict;
    if (!LimitedChild::limitWithoutThreads(kPreviewRoom, kPreviewHangSeconds))
        _exit(2);

    if (pdf)
        dialogs.queueFileName(saved);
    item(*window, pdf ? "tbiPDF" : "tbiPrintAll")->trigger();
    const QString expected = pdf ? winReport::kCannotSavePDF() + QStringLiteral(" / ") +
                                       QDir::toNativeSeparators(saved) + QLatin1Char('\n') +
                                       winReport::kWorkNotStarted()
                                 : winReport::kCannotPrint() + QStringLiteral(" / ") + winReport::kWorkNotStarted();
    verdict.check(onlyBox() == expected, "the refusal is said in words");
    if (onlyBox() != expected)
        fprintf(stderr, "shown: %s\n", qPrintable(onlyBox()));
    verdict.check(idle(*window), "the window is not left busy");
    verdict.check(PXR_Thread::RunsUnderWay() == 0, "no run is left under way");
    verdict.check(!QFile::exists(saved) && !QFile::exists(printed) && opened.isEmpty(), "no file came out");
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);

    // The same button, now that threads can start again.
    if (pdf)
        dialogs.queueFileName(saved);
    item(*window, pdf ? "tbiPDF" : "tbiPrintAll")->trigger();
    const bool asked = pdf ? dialogs.fileRequests.size() == 2 : printDialogs == 2;
    verdict.check(asked, "the button asks again");
    if (!asked)
        _exit(1); // nothing started, nothing to wait for
    verdict.check(waitFor([&] { return !window->SavingPDF() && !window->Printing(); }), "the work ends");
    verdict.check(dialogs.asked.size() == 1, "no further box");
    verdict.check(idle(*window), "the window is idle again");
    const QString file = pdf ? saved : printed;
    verdict.check(!pdf || opened == QStringList{saved}, "the saved file is opened");
    const QString text = PdfTools::text(file);
    verdict.check(text.contains(QStringLiteral("Fulgara Overview")) && text.contains(QStringLiteral("Page 2/2")),
                  "the file holds the report's two pages");
    _exit(verdict.held ? LimitedChild::kCaseHeld : 1);
}

} // namespace
