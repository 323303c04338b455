/*
 * Prints a short document through Qt's PDF printer and judges the result from outside, by running
 * pdfinfo and pdftotext on the file that was written. Meanwhile the page-draw events record the
 * margins in force and count the printed pages, so the pages drawn can be compared with the pages
 * found in the PDF. printPdf carries one print from begin to end and hands back the path, which
 * the reading helpers take from there. The later tests look at the control after printing: view
 * mode, margins, page size and scroll position must be what the screen needs, not what the printer
 * used.
 */
#include "ControlFixture.h"

#include "support/TimeRoom.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

// A three-page document, each page opened by its own marker word, printed by the control
// into PDF files that poppler reads back.
class RichTextPrintingTest : public ControlFixture {
protected:
    void SetUp() override {
        // The margins are read while the page is being drawn, since the control puts its own
        // margins back before print returns. Calls without the printing flag are left out, so the
        // screen updates in the tests add nothing to the list.
        control->events.PrePageDraw = [this](QPainter&, RXPage&, bool printing, double) {
            if (printing)
                prePages << QStringLiteral("%1 %2 %3 %4").arg(doc().getLeftMargin()).arg(doc().getRightMargin())
                                .arg(doc().getTopMargin()).arg(doc().getBottomMargin());
        };
        control->events.PostPageDraw = [this](QPainter&, RXPage&, bool printing, double) {
            if (printing)
                ++postPages;
        };
        open();
        // Each \r starts a new paragraph, so the markers are paragraphs 0, 1 and 2; the breaks on
        // 1 and 2 then give one marker per page.
        doc().setText(QStringLiteral("Alpha\rBravo\rCharlie"));
        doc().getParagraph(1)->setPageBreak(true);
        doc().getParagraph(2)->setPageBreak(true);
        control->update(true, true);
    }

    // The counter keeps two prints in one test from writing to the same file: print1.pdf, then
    // print2.pdf.
    QString newPdfPath() { return folder.filePath(QStringLiteral("print%1.pdf").arg(++printed)); }

    // Fills a printer made by the caller, because a QPrinter cannot be copied.
    static void makePdfPrinter(QPrinter& printer, const QString& path) {
        printer.setResolution(300);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::Letter));
    }

    // Prints through a 300 dpi PDF printer with the given dialog range; the PDF's path.
    QString printPdf(qint64 first, qint64 last, int fromPage = 0, int toPage = 0, bool fullPage = false) {
        const QString path = newPdfPath();
        // Declared before the painter so that it is destroyed after it; a painter must not outlive
        // its device.
        QPrinter printer(QPrinter::HighResolution);
        makePdfPrinter(printer, path);
        printer.setFullPage(fullPage);
        // Must be set before the painter begins. Qt takes 0, 0 as no range, meaning the whole
        // document.
        printer.setFromTo(fromPage, toPage);
        QPainter painter;
        EXPECT_TRUE(painter.begin(&printer));
        control->print(painter, &printer, first, last);
        // Ending the painter completes the PDF; until then the reading tools could meet an
        // unfinished file.
        painter.end();
        return path;
    }

    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        // This also fails when the program cannot be started, and the message then names the
        // missing tool. The output is empty in that case.
        EXPECT_TRUE(process.waitForFinished(TimeRoom::ms(60000))) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static qint64 pdfPages(const QString& path) {
        // The line wanted looks like "Pages:   3"; the label is six characters long, so mid(6)
        // leaves the number and its padding.
        for (const QString& line : run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:")))
                return line.mid(6).trimmed().toLongLong();
        // With -1 the loop in markersByPage does not run, so an unreadable file gives an empty
        // list.
        return -1;
    }
    // The marker words of each page of the PDF, in page order.
    static QStringList markersByPage(const QString& path) {
        QStringList result;
        const qint64 pages = pdfPages(path);
        for (qint64 page = 1; page <= pages; ++page) {
            const QString number = QString::number(page);
            // First and last page are the same number, so each call yields the text of one page;
            // the closing "-" sends it to standard output.
            const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"),
                                                                   number, path, QStringLiteral("-")});
            QStringList found;
            for (const QString& marker : {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")})
                if (text.contains(marker))
                    found << marker;
            // A page holding two markers becomes "Alpha+Bravo" and a page with none becomes an
            // empty string, so misplaced text shows up in the comparison.
            result << found.join(QLatin1Char('+'));
        }
        return result;
    }

    QTemporaryDir folder;
    int printed = 0;
    QStringList prePages;
    int postPages = 0;
};

// One print request and the markers expected, one entry per PDF page. Pages count from 1, and -1
// as the last page means through to the end.
struct PrintRangeCase {
    const char* name;
    qint64 firstPage;
    qint64 lastPage;
    int fromPage; // the printer's range, 0 for all
    int toPage;
    QStringList pages;
};

class RichTextPrintRangeTest : public RichTextPrintingTest,
                               public ::testing::WithParamInterface<PrintRangeCase> {};

TEST_P(RichTextPrintRangeTest, PrintsThePagesOfTheRangeWithTheirOwnText) {
    // The ranges in the table assume exactly three pages, so nothing is printed unless that holds.
    ASSERT_EQ(doc().getNumberOfPages(), 3);
    const PrintRangeCase& c = GetParam();
    const QString path = printPdf(c.firstPage, c.lastPage, c.fromPage, c.toPage);
    EXPECT_EQ(markersByPage(path), c.pages);
    // Both events must fire once for each page printed and stay silent for pages outside the
    // range.
    EXPECT_EQ(prePages.size(), c.pages.size());
    EXPECT_EQ(postPages, c.pages.size());
}

// Where the two ranges disagree the printer's wins: last page 1 with printer range 2 to 3 prints
// Bravo and Charlie. A first page of 0 counts as 1, and a last page of 99 is cut to 3.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RichTextPrintRangeTest,
    ::testing::Values(
        PrintRangeCase{"SecondAndThird", 2, 3, 0, 0, {QStringLiteral("Bravo"), QStringLiteral("Charlie")}},
        PrintRangeCase{"SecondThroughTheEnd", 2, -1, 0, 0, {QStringLiteral("Bravo"), QStringLiteral("Charlie")}},
        PrintRangeCase{"ThePrintersRange", -1, -1, 1, 1, {QStringLiteral("Alpha")}},
        PrintRangeCase{"ThePrintersRangeOverridesTheLastPage", -1, 1, 2, 3,
                       {QStringLiteral("Bravo"), QStringLiteral("Charlie")}},
        PrintRangeCase{"ThePrintersWholeDocument", -1, -1, 0, 0,
                       {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}},
        PrintRangeCase{"ZeroIsTheFirstPage", 0, 1, 0, 0, {QStringLiteral("Alpha")}},
        PrintRangeCase{"PastTheEndStopsAtTheLast", 3, 99, 0, 0, {QStringLiteral("Charlie")}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RichTextPrintingTest, WithoutAPrinterNothingHappens) {
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    control->print(painter, nullptr, 1, 3);
    EXPECT_TRUE(prePages.isEmpty());
    EXPECT_TRUE(control->isPageViewMode());
}

TEST_F(RichTextPrintingTest, PageViewComesBackWithTheScreensPageSizeAndUpdates) {
    // Differs from the printer's Letter sheet of 8.5 by 11 inches, so a page size left over from
    // printing would be noticed.
    control->setPageSize(6.0, 9.0);
    printPdf(1, -1);
    EXPECT_TRUE(control->isPageViewMode());
    EXPECT_EQ(doc().getPageWidth(), 6.0);
    EXPECT_EQ(doc().getPageHeight(), 9.0);
    EXPECT_FALSE(control->getInhibitUpdates());
    EXPECT_EQ(doc().getNumberOfPages(), 3);
}

TEST_F(RichTextPrintingTest, EditViewPrintsWithItsPrintMarginAndGetsItsOwnMarginsBack) {
    control->setEditViewPrintMargin(0.75);
    // Four different margins, so that two of them swapped on the way back would fail the
    // comparison.
    control->setEditViewMode(0.25, 0.5, 0.125, 0.375);
    // Taken after the switch to edit view, so it is this view's width that has to return.
    const double pageWidth = doc().getPageWidth();
    // A printer that paints the whole sheet leaves the margins as the control sets them.
    printPdf(1, 1, 0, 0, true);
    EXPECT_EQ(prePages, QStringList{QStringLiteral("0.75 0.75 0.75 0.75")});
    EXPECT_TRUE(control->isEditViewMode());
    EXPECT_EQ(std::make_tuple(doc().getLeftMargin(), doc().getRightMargin(), doc().getTopMargin(),
                              doc().getBottomMargin()),
              std::make_tuple(0.25, 0.5, 0.125, 0.375));
    EXPECT_EQ(doc().getPageWidth(), pageWidth);
    EXPECT_FALSE(control->getInhibitUpdates());
}

TEST_F(RichTextPrintingTest, SingleViewComesBackToSingleViewWithItsOwnMargins) {
    control->setEditViewPrintMargin(0.5);
    control->setSingleViewMode(0.3, 0.2, 0.1, 0.4);
    printPdf(1, 1, 0, 0, true);
    // A single entry also proves that only page 1 was drawn.
    EXPECT_EQ(prePages, QStringList{QStringLiteral("0.5 0.5 0.5 0.5")});
    EXPECT_TRUE(control->isSingleViewMode());
    EXPECT_EQ(std::make_tuple(doc().getLeftMargin(), doc().getRightMargin(), doc().getTopMargin(),
                              doc().getBottomMargin()),
              std::make_tuple(0.3, 0.2, 0.1, 0.4));
}

TEST_F(RichTextPrintingTest, NormalViewComesBackScrolledToTheTop) {
    window.reset();
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    // The handlers from SetUp belong to the former control, so this test relies on the PDF alone.
    control = new RichText(window.get());
    control->setGeometry(20, 10, 300, 100);
    control->setDefaultFontSize(10);
    control->setMode(RichText::NormalView);
    giveScrollbars();
    open();
    doc().setText(QStringLiteral("Alpha\rBravo\rCharlie\rDelta\rEcho\rFoxtrot\rGolf\rHotel\rIndia\rJuliet"));
    control->update(true, true);
    control->vScrollTo(40);
    // Scrolling down moves the text up, hence a negative position. Without it the final check for
    // 0 would prove nothing.
    ASSERT_LT(control->getYDisplayPosition(), 0);
    const QString path = printPdf(1, -1);
    EXPECT_EQ(pdfPages(path), 1);
    // Juliet is the last of ten paragraphs in a control 100 pixels high, so the print must reach
    // beyond the visible part.
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).contains(QStringLiteral("Juliet")));
    EXPECT_TRUE(control->isNormalViewMode());
    EXPECT_EQ(control->getYDisplayPosition(), 0);
}
