// Printing a range of pages, and passing a zoom change on to the paragraphs.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The screen layout as it was before a print.
struct ScreenLayoutBeforePrint {
    double pageWidth;
    double pageHeight;
    double scale;
    double left;
    double right;
    double top;
    double bottom;
    // The update state from before the print. It is put back as it was, so a control whose updates
    // were already held stays that way.
    bool inhibited;
};

} // namespace

// Lays the document out anew for the printer, draws the pages from `first` to `last`, counted from
// 0, and then returns the screen's page size, margins and scale. The painter must be drawing on a
// paged device.
void RXDocument::print(QPainter& g, const PrinterSetup& setup, qint64 first, qint64 last) {
    IRichTextControl& owner = control();
    auto* device = dynamic_cast<QPagedPaintDevice*>(checked(g.device(), "print device"));
    checked(device, "paged print device");
    printer = setup;
    ScreenLayoutBeforePrint kept{getPageWidth(), getPageHeight(), owner.getScale(), getLeftMargin(), getRightMargin(),
                      getTopMargin(),  getBottomMargin(), false};
    // Held before the first layout change, and the earlier state is kept for `restore`.
    kept.inhibited = owner.setInhibitUpdates(true);
    // The screen gets its layout back whatever fails while printing.
    auto restore = [&] {
        setPageSize(kept.pageWidth, kept.pageHeight);
        setMargins(kept.left, kept.right, kept.top, kept.bottom);
        owner.setInhibitUpdates(kept.inhibited);
        owner.setScale(kept.scale, true);
        printer.reset();
    };
    try {
        // One resolution for both axes: the vertical one is never read.
        const double res = double(setup.horizontalResolution);
        const double leftEdge = double(std::llabs(setup.paperLeft));
        const double topEdge = double(std::llabs(setup.paperTop));
        owner.setScale(1.0, false);
        setPageSize(double(setup.printableWidth) / res, double(setup.printableHeight) / res);
        // Margins count from the paper's edge but the page is now only the printable area, so the
        // strip the printer cannot reach is taken off. At resolution 600 a left strip of 150 is
        // 0.25 inch, and a margin of 1 inch becomes 0.75 plus the offset. Right and bottom use
        // what remains of the paper after the first strip.
        setMargins(kept.left - leftEdge / res + printOffset.left,
                   kept.right - (double(setup.paperWidth - setup.printableWidth) - leftEdge) / res + printOffset.right,
                   kept.top - topEdge / res + printOffset.top,
                   kept.bottom - (double(setup.paperHeight - setup.printableHeight) - topEdge) / res +
                       printOffset.bottom);
        // The layout counts 72 units to the inch, so a resolution of 600 draws it about 8.33 times
        // larger.
        const double printScale = res / 72.0;
        markAllParagraphsDirty();
        // Composing has to come before `last` is limited, since the printer's page size can change
        // the number of pages.
        compose();
        first = std::max<qint64>(first, 0);
        last = std::min(last, getNumberOfPages() - 1);
        for (qint64 i = first; i <= last; ++i) {
            // The device already has its first page open, so a new one is begun only between
            // pages.
            if (i != first)
                device->newPage();
            pages[size_t(i)]->drawPageViewMode(&g, this, setup.paperLeft, setup.paperTop, nullptr, true, printScale);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// A new scale makes the existing line layout stale, so all paragraphs are marked before the change
// is announced.
void RXDocument::scale() {
    markAllParagraphsDirty();
    notifyChangeScale();
}
