#include "reports/windows/winReport.h"

#include "app/core/RuntimeException.h"
#include "platform/DesktopServices.h"
#include "platform/DialogService.h"
#include "platform/print/PrinterSetup.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/View.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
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
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (printer.printRange() != QPrinter::PageRange)
        return PageRange{0, 0};
    return PageRange{printer.fromPage(), printer.toPage()};
}

void winReport::Handle_Print() {
    // Our own reference: a document that a rebuild installs meanwhile prints nothing here.
    const DocumentPtr doc = document();
    if (!doc || doc->PageCount() == 0)
        return;
    const int pageCount = int(doc->PageCount());

    QPrinter printer(QPrinter::HighResolution);
    if (const PrinterHook hook = currentPrinterHook())
        hook(printer);
    capResolution(printer);
    if (!PrinterSetup::RunPageSetupDialog(printer))
        return;
    const std::optional<PageRange> chosen = RunPrintDialog(printer, pageCount);
    if (!chosen)
        return;

    // "All pages" comes as 0 to 0.
    const PageRange range = chosen->first == 0 && chosen->last == 0 ? PageRange{1, pageCount} : *chosen;
    const int first = std::max(range.first, 1) - 1;
    const int last = std::min(range.last, pageCount) - 1;
    if (first > last)
        return; // no page chosen: no job, so no blank sheet

    capResolution(printer); // the dialogs may have chosen another printer
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect printable = layout.paintRectPixels(dpi);

    QPainter painter;
    if (!painter.begin(&printer))
        throw RuntimeException(
            QStringLiteral("The printer \"%1\" could not start the job.").arg(printer.printerName()));
    for (int index = first; index <= last; ++index) {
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
}

void winReport::Handle_PDF() {
    const QString file =
        DialogService::instance().saveFileName(this, QString(), QStringLiteral("test.pdf"), QString());
    if (file.isEmpty())
        return;
    // Taken after the dialog, and kept: a rebuild meanwhile does not change the file.
    const DocumentPtr doc = document();
    if (!doc)
        return;
    try {
        PXR_PagrinDynaPDF::Renderer::Save(*doc, file);
    } catch (const PXR_PagrinDynaPDF::SaveException& e) {
        DialogService::Message box;
        box.icon = DialogService::Icon::Caution;
        box.message = kCannotSavePDF();
        box.explanation = QDir::toNativeSeparators(e.File()) + QLatin1Char('\n') + e.Reason();
        box.parent = this;
        DialogService::instance().ask(box);
        return;
    }
    DesktopServices::openLocalPath(file);
}
