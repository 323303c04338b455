/*
 * Checks reports as finished PDF files rather than as page objects. A test builds a report, Save
 * renders its pages to a file in a temporary directory, and the file is read back: through the
 * pdftotext, pdfinfo and pdftoppm programs for text, page data and pixels, or through PdfTools for
 * words with their boxes. The last test repeats this over a table of paper and margin set-ups,
 * with eight reports joined into one PDF. The page set-up must be stored before a report is made,
 * and a saved file must be read before the next Save, which uses the same name.
 */
#include "ReportTestSupport.h"

#include "platform/pdf/PdfTools.h"
#include "reports/cReport_CommLog.h"
#include "reports/cReport_EMailLog.h"
#include "reports/cReport_ErrorLog.h"
#include "reports/cReport_Mode.h"
#include "reports/cReport_ModeMinutes.h"
#include "reports/cReport_StrikeCounts.h"
#include "reports/cReport_SystemSettings.h"
#include "reports/cReport_TransitionLog.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {

// Gives the program's standard output, or an empty string when it does not start, runs past the
// limit or exits with an error code. Callers see such a failure as missing text or a page count of
// zero.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(TimeRoom::ms(60000)) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Saves the pages as the preview's "Save As PDF" does and reads them back.
class ReportPdf : public ReportFixture {
protected:
    QString Save(const cReportBase::PageList& pages) {
        Document document;
        for (const PagePtr& page : pages)
            document.AppendPage(page);
        // One fixed name in the test's directory: read what is needed from a file before saving
        // the next report.
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        PXR_PagrinDynaPDF::Renderer::Save(document, file);
        return file;
    }
    // The text of each page, in layout.
    static QStringList PageTexts(const QString& file) {
        // pdftotext ends each page with a form feed, so two pages split into three parts, the last
        // one empty. That part is dropped below; without this the page count would be one too
        // high. Output that is empty as a whole gives an empty list.
        QStringList pages =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
                .split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // Keeps the first page as a picture for a person to look at.
    static void KeepPicture(const QString& file, const QString& name) {
        QDir().mkpath(QStringLiteral(FULGARA_REPORT_OUTPUT_DIR));
        PdfTools::page(file, 1, 96)
            .save(QStringLiteral(FULGARA_REPORT_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
    }
    // The height of the first word `text` on the page, in points.
    static double WordHeight(const QString& file, const QString& text) {
        for (const PdfTools::Word& word : PdfTools::words(file))
            if (word.text == text)
                return word.box.height();
        // A word that is not found has height 0; a ratio built on it then fails its comparison,
        // since dividing by zero gives no number near the expected one.
        return 0;
    }
    static QString Info(const QString& file) { return RunTool(QStringLiteral("pdfinfo"), {file}); }

    QTemporaryDir dir;
};

TEST_F(ReportPdf, ThirtyNineModeChangesArePdfPagesOfLetterSizeWithTitlesAndFootersOnEach) {
    std::vector<QVariantList> rows;
    for (int i = 0; i < 39; ++i)
        rows.push_back({qint64(i + 1), QStringLiteral("2024-07-03 10:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Change %1").arg(i + 1)});
    cReport_TransitionLog report(
        Records({QStringLiteral("transition_id"), QStringLiteral("occurred"), QStringLiteral("description")},
                rows),
        QStringLiteral("Mode Change Report"), QString(), QString(), QString());
    const QString file = Save(report.CreateReport());
    KeepPicture(file, QStringLiteral("mode-changes"));
    const QString info = Info(file);
    // The line end in the pattern keeps a count such as 20 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // One point more each way than Letter's nominal 612 by 792.
    EXPECT_TRUE(info.contains(QStringLiteral("613 x 793 pts"))) << info.toStdString();
    const QStringList pages = PageTexts(file);
    ASSERT_EQ(pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Date/Time"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Mode Change"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1/2").arg(p + 1))) << p;
        EXPECT_TRUE(pages[p].contains(PrintDateText())) << p;
    }
    // Both checks together fix the page break: 38 rows fit on page 1 and the 39th moves to page 2.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Change 38")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Change 39")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("2024-07-03 10:38:00")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Change 39")));

    // The bands: the second row of page 1 is shaded, the first row of page 2 white again.
    const QString png = dir.filePath(QStringLiteral("page"));
    // At 72 dots per inch a pixel is a point, so layout positions can be used as pixel positions
    // below. pdftoppm adds the page number to the given name. The tool's own failure is not looked
    // at here but shows up as a null image.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), file, png});
    const QImage first(png + QStringLiteral("-1.png"));
    const QImage second(png + QStringLiteral("-2.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    const int x = 19 + 400; // right of the cells' text, inside the band
    // Row n starts at 75 + 17n, counted from 0, and 7 points further down is near its middle: y =
    // 99 for the second row, y = 82 for the first. The mask removes the alpha byte from the color.
    EXPECT_EQ(first.pixelColor(x, 75 + 17 + 7).rgb() & 0xFFFFFF, 0xE6E6E6u);
    EXPECT_EQ(first.pixelColor(x, 75 + 7).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(second.pixelColor(x, 75 + 7).rgb() & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ReportPdf, AnEMailBodyOfTwoThousandLinesIsWholeInThePdf) {
    QStringList lines;
    for (int i = 1; i <= 2000; ++i)
        lines << QStringLiteral("bodyline%1").arg(i);
    const QStringList columns{QStringLiteral("generated"),  QStringLiteral("sent"),
                              QStringLiteral("recipient"),  QStringLiteral("subject"),
                              QStringLiteral("textbody"),   QStringLiteral("wassent"),
                              QStringLiteral("servercode"), QStringLiteral("servermessage")};
    cReport_EMailLog report(
        Records(columns, {{QStringLiteral("2024-07-03 10:00:00"), QVariant(), QStringLiteral("a@x"),
                           QStringLiteral("Alarm"), lines.join(QStringLiteral("\r\n")), qint64(1), qint64(0),
                           QString()}}),
        QString(), QString(), QString(), QString());
    const auto& built = report.CreateReport();
    const QString file = Save(built);
    KeepPicture(file, QStringLiteral("email-log"));
    const QStringList pages = PageTexts(file);
    ASSERT_EQ(pages.size(), int(built.size()));
    ASSERT_GT(pages.size(), 3);
    QStringList found;
    // The columns share text lines, so each line is split into words and the body's are picked out
    // by their prefix. Comparing with lines then catches a word lost, repeated or out of order.
    for (const QString& page : pages)
        for (const QString& line : page.split(QLatin1Char('\n')))
            for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (word.startsWith(QStringLiteral("bodyline")))
                    found << word;
    EXPECT_EQ(found, lines);
    // The footer rule stands 48 points above the paper's foot: no body line reaches it.
    int bodyWords = 0;
    // A second reading, for positions. On this page of 793 points the rule is at 745; counting the
    // words keeps the check from passing when none were found.
    for (const PdfTools::Word& word : PdfTools::words(file)) {
        if (!word.text.startsWith(QStringLiteral("bodyline")))
            continue;
        ++bodyWords;
        EXPECT_LE(word.box.bottom(), 793 - 48) << word.text.toStdString() << " on page " << word.page;
    }
    EXPECT_EQ(bodyWords, 2000);
}

TEST_F(ReportPdf, ModeChangeRowsStandSeventeenPointsApartFromTheRowStartOnEachPage) {
    std::vector<QVariantList> rows;
    for (int i = 0; i < 39; ++i)
        rows.push_back({qint64(i + 1), QStringLiteral("2024-07-03 10:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Alarm")});
    cReport_TransitionLog report(
        Records({QStringLiteral("transition_id"), QStringLiteral("occurred"), QStringLiteral("description")},
                rows),
        QStringLiteral("Mode Change Report"), QString(), QString(), QString());
    const QString file = Save(report.CreateReport());
    std::map<int, std::vector<PdfTools::Word>> times; // the row times by page, top down
    // Indexed by page number from 1, so slot 0 stays unused and there is room for two pages.
    double titleTop[3] = {0, 0, 0};
    for (const PdfTools::Word& word : PdfTools::words(file)) {
        // The date and the time of a row are separate words in the PDF, so a row is recognized by
        // its time alone, from 10:00:00 to 10:38:00.
        if (word.text.startsWith(QStringLiteral("10:")))
            times[word.page].push_back(word);
        if (word.text == QStringLiteral("Date/Time"))
            titleTop[word.page] = word.box.top();
    }
    ASSERT_EQ(times.size(), 2u);
    ASSERT_EQ(times[1].size(), 38u);
    ASSERT_EQ(times[2].size(), 1u);
    EXPECT_EQ(times[2][0].text, QStringLiteral("10:38:00"));
    // Rows start at 75 and step 17: each cell's text stands a little below its row's top, by
    // the same amount on every row and on both pages.
    const double offset = times[1][0].box.top() - 75;
    // The offset is measured on the first row, then held to 2 points give or take 1, and after
    // that every row must match it within half a point. Row 37, the last of page 1, is expected at
    // 75 + 17 * 37 + offset, that is 704 + offset.
    EXPECT_NEAR(offset, 2, 1) << "a cell stands 2 points below its row's top";
    for (size_t n = 0; n < times[1].size(); ++n) {
        EXPECT_EQ(times[1][n].text, QStringLiteral("10:%1:00").arg(n, 2, 10, QLatin1Char('0')));
        EXPECT_NEAR(times[1][n].box.top(), 75 + 17.0 * double(n) + offset, 0.5) << n;
    }
    EXPECT_NEAR(times[2][0].box.top(), 75 + offset, 0.5);
    // The column titles of variant D stand at 65 on both pages, above the first row.
    EXPECT_NEAR(titleTop[1], titleTop[2], 0.01);
    EXPECT_NEAR(titleTop[1], 65, 1);
}

TEST_F(ReportPdf, AThreeLineErrorMessageIsWholeAndTheNextTimeStandsBelowItsLastLine) {
    // No word occurs twice and none is used in the title or the second row, so a word found in the
    // PDF can be assigned to the message by its text.
    const QString message = QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliett "
                                           "kilo lima mike november oscar papa quebec romeo sierra tango "
                                           "uniform victor whiskey");
    cReport_ErrorLog report(
        Records({QStringLiteral("log_id"), QStringLiteral("logdate"), QStringLiteral("logmessage")},
                {{qint64(1), QStringLiteral("2024-07-03 10:00:00"), message},
                 {qint64(2), QStringLiteral("2024-07-03 10:00:01"), QStringLiteral("Stopped")}}),
        QStringLiteral("Error Log"), QString(), QString(), QString());
    const QString file = Save(report.CreateReport());
    QStringList messageWords;
    // Words on one line share a top, so after rounding the set's size is the number of lines.
    std::set<int> lineTops;
    double lastLineBottom = 0;
    double nextTimeTop = 0;
    double firstTimeTop = 0;
    for (const PdfTools::Word& word : PdfTools::words(file)) {
        // The chain sorts words into the two row times and the message; the limits 50 and 700
        // restrict message words to the middle of the page, away from header and footer.
        if (word.text == QStringLiteral("10:00:01"))
            nextTimeTop = word.box.top();
        else if (word.text == QStringLiteral("10:00:00"))
            firstTimeTop = word.box.top();
        else if (message.split(QLatin1Char(' ')).contains(word.text) && word.box.top() > 50 &&
                 word.box.top() < 700) {
            messageWords << word.text;
            lineTops.insert(int(std::lround(word.box.top())));
            lastLineBottom = std::max(lastLineBottom, word.box.bottom());
        }
    }
    EXPECT_EQ(messageWords.join(QLatin1Char(' ')), message) << "nothing of the message is cut";
    EXPECT_EQ(lineTops.size(), 3u) << "the message wraps to three lines";
    // The times start at 0 and stay there if the word is missing, so a lost first time fails here
    // and a lost second time fails the next check.
    EXPECT_GT(firstTimeTop, 0);
    EXPECT_GT(nextTimeTop, lastLineBottom) << "the next row stands below the message's last line";
}

TEST_F(ReportPdf, AnEmptyErrorLogIsOnePageWithItsHeaderAndFooter) {
    cReport_ErrorLog report(
        Records({QStringLiteral("log_id"), QStringLiteral("logdate"), QStringLiteral("logmessage")}, {}),
        QStringLiteral("Error Log"), QStringLiteral("the period"), QStringLiteral("Arial"),
        QStringLiteral("North Field"));
    const QString file = Save(report.CreateReport());
    EXPECT_TRUE(Info(file).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const QStringList pages = PageTexts(file);
    ASSERT_EQ(pages.size(), 1);
    for (const char* text : {"Error Log", "the period", "North Field", "Page 1/1"})
        EXPECT_TRUE(pages[0].contains(QLatin1String(text))) << text;
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Date/Time")));
}

TEST_F(ReportPdf, TheSmallerFontShrinksTheErrorLogButNotTheFlashCounts) {
    // Each call builds, saves and measures before it returns, so the next Save may replace the
    // file.
    const auto errorTitle = [this] {
        cReport_ErrorLog report(
            Records({QStringLiteral("log_id"), QStringLiteral("logdate"), QStringLiteral("logmessage")},
                    {{qint64(1), QStringLiteral("2024-07-03 10:00:00"), QStringLiteral("Started")}}),
            QStringLiteral("Error Log"), QString(), QString(), QString());
        const QString file = Save(report.CreateReport());
        return std::pair(WordHeight(file, QStringLiteral("Error")),
                         WordHeight(file, QStringLiteral("Started")));
    };
    const auto countsTitle = [this] {
        cReport_StrikeCounts report(std::make_shared<cReportDictionary>(
                                        cReportDictionary{{QStringLiteral("Caution"), QStringLiteral("3")}}),
                                    QString(), QString(), QString(), QString());
        return WordHeight(Save(report.CreateReport()), QStringLiteral("Flash"));
    };
    const QString key(PreferenceKeys::UseSmallerFont);
    // The first measurements must come before the preference is set; they are the base for the
    // ratios.
    const auto [title12, body10] = errorTitle();
    const double counts = countsTitle();
    Preferences::setBooleanValue(key, true);
    const auto [title10, body8] = errorTitle();
    // Ratios of word heights make the test independent of the font's own metrics: a title going
    // from 12 to 10 points shrinks to 0.833, body text going from 10 to 8 shrinks to 0.8.
    EXPECT_NEAR(title10 / title12, 10.0 / 12.0, 0.03);
    EXPECT_NEAR(body8 / body10, 8.0 / 10.0, 0.03);
    // Measured anew with the preference on: the height must be the earlier one, and the check
    // below rules out that both were 0.
    EXPECT_NEAR(countsTitle(), counts, 0.01);
    EXPECT_GT(counts, 0);
}

// A page set-up of the printer: a paper with one margin on all four sides, or nothing stored
// (the printer's own default, what every new installation prints on).
struct PageCase {
    // Becomes part of the test's name, so letters, digits and underscores only.
    const char* name;
    // When false, the paper, margin and unit are not read.
    bool stored;
    QPageSize::PageSizeId paper;
    double margin;
    QPageLayout::Unit unit;
};

// The margins are 0, about 10, 18 and 72 points on either paper: 3.53 mm / 25.4 * 72 = 10.0.
const PageCase kPageCases[] = {
    {"Letter_NoMargins", true, QPageSize::Letter, 0, QPageLayout::Millimeter},
    {"Letter_3_53mm", true, QPageSize::Letter, 3.53, QPageLayout::Millimeter},
    {"Letter_QuarterInch", true, QPageSize::Letter, 0.25, QPageLayout::Inch},
    {"Letter_OneInch", true, QPageSize::Letter, 1, QPageLayout::Inch},
    {"A4_NoMargins", true, QPageSize::A4, 0, QPageLayout::Millimeter},
    {"A4_3_53mm", true, QPageSize::A4, 3.53, QPageLayout::Millimeter},
    {"A4_QuarterInch", true, QPageSize::A4, 0.25, QPageLayout::Inch},
    {"A4_OneInch", true, QPageSize::A4, 1, QPageLayout::Inch},
    {"NothingStored", false, QPageSize::A4, 0, QPageLayout::Millimeter},
};

// googletest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const PageCase& setup, std::ostream* out) {
    *out << setup.name;
}

// Every list report, each with rows enough to fill pages on any of the papers above; each
// row's texts carry a word of their own, none of them a word of the footer. The error log
// holds one message of 120 lines, which is cut across pages.
struct FullReport {
    const char* name;
    // Makes the report when called, which lets the test store the page set-up first.
    std::function<std::unique_ptr<cReportBase>()> make;
};

std::vector<FullReport> FullReports() {
    // A minute for each i, with the hour carried: 0 gives 10:00, 99 gives 11:39.
    const auto date = [](int i) {
        return QStringLiteral("2024-07-03 %1:%2:00").arg(10 + i / 60).arg(i % 60, 2, 10, QLatin1Char('0'));
    };
    const auto dictionary = [](const QString& word) {
        auto entries = std::make_shared<cReportDictionary>();
        for (int i = 1; i <= 100; ++i)
            entries->push_back({word + QString::number(i), QString::number(i)});
        return entries;
    };
    return {
        {"ErrorLog",
         [date] {
             QStringList split;
             for (int i = 1; i <= 120; ++i)
                 split << QStringLiteral("splitline%1").arg(i);
             std::vector<QVariantList> rows;
             for (int i = 0; i < 90; ++i)
                 rows.push_back({qint64(i + 1), date(i), QStringLiteral("errorline%1 stopped").arg(i + 1)});
             // Goes between errorline60 and errorline61, so ordinary rows come before and after
             // the pieces of the cut message.
             rows.insert(rows.begin() + 60,
                         QVariantList{qint64(0), date(0), split.join(QStringLiteral("\r\n"))});
             return std::make_unique<cReport_ErrorLog>(
                 Records({QStringLiteral("log_id"), QStringLiteral("logdate"), QStringLiteral("logmessage")},
                         rows),
                 QString(), QString(), QString(), QString());
         }},
        {"CommLog",
         [date] {
             std::vector<QVariantList> rows;
             for (int i = 0; i < 100; ++i)
                 rows.push_back({date(i), QStringLiteral("commline%1").arg(i + 1)});
             return std::make_unique<cReport_CommLog>(
                 Records({QStringLiteral("occurred"), QStringLiteral("msg")}, rows), QString(), QString(),
                 QString(), QString());
         }},
        {"EMailLog",
         [date] {
             std::vector<QVariantList> rows;
             // arg() replaces both %1 markers of the body at once, so mail 100 has the lines
             // bodyA100 and bodyB100.
             for (int i = 0; i < 100; ++i)
                 rows.push_back({date(i), QVariant(), QStringLiteral("r%1@x.org").arg(i + 1),
                                 QStringLiteral("mailline%1").arg(i + 1),
                                 QStringLiteral("bodyA%1\r\nbodyB%1").arg(i + 1), qint64(0), qint64(0),
                                 QString()});
             return std::make_unique<cReport_EMailLog>(
                 Records({QStringLiteral("generated"), QStringLiteral("sent"), QStringLiteral("recipient"),
                          QStringLiteral("subject"), QStringLiteral("textbody"), QStringLiteral("wassent"),
                          QStringLiteral("servercode"), QStringLiteral("servermessage")},
                         rows),
                 QString(), QString(), QString(), QString());
         }},
        {"Mode",
         [] {
             auto data = std::make_shared<std::vector<clsReportModeData>>();
             const QDateTime start(QDate(2024, 7, 3), QTime(10, 0));
             for (int i = 0; i < 100; ++i)
                 data->emplace_back(start.addSecs(60 * i), start.addSecs(60 * i + 30),
                                    QStringLiteral("modeline%1").arg(i + 1), 30, false);
             return std::make_unique<cReport_Mode>(data, QString(), QString(), QString(), QString());
         }},
        {"ModeMinutes",
         [dictionary] {
             return std::make_unique<cReport_ModeMinutes>(dictionary(QStringLiteral("minuteline")), QString(),
                                                          QString(), QString(), QString());
         }},
        {"StrikeCounts",
         [dictionary] {
             return std::make_unique<cReport_StrikeCounts>(dictionary(QStringLiteral("countline")), QString(),
                                                           QString(), QString(), QString());
         }},
        {"TransitionLog",
         [date] {
             std::vector<QVariantList> rows;
             for (int i = 0; i < 100; ++i)
                 rows.push_back({qint64(i + 1), date(i), QStringLiteral("changeline%1").arg(i + 1)});
             return std::make_unique<cReport_TransitionLog>(
                 Records({QStringLiteral("transition_id"), QStringLiteral("occurred"),
                          QStringLiteral("description")},
                         rows),
                 QString(), QString(), QString(), QString());
         }},
        {"SystemSettings",
         [date] {
             std::vector<QVariantList> rows;
             for (int i = 0; i < 100; ++i)
                 rows.push_back({qint64(i + 1), date(i), QStringLiteral("settingline%1").arg(i + 1)});
             return std::make_unique<cReport_SystemSettings>(
                 Records({QStringLiteral("log_id"), QStringLiteral("logdate"), QStringLiteral("logmessage")},
                         rows),
                 QString(), QString(), QString(), QString());
         }},
    };
}

class ReportPdfFooter : public ReportPdf, public ::testing::WithParamInterface<PageCase> {};

// The footer rule stands 48 points above each page's foot, whatever the paper and margins:
// rows, and every piece of a row cut across pages, end 12 points above it (the room the
// design leaves on its reference page), and no row text reaches it in the PDF. Only the
// footer's own words, the print date and "Page i/n", stand below it. All reports of a
// page set-up go into one PDF, read back once.
TEST_P(ReportPdfFooter, NoRowTextReachesTheFooterRule) {
    const PageCase& setup = GetParam();
    // Must come before full.make(): the reports lay out their pages from the stored set-up.
    StorePrintSettings(setup.stored ? StoredPage(setup.paper, setup.margin, setup.unit) : QString());
    // Keeps the reports alive until the PDF has been read, because their page measures are needed
    // again for each word.
    struct Built {
        const char* name;
        std::unique_ptr<cReportBase> report;
        int firstPage; // in the PDF, from 1
    };
    std::vector<Built> built;
    cReportBase::PageList all;
    for (const FullReport& full : FullReports()) {
        SCOPED_TRACE(full.name);
        std::unique_ptr<cReportBase> report = full.make();
        const auto& pages = report->CreateReport();
        ASSERT_GE(pages.size(), 2u) << "the rows fill at least one page";
        if (setup.stored) {
            // QPageLayout converts the margin to points, for example 0.25 inch to 18. Checking the
            // left one shows that the report took up the stored set-up and not the default.
            const double marginPt = QPageLayout(QPageSize(setup.paper), QPageLayout::Portrait,
                                                QMarginsF(setup.margin, 0, 0, 0), setup.unit)
                                        .margins(QPageLayout::Point)
                                        .left();
            ASSERT_NEAR(report->kLeftMarginPt, marginPt, 1.5) << "the page set-up is the case's";
        }
        // On a page 793 points high the rule is at 745 and a row may end at 733 at most. A row's
        // height counts without its fraction: 17.9 is taken as 17.
        const double rule = report->kPageHeightPt - 48.0;
        for (size_t p = 0; p < pages.size(); ++p)
            for (const auto& row : Rows(*pages[p], report->oRowStyle))
                EXPECT_LE(row->Top() + std::trunc(row->Bounds().Height()), rule - 12)
                    << "a row ends too close to the footer rule at " << rule << " on page " << p + 1;
        // The first page number is taken before the pages are appended: after a report of 4 pages
        // the next one starts at 5. Moving the pointer leaves the report in place, so the
        // reference pages stays valid for the insert below.
        built.push_back({full.name, std::move(report), int(all.size()) + 1});
        all.insert(all.end(), pages.begin(), pages.end());
    }

    const QString file = Save(all);
    const QList<QSizeF> sizes = PdfTools::pageSizes(file);
    ASSERT_EQ(sizes.size(), qsizetype(all.size()));
    // Each PDF page's report, and what its footer prints below the rule.
    std::map<int, const Built*> reportOf;
    std::map<int, QStringList> footerWords;
    for (const Built& b : built) {
        const int count = int(b.report->aroPage.size());
        for (int i = 0; i < count; ++i) {
            const int page = b.firstPage + i;
            // Points into built, which no longer grows, so the address holds.
            reportOf[page] = &b;
            EXPECT_NEAR(sizes[page - 1].height(), b.report->kPageHeightPt, 0.01) << b.name;
            // The PDF is read word by word, so the expected footer text is split in the same way.
            // The page count is the report's own, not that of the joined PDF.
            footerWords[page] = PrintDateText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            footerWords[page] << QStringLiteral("Page") << QStringLiteral("%1/%2").arg(i + 1).arg(count);
        }
    }
    int splitLines = 0;
    std::set<int> splitPages;
    for (const PdfTools::Word& word : PdfTools::words(file)) {
        if (word.text.startsWith(QStringLiteral("splitline"))) {
            ++splitLines;
            splitPages.insert(word.page);
        }
        const cReportBase& report = *reportOf.at(word.page)->report;
        const double rule = report.kPageHeightPt - 48.0;
        // A word that ends above the rule belongs to the header or the rows and needs no further
        // check.
        if (word.box.bottom() < rule)
            continue;
        // removeOne takes a footer word off the list when it is found, so a second copy, an
        // unknown word or one that crosses the rule goes on to the failure. The position is tested
        // first so that a crossing word uses up no entry.
        if (word.box.top() > rule && footerWords[word.page].removeOne(word.text))
            continue;
        ADD_FAILURE() << "\"" << word.text.toStdString() << "\" on page "
                      << word.page - reportOf.at(word.page)->firstPage + 1 << " of the "
                      << reportOf.at(word.page)->name << " reaches " << word.box.bottom()
                      << ", the footer rule stands at " << rule << " (page " << report.kPageWidthPt << " x "
                      << report.kPageHeightPt << ", margins " << report.kLeftMarginPt << ", top "
                      << report.kTopMarginPt << ", bottom " << report.kBottomMarginPt << ")";
    }
    // What is still on a list was not found: each page must have shown its whole footer.
    for (const auto& [page, missing] : footerWords)
        EXPECT_TRUE(missing.isEmpty())
            << "footer words not found below the rule on page " << page << " of the "
            << reportOf.at(page)->name << ": " << missing.join(QLatin1Char(' ')).toStdString();
    // The prefix occurs in the error log alone, so the count covers the whole PDF without telling
    // reports apart.
    EXPECT_EQ(splitLines, 120) << "the long message is whole";
    EXPECT_GE(splitPages.size(), 2u) << "the long message is cut across pages";
}

// The case's name ends the test's name, as in NoRowTextReachesTheFooterRule/A4_OneInch, so a
// failure shows its page set-up.
INSTANTIATE_TEST_SUITE_P(PageSetups, ReportPdfFooter, ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<PageCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
