// Printing the control's document: the control lays it out in page view on the printer's
// printable area and hands the pages to the document, then shows the screen as it was.
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// The set-up the document reads, in the printer's dots, relative to where the painter's
// origin lies: the printable area, or the whole sheet for a printer that paints it all.
RXDocument::PrinterSetup printerSetupOf(const QPrinter& printer) {
    const int resolution = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect printable = printer.fullPage() ? full : layout.paintRectPixels(resolution);
    RXDocument::PrinterSetup setup;
    setup.horizontalResolution = resolution;
    setup.printableWidth = printable.width();
    setup.printableHeight = printable.height();
    setup.paperWidth = full.width();
    setup.paperHeight = full.height();
    setup.paperLeft = full.left() - printable.left();
    setup.paperTop = full.top() - printable.top();
    return setup;
}

// The printer's range as page numbers from 1; 0 (all pages) gives -1, the far end.
void printerRangeOf(const QPrinter& printer, qint64& firstPage, qint64& lastPage) {
    firstPage = printer.fromPage() > 0 ? printer.fromPage() : -1;
    lastPage = printer.toPage() > 0 ? printer.toPage() : -1;
}

} // namespace

void RichText::print(QPainter& g, QPrinter* ps, qint64 firstPage, qint64 lastPage) {
    if (!ps)
        return;
    RXDocument* document = checked(doc.get(), "document");
    const int mode = mMode;
    const RXUtilities::DisplayMargins ownMargins = document->getDisplayMargins();
    const bool keepsOwnMargins = mode == EditView || mode == SingleView;
    if (keepsOwnMargins)
        document->setMargins(mEditViewPrintMargin, mEditViewPrintMargin, mEditViewPrintMargin,
                             mEditViewPrintMargin);
    const bool saved = setInhibitUpdates(true);
    double screenPageWidth = 0.0;
    double screenPageHeight = 0.0;
    bool pageSizeChanged = false;

    // The screen as it was, whether the print went through or not.
    const auto restore = [&] {
        if (pageSizeChanged)
            document->setPageSize(screenPageWidth, screenPageHeight);
        switch (mode) {
        case PageView:
            setPageViewMode();
            break;
        case NormalView:
            setNormalViewMode();
            break;
        case EditView:
            setEditViewMode(ownMargins.left, ownMargins.right, ownMargins.top, ownMargins.bottom);
            break;
        case SingleView:
            setSingleViewMode(ownMargins.left, ownMargins.right, ownMargins.top, ownMargins.bottom);
            break;
        default:
            break;
        }
        setInhibitUpdates(saved);
        updateFull();
    };

    try {
        setPageViewMode();
        document->markAllParagraphsDirty();
        document->compose();
        const RXDocument::PrinterSetup setup = printerSetupOf(*ps);
        screenPageWidth = document->getPageWidth();
        screenPageHeight = document->getPageHeight();
        pageSizeChanged = true;
        document->setPageSize(double(setup.printableWidth) / double(setup.horizontalResolution),
                              double(setup.printableHeight) / double(setup.horizontalResolution));
        if (firstPage < 0)
            printerRangeOf(*ps, firstPage, lastPage);
        const qint64 lastOfDocument = document->getNumberOfPages() - 1;
        qint64 first = firstPage - 1;
        qint64 last = std::min(lastPage - 1, lastOfDocument);
        if (first < 0)
            first = 0;
        if (last < 0)
            last = lastOfDocument;
        document->print(g, setup, first, last);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
