#include "platform/chart/BarChart.h"
#include "platform/chart/ChartProbe.h"

#include <QPainter>

#include <limits>

#include <gtest/gtest.h>

namespace {

// A chart of twelve (or `periods`) periods with the long labels of a custom range, black labels
// and a red x-axis title, so that the probes can tell the two apart.
std::unique_ptr<BarChart> periodChart(double angle, int width = 714, int height = 459, int periods = 12) {
    const ChartFont bold8 = ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 8);
    const ChartFont bold10 = ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 10);
    auto chart = std::make_unique<BarChart>(width, height);
    chart->setBackground(ChartColors::rgb(0xFFFFFF));
    chart->setPlotArea(QRect(45, 40, width - 45, height - 100), QBrush(Qt::white), Qt::NoBrush,
                       ChartColors::rgb(0xCCCCCC), ChartColors::rgb(0xCCCCCC), ChartColors::transparent());
    QStringList labels;
    QList<double> values;
    for (int i = 0; i < periods; ++i) {
        labels << QStringLiteral("%1Mar-%2Mar")
                      .arg(i * 2 % 28 + 1, 2, 10, QLatin1Char('0'))
                      .arg(i * 2 % 28 + 2, 2, 10, QLatin1Char('0'));
        values << i;
    }
    chart->xAxis().setLabels(labels);
    chart->xAxis().setTickOffset(0.5);
    chart->xAxis().setLabelStyle(bold8, ChartColors::paletteText(), angle);
    chart->xAxis().setTitle(QStringLiteral("Period"), bold10, ChartColors::rgb(0xFF0000));
    chart->xAxis().setWidth(2);
    ChartBarLayer& bars = chart->addBarLayer(BarArrangement::SideBySide);
    bars.addDataSet(values, ChartColors::rgb(0xCC9900), QStringLiteral("Caution"));
    return chart;
}

bool isDark(const QColor& colour) {
    return colour.value() < 90;
}

struct Ink {
    int firstLabelRow = -1;
    int lastLabelRow = -1;
    int firstTitleRow = -1;
};

// The rows below the ticks of the x axis that hold label ink (dark) and title ink (red).
Ink inkBelowAxis(const BarChart& chart, const QImage& picture) {
    Ink ink;
    const QRect area = chart.plotArea();
    for (int y = area.bottom() + 2 + 3; y < picture.height(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (isDark(colour)) {
                if (ink.firstLabelRow < 0)
                    ink.firstLabelRow = y;
                ink.lastLabelRow = y;
            } else if (ChartProbe::hueOf(colour) == ChartProbe::Hue::Alarm && ink.firstTitleRow < 0) {
                ink.firstTitleRow = y;
            }
        }
    }
    return ink;
}

TEST(BarChartSlant, SlantedLabelsHangBelowTheAxisAndPushTheTitleDown) {
    const auto level = periodChart(0.0);
    const auto slanted = periodChart(22.0);
    const QImage levelPicture = level->makePicture();
    const QImage slantedPicture = slanted->makePicture();
    ChartProbe::save(slantedPicture, QStringLiteral("slanted-labels"));

    const Ink flat = inkBelowAxis(*level, levelPicture);
    const Ink turned = inkBelowAxis(*slanted, slantedPicture);
    ASSERT_GE(flat.firstLabelRow, 0);
    ASSERT_GE(turned.firstLabelRow, 0);
    // Both start right under the ticks; the slanted ones reach much deeper.
    EXPECT_LE(turned.firstLabelRow, level->plotArea().bottom() + 12);
    EXPECT_GE(turned.lastLabelRow - turned.firstLabelRow, 2 * (flat.lastLabelRow - flat.firstLabelRow));
    // The title stays clear of every label.
    ASSERT_GE(flat.firstTitleRow, 0);
    ASSERT_GE(turned.firstTitleRow, 0);
    EXPECT_GT(flat.firstTitleRow, flat.lastLabelRow);
    EXPECT_GT(turned.firstTitleRow, turned.lastLabelRow);
    // Nothing of a label shows inside the plot area.
    const QRect area = slanted->plotArea();
    for (int y = area.bottom() - 20; y < area.bottom() - 2; ++y)
        for (int x = area.left() + 2; x < area.left() + 40; ++x)
            EXPECT_FALSE(isDark(slantedPicture.pixelColor(x, y))) << x << "," << y;
}

// The last labels of a long range stand near the chart's right edge: each label's turned box
// stays within the chart, its ink inside that box, and nothing of a label is cut at the edge.
TEST(BarChartSlant, EveryLabelFitsTheChartUpToTheLast) {
    for (const double angle : {22.0, 0.0}) {
        for (const int periods : {12, 13, 16, 31}) {
            const auto chart = periodChart(angle, 714, 459, periods);
            const QImage picture = chart->makePicture();
            ChartProbe::save(picture, QStringLiteral("labels-%1-%2").arg(angle).arg(periods));
            const QRectF whole(QPointF(0, 0), QSizeF(chart->size()));
            for (int i = 0; i < periods; ++i) {
                const QRectF box = chart->xLabelBox(i);
                EXPECT_FALSE(box.isEmpty()) << angle << " " << periods << " " << i;
                EXPECT_TRUE(whole.contains(box)) << angle << " " << periods << " " << i;
            }
            // The last label's ink lies within its box, so the box is where it is drawn.
            const QRect last = chart->xLabelBox(periods - 1).toAlignedRect();
            const int axis = chart->plotArea().bottom() + 2 + 3;
            const int right = picture.width() - 1;
            int inkRight = -1;
            for (int y = axis; y < int(chart->xLabelBox(periods - 1).bottom()); ++y) {
                for (int x = chart->plotArea().left() + chart->plotArea().width() / 2; x <= right; ++x) {
                    if (isDark(picture.pixelColor(x, y)))
                        inkRight = std::max(inkRight, x);
                }
            }
            ASSERT_GE(inkRight, 0) << angle << " " << periods;
            EXPECT_LE(inkRight, last.right() + 1) << angle << " " << periods;
        }
    }
    EXPECT_TRUE(periodChart(22.0)->xLabelBox(12).isEmpty());
    EXPECT_TRUE(periodChart(22.0)->xLabelBox(-1).isEmpty());
}

TEST(BarChartSlant, APictureAtFourPixelsAPixelMeasuresTheChartsSize) {
    const auto chart = periodChart(22.0);
    const QImage fine = chart->makePicture(4.0);
    const QImage plain = chart->makePicture();
    ASSERT_FALSE(fine.isNull());
    EXPECT_EQ(fine.size(), QSize(714 * 4, 459 * 4));
    EXPECT_EQ(fine.deviceIndependentSize(), QSizeF(714, 459));
    ChartProbe::save(fine, QStringLiteral("fine-picture"));
    // The tallest bar stands at the same place in both, at four times the pixels.
    const QRect area = chart->plotArea();
    const int x = area.left() + int(area.width() * (11.5 / 12.0));
    const int y = (chart->yOf(11) + area.bottom()) / 2;
    EXPECT_EQ(ChartProbe::hueAt(plain, x, y), ChartProbe::Hue::Caution);
    EXPECT_EQ(ChartProbe::hueAt(fine, 4 * x + 2, 4 * y + 2), ChartProbe::Hue::Caution);
    // Drawn at its size onto a painter, it covers just the chart's pixels.
    QImage canvas(800, 500, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(QPointF(0, 0), fine);
    painter.end();
    EXPECT_NE(canvas.pixelColor(713, 458).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(715, 460).alpha(), 0);
}

TEST(BarChartSlant, RatiosThatAreNoRatioDrawAtTheChartsSize) {
    const auto chart = periodChart(0.0, 100, 80);
    for (double ratio : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(chart->makePicture(ratio).size(), QSize(100, 80)) << ratio;
    EXPECT_TRUE(BarChart(0, 80).makePicture(4.0).isNull());
}

} // namespace
