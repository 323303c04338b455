/*
 * Prints a three-page document through QPrinter into a temporary PDF, then reads the file back and
 * compares it with the same pages painted straight into images. One painter serves the whole print
 * job, while each sheet gets its own renderer and scale. The checks run from page sizes through
 * the order of the texts to sampled pixels.
 */
#include "platform/pdf/PdfTools.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/GraphicsRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PXR_Pagrin;

namespace {

// Three Letter pages: a shaded band, a rule and texts at known places.
Document threePages() {
    Document document;
    for (int i = 1; i <= 3; ++i) {
        auto page = std::make_shared<Page>(612, 792);
        auto band = std::make_shared<RectItem>(36, 100, 540, 40);
        band->Style()->FillColor(Colour{0x00E6E6E6});
        page->Append(band);
        // The mark's top moves down with the page number, to 250, 300 and 350, so a sheet that
        // also carries another page's drawing shows a mark too many.
        auto mark = std::make_shared<RectItem>(36, 200 + i * 50, 80, 30);
        mark->Style()->FillColor(Colour{0x000000FF});
        page->Append(mark);
        auto rule = std::make_shared<LineItem>(36, 700, 576, 700);
        rule->Style()->LineWidth(2);
        page->Append(rule);
        auto title = std::make_shared<TextItem>(QStringLiteral("Printed page %1 of the lightning log").arg(i),
                                                40, 105, 400, 30);
        page->Append(title);
        document.AppendPage(page);
    }
    return document;
}

QImage screen(Page& page) {
    QImage image(612, 792, QImage::Format_RGB32);
    // A spot that Render leaves unpainted stays gray here, and so differs from white paper in the
    // probes near the corners.
    image.fill(Qt::gray);
    QPainter painter(&image);
    GraphicsRenderer renderer(&painter);
    View view;
    view.Scale = 1;
    page.Render(&renderer, view);
    return image;
}

TEST(Printing, EachPageIsDrawnAloneOnAFittedSheet) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    Document document = threePages();
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    const QRect sheet = printer.pageLayout().fullRectPixels(printer.resolution());
    for (qint64 i = 0; i < document.PageCount(); ++i) {
        // The painter already begins on the first sheet; a newPage there too would add a sheet and
        // break the count of three sizes.
        if (i > 0) {
            ASSERT_TRUE(printer.newPage());
        }
        const PagePtr page = document.Page(i);
        View view;
        // The smaller ratio keeps the whole page on the sheet. Letter at 300 dots an inch is 2550
        // by 3300, and both 2550 / 612 and 3300 / 792 give 4.1667.
        view.Scale = std::min(sheet.width() / page->Width(), sheet.height() / page->Height());
        EXPECT_NEAR(view.Scale, 4.1667, 1e-4);
        GraphicsRenderer renderer(&painter);
        page->Render(&renderer, view);
    }
    // Ending the painter completes the PDF, so this must come before the file is read.
    ASSERT_TRUE(painter.end());

    EXPECT_EQ(PdfTools::pageSizes(out), (QList<QSizeF>(3, QSizeF(612, 792))));
    const QString text = PdfTools::text(out);
    // Starting at -1 accepts a text at index 0, while a missing text, also -1, fails the
    // comparison.
    qsizetype at = -1;
    for (int i = 1; i <= 3; ++i) {
        const qsizetype next = text.indexOf(QStringLiteral("Printed page %1 of the lightning log").arg(i));
        EXPECT_GT(next, at) << i;
        at = next;
    }
    for (int i = 1; i <= 3; ++i) {
        // At 72 dots an inch a point is one pixel, which matches the scale of 1 in screen().
        const QImage printed = PdfTools::page(out, i, 72);
        const QImage shown = screen(*document.Page(i - 1));
        ASSERT_EQ(printed.size(), shown.size());
        // The second probe lies inside this page's mark and the third where another page has its
        // own: on page 1 they are at y 265 and 315, and page 2's mark covers 300 to 330.
        for (const QPoint probe :
             {QPoint(300, 135), QPoint(76, 215 + i * 50), QPoint(76, 215 + (i % 3 + 1) * 50),
              QPoint(300, 700), QPoint(300, 710), QPoint(5, 5), QPoint(600, 780)}) {
            const QColor a(printed.pixel(probe));
            const QColor b(shown.pixel(probe));
            EXPECT_NEAR(a.red(), b.red(), 10) << i << ": " << probe.x() << "," << probe.y();
            EXPECT_NEAR(a.blue(), b.blue(), 10) << i << ": " << probe.x() << "," << probe.y();
        }
    }
}

} // namespace
