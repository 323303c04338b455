/*
 * Builds overview reports from a small data file and checks the finished pages: header, chart
 * picture, grid and footer, first as page items and then as read back from a saved PDF. The
 * fixture stores a known page set-up before a report is built, because the expected positions
 * follow from it. Helpers walk the page items to find texts by their wording, and charts are
 * judged by the colours of their pixels. Other tests run the build on a worker thread, kill it, or
 * make it fail, and check that a failed build leaves no pages behind.
 */
#include "OverviewFixture.h"

#include "datafile/gDataFile.h"
#include "platform/pdf/PdfTools.h"
#include "platform/print/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/SQLiteDatabase.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include "core/PXR_Thread.h"
#include "core/RuntimeException.h"
#include "platform/chart/ChartColors.h"
#include "reports/engine/model/ImageItem.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cmath>
#include <map>
#include <optional>

using namespace PXR_Pagrin;

namespace {

// Delivers the thread's notices until `count` have come, or the room of a hang has passed.
void AwaitEvents(const QStringList& events, qsizetype count) {
    // Runs the event loop because notices from the worker thread may be queued for this one. It
    // returns quietly when the time is up, so the caller still has to compare the list.
    const QDeadlineTimer limit(TimeRoom::ms(5000));
    while (events.size() < count && !limit.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

// The stored form the page-setup command writes: Base64 of the set-up text.
QString StoredSetup(const QPrinter& printer) {
    return QString::fromLatin1(PrinterSetup::SetupString(printer).toUtf8().toBase64());
}

// Letter portrait with quarter-inch margins: 613 × 793 points, margins 19, top 36, bottom 12.
QString LetterQuarterInch() {
    QPrinter printer;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    return StoredSetup(printer);
}

void StorePrintSettings(const QString& stored) {
    Preferences::setStringValue(QString(PreferenceKeys::kPrintSettings), stored);
}

// A text as it stands on its page: its text and its box in page points.
struct PlacedText {
    QString text;
    double left;
    double top;
    double width;
    double height;
    // Not owned: it is valid only as long as the page it was found on.
    TextItem* item;
};

// Walks groups depth first and adds up their offsets, since an item's place is relative to its
// group: a row at 12 in a grid at 418 stands at 430. Items that are neither group nor text are
// passed over.
void CollectTexts(const ItemList& items, double dx, double dy, std::vector<PlacedText>& out) {
    for (const auto& item : items) {
        if (auto* group = dynamic_cast<GroupItem*>(item.get()))
            CollectTexts(group->Items(), dx + group->Left(), dy + group->Top(), out);
        else if (auto* text = dynamic_cast<TextItem*>(item.get()))
            out.push_back(
                {text->Text(), dx + text->Left(), dy + text->Top(), text->Width(), text->Height(), text});
    }
}

std::vector<PlacedText> Texts(const Page& page) {
    std::vector<PlacedText> out;
    CollectTexts(page.Items(), 0, 0, out);
    return out;
}

// Gives the first exact match in page order, so a text that occurs twice is found at its first
// place.
std::optional<PlacedText> Find(const Page& page, const QString& text) {
    for (const PlacedText& t : Texts(page))
        if (t.text == text)
            return t;
    return std::nullopt;
}

class OverviewLayoutTest : public OverviewFixture {
protected:
    void SetUp() override {
        OverviewFixture::SetUp();
        // The report works out its positions from the stored set-up, so this has to come before a
        // test builds one.
        StorePrintSettings(LetterQuarterInch());
    }

    // The Must-show day: one alarm flash, a short Alarm period and a Caution period across
    // two rows.
    static void AddTheDay() {
        // Rows of a day are two hours long, so the Caution period is split at 12:00: 30 minutes
        // fall in the row "10:00" and 45 in "12:00". Mode 1 is counted as Alarm, mode 3 as
        // Caution.
        AddFlash("UA", "2024-07-03 10:30:00");
        AddMode(1, "2024-07-03 10:30:00", "2024-07-03 10:31:30");
        AddMode(3, "2024-07-03 11:30:00", "2024-07-03 12:45:00");
    }

    static QVariantMap Today() {
        return Request(QStringLiteral("Today"), At("2024-07-03 00:00:00"), At("2024-07-03 23:59:59"));
    }

    static std::shared_ptr<ImageItem> Chart(const Page& page) {
        for (const auto& item : page.Items())
            if (auto image = std::dynamic_pointer_cast<ImageItem>(item))
                return image;
        return nullptr;
    }

    static std::shared_ptr<GroupItem> Grid(const Page& page) {
        // The grid is the group after the chart; the footer group comes last.
        const ItemList items = page.Items();
        // Stops before the last item, so that a page without a grid gives null instead of the
        // footer group. Adding to i rather than subtracting from the size keeps an empty page from
        // wrapping round.
        for (size_t i = 0; i + 1 < items.size(); ++i)
            if (auto group = std::dynamic_pointer_cast<GroupItem>(items[i]))
                return group;
        return nullptr;
    }

    // The texts of a grid row, the row whose first cell reads `label`.
    static QStringList GridRow(const Page& page, const QString& label) {
        const auto texts = Texts(page);
        const auto first = Find(page, label);
        QStringList row;
        if (!first)
            return row;
        // Cells belong to a row when they share the label's top and the row height of 12. A label
        // that is not on the page gives an empty list, which fails the caller's comparison.
        for (const auto& t : texts)
            if (t.top == first->top && t.height == 12)
                row << t.text;
        return row;
    }
};

TEST_F(OverviewLayoutTest, TodayIsTwoPagesOfChartAndGrid) {
    AddTheDay();
    cReport_Overview report(Today(), {}, QStringLiteral("7/3/24 12:00 AM - 7/3/24 11:59 PM"), {}, {});
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Page& page = *pages[i];
        EXPECT_EQ(page.Width(), 613);
        EXPECT_EQ(page.Height(), 793);
        EXPECT_TRUE(Find(page, "Fulgara Overview"));
        EXPECT_TRUE(Find(page, QStringLiteral("Page %1/2").arg(i + 1)));
        EXPECT_TRUE(Find(page, "7/3/24 12:00 PM")) << "the print time of the fake clock";
        const auto chart = Chart(page);
        ASSERT_TRUE(chart);
        const Rect box = chart->Bounds();
        EXPECT_DOUBLE_EQ(box.Left(), 19);
        EXPECT_DOUBLE_EQ(box.Top(), 60);
        // The chart is 715 × 459 pixels at three quarters of a point each: 715 × 0.75 = 536.25 and
        // 459 × 0.75 = 344.25.
        EXPECT_DOUBLE_EQ(box.Width(), 536.25);
        EXPECT_DOUBLE_EQ(box.Height(), 344.25);
        EXPECT_EQ(chart->Image()->deviceIndependentSize(), QSizeF(715, 459));
        const auto grid = Grid(page);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->Top(), 418);
        EXPECT_EQ(grid->Left(), 19);
        // A header cell and twelve rows of a band and four cells.
        EXPECT_EQ(grid->Ubound() + 1, 4 + 5 * 12);
    }
    const Page& strikes = *pages[0];
    EXPECT_EQ(GridRow(strikes, "Period"), (QStringList{"Period", "Caution", "Warning", "Alarm"}));
    // The single alarm flash counts in all three columns.
    EXPECT_EQ(GridRow(strikes, "10:00"), (QStringList{"10:00", "1", "1", "1"}));
    EXPECT_EQ(GridRow(strikes, "08:00"), (QStringList{"08:00", "0", "0", "0"}));
    const Page& times = *pages[1];
    // The Alarm lasted 90 seconds and is shown as one whole minute; a column without any time
    // shows a dash.
    EXPECT_EQ(GridRow(times, "10:00"), (QStringList{"10:00", "30m", "-", "01m"}));
    EXPECT_EQ(GridRow(times, "12:00"), (QStringList{"12:00", "45m", "-", "-"}));
    EXPECT_EQ(GridRow(times, "22:00"), (QStringList{"22:00", "-", "-", "-"}));
    // Every other row of either grid is empty: nothing of the day leaks into a neighbour.
    for (int hour = 0; hour < 24; hour += 2) {
        const QString label = QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        if (hour != 10) {
            EXPECT_EQ(GridRow(strikes, label), (QStringList{label, "0", "0", "0"}));
        }
        if (hour != 10 && hour != 12) {
            EXPECT_EQ(GridRow(times, label), (QStringList{label, "-", "-", "-"}));
        }
    }
}

TEST_F(OverviewLayoutTest, TheStrikesChartShowsOneGroupOfThreeBarsAtItsPeriod) {
    AddTheDay();
    cReport_Overview report(Today(), {}, {}, {}, {});
    const auto& pages = report.CreateReport();
    const QImage picture = *Chart(*pages[0])->Image();
    picture.save(QCoreApplication::applicationDirPath() + QStringLiteral("/overview-strikes-chart.png"));
    // The plot area runs from pixel 45 to the right edge, twelve positions wide; the bars
    // stand on its bottom at H - 75 + 40.
    const double ratio = picture.devicePixelRatio();
    const double slot = (715 - 45) / 12.0;
    // The plot ends at 40 + 459 - 75 = 424, and 10 pixels above that the row cuts through the bars
    // near their foot. The ratio turns chart pixels into picture pixels.
    const int y = int((40 + 459 - 75 - 10) * ratio);
    // Counts the different hues in one position's strip, in classes of 10 degrees. Pale and dark
    // pixels are left out, so the ground and the lines do not count as bars.
    const auto hues = [&](int position) {
        QSet<int> found;
        for (int x = int((45 + position * slot) * ratio); x < int((45 + (position + 1) * slot) * ratio);
             ++x) {
            const QColor colour = picture.pixelColor(x, y);
            const QColor hsv = colour.toHsv();
            if (hsv.hsvSaturation() > 60 && hsv.value() > 60)
                found.insert(hsv.hsvHue() / 10);
        }
        return found.size();
    };
    // Position 5 is the row "10:00", as positions are two hours each; its three bars have three
    // hues, and the others must stay below that.
    for (int position = 0; position < 12; ++position)
        EXPECT_EQ(hues(position) >= 3, position == 5) << position;
}

TEST_F(OverviewLayoutTest, TheHeaderHasALocationOnlyWhenOneIsGiven) {
    for (const QString& location : {QString(), QStringLiteral("Hangar 4")}) {
        cReport_Overview report(Today(), QStringLiteral("My title"), QStringLiteral("sub"), {}, location);
        const auto& pages = report.CreateReport();
        const ItemList items = pages[0]->Items();
        // The header ends with a line, followed directly by the chart, so a location moves both on
        // by one place.
        const size_t headerItems = location.isEmpty() ? 3 : 4;
        ASSERT_GT(items.size(), headerItems);
        EXPECT_TRUE(std::dynamic_pointer_cast<LineItem>(items[headerItems - 1]));
        EXPECT_TRUE(std::dynamic_pointer_cast<ImageItem>(items[headerItems]));
        EXPECT_TRUE(Find(*pages[0], "My title"));
        if (!location.isEmpty()) {
            const auto placed = Find(*pages[0], location);
            ASSERT_TRUE(placed);
            // The location is set against the right margin: its box ends at 613 - 19 = 594.
            EXPECT_DOUBLE_EQ(placed->left + placed->width, 613 - 19);
        }
    }
}

TEST_F(OverviewLayoutTest, TheSmallerFontMakesEveryTextTwoPointsSmaller) {
    struct Sizes {
        double title, row, header, page;
    };
    // Stores the preference before building, as the sizes are fixed while the pages are made. It
    // returns plain numbers because the items found belong to a report that ends with this call.
    const auto sizes = [&](bool smaller) {
        Preferences::setBooleanValue(QString(PreferenceKeys::UseSmallerFont), smaller);
        cReport_Overview report(Today(), {}, {}, {}, {});
        const auto& pages = report.CreateReport();
        const auto title = Find(*pages[0], "Fulgara Overview");
        const auto header = Find(*pages[0], "Period");
        const auto grid = Grid(*pages[0]);
        return Sizes{title->item->Style()->TextSize(), grid->Style()->TextSize(),
                     header->item->Style()->TextSize(), pages[0]->Style()->TextSize()};
    };
    const Sizes normal = sizes(false);
    const Sizes small = sizes(true);
    EXPECT_EQ(normal.title, 12);
    EXPECT_EQ(normal.row, 9);
    EXPECT_EQ(normal.header, 9);
    EXPECT_EQ(normal.page, 10);
    EXPECT_EQ(small.title, 10);
    EXPECT_EQ(small.row, 7);
    EXPECT_EQ(small.header, 7);
    EXPECT_EQ(small.page, 8);
}

TEST_F(OverviewLayoutTest, GridRowsAlternateGreyAndWhiteBands) {
    cReport_Overview report(
        Request(QStringLiteral("This Quarter"), At("2024-10-01 00:00:00"), At("2024-12-31 23:59:59")), {}, {},
        {}, {});
    const auto& pages = report.CreateReport();
    const auto grid = Grid(*pages[0]);
    // A quarter has one row for each of its three months.
    ASSERT_EQ(grid->Ubound() + 1, 4 + 5 * 3);
    const Colour expected[] = {Colour{0xE6E6E6}, Colour{0xFFFFFF}, Colour{0xE6E6E6}};
    for (int row = 0; row < 3; ++row) {
        // After the four header cells each row takes five items, the band first, so the bands are
        // items 4, 9 and 14.
        auto band = std::dynamic_pointer_cast<RectItem>(grid->Item(4 + 5 * row));
        ASSERT_TRUE(band) << row;
        EXPECT_EQ(band->Style()->FillColor(), expected[row]);
        EXPECT_EQ(band->Style()->LineColor(), expected[row]);
        // The tops count from the grid's own top: the header takes the first 12 points and each
        // row another 12.
        EXPECT_EQ(band->Top(), 12 + 12 * row);
        EXPECT_EQ(band->Left(), 19);
        EXPECT_EQ(band->Width(), 305);
    }
    const auto header = Find(*pages[0], "Caution");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->item->Style()->TextAlign(), TextAlignment::Center);
    EXPECT_EQ(header->width, 70);
}

TEST_F(OverviewLayoutTest, AnUnknownRangeGivesTwoPagesWithHeaderOnlyGrids) {
    cReport_Overview report(
        Request(QStringLiteral("Fortnight"), At("2024-07-01 00:00:00"), At("2024-07-14 23:59:59")), {}, {},
        {}, {});
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& page : pages) {
        // A range name the report does not know gives no periods, so only the header cells are
        // left, while both charts are still drawn.
        EXPECT_EQ(Grid(*page)->Ubound() + 1, 4);
        EXPECT_TRUE(Chart(*page));
    }
}

TEST_F(OverviewLayoutTest, APageSetUpWithoutRoomForTheChartsEndsWithAMessageAndNoPages) {
    QPrinter printer;
    // 20 millimetres are about 57 points, too little for the header and a chart below it.
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(20, 20), QPageSize::Millimeter), QPageLayout::Portrait,
                                      QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter));
    StorePrintSettings(StoredSetup(printer));
    cReport_Overview report(Today(), {}, {}, {}, {});
    try {
        report.CreateReport();
        // Reached only if the build returns normally, which would mean the set-up was accepted.
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_TRUE(e.Message().startsWith("The page set-up leaves no room for the overview's charts"))
            << e.Message().toStdString();
    }
    // The report must not keep pages it had begun when the exception came.
    EXPECT_TRUE(report.aroPage.empty());
}

TEST_F(OverviewLayoutTest, AKilledBuildEndsWithKilledAndNoPages) {
    AddTheDay();
    PXR_Thread thread;
    QStringList events;
    QObject::connect(&thread, &PXR_Thread::HandleEvent, [&events](const QString& name) { events << name; });
    // A count no build here would give, so that the 0 expected below proves the handler was
    // reached.
    size_t pageCount = 99;
    thread.setRunHandler([&](PXR_Thread& self) {
        cReport_Overview report(Today(), {}, {}, {}, {});
        report.SetThread(&self);
        // The kill is requested before the build starts, so the outcome does not hang on how fast
        // the thread runs.
        self.Kill();
        try {
            report.CreateReport();
        } catch (...) {
            pageCount = report.aroPage.size();
            // The exception has to travel on to the thread, which turns it into the "Killed"
            // notice.
            throw;
        }
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    // The page count is written on the other thread and may be read only once that thread has
    // ended.
    ASSERT_TRUE(thread.Wait(TimeRoom::ms(60000)));
    AwaitEvents(events, 3);
    EXPECT_EQ(events, (QStringList{"Start", "Killed", "Finished"}));
    EXPECT_EQ(pageCount, 0u);
    // A kill is an ordinary end and must not be kept as an error.
    EXPECT_FALSE(thread.lastError());
}

TEST_F(OverviewLayoutTest, ABuildOnAThreadReadsItsOwnConnectionWhileTheMainThreadWrites) {
    AddTheDay();
    PXR_Thread thread;
    QStringList events;
    QObject::connect(&thread, &PXR_Thread::HandleEvent, [&events](const QString& name) { events << name; });
    cReport_Overview::PageList pages;
    thread.setRunHandler([&](PXR_Thread& self) {
        cReport_Overview report(Today(), {}, {}, {}, {});
        report.SetThread(&self);
        // The list is taken out of the report, which ends with the handler, and is read by the
        // test only after the wait.
        pages = report.CreateReport();
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    // These writes may overlap the build's reading. They carry the date of the day before, so the
    // counts stay the same whichever comes first.
    for (int i = 0; i < 20; ++i)
        AddFlash("UC", "2024-07-02 10:00:00"); // a day the build does not count
    ASSERT_TRUE(thread.Wait(TimeRoom::ms(60000)));
    AwaitEvents(events, 2);
    EXPECT_EQ(events, (QStringList{"Start", "Finished"}));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(GridRow(*pages[0], "10:00"), (QStringList{"10:00", "1", "1", "1"}));
}

} // namespace

namespace {

TEST_F(OverviewLayoutTest, TodaySavedAsPdfReadsBackAsTwoLetterPages) {
    AddTheDay();
    cReport_Overview report(Today(), {}, {}, {}, {});
    Document document;
    for (const auto& page : report.CreateReport())
        document.AppendPage(page);
    const QString pdf = home.path() + QStringLiteral("/overview.pdf");
    PXR_PagrinDynaPDF::Renderer::Save(document, pdf);

    EXPECT_EQ(PdfTools::pageSizes(pdf), (QList<QSizeF>{QSizeF(613, 793), QSizeF(613, 793)}));
    const QString text = PdfTools::text(pdf);
    // The extracted text parts its pages with a form feed.
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pages[i].contains("Fulgara Overview")) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1/2").arg(i + 1))) << i;
        EXPECT_TRUE(pages[i].contains("7/3/24 12:00 PM")) << i;
    }
    // The gaps between columns may be of any length in the extracted text, but the line end must
    // follow the last cell, so a fifth column would fail.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(R"(10:00\s+1\s+1\s+1\n)"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QRegularExpression(R"(12:00\s+0\s+0\s+0\n)")));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(R"(10:00\s+30m\s+-\s+01m\n)")))
        << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QRegularExpression(R"(12:00\s+45m\s+-\s+-\n)")));

    const QImage first = PdfTools::page(pdf, 1, 96);
    ASSERT_FALSE(first.isNull());
    first.save(QCoreApplication::applicationDirPath() + QStringLiteral("/overview-page-1.png"));
    // The bars of the row "10:00" stand in the chart, the sixth of twelve positions: the
    // chart's 715 pixels from 19 points on, its plot from pixel 45.
    const double pixelsPerPoint = 96.0 / 72.0;
    const double slot = (715 - 45) / 12.0;
    // The same row as in the picture test, carried over to the page: 424 - 10 = 414 chart pixels
    // are 310.5 points, 370.5 from the top of the page and 494 pixels at 96 dpi.
    const int y = int((60 + (40 + 459 - 75 - 10) * 0.75) * pixelsPerPoint);
    int coloured = 0;
    for (int position = 0; position < 12; ++position) {
        bool barHere = false;
        for (double px = 45 + position * slot; px < 45 + (position + 1) * slot; px += 1) {
            const int x = int((19 + px * 0.75) * pixelsPerPoint);
            const QColor hsv = first.pixelColor(x, y).toHsv();
            // One strongly coloured pixel is enough for a bar here; the hues are not told apart.
            barHere = barHere || (hsv.hsvSaturation() > 100 && hsv.value() > 100);
        }
        coloured += barHere ? 1 : 0;
        EXPECT_EQ(barHere, position == 5) << position;
    }
    EXPECT_EQ(coloured, 1);
}

} // namespace

namespace {

struct AxisCase {
    const char* range;
    const char* start;
    const char* end;
    int axisRow; // the chart pixel row of the x axis: a shorter plot for slanted labels
};

// Takes its set-up from the layout fixture and adds the parameter, so each case runs with a fresh
// data file.
class OverviewChartAxisTest : public OverviewLayoutTest, public ::testing::WithParamInterface<AxisCase> {};

// The first chart row, from the top, that is dark all across the plot: the x axis line.
int AxisRow(const QImage& picture) {
    const double ratio = picture.devicePixelRatio();
    const int height = int(picture.height() / ratio);
    const int width = int(picture.width() / ratio);
    // Begins just below the plot's top at 40 and samples every seventh pixel across, leaving a row
    // at its first light sample. If no row is dark throughout, the result is -1, which matches
    // none of the cases.
    for (int y = 41; y < height; ++y) {
        bool dark = true;
        for (int x = 50; x < width - 5 && dark; x += 7)
            dark = picture.pixelColor(int(x * ratio + 1), int(y * ratio + 1)).value() < 60;
        if (dark)
            return y;
    }
    return -1;
}

TEST_P(OverviewChartAxisTest, WideRangesGetAShorterPlotForTheirSlantedLabels) {
    const AxisCase& c = GetParam();
    cReport_Overview report(Request(QString::fromLatin1(c.range), At(c.start), At(c.end)), {}, {}, {}, {});
    const auto& pages = report.CreateReport();
    for (const auto& page : pages) {
        const QImage picture = *Chart(*page)->Image();
        // Both charts of a report must have their axis in the same row.
        EXPECT_EQ(AxisRow(picture), c.axisRow);
    }
}

// Level labels take 75 pixels below the plot and put the axis at row 423; slanted ones take 100
// and move it up to 398.
INSTANTIATE_TEST_SUITE_P(
    Ranges, OverviewChartAxisTest,
    ::testing::Values(AxisCase{"Today", "2024-07-03 00:00:00", "2024-07-03 23:59:59", 40 + 459 - 75 - 1},
                      AxisCase{"Custom", "2024-07-01 00:00:00", "2024-07-03 23:59:59", 40 + 459 - 100 - 1},
                      AxisCase{"ALL TIME", "2010-01-01 00:00:00", "2024-07-03 12:00:00", 40 + 459 - 100 - 1},
                      // Within one date a custom range is a day, with level labels.
                      AxisCase{"Custom", "2024-07-03 08:00:00", "2024-07-03 11:00:00", 40 + 459 - 75 - 1}));

} // namespace

namespace {

TEST_F(OverviewLayoutTest, AMissingTableEndsTheBuildWithTheDataLayersMessageAndNoPages) {
    AddTheDay();
    auto db = gDataFile::gDB();
    db->SQLExecute(QStringLiteral("DROP TABLE t_mode"));
    // Makes sure the table is really gone, so that a failed drop is not taken for a fault in the
    // report.
    ASSERT_FALSE(db->Error());
    cReport_Overview report(Today(), {}, {}, {}, {});
    try {
        report.CreateReport();
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        // The database's own wording must come through the report; text around it is allowed.
        EXPECT_TRUE(e.Message().contains("no such table: t_mode")) << e.Message().toStdString();
    }
    EXPECT_TRUE(report.aroPage.empty());
}

} // namespace

namespace {

TEST_F(OverviewLayoutTest, ChartsAndGridsStandWhereTheLayoutPutsThemInThePdf) {
    AddTheDay();
    cReport_Overview report(Today(), {}, {}, {}, {});
    Document document;
    for (const auto& page : report.CreateReport())
        document.AppendPage(page);
    const QString pdf = home.path() + QStringLiteral("/overview-places.pdf");
    PXR_PagrinDynaPDF::Renderer::Save(document, pdf);

    // The grid's header row is at 418 on both pages, its first period one row below.
    std::map<int, double> periodTop;
    std::map<int, double> firstRowTop;
    for (const PdfTools::Word& word : PdfTools::words(pdf)) {
        // The height limit leaves out the same word higher up on the page, so the grid's header
        // cell is the one kept.
        if (word.text == QStringLiteral("Period") && word.box.top() > 400)
            periodTop[word.page] = word.box.top();
        if (word.text == QStringLiteral("00:00"))
            firstRowTop[word.page] = word.box.top();
    }
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // Indexing a map adds a 0 for a missing key, so the presence of the header is asserted
        // first. A missing first row would read as 0 and fail the distance check.
        ASSERT_TRUE(periodTop.count(page));
        EXPECT_NEAR(periodTop[page], 418, 1);
        EXPECT_NEAR(firstRowTop[page] - periodTop[page], 12, 0.5);
    }

    // Each chart's plot runs to its right edge and from its pixel 40 down to its axis; drawn
    // at three quarters of a point a pixel from (19, 60), the plot's shaded ground therefore
    // ends at 19 + 715 × 0.75 = 555.25 points and its axis lies at 60 + 424.5 × 0.75. The renderer
    // puts pictures on whole points, so edges are checked within a point.
    constexpr int kDpi = 144;
    constexpr double kPixels = kDpi / 72.0;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QImage picture = PdfTools::page(pdf, page, kDpi);
        ASSERT_FALSE(picture.isNull());
        const auto at = [&](double xPt, double yPt) {
            // Turns page points into picture pixels: at 144 dpi a point is two pixels, so (450,
            // 300) is read at (900, 600).
            return picture.pixelColor(int(xPt * kPixels), int(yPt * kPixels));
        };
        const auto white = [&](double xPt, double yPt) {
            return at(xPt, yPt).rgb() == qRgb(255, 255, 255);
        };
        const double y = 300; // well inside the plot, low in its gradient, above any bar
        // A point and a half to either side of the edge leaves room for the rounding to whole
        // points.
        EXPECT_FALSE(white(555.25 - 1.5, y)) << "the plot reaches the chart's right edge";
        EXPECT_TRUE(white(555.25 + 1.5, y)) << "nothing of the chart beyond 555.25";
        // The axis line, two pixels thick, within a point of where the layout puts it.
        const double axis = 60 + 424.5 * 0.75;
        int darkest = 255;
        // The axis lies at 378.375 points. Taking the darkest value of a band one point to each
        // side, in steps of half a pixel, finds the line even when rounding has moved it.
        for (double yPt = axis - 1; yPt <= axis + 1; yPt += 0.25)
            darkest = std::min(darkest, at(450, yPt).value());
        EXPECT_LT(darkest, 90) << "the x axis";
        EXPECT_FALSE(white(450, axis - 4)) << "the plot's ground above the axis";
        // The chart ends at 60 + 459 × 0.75 = 404.25 and the grid begins at 418, so 406.25 lies in
        // the gap.
        EXPECT_TRUE(white(300, 404.25 + 2)) << "between the chart's foot and the grid";
    }
}

} // namespace

namespace {

TEST_F(OverviewLayoutTest, EachChartCarriesItsTitleLegendAndAxisTitle) {
    AddTheDay();
    cReport_Overview report(Today(), {}, {}, {}, {});
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        const QImage picture = *Chart(*pages[p])->Image();
        const double ratio = picture.devicePixelRatio();
        // Counts the pixels of a region, in the chart's own pixels, that `match`.
        const auto count = [&](const QRect& region, const std::function<bool(const QColor&)>& match) {
            int found = 0;
            // The bottom of a QRect is its last row, not the one after it, hence the + 1 before
            // scaling; the columns are treated alike.
            for (int y = int(region.top() * ratio); y < int((region.bottom() + 1) * ratio); ++y)
                for (int x = int(region.left() * ratio); x < int((region.right() + 1) * ratio); ++x)
                    found += match(picture.pixelColor(x, y)) ? 1 : 0;
            return found;
        };
        const auto ink = [](const QColor& c) {
            return c.value() < 100;
        };
        // The title centred above the plot, the y axis title upright at the left.
        EXPECT_GT(count(QRect(300, 0, 120, 14), ink), 50) << "the chart's title";
        EXPECT_GT(count(QRect(0, 150, 20, 200), ink), 50) << "the y axis title";
        // The legend's row above the plot names the series Caution, Warning, Alarm in that
        // order, each with its colour.
        const QRgb colours[] = {0xCC9900, 0xFF6600, 0xFF0000};
        // Starts below 0 so that the first colour may stand in any column, while a colour that is
        // not found keeps -1 and fails the comparison.
        int previous = -1;
        for (const QRgb colour : colours) {
            int first = -1;
            // Goes column by column, so the first match is the leftmost pixel of that colour. Rows
            // 15 to 37 lie above the plot, which keeps the bars out of the search.
            for (int x = int(45 * ratio); x < int(400 * ratio) && first < 0; ++x)
                for (int y = int(15 * ratio); y < int(38 * ratio) && first < 0; ++y) {
                    const QColor c = picture.pixelColor(x, y);
                    // Allows a small difference in each channel, since drawing may blend a colour
                    // slightly with its surroundings.
                    if (std::abs(c.red() - qRed(colour)) < 6 && std::abs(c.green() - qGreen(colour)) < 6 &&
                        std::abs(c.blue() - qBlue(colour)) < 6)
                        first = x;
                }
            EXPECT_GT(first, previous) << std::hex << colour;
            previous = first;
        }
    }
}

} // namespace
