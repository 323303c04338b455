/*
 * Checks how a list report is laid out on paper: unit conversion, reading the stored page set-up,
 * page breaks, header and footer positions, the cutting of over-tall rows, and the choice of
 * report kind from a type text. A small report subclass supplies rows of chosen heights; a test
 * sets its public fields, calls CreateReport() and then looks up rows by style and texts by
 * wording on the finished pages. The fixture stores Letter settings and pins the locale and clock
 * before each of its tests, so expected positions are plain numbers in page points. A test that
 * needs other paper overwrites the stored settings before it builds.
 */
#include "ReportTestSupport.h"

#include "core/RuntimeException.h"
#include "reports/cReportBase.h"
#include "reports/cReport_CommLog.h"

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {

// A list report whose rows have the heights a test asks for, so the frame's placement shows
// itself without any one report's cells. Rows of a wrapped text cell test the cutting of rows.
class FrameReport : public cReportBase {
public:
    // One plain row per entry, in points; these rows come before the wrapped ones.
    std::vector<double> heights;
    // One row per entry, made of a short fixed text and a wrapping cell that holds the entry.
    QStringList wrappedTexts;
    HeaderVariant header = HeaderVariant::A;
    // Column widths as shares of the width between the side margins. On the Letter page that is
    // 613 - 19 - 19 = 575 points, so 0.25 stands for 143.75.
    std::vector<double> fractions{0.25, 0.5};
    // Points taken off the break limit at the foot of the page: 5 moves the Letter limit from 733
    // to 728.
    double reserve = 0;

    // Builds a new Frame from the fields on each call, so a test can change heights, header or
    // reserve and call again to lay out the same object anew.
    PageList& CreateReport() override {
        Frame frame;
        frame.header = header;
        // Variants B, C and D put their column titles at 60 or 65, so their rows have to start
        // lower than those of A.
        frame.rowStart = header == HeaderVariant::A ? 55 : 75;
        frame.bottomReserve = reserve;
        frame.fractions = fractions;
        frame.hasRows = !heights.empty() || !wrappedTexts.isEmpty();
        frame.createRows = [this](Page&) {
            std::vector<GroupPtr> rows;
            for (const double h : heights) {
                std::shared_ptr<RectItem> background;
                GroupPtr row = NewRow(&background);
                // A plain row holds no cells of its own, so the background alone gives it its
                // height.
                background->Height(h);
                rows.push_back(row);
            }
            for (const QString& text : wrappedTexts) {
                std::shared_ptr<RectItem> background;
                GroupPtr row = NewRow(&background);
                row->Append(std::make_shared<TextItem>(QStringLiteral("time"), 4, 2, 100, 16));
                auto cell = std::make_shared<TextItem>(text, 150, 2, 300, 17);
                cell->WrapLines(true);
                cell->AutoAdjustHeight(true);
                row->Append(cell);
                // The cell is measured after wrapping and automatic height are switched on,
                // because its height then follows the text instead of the 17 points it was created
                // with. The background grows with it but never shrinks below the height it already
                // had.
                background->Height(std::max(background->Height(), cell->Bounds().Height()));
                rows.push_back(row);
            }
            return rows;
        };
        return BuildListReport(frame, [this] { SetupListStyles({.page = 10, .header = 9, .row = 9}); });
    }

    using cReportBase::HeaderVariant;
};

// The two directions do not undo each other. With the exact factor 4/3, 816 pixels would be 612
// points, but 613 is expected; and 612 points give 815 pixels, not 816. Page sizes and margins in
// the other tests rest on these odd values, so a tidier rounding would shift the whole layout.
TEST(cReportBaseConversions, PixelsAndPointsConvertWithTheSlightlySmallDivisor) {
    FrameReport report;
    const std::pair<int, int> toPoints[] = {{816, 613}, {96, 73}, {24, 19}, {0, 0}, {1056, 793}, {3, 3}};
    // Results round up: 3 pixels are 2.25 points and give 3, and whole results such as 96 / (4/3)
    // = 72 are pushed to 73 by the slightly small divisor.
    for (const auto& [pixels, points] : toPoints)
        EXPECT_EQ(report.PixelsToPoints(pixels), points) << pixels;
    // This direction cuts the fraction off, so a product just under a whole number loses a point:
    // 540 points would be 720 pixels exactly and give 719.
    const std::pair<int, int> toPixels[] = {{612, 815}, {540, 719}, {537, 715}, {0, 0}, {3, 3}};
    for (const auto& [points, pixels] : toPixels)
        EXPECT_EQ(report.PointsToPixels(points), pixels) << points;
}

using cReportPageSetup = ReportFixture;

TEST_F(cReportPageSetup, StoredLetterWithQuarterInchMarginsGivesTheExamplePage) {
    FrameReport report;
    // The page measures are filled in by this call although their k names look like constants;
    // they must not be read before it.
    report.PageSetup();
    EXPECT_EQ(report.kPageWidthPt, 613);
    EXPECT_EQ(report.kPageHeightPt, 793);
    EXPECT_EQ(report.kLeftMarginPt, 19);
    EXPECT_EQ(report.kRightMarginPt, 19);
    // Top and bottom differ from the side margins although all four are stored as a quarter inch.
    // The break limit of 733 used further down belongs to these values.
    EXPECT_EQ(report.kTopMarginPt, 36);
    EXPECT_EQ(report.kBottomMarginPt, 12);
}

TEST_F(cReportPageSetup, EmptyOrUnreadableSettingsGiveThePrintersDefaultPage) {
    // The default page depends on the printer at hand, so no fixed size is expected; the empty
    // setting supplies the measures that the unreadable ones must match.
    FrameReport reference;
    StorePrintSettings(QString());
    reference.PageSetup();
    EXPECT_GT(reference.kPageWidthPt, 0);
    EXPECT_GT(reference.kPageHeightPt, 0);
    const QString unreadable[] = {QStringLiteral("%%% not base64 %%%"),
                                  StoredSetup(QStringLiteral("pageSizeId=9999")),
                                  StoredSetup(QStringLiteral("garbage without fields"))};
    for (const QString& stored : unreadable) {
        StorePrintSettings(stored);
        // A new report for each text, so that measures left from the previous one cannot make the
        // comparison pass.
        FrameReport report;
        report.PageSetup();
        EXPECT_EQ(report.kPageWidthPt, reference.kPageWidthPt) << stored.toStdString();
        EXPECT_EQ(report.kPageHeightPt, reference.kPageHeightPt) << stored.toStdString();
    }
}

TEST_F(cReportPageSetup, MarginsWiderThanThePaperEndInAPageOrAClearMessage) {
    StorePrintSettings(
        StoredSetup(QStringLiteral("pageSizeId=2\norientation=0\nunits=1\nmargins=900,900,900,900")));
    FrameReport report;
    report.heights = {18, 18};
    // Both outcomes are accepted: at least one page, or a RuntimeException that names Page Setup.
    // An exception of another type is not caught here and fails the test.
    try {
        const auto& pages = report.CreateReport();
        EXPECT_FALSE(pages.empty());
    } catch (const RuntimeException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Page Setup"))) << e.Message().toStdString();
    }
}

using cReportFrame = ReportFixture;

TEST_F(cReportFrame, RowsBreakStrictlyAboveTheLimitAndShadingRestartsWhiteOnEachPage) {
    // Limit 733 from row start 55: 678 points. 33 rows of 20 fill 660; a row of 18 then ends
    // exactly at 733 and stays, the next one point more goes over.
    FrameReport report;
    report.heights.assign(33, 20.0);
    report.heights.push_back(18);
    report.heights.push_back(1);
    report.heights.push_back(20);
    // Row 34 starts at 55 + 660 = 715 and ends at 715 + 18 = 733. Ending on the limit is allowed,
    // so a comparison that also broke on equality would leave only 33 rows here.
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    const auto first = Rows(*pages[0], report.oRowStyle);
    const auto second = Rows(*pages[1], report.oRowStyle);
    ASSERT_EQ(first.size(), 34u);
    ASSERT_EQ(second.size(), 2u);
    for (size_t i = 0; i < 33; ++i)
        EXPECT_EQ(first[i]->Top(), 55 + 20.0 * double(i));
    EXPECT_EQ(first[33]->Top(), 715);
    EXPECT_EQ(second[0]->Top(), 55);
    // The one-point row opens the second page at 55, so its successor stands at 56.
    EXPECT_EQ(second[1]->Top(), 56);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i]->Left(), 19);
        EXPECT_EQ(Background(*first[i])->Style()->FillColor(),
                  i % 2 ? cReportBase::kRowShaded : cReportBase::kRowWhite);
        // Line and fill share one colour, so no outline shows around a row.
        EXPECT_EQ(Background(*first[i])->Style()->LineColor(), Background(*first[i])->Style()->FillColor());
    }
    EXPECT_EQ(Background(*second[0])->Style()->FillColor(), cReportBase::kRowWhite);
    EXPECT_EQ(Background(*second[1])->Style()->FillColor(), cReportBase::kRowShaded);
}

TEST_F(cReportFrame, WhereTheMarginsReachIntoTheFooterRowsEndTwelvePointsAboveItsRule) {
    // A4 with margins of 3.53 mm: 843 points high, top 19 and bottom 6 would put the limit
    // at 812, below the footer rule at 795. Rows end at 783 instead, 12 points above the
    // rule as on the reference page (733 and 745); the e-mail reserve still lies 5 higher.
    StorePrintSettings(StoredPage(QPageSize::A4, 3.53, QPageLayout::Millimeter));
    FrameReport report;
    report.heights.assign(28, 26.0); // 55 + 728 = 783
    report.heights.push_back(1);
    const auto& pages = report.CreateReport();
    ASSERT_EQ(report.kPageHeightPt, 843);
    ASSERT_EQ(report.kTopMarginPt, 19);
    ASSERT_EQ(report.kBottomMarginPt, 6);
    ASSERT_EQ(pages.size(), 2u);
    const auto first = Rows(*pages[0], report.oRowStyle);
    ASSERT_EQ(first.size(), 28u);
    EXPECT_EQ(first.back()->Top() + 26, 783);
    EXPECT_EQ(Rows(*pages[1], report.oRowStyle).size(), 1u);
    // The rule lies 48 points above the page end, 843 - 48 = 795, and the footer text 4 points
    // below it.
    EXPECT_EQ(Find(*pages[0], QStringLiteral("Page 1/2"))->top, 795 + 4);
    // The limit drops to 778. Of the 28 rows left, 27 end at 55 + 702 = 757, and the last would
    // end at 783, so it moves to page two.
    report.reserve = 5;
    report.heights.pop_back();
    ASSERT_EQ(report.CreateReport().size(), 2u);
    EXPECT_EQ(Rows(*report.aroPage[0], report.oRowStyle).size(), 27u);
}

TEST_F(cReportFrame, FractionalRowHeightsAdvanceByWholePoints) {
    FrameReport report;
    // Each row advances by 18, not 18.6: 55, 73, 91. Adding up the fractions would put the third
    // row at 92.2.
    report.heights = {18.6, 18.6, 18.6};
    const auto& pages = report.CreateReport();
    const auto rows = Rows(*pages[0], report.oRowStyle);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]->Top(), 73);
    EXPECT_EQ(rows[2]->Top(), 91);
}

TEST_F(cReportFrame, TheEMailReserveRaisesTheLimitByFivePoints) {
    FrameReport report;
    report.header = FrameReport::HeaderVariant::B;
    report.reserve = 5;
    report.heights.assign(2, 329); // 75 + 658 = 733 fits without the reserve, not with it
    // Rows end at 75 + 329 = 404 and 733; the second passes the limit of 728 and needs a new page.
    EXPECT_EQ(report.CreateReport().size(), 2u);
    report.reserve = 0;
    EXPECT_EQ(report.CreateReport().size(), 1u);
}

TEST_F(cReportFrame, FootersCarryOnePrintDateAndTheFinalPageCount) {
    FrameReport report;
    // A page takes 33 rows of 20 in its 678 points, so 70 rows split into 33, 33 and 4. The total
    // of 3 is known only once all rows are placed, yet page one must already show it.
    report.heights.assign(70, 20.0);
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 3u);
    // The clock moves on after the build; the footers must keep the time at which the report was
    // made.
    clock.advance(3600);
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto number = Find(*pages[i], QStringLiteral("Page %1/3").arg(i + 1));
        ASSERT_TRUE(number) << i;
        EXPECT_EQ(number->left, 613 - 236 + 18);
        EXPECT_EQ(number->top, 793 - 48 + 4);
        const auto date = Find(*pages[i], PrintDateText());
        ASSERT_TRUE(date) << i;
        EXPECT_EQ(date->left, 18);
        EXPECT_EQ(date->top, 749);
        EXPECT_EQ(number->item->Style(), report.oFooterPageStyle);
    }
}

TEST_F(cReportFrame, NoRowsGiveOnePageWithHeaderColumnTitlesAndFooter) {
    FrameReport report;
    report.header = FrameReport::HeaderVariant::B;
    report.aroColumnTitles = {QStringLiteral("Mode"), QStringLiteral("Time")};
    report.msTitle = QStringLiteral("Title");
    report.msSubtitle = QStringLiteral("Period");
    // Both row lists are empty, so hasRows is false, and the page must still be complete.
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Title")));
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Period")));
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Mode")));
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Page 1/1")));
    EXPECT_TRUE(Rows(*pages[0], report.oRowStyle).empty());
}

TEST_F(cReportFrame, HeaderVariantsPlaceColumnTitlesByTheirOwnStepAndTop) {
    struct Case {
        FrameReport::HeaderVariant variant;
        double top;
        double secondLeft;
    };
    // The first column is 100.6 points wide and titles are inset by 4. B and D step by whole
    // points, 19 + 100 + 4 = 123, while C keeps the fraction and reaches 123.6. The title widths
    // keep their fraction in all three cases.
    const Case cases[] = {{FrameReport::HeaderVariant::B, 60, 19 + 104},
                          {FrameReport::HeaderVariant::C, 60, 19 + 104.6},
                          {FrameReport::HeaderVariant::D, 65, 19 + 104}};
    for (const Case& c : cases) {
        FrameReport report;
        report.header = c.variant;
        report.aroColumnTitles = {QStringLiteral("One"), QStringLiteral("Two")};
        report.fractions = {100.6 / 575, 200.3 / 575};
        const auto& pages = report.CreateReport();
        const auto one = Find(*pages[0], QStringLiteral("One"));
        const auto two = Find(*pages[0], QStringLiteral("Two"));
        ASSERT_TRUE(one && two);
        EXPECT_EQ(one->left, 23);
        EXPECT_EQ(one->top, c.top);
        // The widths pass through a division by 575 and back, so the comparison allows for
        // floating-point error.
        EXPECT_NEAR(two->left, c.secondLeft, 1e-9);
        EXPECT_NEAR(two->width, 200.3, 1e-9);
        EXPECT_EQ(two->item->Style(), report.oHeaderStyle);
    }
}

TEST_F(cReportFrame, HeaderShowsTheLocationOnlyWhenThereIsOneEndingAtTheRightMargin) {
    FrameReport report;
    report.msTitle = QStringLiteral("T");
    report.CreateReport();
    EXPECT_EQ(Texts(*report.aroPage[0]).size(), 2u + 2u); // title, subtitle, footer date and number
    report.msLocation = QStringLiteral("Hangar 2");
    const auto location = Find(*report.CreateReport()[0], QStringLiteral("Hangar 2"));
    ASSERT_TRUE(location);
    // The box is checked by its right edge, 594; with right alignment the text ends there whatever
    // its length.
    EXPECT_EQ(location->left + location->width, 613 - 19);
    EXPECT_EQ(location->top, 38);
    EXPECT_EQ(location->item->Style()->TextAlign(), TextAlignment::Right);
}

TEST_F(cReportFrame, ARowTallerThanAPageIsCutAtLineBoundariesAndLosesNoText) {
    QStringList lines;
    // Numbered lines make a lost, repeated or swapped line visible when the pieces are joined
    // again.
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("line %1").arg(i);
    FrameReport report;
    report.heights = {18};
    report.wrappedTexts = {lines.join(QStringLiteral("\r\n"))};
    const auto& pages = report.CreateReport();
    ASSERT_GT(pages.size(), 2u);
    QStringList printed;
    int times = 0;
    for (const auto& page : pages) {
        for (const auto& row : Rows(*page, report.oRowStyle)) {
            // Heights are truncated as in the row advance, so a fraction of a point past 733 does
            // not count as overrunning.
            const double bottom = row->Top() + std::trunc(row->Bounds().Height());
            EXPECT_LE(bottom, 733) << "a piece runs over the footer";
            const auto items = row->Items();
            // Skips the plain 18-point row, which lacks the two text items read below by index.
            if (items.size() < 3)
                continue;
            const auto* time = dynamic_cast<TextItem*>(items[1].get());
            const auto* cell = dynamic_cast<TextItem*>(items[2].get());
            times += time->Text().isEmpty() ? 0 : 1;
            if (!cell->Text().isEmpty())
                printed << cell->Text().split(QStringLiteral("\r\n"));
        }
    }
    // Each piece is split at its line breaks and added in page order; the result equals the 400
    // input lines only if cuts fall between lines.
    EXPECT_EQ(printed, lines);
    EXPECT_EQ(times, 1) << "the other cells print with the first piece only";
}

TEST_F(cReportFrame, ARowThatFitsAnEmptyPageIsNeverCut) {
    FrameReport report;
    // After the first row 78 points remain, too few for the second. That one is exactly as tall as
    // an empty page, 55 + 678 = 733, so it moves over whole.
    report.heights = {600, 678};
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Rows(*pages[1], report.oRowStyle).size(), 1u);
}

TEST_F(cReportFrame, ASetupWithoutRoomForRowsEndsWithAClearMessage) {
    // A page of half an inch square with no margins: the row start lies below the break limit.
    StorePrintSettings(StoredSetup(QStringLiteral("pageSizeId=%1\npageSize=0.5x0.5\npageSizeUnits=2\n"
                                                  "orientation=0\nunits=2\nmargins=0,0,0,0")
                                       .arg(int(QPageSize::Custom))));
    FrameReport report;
    report.heights = {18};
    try {
        report.CreateReport();
        // Reached only when the build returns normally, which would otherwise let the test pass
        // without any message.
        ADD_FAILURE() << "no message";
    } catch (const RuntimeException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no room for rows"))) << e.Message().toStdString();
    }
}

TEST_F(cReportFrame, ARebuildThatFailsKeepsNoPagesOfTheBuildBefore) {
    FrameReport report;
    report.heights = {18, 18};
    ASSERT_EQ(report.CreateReport().size(), 1u);
    StorePrintSettings(StoredSetup(QStringLiteral("pageSizeId=%1\npageSize=0.5x0.5\npageSizeUnits=2\n"
                                                  "orientation=0\nunits=2\nmargins=0,0,0,0")
                                       .arg(int(QPageSize::Custom))));
    EXPECT_THROW(report.CreateReport(), RuntimeException);
    // aroPage outlives the call, so a caller that catches the exception could still read it; a
    // failed build must therefore leave it empty.
    EXPECT_TRUE(report.aroPage.empty()) << "the earlier report is not passed off as this one";
}

struct KindCase {
    const char* text;
    cReportKind kind;
};

// Only letter case is ignored. The text must otherwise match in full: a leading space or an extra
// word gives None, as does an empty text.
TEST(cReportKinds, TypeTextsChooseTheirBuilderWhateverTheLetterCase) {
    const KindCase cases[] = {
        {"Communications Log", cReportKind::CommLog},
        {"EMAIL LOG", cReportKind::EMailLog},
        {"error log", cReportKind::ErrorLog},
        {"Mode Log", cReportKind::Mode},
        {"Time In Mode", cReportKind::ModeMinutes},
        {"flash counts", cReportKind::StrikeCounts},
        {"mode change Log", cReportKind::TransitionLog},
        {"System Settings", cReportKind::SystemSettings},
        {"Overview", cReportKind::Overview},
        {"overVIEW", cReportKind::Overview},
        {"", cReportKind::None},
        {"Raw Comm Log", cReportKind::None},
        {" Error Log", cReportKind::None},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(cReportKindForType(QString::fromUtf8(c.text)), c.kind) << c.text;
}

} // namespace
