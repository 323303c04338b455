#include "reports/windows/winReport.h"

#include "core/PXR_Thread.h"
#include "core/RuntimeException.h"
#include "platform/DataFolderGuard.h"
#include "platform/DesktopServices.h"
#include "platform/DialogService.h"
#include "platform/print/OutsideDataFolderPrintDialog.h"
#include "platform/print/PrintToFile.h"
#include "platform/print/PrinterSetup.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/View.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "reports/windows/tbReports.h"

#include <QAction>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {
// Printing never asks a printer for more dots than this per inch: the pages are drawn whole
// for every sheet, and finer dots only make the job larger.
constexpr int kMaxPrintDpi = 300;

void capResolution(QPrinter& printer) {
    if (printer.resolution() > kMaxPrintDpi)
        printer.setResolution(kMaxPrintDpi);
}
} // namespace

std::optional<winReport::PageRange> winReport::RunPrintDialog(QPrinter& printer, int pageCount) {
    if (const PrintDialog dialog = currentPrintDialog())
        return dialog(printer, this);
    OutsideDataFolderPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (printer.printRange() != QPrinter::PageRange)
        return PageRange{0, 0};
    return PageRange{printer.fromPage(), printer.toPage()};
}

void winReport::Handle_Print() {
    // One print at a time: the pages of the first are still being drawn.
    if (mPrinting || !ThreadPrint)
        return;
    // Our own reference: a document that a rebuild installs meanwhile prints nothing here.
    const DocumentPtr doc = document();
    if (!doc || doc->PageCount() == 0)
        return;
    const int pageCount = int(doc->PageCount());

    // Shared with the print's worker, which draws on it after the dialogs here have set it up.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (const PrinterHook hook = currentPrinterHook())
        hook(*printer);
    capResolution(*printer);
    if (!PrinterSetup::RunPageSetupDialog(*printer))
        return;
    const std::optional<PageRange> chosen = RunPrintDialog(*printer, pageCount);
    if (!chosen)
        return;
    // The job would write its file over the live data file or beside it.
    if (OutsideDataFolderPrintDialog::writesIntoDataFolder(*printer)) {
        OutsideDataFolderPrintDialog::showRefusal(this);
        return;
    }

    // "All pages" comes as 0 to 0.
    const PageRange range = chosen->first == 0 && chosen->last == 0 ? PageRange{1, pageCount} : *chosen;
    const int first = std::max(range.first, 1) - 1;
    const int last = std::min(range.last, pageCount) - 1;
    if (first > last)
        return; // no page chosen: no job, so no blank sheet

    capResolution(*printer); // the dialogs may have chosen another printer
    ThreadPrint->setRunHandler([doc, printer, first, last](PXR_Thread& thread) {
        ThreadPrint_Run(thread, doc, *printer, first, last);
    });
    switch (ThreadPrint->Run()) {
    case PXR_Thread::RunResult::Started:
        ShowPrinting(true);
        break;
    case PXR_Thread::RunResult::Refused:
        ShowCannotPrint(kWorkNotStarted());
        break;
    case PXR_Thread::RunResult::AlreadyRunning:
        break;
    }
    // The run holds its own copy; this one would keep the printer and the document.
    ThreadPrint->setRunHandler({});
}

void winReport::ThreadPrint_Run(PXR_Thread& thread, const DocumentPtr& doc, QPrinter& printer, int first,
                                int last) {
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect printable = layout.paintRectPixels(dpi);

    // Before the painter: a job that ends early closes its file before the file goes.
    PrintToFile file(printer);
    if (QString reason; !file.begin(reason))
        throw RuntimeException(QStringLiteral("The printer \"%1\" could not start the job: %2")
                                   .arg(printer.printerName(), reason));
    QPainter painter;
    if (!painter.begin(&printer))
        throw RuntimeException(
            QStringLiteral("The printer \"%1\" could not start the job.").arg(printer.printerName()));
    for (int index = first; index <= last; ++index) {
        // A close of the window ends the job between two sheets; nothing more reaches the printer.
        if (thread.KillRequested()) {
            printer.abort();
            painter.end();
            return;
        }
        const PXR_Pagrin::PagePtr page = doc->Page(index);
        // The page keeps its proportions and sits at the paper's top left corner.
        PXR_Pagrin::View view;
        view.Scale = std::min(paper.width() / page->Width(), paper.height() / page->Height());
        view.ViewLeft = -printable.left();
        view.ViewTop = -printable.top();
        view.ViewWidth = paper.width();
        view.ViewHeight = paper.height();
        PXR_Pagrin::GraphicsRenderer renderer(&painter);
        page->Render(&renderer, view);
        if (index < last)
            printer.newPage();
    }
    // The job is complete only when the painter ends.
    if (!painter.end())
        throw RuntimeException(
            QStringLiteral("The printer \"%1\" could not finish the job.").arg(printer.printerName()));
    if (QString reason; !file.commit(reason))
        throw RuntimeException(QStringLiteral("The printer \"%1\" could not finish the job: %2")
                                   .arg(printer.printerName(), reason));
}

void winReport::ThreadPrint_HandleEvent(const QString& name) {
    if (name == QLatin1String("Killed")) {
        ShowPrinting(false);
        // A job that failed reaches the program's handler of unexpected errors, as it did when
        // the pages were drawn here.
        if (const std::exception_ptr error = ThreadPrint ? ThreadPrint->lastError() : nullptr)
            std::rethrow_exception(error);
    } else if (name == QLatin1String("Finished")) {
        ShowPrinting(false);
    }
}

void winReport::ShowPrinting(bool printing) {
    mPrinting = printing;
    ShowBusy();
}

void winReport::Handle_PDF() {
    // One save at a time: the file of the first is still being written.
    if (mSavingPDF || !ThreadPDF)
        return;
    const QString file =
        DialogService::instance().saveFileName(this, QString(), QStringLiteral("test.pdf"), QString());
    if (file.isEmpty() || DataFolderGuard::refused(file, this))
        return;
    // Taken after the dialog, and kept: a rebuild meanwhile does not change the file.
    const DocumentPtr doc = document();
    if (!doc)
        return;
    ThreadPDF->setRunHandler([doc, file](PXR_Thread& thread) { ThreadPDF_Run(thread, doc, file); });
    switch (ThreadPDF->Run()) {
    case PXR_Thread::RunResult::Started:
        msSavingFile = file;
        ShowSavingPDF(true);
        break;
    case PXR_Thread::RunResult::Refused:
        ShowCannotSavePDF(file, kWorkNotStarted());
        break;
    case PXR_Thread::RunResult::AlreadyRunning:
        break;
    }
    // The run holds its own copy; this one would keep the document until the next save.
    ThreadPDF->setRunHandler({});
}

namespace {
const QString kSavedKey = QStringLiteral("Saved");
const QString kFailedKey = QStringLiteral("Failed");
const QString kReasonKey = QStringLiteral("Reason");

// The PDF writer of a save on the worker: each page starts with a check point, so a close of
// the window ends the save within a page, and the unfinished file goes with the writer.
class StoppableWriter final : public PXR_PagrinDynaPDF::DynaPDF {
public:
    explicit StoppableWriter(const PXR_Thread& thread) : mThread(thread) {}
    void Append() override {
        mThread.CheckPoint();
        DynaPDF::Append();
    }
    void CloseFile() override {
        mThread.CheckPoint();
        DynaPDF::CloseFile();
    }

private:
    const PXR_Thread& mThread;
};
} // namespace

void winReport::ThreadPDF_Run(PXR_Thread& thread, const DocumentPtr& doc, const QString& file) {
    // The document is complete and nobody changes it any more: the viewer on the main thread
    // only reads it meanwhile.
    try {
        PXR_PagrinDynaPDF::Renderer::Save(*doc, file, std::make_unique<StoppableWriter>(thread));
    } catch (const PXR_PagrinDynaPDF::SaveException& e) {
        thread.UpdateUI(QVariantMap{{kFailedKey, e.File()}, {kReasonKey, e.Reason()}});
        return;
    }
    thread.UpdateUI(QVariantMap{{kSavedKey, file}});
}

void winReport::ThreadPDF_HandleEvent(const QString& name) {
    if (name != QLatin1String("Killed"))
        return;
    // A stop that a close asked for never arrives here: only an error the save did not expect.
    const std::exception_ptr error = ThreadPDF ? ThreadPDF->lastError() : nullptr;
    ShowSavingPDF(false);
    if (!error)
        return;
    QString reason;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        reason = QStringLiteral("Unknown error");
    }
    ShowCannotSavePDF(msSavingFile, reason);
}

void winReport::ThreadPDF_UIUpdate(const QVariantMap& data) {
    ShowSavingPDF(false);
    if (const auto failed = data.constFind(kFailedKey); failed != data.cend()) {
        ShowCannotSavePDF(failed->toString(), data.value(kReasonKey).toString());
        return;
    }
    // Handed to the desktop only now, when the file is whole and in place.
    if (const auto saved = data.constFind(kSavedKey); saved != data.cend())
        DesktopServices::openLocalPath(saved->toString());
}

void winReport::ShowSavingPDF(bool saving) {
    mSavingPDF = saving;
    ShowBusy();
}

void winReport::ShowBusy() {
    QStringList status;
    if (mSavingPDF)
        status << kSavingPDF();
    if (mPrinting)
        status << kPrinting();
    stStatus->setText(status.join(QLatin1Char(' ')));
    if (QAction* save = tbReports1->item(QStringLiteral("tbiPDF")))
        save->setEnabled(!mSavingPDF);
    if (QAction* print = tbReports1->item(QStringLiteral("tbiPrintAll")))
        print->setEnabled(!mPrinting);
    // The busy arrow, not the hourglass: the window takes clicks and keys meanwhile.
    if (mSavingPDF || mPrinting)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void winReport::ShowCannotSavePDF(const QString& file, const QString& reason) {
    DialogService::Message box;
    box.icon = DialogService::Icon::Caution;
    box.message = kCannotSavePDF();
    box.explanation = QDir::toNativeSeparators(file) + QLatin1Char('\n') + reason;
    box.parent = this;
    DialogService::instance().ask(box);
}

void winReport::ShowCannotPrint(const QString& reason) {
    DialogService::Message box;
    box.icon = DialogService::Icon::Caution;
    box.message = kCannotPrint();
    box.explanation = reason;
    box.parent = this;
    DialogService::instance().ask(box);
}
