#pragma once

#include "platform/gui/FakeTickCounter.h"
#include "platform/gui/MaskedPicture.h"
#include "platform/gui/TextMeasurer.h"

#include <QStringList>

#include <gtest/gtest.h>

// Every character is 6 pixels wide, whatever the font: a caption of n characters measures
// 6n + 1, and a plain tab's natural length is 6n + 24 with the project's pictures
// (end pieces 8 + 8, padding 7).
class FixedMetrics final : public TextMeasurer {
public:
    double width(const QFont&, const QString& text) const override { return 6.0 * double(text.size()); }
};

// Sizes of the project's pictures that the tests rely on.
namespace TabSizes {
constexpr int kThickness = 20; // tabBackground's height
constexpr int kEnd = 8;        // leftTabOutline's and rightTabOutline's width
constexpr int kSeparator = 4;
constexpr int kCloseBox = 12;
constexpr int kStrip = kThickness + kSeparator;
} // namespace TabSizes

class TabStripTest : public ::testing::Test {
protected:
    TabStripTest() { TextMeasurer::install(&metrics); }
    ~TabStripTest() override { TextMeasurer::install(nullptr); }

    // A caption whose plain tab has the natural length `natural` (6n + 24).
    static QString captionOfLength(int natural);
    // The notification window's nine captions.
    static QStringList nineCaptions();
    static MaskedPicture solid(int width, int height, QRgb colour);

    FixedMetrics metrics;
    FakeTickCounter ticks;
};
