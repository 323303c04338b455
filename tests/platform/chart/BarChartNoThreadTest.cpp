// The Overview report's chart made when no thread can be started, as when the address space
// is used up. Its plot area's gradient and its bars' lighting are fills of many rows, which Qt
// hands to its thread pool and waits for: the picture never ended when the pool could not
// start its thread, at the report's pixel ratio of 4 and at 1 alike. Now it ends, and shows
// the chart.
#include "platform/chart/BarChart.h"
#include "platform/chart/ChartProbe.h"

#include "support/LimitedChild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

using ChartProbe::Hue;

namespace BarChartNoThread {

constexpr char kRatio[] = "FULGARA_CHART_NO_THREAD_RATIO";
// A chart of a page's width and half its height, in chart pixels: its fills cover hundreds of
// rows at a ratio of 1, thousands at 4.
constexpr int kWidth = 720;
constexpr int kHeight = 440;
constexpr int kPeriods = 7;
// Room for a picture of 2880 × 1760 pixels (20 MB) and what drawing takes beside it;
// processor seconds against a hang only, the drawing taking well under one.
constexpr long kRoomForThePicture = 200;
constexpr rlim_t kHangSeconds = 20;

// Every text 6 pixels a character wide: the test never depends on the machine's fonts.
double fixedWidth(const QFont&, const QString& text) {
    return 6.0 * text.size();
}

// A chart set up as the Overview sets up each of its two, from the size to the bar gaps, over
// a week of periods with 3 caution, 2 warning and 1 alarm flash in each.
std::unique_ptr<BarChart> overviewChart() {
    const QString bold = QStringLiteral("arialbd.ttf");
    auto chart = std::make_unique<BarChart>(kWidth, kHeight, ChartColors::paletteBackground(),
                                            ChartColors::transparent());
    chart->setTextWidth(fixedWidth);
    chart->setTitle(QStringLiteral("Lightning Flashes"), ChartFont::fromFile(bold, 11),
                    ChartColors::paletteText());
    chart->setBackground(ChartColors::rgb(0xFFFFFF), ChartColors::transparent());
    const QBrush gradient = BarChart::linearGradient(
        QPointF(0, 55), QPointF(0, 335), ChartColors::rgb(0xFFFFFF), ChartColors::rgb(0xECE9D8), false);
    chart->setPlotArea(QRect(45, 40, kWidth - 45, kHeight - 75), gradient, Qt::NoBrush,
                       ChartColors::rgb(0xCCCCCC), ChartColors::rgb(0xCCCCCC), ChartColors::transparent());
    chart->addLegend(QPoint(50, 15), false, ChartFont::fromFile(bold, 10))
        .setBackground(ChartColors::transparent(), QColor());
    QStringList labels;
    for (int day = 1; day <= kPeriods; ++day)
        labels << QStringLiteral("Day %1").arg(day);
    chart->xAxis().setLabels(labels);
    chart->xAxis().setTickOffset(0.5);
    const ChartFont labelFont = ChartFont::fromFile(bold, 8);
    chart->xAxis().setLabelStyle(labelFont, ChartColors::paletteText(), 0.0);
    chart->yAxis().setLabelStyle(labelFont, ChartColors::paletteText());
    chart->xAxis().setTitle(QStringLiteral("PERIOD"), ChartFont::fromFile(bold, 10),
                            ChartColors::rgb(0x333333));
    chart->yAxis().setTitle(QStringLiteral("FLASHES"), ChartFont::fromFile(bold, 10),
                            ChartColors::rgb(0x333333));
    chart->yAxis().setMinTickStep(1);
    chart->xAxis().setWidth(2);
    chart->yAxis().setWidth(2);
    ChartBarLayer& bars = chart->addBarLayer(BarArrangement::SideBySide);
    bars.addDataSet(QList<double>(kPeriods, 3.0), ChartColors::rgb(0xCC9900), QStringLiteral("Caution"));
    bars.addDataSet(QList<double>(kPeriods, 2.0), ChartColors::rgb(0xFF6600), QStringLiteral("Warning"));
    bars.addDataSet(QList<double>(kPeriods, 1.0), ChartColors::rgb(0xFF0000), QStringLiteral("Alarm"));
    bars.setBorder(ChartColors::rgb(0x000000), BarLighting{0.75, 1.75});
    bars.setBarGap(0.2, ChartBarLayer::kTouching);
    return chart;
}

// The picture's colour in the middle of the chart pixel (x, y).
QColor atChartPixel(const QImage& picture, double ratio, int x, int y) {
    return picture.pixelColor(int((x + 0.5) * ratio), int((y + 0.5) * ratio));
}

// Whether the picture shows the chart: its size at the ratio, all three bars in every
// period half-way up the alarm bars, and the plot area's gradient in the gap between the
// first two periods.
bool showsTheChart(const BarChart& chart, const QImage& picture, double ratio) {
    if (picture.isNull() || picture.size() != chart.size() * ratio) {
        fprintf(stderr, "ratio %g: a picture of %d × %d\n", ratio, picture.width(), picture.height());
        return false;
    }
    const QRect plot = chart.plotArea();
    const double slot = plot.width() / double(kPeriods);
    const int y = chart.yOf(0.5);
    bool held = true;
    for (int period = 0; period < kPeriods; ++period) {
        int seen[4] = {};
        for (int x = plot.left() + int(period * slot); x < plot.left() + int((period + 1) * slot); ++x)
            ++seen[int(ChartProbe::hueOf(atChartPixel(picture, ratio, x, y)))];
        if (seen[int(Hue::Caution)] == 0 || seen[int(Hue::Warning)] == 0 || seen[int(Hue::Alarm)] == 0) {
            fprintf(stderr, "ratio %g, period %d: %d caution, %d warning, %d alarm pixels\n", ratio, period,
                    seen[int(Hue::Caution)], seen[int(Hue::Warning)], seen[int(Hue::Alarm)]);
            held = false;
        }
    }
    const QColor gap = atChartPixel(picture, ratio, plot.left() + int(slot), y);
    if (!ChartProbe::near(gap, ChartProbe::gradientAt(y))) {
        fprintf(stderr, "ratio %g: the gap between periods shows %s\n", ratio, qPrintable(gap.name()));
        held = false;
    }
    return held;
}

} // namespace BarChartNoThread

TEST(BarChartNoThread, TheOverviewsChartIsDrawnWhenNoThreadCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    for (const double ratio : {4.0, 1.0})
        EXPECT_TRUE(
            LimitedChild::runCase(QStringLiteral("BarChartNoThread.DISABLED_OverviewChart"),
                                  {{QString::fromLatin1(BarChartNoThread::kRatio), QString::number(ratio)}}))
            << "pixel ratio " << ratio;
}

// The child's side of the test above.
TEST(BarChartNoThread, DISABLED_OverviewChart) {
    const double ratio = qEnvironmentVariable(BarChartNoThread::kRatio).toDouble();
    if (ratio < 1)
        _exit(2);
    const auto chart = BarChartNoThread::overviewChart();
    if (!LimitedChild::limitWithoutThreads(BarChartNoThread::kRoomForThePicture,
                                           BarChartNoThread::kHangSeconds))
        _exit(2);
    const QImage picture = chart->makePicture(ratio);
    const bool held = BarChartNoThread::showsTheChart(*chart, picture, ratio);
    _exit(held ? LimitedChild::kCaseHeld : 1);
}
