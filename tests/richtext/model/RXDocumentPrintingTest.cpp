/*
 * Prints a four-page document through QPrinter and QPdfWriter, and checks what the document
 * reports while a page is being drawn and what state it is in once printing ends. The constructor
 * installs a PrePageDraw callback that appends one record per page to a shared vector, and two of
 * the tests compare that vector with the pages they asked for. The control's log shows in which
 * order the screen state returns. Finished files are read back with the pdfinfo and pdftotext
 * programs, so the painter has to be ended first, which completes the PDF.
 */
#include "PagesFixture.h"

#include "core/RuntimeException.h"
#include "support/TimeRoom.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

// Printing four pages, each opened by a paragraph of its own marker word, into PDF files
// that poppler reads back.
class RXDocumentPrintingTest : public PagesFixture {
protected:
    // What one PrePageDraw saw of the document.
    struct Seen {
        // Counted from 0, while the PDF tools count from 1.
        qint64 page;
        bool printing;
        double printScale;
        double pageWidth;
        double pageHeight;
        double left, right, top, bottom;
        bool hasSetup;
    };

    RXDocumentPrintingTest() {
        const QString markers[] = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                   QStringLiteral("Delta")};
        for (qint64 i = 0; i < 4; ++i) {
            auto run = std::make_shared<RXStyleRun>(&control, markers[i], true, -1);
            run->setFontSize(12);
            auto paragraph = paragraphWith(i, {run});
            // The first paragraph opens the document anyway, so breaks on the other three give
            // four pages.
            paragraph->setPageBreak(i > 0);
        }
        // A zoom other than 1 shows whether printing brings back the earlier value or merely a
        // default.
        control.scale = 2.0;
        control.displayScale = 2.0;
        // Size and margins have to be read inside the callback, because print puts the screen's
        // values back before it returns.
        control.onPrePageDraw = [this](QPainter&, RXPage& page, bool printing, double printScale) {
            seen.push_back({page.getAbsolutePage(), printing, printScale, document->getPageWidth(),
                            document->getPageHeight(), document->getLeftMargin(), document->getRightMargin(),
                            document->getTopMargin(), document->getBottomMargin(),
                            document->getPrinterSetup() != nullptr});
        };
        composeAll();
        // From here on the log holds only what a test itself causes.
        control.log.clear();
    }

    // The screen's layout is back, and the printer is forgotten.
    void expectScreenLayout() {
        EXPECT_EQ(document->getPageWidth(), 8.5);
        EXPECT_EQ(document->getPageHeight(), 11.0);
        EXPECT_EQ(std::make_tuple(document->getLeftMargin(), document->getRightMargin(), document->getTopMargin(),
                                  document->getBottomMargin()),
                  std::make_tuple(1.0, 1.0, 1.0, 1.0));
        EXPECT_EQ(control.scale, 2.0);
        EXPECT_FALSE(control.inhibitUpdates);
        EXPECT_EQ(document->getPrinterSetup(), nullptr);
        // The zoom comes back with an update, after the inhibit state.
        ASSERT_GE(control.log.size(), 3);
        // Only the last three entries count, so whatever printing logged before them does not
        // matter.
        EXPECT_EQ(control.log.mid(control.log.size() - 3),
                  (QStringList{QStringLiteral("inhibit 0"), QStringLiteral("scale 2 1"), QStringLiteral("update 1 1")}));
    }

    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        // waitForFinished also gives false when the program could not be started, so a missing
        // tool fails here under its name.
        EXPECT_TRUE(process.waitForFinished(TimeRoom::ms(60000))) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // A line such as "Pages:   4" loses its first six characters and its blanks, which leaves 4.
    // Without such a line the answer is -1, which matches no expected count.
    static qint64 pdfPages(const QString& path) {
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        for (const QString& line : info.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Pages:")))
                return line.mid(6).trimmed().toLongLong();
        }
        return -1;
    }
    // The same number for -f and -l cuts out a single page, counted from 1, and the final "-"
    // sends the text to standard output, where run collects it.
    static QString pdfPageText(const QString& path, qint64 page) {
        const QString number = QString::number(page);
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), number, QStringLiteral("-l"), number, path, QStringLiteral("-")});
    }

    QTemporaryDir folder;
    std::vector<Seen> seen;
};

TEST_F(RXDocumentPrintingTest, APrinterGetsEveryPageInRangeWithItsOwnText) {
    ASSERT_EQ(document->getNumberOfPages(), 4);
    const QString path = folder.filePath(QStringLiteral("pages.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // The painter starts the print job at once, so output format, file name and page size have to
    // be set before it.
    QPainter painter(&printer);
    const int res = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paint = layout.paintRectPixels(res);
    const QRect full = layout.fullRectPixels(res);
    RXDocument::PrinterSetup setup;
    setup.horizontalResolution = res;
    setup.printableWidth = paint.width();
    setup.printableHeight = paint.height();
    setup.paperWidth = full.width();
    setup.paperHeight = full.height();
    // The paper's corner as seen from the printable area's corner, hence zero or negative: a strip
    // of 150 pixels on the left gives 0 - 150 = -150.
    setup.paperLeft = full.left() - paint.left();
    setup.paperTop = full.top() - paint.top();
    // The range reaches past both ends and is cut to pages 0 to 3.
    document->print(painter, setup, -3, 99);
    painter.end();

    ASSERT_EQ(seen.size(), 4u);
    for (qint64 i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[size_t(i)].page, i);
        EXPECT_TRUE(seen[size_t(i)].printing);
        // Device pixels per point: 1200 dpi, for example, gives 1200 / 72, about 16.7.
        EXPECT_DOUBLE_EQ(seen[size_t(i)].printScale, double(res) / 72.0);
        EXPECT_TRUE(seen[size_t(i)].hasSetup);
    }
    expectScreenLayout();

    ASSERT_EQ(pdfPages(path), 4);
    const QString markers[] = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                               QStringLiteral("Delta")};
    // Every page is searched for all four markers, so text that strays onto a wrong page fails as
    // well as text that is missing.
    for (qint64 i = 0; i < 4; ++i) {
        const QString text = pdfPageText(path, i + 1);
        for (qint64 j = 0; j < 4; ++j)
            EXPECT_EQ(text.contains(markers[j]), i == j) << "page " << i + 1 << ": " << text.toStdString();
    }
}

TEST_F(RXDocumentPrintingTest, TheSetUpsUnprintableStripsComeOffTheMarginsAndTheOffsetsOn) {
    // At 600 dpi the paper is 5100 / 600 = 8.5 inches wide and 4800 / 600 = 8 of them can be
    // printed. The left strip is 150 pixels and the right one 5100 - 4800 - 150 = 150, so 0.25
    // inch comes off each side margin: 1.0 - 0.25 = 0.75. The full height is printable, so top and
    // bottom stay at 1.0.
    RXDocument::PrinterSetup setup;
    setup.horizontalResolution = 600;
    setup.printableWidth = 4800;
    setup.printableHeight = 6600;
    setup.paperWidth = 5100;
    setup.paperHeight = 6600;
    setup.paperLeft = -150;
    setup.paperTop = 0;
    struct Case {
        qint64 first, last;
        double leftOffset;
        std::vector<qint64> pages;
        double left;
    };
    // A range beyond the document is cut, one whose first page lies after its last prints nothing,
    // and a left offset is added after the strip is taken off: 1.0 - 0.25 + 0.1 = 0.85.
    const Case cases[] = {
        {-3, 99, 0.0, {0, 1, 2, 3}, 0.75},
        {2, 2, 0.0, {2}, 0.75},
        {3, 1, 0.0, {}, 0.75},
        {0, 0, 0.1, {0}, 0.85},
    };
    for (const Case& c : cases) {
        seen.clear();
        control.log.clear();
        document->setPrintMarginOffsets(c.leftOffset, 0.0, 0.0, 0.0);
        const QString path = folder.filePath(QStringLiteral("given.pdf"));
        QPdfWriter writer(path);
        writer.setResolution(600);
        QPainter painter(&writer);
        document->print(painter, setup, c.first, c.last);
        painter.end();

        std::vector<qint64> pages;
        for (const Seen& s : seen) {
            pages.push_back(s.page);
            EXPECT_EQ(std::make_pair(s.pageWidth, s.pageHeight), std::make_pair(8.0, 11.0));
            EXPECT_DOUBLE_EQ(s.left, c.left);
            EXPECT_DOUBLE_EQ(s.right, 0.75);
            EXPECT_EQ(std::make_pair(s.top, s.bottom), std::make_pair(1.0, 1.0));
            EXPECT_DOUBLE_EQ(s.printScale, 600.0 / 72.0);
        }
        EXPECT_EQ(pages, c.pages) << c.first << " " << c.last;
        // This runs for the empty range too, so printing nothing must end with the same three log
        // entries.
        expectScreenLayout();
        // QPdfWriter opens a first page as soon as the painter begins, so the page count says
        // nothing about an empty range.
        if (!c.pages.empty()) {
            // A new page only between pages.
            EXPECT_EQ(pdfPages(path), qint64(c.pages.size()));
        }
    }
}

TEST_F(RXDocumentPrintingTest, APrintThatFailsPartWayStillRestoresTheScreen) {
    // Takes the place of the recording callback and throws at the third page, when two pages are
    // done and the printer's layout is in force.
    control.onPrePageDraw = [](QPainter&, RXPage& page, bool, double) {
        if (page.getAbsolutePage() == 2)
            throw std::runtime_error("host failed");
    };
    RXDocument::PrinterSetup setup;
    setup.horizontalResolution = 300;
    setup.printableWidth = 2400;
    setup.printableHeight = 3000;
    setup.paperWidth = 2550;
    setup.paperHeight = 3300;
    const QString path = folder.filePath(QStringLiteral("failed.pdf"));
    QPdfWriter writer(path);
    writer.setResolution(300);
    QPainter painter(&writer);
    EXPECT_THROW(document->print(painter, setup, 0, 3), std::runtime_error);
    painter.end();
    expectScreenLayout();

    // A painter on a device without pages is refused before anything changes.
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    // A QImage can be painted on but is no QPagedPaintDevice, so it has no way to start a new
    // page.
    QPainter onPicture(&picture);
    control.log.clear();
    EXPECT_THROW(document->print(onPicture, setup, 0, 3), NilObjectException);
    EXPECT_TRUE(control.log.isEmpty());
    EXPECT_EQ(document->getPrinterSetup(), nullptr);
}
