/*
 * Checks a bar chart by the pixels it paints. flashChart builds a configured chart from a Series
 * of three value lists, makePicture renders it, and the tests read the result through hueRuns,
 * isGridRow and the ChartProbe functions, while the chart's own yOf, yScale and plotArea tell them
 * where to look. Text widths come from a fixed rule rather than from real fonts. Colours and
 * margins set in flashChart reappear as numbers in the tests and in ChartProbe, so a change to one
 * must be carried into the others.
 */
#include "platform/chart/BarChart.h"
#include "platform/chart/ChartProbe.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

using ChartProbe::Hue;

namespace {

// Handed to setPlotArea twice in flashChart and compared exactly, without tolerance, against the
// pixels of the plot's top and right edges.
const QColor kEdge = ChartColors::rgb(0xCCCCCC);

// Every text 6 pixels a character wide: the tests never depend on the machine's fonts.
double fixedWidth(const QFont&, const QString& text) {
    // The font is ignored, so "FLASHES" measures 42 in bold 10 as in bold 8.
    return 6.0 * text.size();
}

// Three parallel lists with one value per label. Index 0 is the oldest position, "24h", and index
// 12 the newest, "<2h". The defaults are zeros, so a test fills in just the positions it looks at.
struct Series {
    QList<double> caution = QList<double>(13, 0.0);
    QList<double> warning = QList<double>(13, 0.0);
    QList<double> alarm = QList<double>(13, 0.0);
};

// A chart set up the way the flash chart sets up its own, from the size to the bar gaps.
std::unique_ptr<BarChart> flashChart(int width, int height, const Series& series = {}) {
    const ChartFont bold11 = ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 11);
    const ChartFont bold10 = ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 10);
    const ChartFont bold8 = ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 8);
    auto chart = std::make_unique<BarChart>(width, height, ChartColors::paletteBackground(),
                                            ChartColors::transparent());
    chart->setTextWidth(fixedWidth);
    chart->setTitle(QStringLiteral("Lightning Flashes vs Time"), bold11, ChartColors::paletteText());
    chart->setBackground(ChartColors::rgb(0xFFFFFF), ChartColors::transparent());
    // Tied to rows 55 and 335 of the chart, not to the plot's height. ChartProbe::gradientAt
    // repeats these rows and both colours, so the two must change together.
    const QBrush gradient = BarChart::linearGradient(QPointF(0, 55), QPointF(0, 335),
                                                     ChartColors::rgb(0xFFFFFF), ChartColors::rgb(0xECE9D8));
    // Leaves 45 columns on the left, 40 rows above and 35 below, and reaches the right border of
    // the canvas. At 457x260 the plot is 412x185; at a width of 45 or a height of 75 nothing is
    // left of it.
    chart->setPlotArea(QRect(45, 40, width - 45, height - 75), gradient, Qt::NoBrush, kEdge, kEdge,
                       ChartColors::transparent());
    chart->addLegend(QPoint(50, 15), false, bold10).setBackground(ChartColors::transparent(), QColor());
    QStringList labels;
    // Counts down from "24h" to "2h" in twelve steps; with "<2h" that makes 13 labels, matching
    // the 13 values in Series.
    for (int i = 12; i >= 1; --i)
        labels << QStringLiteral("%1h").arg(2 * i);
    labels << QStringLiteral("<2h");
    chart->xAxis().setLabels(labels);
    chart->xAxis().setTickOffset(0.5);
    chart->xAxis().setLabelStyle(bold8, ChartColors::paletteText());
    chart->yAxis().setLabelStyle(bold8, ChartColors::paletteText());
    chart->xAxis().setTitle(QStringLiteral("TIME"), bold10, ChartColors::rgb(0x333333));
    chart->yAxis().setTitle(QStringLiteral("FLASHES"), bold10, ChartColors::rgb(0x333333));
    // The values are counts of flashes, so the scale must not step by fractions: an empty chart
    // still gets a step of one.
    chart->yAxis().setMinTickStep(1);
    chart->xAxis().setWidth(2);
    chart->yAxis().setWidth(2);
    ChartBarLayer& bars = chart->addBarLayer(BarArrangement::SideBySide);
    // The order of these three calls is what the tests rely on: bars from left to right and legend
    // entries both have to come out as caution, warning, alarm.
    bars.addDataSet(series.caution, ChartColors::rgb(0xCC9900), QStringLiteral("Caution"));
    bars.addDataSet(series.warning, ChartColors::rgb(0xFF6600), QStringLiteral("Warning"));
    bars.addDataSet(series.alarm, ChartColors::rgb(0xFF0000), QStringLiteral("Alarm"));
    // Shading keeps the hue, which lets ChartProbe::hueOf recognise a lit bar. Pure red at 1.75
    // becomes (255, 191, 191) with a saturation of 64, barely above the 60 that hueOf asks for, so
    // a stronger light would make bars read as Other.
    bars.setBorder(ChartColors::rgb(0x000000), BarLighting{0.75, 1.75});
    bars.setBarGap(0.2, ChartBarLayer::kTouching);
    return chart;
}

// Fills one position and leaves the other twelve at zero. The position must lie in 0 to 12, the
// range of the default lists.
Series oneGroup(int position, double caution, double warning, double alarm) {
    Series s;
    s.caution[position] = caution;
    s.warning[position] = warning;
    s.alarm[position] = alarm;
    return s;
}

// Tells whether a tick above zero falls on row y, so that background checks can skip rows where a
// grid line may cover the colour. Ticks are found by multiplying, not by adding up, so no rounding
// error builds up; with step 1 and top 3 the rows of 1, 2 and 3 are tested.
bool isGridRow(const BarChart& chart, int y) {
    const ChartScale scale = chart.yScale();
    for (int tick = 1; tick * scale.step <= scale.top; ++tick)
        if (chart.yOf(tick * scale.step) == y)
            return true;
    return false;
}

// The runs of bar hues along row y between x1 and x2, in order, with the pixels between them.
struct HueRun {
    Hue hue;
    // Both ends are inclusive: a run one pixel wide has from equal to to.
    int from;
    int to;
};
// Scans x1 to x2 inclusive; both must lie inside the picture. Borders, background and axes read as
// Other and are passed over, so caution at 10 to 12, a border at 13 and warning at 14 to 20 give
// two runs, 10-12 and 14-20.
std::vector<HueRun> hueRuns(const QImage& picture, int y, int x1, int x2) {
    std::vector<HueRun> runs;
    for (int x = x1; x <= x2; ++x) {
        const Hue hue = ChartProbe::hueAt(picture, x, y);
        if (hue == Hue::Other)
            continue;
        // Requiring the previous column to belong to the run keeps two bars of the same hue apart
        // when a border or a gap lies between them.
        if (!runs.empty() && runs.back().hue == hue && runs.back().to == x - 1)
            runs.back().to = x;
        else
            runs.push_back(HueRun{hue, x, x});
    }
    return runs;
}

struct SizeCase {
    int width;
    int height;
    const char* what;
};

class BarChartSizes : public ::testing::TestWithParam<SizeCase> {};

// Whatever the canvas, the picture has its size, or is null when the size is empty.
TEST_P(BarChartSizes, PictureHasTheChartSize) {
    const SizeCase c = GetParam();
    // Filled with large and small counts in the last group, so that tiny and empty canvases also
    // have bars to cope with.
    const auto chart = flashChart(c.width, c.height, oneGroup(12, 100000, 50000, 1));
    const QImage picture = chart->makePicture();
    if (c.width <= 0 || c.height <= 0) {
        EXPECT_TRUE(picture.isNull());
        EXPECT_TRUE(chart->size().isEmpty());
        return;
    }
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(c.width, c.height));
    ChartProbe::save(picture, QStringLiteral("size-%1x%2").arg(c.width).arg(c.height));
    // The limits follow from the margins in flashChart: 45x260 leaves a plot zero columns wide and
    // so empty, while 46x76 leaves exactly one pixel.
    EXPECT_EQ(chart->plotArea().isEmpty(), c.width <= 45 || c.height <= 75);
}

INSTANTIATE_TEST_SUITE_P(Canvases, BarChartSizes,
                         ::testing::Values(SizeCase{457, 260, "design"}, SizeCase{600, 300, "grown"},
                                           SizeCase{44, 260, "narrower than 45"},
                                           SizeCase{45, 260, "no plot width"},
                                           SizeCase{46, 76, "one pixel of plot"},
                                           SizeCase{457, 74, "lower than 75"},
                                           SizeCase{457, 75, "no plot height"}, SizeCase{0, 0, "empty"},
                                           SizeCase{0, 300, "no width"}, SizeCase{600, 0, "no height"},
                                           SizeCase{-5, -5, "negative"}, SizeCase{1, 1, "one pixel"}));

TEST(BarChart, PlotAreaHasItsCornersEdgeAndAxes) {
    const auto chart = flashChart(600, 300);
    const QImage picture = chart->makePicture();
    ChartProbe::save(picture, QStringLiteral("plot-area-600x300"));
    // 600 - 45 and 300 - 75. QRect's right and bottom are inclusive, so the plot covers columns 45
    // to 599 and rows 40 to 264, the numbers probed below.
    EXPECT_EQ(chart->plotArea(), QRect(45, 40, 555, 225));

    // Top edge in the edge colour, white above it; right edge the last column.
    for (int x : {100, 300, 598}) {
        EXPECT_EQ(picture.pixelColor(x, 40), kEdge) << x;
        EXPECT_EQ(picture.pixelColor(x, 39), QColor(Qt::white)) << x;
    }
    for (int y : {41, 100, 200, 263})
        EXPECT_EQ(picture.pixelColor(599, y), kEdge) << y;
    // The axes lie on the left and bottom edges, two pixels wide, growing outward.
    for (int y : {60, 150, 250}) {
        // A grid line could change the pixels beside the axis at this row, and where it lies
        // depends on the scale.
        if (isGridRow(*chart, y))
            continue;
        EXPECT_EQ(picture.pixelColor(45, y), QColor(Qt::black)) << y;
        EXPECT_EQ(picture.pixelColor(44, y), QColor(Qt::black)) << y;
        EXPECT_NE(picture.pixelColor(46, y), QColor(Qt::black)) << y;
    }
    for (int x : {66, 322, 577}) { // the middles of groups 0, 6 and 12
        // Row 264 is the plot's last and 265 the first below it, so the axis covers one row on
        // either side of the boundary; 263 must still show the gradient and 266 the chart
        // background.
        EXPECT_EQ(picture.pixelColor(x, 264), QColor(Qt::black)) << x;
        EXPECT_EQ(picture.pixelColor(x, 265), QColor(Qt::black)) << x;
        EXPECT_TRUE(ChartProbe::near(picture.pixelColor(x, 263), ChartProbe::gradientAt(263))) << x;
        EXPECT_EQ(picture.pixelColor(x, 266), QColor(Qt::white)) << x;
    }
}

TEST(BarChart, PlotBackgroundIsAFixedVerticalGradient) {
    // The gradient is tied to rows 55 and 335 whatever the chart's height: a taller chart
    // shows its end colour from row 335 on.
    for (int height : {300, 500}) {
        const auto chart = flashChart(600, height);
        const QImage picture = chart->makePicture();
        ChartProbe::save(picture, QStringLiteral("gradient-600x%1").arg(height));
        const int bottom = chart->plotArea().bottom();
        int checked = 0;
        // Starts below the top edge at row 40 and stops above the row of the x axis.
        for (int y = 41; y < bottom; ++y) {
            if (isGridRow(*chart, y))
                continue;
            // The gap right of the last group: plot background only.
            EXPECT_TRUE(ChartProbe::near(picture.pixelColor(597, y), ChartProbe::gradientAt(y)))
                << "row " << y << " height " << height;
            ++checked;
        }
        // Keeps the loop from passing by skipping too much. It visits bottom - 41 rows, so at most
        // 18 may be grid rows: at height 300, at least 205 of 223 must have been compared.
        EXPECT_GT(checked, bottom - 60);
        EXPECT_EQ(picture.pixelColor(597, 45), QColor(Qt::white));
        if (height == 500) {
            // Row 400 lies past the gradient's end at 335. The plot of the 300 high chart ends at
            // row 264 and has no such row.
            EXPECT_EQ(picture.pixelColor(597, 400), ChartColors::rgb(0xECE9D8));
        }
    }
}

TEST(BarChart, DataSetsStandSideBySideTouchingInTheirColours) {
    // Nested counts as the flash chart gives them: 3 caution, 2 warning, 1 alarm.
    const auto chart = flashChart(600, 300, oneGroup(6, 3, 2, 1));
    const QImage picture = chart->makePicture();
    ChartProbe::save(picture, QStringLiteral("side-by-side"));
    const QRect plot = chart->plotArea();
    const double slot = plot.width() / 13.0;
    // With slots of 555 / 13 = 42.69 pixels, position 6 runs from column 301 to 343.
    const int groupLeft = plot.left() + int(6 * slot);
    const int groupRight = plot.left() + int(7 * slot);

    // Near the axis all three bars show, in data-set order, with only their borders between.
    const auto runs = hueRuns(picture, plot.bottom() - 3, groupLeft, groupRight);
    // An assertion that stops the test, because the lines below index runs[0] to runs[2].
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].hue, Hue::Caution);
    EXPECT_EQ(runs[1].hue, Hue::Warning);
    EXPECT_EQ(runs[2].hue, Hue::Alarm);
    EXPECT_LE(runs[1].from - runs[0].to, 3); // borders only: the bars touch
    EXPECT_LE(runs[2].from - runs[1].to, 3);
    // The group keeps a gap to its neighbours.
    EXPECT_GT(runs[0].from - groupLeft, 1);
    EXPECT_GT(groupRight - runs[2].to, 1);

    // Each bar is as high as its own value: never added up.
    const int x1 = (runs[0].from + runs[0].to) / 2, x2 = (runs[1].from + runs[1].to) / 2,
              x3 = (runs[2].from + runs[2].to) / 2;
    // Probing at half values keeps clear of the bar tops and grid lines at whole counts. Warning
    // is 2 high, so its column must be empty at 2.5; stacked on caution it would still be coloured
    // there.
    EXPECT_EQ(ChartProbe::hueAt(picture, x1, chart->yOf(2.5)), Hue::Caution);
    EXPECT_EQ(ChartProbe::hueAt(picture, x2, chart->yOf(2.5)), Hue::Other);
    EXPECT_EQ(ChartProbe::hueAt(picture, x2, chart->yOf(1.5)), Hue::Warning);
    EXPECT_EQ(ChartProbe::hueAt(picture, x3, chart->yOf(1.5)), Hue::Other);
    EXPECT_EQ(ChartProbe::hueAt(picture, x3, chart->yOf(0.5)), Hue::Alarm);
    // Black tops on the bars.
    EXPECT_EQ(picture.pixelColor(x1, chart->yOf(3)), QColor(Qt::black));
    // No other group has a bar.
    EXPECT_TRUE(hueRuns(picture, plot.bottom() - 3, plot.left() + 2, groupLeft - 1).empty());
    EXPECT_TRUE(hueRuns(picture, plot.bottom() - 3, groupRight + 1, plot.right() - 1).empty());
}

TEST(BarChart, BarsAreLitFromDarkerLeftToLighterRight) {
    // The extra width makes bars broad enough to show their shading: a slot is 1255 / 13, about 96
    // pixels, shared by three bars. Equal values let a single row cross them all.
    const auto chart = flashChart(1300, 300, oneGroup(0, 4, 4, 4));
    const QImage picture = chart->makePicture();
    ChartProbe::save(picture, QStringLiteral("lighting"));
    const auto runs = hueRuns(picture, chart->plotArea().bottom() - 10, 46, 45 + 100);
    ASSERT_EQ(runs.size(), 3u);
    for (const HueRun& run : runs) {
        // Makes sure that the two samples, one pixel in from either end, lie well apart.
        ASSERT_GT(run.to - run.from, 10);
        const QColor left = picture.pixelColor(run.from + 1, chart->plotArea().bottom() - 10);
        const QColor right = picture.pixelColor(run.to - 1, chart->plotArea().bottom() - 10);
        EXPECT_LT(left.lightness(), right.lightness());
    }
}

TEST(BarChart, BucketOfAHundredThousandFlashesReachesTheTop) {
    const auto chart = flashChart(457, 260, oneGroup(12, 100000, 100000, 99999));
    const QImage picture = chart->makePicture();
    ChartProbe::save(picture, QStringLiteral("hundred-thousand"));
    const ChartScale scale = chart->yScale();
    EXPECT_GE(scale.top, 100000);
    EXPECT_LE(scale.top, 200000);
    EXPECT_GE(scale.step, 1);
    // The scale may reach 200000 at most, and 49% of that is 98000, still below the smallest value
    // of 99999. So this row crosses all three bars whichever top the scale picks.
    const auto runs = hueRuns(picture, chart->yOf(scale.top * 0.49), 45, 456);
    ASSERT_EQ(runs.size(), 3u);
}

TEST(BarChart, LegendShowsTheThreeColoursInOrder) {
    const auto chart = flashChart(457, 260);
    const QImage picture = chart->makePicture();
    std::vector<Hue> seen;
    // The data is zero and these rows lie above the plot, so the hues found can come from the
    // legend alone. If no row shows exactly three runs, seen stays empty and the comparison fails.
    for (int y = 15; y < 35 && seen.size() < 3; ++y) {
        const auto runs = hueRuns(picture, y, 50, 456);
        if (runs.size() == 3)
            for (const HueRun& run : runs)
                seen.push_back(run.hue);
    }
    EXPECT_EQ(seen, (std::vector<Hue>{Hue::Caution, Hue::Warning, Hue::Alarm}));
}

// The title in blue, so that its ink tells from the legend's; the machine's real font sets
// the heights. Its descenders ("g") must stay above the legend's first row of ink.
TEST(BarChart, TheTitleStaysClearOfTheLegendBelowIt) {
    const auto chart = flashChart(457, 260);
    chart->setTitle(QStringLiteral("Lightning Flashes vs Time"),
                    ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 11), ChartColors::rgb(0x0000FF));
    const QImage picture = chart->makePicture();
    ChartProbe::save(picture, QStringLiteral("title-and-legend"));
    // Grey and black ink has equal channels and gives 0, while pixels blended from blue and white
    // keep more blue than red or green.
    const auto bluish = [](const QColor& c) {
        return c.blue() - std::max(c.red(), c.green()) > 40;
    };
    int titleBottom = -1;
    int legendTop = -1;
    // Stops above the plot's first row, 40, so that its edge is not taken for legend ink.
    for (int y = 0; y < 40; ++y) {
        for (int x = 50; x < 457; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Has to be asked first: pure blue has a grey value of 39 and would otherwise count as
            // dark legend ink.
            if (bluish(c))
                titleBottom = y;
            else if (legendTop < 0 && (qGray(c.rgb()) < 160 || ChartProbe::hueOf(c) != Hue::Other))
                legendTop = y;
        }
    }
    // Without this check a missing title would leave -1, which is below any legend row, and the
    // final comparison would pass.
    ASSERT_GE(titleBottom, 0) << "the title is drawn";
    ASSERT_GE(legendTop, 0) << "the legend is drawn";
    EXPECT_LT(titleBottom, legendTop);
}

TEST(BarChart, DrawsTheSameOntoAnyPainterAtAnyPlace) {
    // As a report page does: the chart placed by the painter's transformation.
    const auto chart = flashChart(457, 260, oneGroup(3, 5, 3, 2));
    const QImage alone = chart->makePicture();
    QImage page(700, 500, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::gray);
    {
        // The inner block ends the painter before the page is saved and read.
        QPainter painter(&page);
        painter.translate(120, 80);
        const QTransform before = painter.transform();
        chart->draw(painter);
        // A page goes on drawing with the same painter, so draw has to leave the transformation as
        // it found it.
        EXPECT_EQ(painter.transform(), before);
    }
    ChartProbe::save(page, QStringLiteral("on-a-page"));
    int differing = 0;
    QRect where;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 457; ++x)
            // The gradient's colour table may round a row one step apart at another offset.
            if (!ChartProbe::near(page.pixelColor(120 + x, 80 + y), alone.pixelColor(x, y), 1)) {
                // Counted, with the area they cover, instead of checked one by one: a shift could
                // otherwise report up to 118820 failures.
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    EXPECT_EQ(differing, 0) << "within " << where.x() << "," << where.y() << " " << where.width() << "x"
                            << where.height();
    // Nothing outside the chart's own rectangle.
    EXPECT_EQ(page.pixelColor(119, 79), QColor(Qt::gray));
    // The first pixel diagonally past the lower right corner.
    EXPECT_EQ(page.pixelColor(120 + 457, 80 + 260), QColor(Qt::gray));
}

TEST(BarChart, ValuesThatAreNoCountsDrawNoBar) {
    Series s;
    s.caution[0] = -3;
    s.caution[1] = std::numeric_limits<double>::quiet_NaN();
    s.caution[2] = std::numeric_limits<double>::infinity();
    s.caution[3] = 2;
    s.caution.append(7); // a 14th value: one position more than labels
    const auto chart = flashChart(600, 300, s);
    const QImage picture = chart->makePicture();
    ASSERT_FALSE(picture.isNull());
    const QRect plot = chart->plotArea();
    // The extra value widens the axis to 14 positions, so a slot is now 555 / 14 = 39.64 pixels
    // and the bounds below follow from that, not from the 13 labels.
    const double slot = plot.width() / 14.0;
    EXPECT_TRUE(hueRuns(picture, plot.bottom() - 3, plot.left() + 2, plot.left() + int(3 * slot)).empty());
    // The two runs are the 2 at position 3 and the 7 at position 13, which is drawn although it
    // has no label.
    EXPECT_EQ(hueRuns(picture, plot.bottom() - 3, plot.left() + int(3 * slot), plot.right()).size(), 2u);
    // The scale must pass over the infinity and the NaN too; the largest finite value decides.
    EXPECT_EQ(chart->yScale().top, 7);
}

} // namespace
