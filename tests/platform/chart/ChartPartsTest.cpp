/*
 * Checks the building blocks of a chart by their return values, without painting: the choice of
 * scale and its tick labels, the shading of bar colours, the mapping from font files to fonts, and
 * the limits on bar gaps. Most checks are tables of inputs and expected results run through one
 * parameterised test, so a new case is one more row. Odd input such as NaN, infinity, negatives or
 * an empty name is expected to yield a usable default. One font test also depends on the fonts
 * installed on the machine.
 */
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartBarLayer.h"
#include "platform/chart/ChartFont.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The first three fields are the arguments of ChartScale::forValues, the last two the expected
// result.
struct ScaleCase {
    double largest;
    int maxTicks;
    double minStep;
    double step;
    double top;
};

class ChartScaleCases : public ::testing::TestWithParam<ScaleCase> {};

// The expected steps are 1, 2 or 5 times a power of ten, the smallest that covers the value within
// maxTicks, and the top is the next multiple. For 31 and 7 ticks, 31 / 7 = 4.43 leads to step 5
// and top 35; 100001 leads to 20000 and 120000.
TEST_P(ChartScaleCases, RoundStepNeverBelowTheMinimum) {
    const ScaleCase c = GetParam();
    const ChartScale scale = ChartScale::forValues(c.largest, c.maxTicks, c.minStep);
    EXPECT_DOUBLE_EQ(scale.step, c.step);
    EXPECT_DOUBLE_EQ(scale.top, c.top);
    // NaN and infinity cannot be reached by a top, so for them the check falls back to zero.
    EXPECT_GE(scale.top, std::isfinite(c.largest) ? c.largest : 0.0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// With no room for ticks the whole range becomes one step, so 3 gives 5. A minimum of 0 lets
// fractions through: 3 / 7 = 0.43 becomes 0.5. A NaN minimum acts like 1 here.
INSTANTIATE_TEST_SUITE_P(
    Values, ChartScaleCases,
    ::testing::Values(ScaleCase{0, 7, 1, 1, 1}, // an empty log still has a scale
                      ScaleCase{1, 7, 1, 1, 1}, // one flash: no step below one flash
                      ScaleCase{3, 7, 1, 1, 3}, ScaleCase{7, 7, 1, 1, 7}, ScaleCase{8, 7, 1, 2, 8},
                      ScaleCase{13, 7, 1, 2, 14}, ScaleCase{31, 7, 1, 5, 35}, ScaleCase{64, 7, 1, 10, 70},
                      ScaleCase{100000, 7, 1, 20000, 100000}, ScaleCase{100001, 7, 1, 20000, 120000},
                      ScaleCase{0.3, 7, 1, 1, 1}, // fractions still step by whole flashes
                      ScaleCase{3, 0, 1, 5, 5},   // no room for ticks: one step
                      ScaleCase{3, -4, 1, 5, 5}, ScaleCase{3, 7, 0, 0.5, 3}, ScaleCase{-2, 7, 1, 1, 1},
                      ScaleCase{kNaN, 7, 1, 1, 1}, ScaleCase{kInf, 7, 1, 1, 1}, ScaleCase{5, 7, kNaN, 1, 5}));

// The suffix depends on the size without the sign, so -2000 becomes "-2K", and 999 is still
// written out.
TEST(ChartScale, TickLabelsShortenThousandsAndMillions) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},        {1, "1"},       {35, "35"},       {999, "999"},     {1000, "1K"},
        {1500, "1.5K"},  {20000, "20K"}, {100000, "100K"}, {120000, "120K"}, {1e6, "1M"},
        {2.5e6, "2.5M"}, {0.5, "0.5"},   {-2000, "-2K"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ChartScale::label(value), QLatin1String(text)) << value;
}

struct ShadeCase {
    quint32 colour;
    double factor;
    QColor expected;
};

class BarLightingCases : public ::testing::TestWithParam<ShadeCase> {};

// Below one the channels are multiplied: 255 * 0.75 = 191.25 gives 191. Above one they move toward
// 255 by the part over one: for 0xFF6600 at 1.5, green is 102 + 153 * 0.5 = 178.5, rounded to 179.
// A factor of 9 stops at white, and NaN leaves the colour alone.
TEST_P(BarLightingCases, ShadesTowardBlackBelowOneAndTowardWhiteAbove) {
    const ShadeCase c = GetParam();
    EXPECT_EQ(BarLighting::shade(ChartColors::rgb(c.colour), c.factor), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Factors, BarLightingCases,
                         ::testing::Values(ShadeCase{0xCC9900, 1.0, QColor(0xCC, 0x99, 0x00)},
                                           ShadeCase{0xFF0000, 0.75, QColor(191, 0, 0)},
                                           ShadeCase{0xFF0000, 1.75, QColor(255, 191, 191)},
                                           ShadeCase{0xCC9900, 0.75, QColor(153, 115, 0)},
                                           ShadeCase{0xFF6600, 1.5, QColor(255, 179, 128)},
                                           ShadeCase{0xFF6600, 0.0, QColor(0, 0, 0)},
                                           ShadeCase{0xFF6600, 9.0, QColor(255, 255, 255)},
                                           ShadeCase{0xFF6600, kNaN, QColor(255, 102, 0)}));

struct FontCase {
    const char* file;
    const char* family;
    bool bold;
    bool italic;
};

class ChartFontFiles : public ::testing::TestWithParam<FontCase> {};

// Letter case and a leading folder make no difference, and an unknown or empty name falls back to
// regular Arial.
TEST_P(ChartFontFiles, FileNameGivesFamilyAndStyle) {
    const FontCase c = GetParam();
    const ChartFont font = ChartFont::fromFile(QString::fromUtf8(c.file), 10);
    EXPECT_EQ(font.family, QString::fromUtf8(c.family));
    EXPECT_EQ(font.bold, c.bold);
    EXPECT_EQ(font.italic, c.italic);
    EXPECT_EQ(font.points, 10);
}

INSTANTIATE_TEST_SUITE_P(Files, ChartFontFiles,
                         ::testing::Values(FontCase{"arialbd.ttf", "Arial", true, false},
                                           FontCase{"ARIALBD.TTF", "Arial", true, false},
                                           FontCase{"arial.ttf", "Arial", false, false},
                                           FontCase{"arialbi.ttf", "Arial", true, true},
                                           FontCase{"timesbd.ttf", "Times New Roman", true, false},
                                           FontCase{"couri.ttf", "Courier New", false, true},
                                           FontCase{"/fonts/arialbd.ttf", "Arial", true, false},
                                           FontCase{"unknown.ttf", "Arial", false, false},
                                           FontCase{"", "Arial", false, false}));

TEST(ChartFont, PointsBecomeWholePixelsAtNinetySixPerInch) {
    // Pixels are points * 96 / 72, rounded: 11 gives 14.67 and so 15, 10 gives 13.33 and so 13.
    EXPECT_EQ(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 11).pixelSize(), 15);
    EXPECT_EQ(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 10).pixelSize(), 13);
    EXPECT_EQ(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 8).pixelSize(), 11);
    // Sizes are held between 1 and 1000 pixels, with NaN going to the lower end.
    EXPECT_EQ(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 0).pixelSize(), 1);
    EXPECT_EQ(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), -3).pixelSize(), 1);
    EXPECT_EQ(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), kNaN).pixelSize(), 1);
    EXPECT_EQ(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 1e9).pixelSize(), 1000);
}

TEST(ChartFont, BoldArialIsSetInLiberationSansBold) {
    // fonts-liberation2 stands in for Arial with the same metrics.
    const QFontInfo info(ChartFont::fromFile(QStringLiteral("arialbd.ttf"), 11).toQFont());
    // QFontInfo reports the font actually matched, not the one asked for, so this fails on a
    // machine where Arial resolves to another family.
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(info.bold());
    EXPECT_EQ(info.pixelSize(), 15);
}

TEST(ChartBarLayer, GapsStayWithinAPosition) {
    ChartBarLayer layer(BarArrangement::SideBySide);
    layer.setBarGap(0.2, ChartBarLayer::kTouching);
    EXPECT_DOUBLE_EQ(layer.groupGap(), 0.2);
    EXPECT_DOUBLE_EQ(layer.barGap(), 0.0);
    // Finite gaps are clamped to the range 0 to 1.
    layer.setBarGap(-1, 7);
    EXPECT_DOUBLE_EQ(layer.groupGap(), 0.0);
    EXPECT_DOUBLE_EQ(layer.barGap(), 1.0);
    // Infinity becomes 0, not 1 as the large finite 7 does: values that are not finite count as no
    // gap.
    layer.setBarGap(kNaN, kInf);
    EXPECT_DOUBLE_EQ(layer.groupGap(), 0.0);
    EXPECT_DOUBLE_EQ(layer.barGap(), 0.0);
}

} // namespace
