#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

namespace {

// A tab is measured through the base's width events, which are protected: the public
// getWidth raises them.
class RXTabTest : public ModelFixture {};

TEST_F(RXTabTest, widthReachesTheStopFromWhereTheTabStarts) {
    RXTab tab(&control, true);
    tab.setTabPosition(1.5);
    const struct {
        double scale;
        double x;
        double expected;
    } cases[] = {
        {1.0, 40, 68}, {2.0, 80, 136}, {1.0, 108, 0}, {1.0, 100.4, 8}, {1.0, 120, -12}, {0.5, 0, 54},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tab.getWidth(c.scale, c.x), c.expected) << c.scale << " " << c.x;
        EXPECT_EQ(tab.getWidth(5, 9, c.scale, c.x), c.expected) << "a part is the whole tab";
    }
    RXTab unplaced(&control, true);
    EXPECT_EQ(unplaced.getWidth(1.0, 30), -30);
    unplaced.doc = nullptr;
    EXPECT_THROW(unplaced.getWidth(1.0, 0), NilObjectException);
}

TEST_F(RXTabTest, aTabIsOnePositionOfTabText) {
    auto shared = std::make_shared<RXTab>(&control, true);
    RXTab& tab = *shared;
    EXPECT_EQ(tab.getLength(), 1);
    EXPECT_EQ(tab.getText(true), QStringLiteral("\t"));
    EXPECT_EQ(tab.getText(false), QStringLiteral("\t"));
    EXPECT_EQ(tab.getText(1, 1), QStringLiteral(" "));
    EXPECT_TRUE(tab.isMonolithic());
    EXPECT_EQ(tab.seekEndPosition(1, 0), 1);
    EXPECT_EQ(tab.clone().get(), &tab) << "lines share their paragraph's tabs";
    EXPECT_NE(tab.getId(), 0);
}

TEST_F(RXTabTest, ascentAndHeightAreThoseOfTheControlsDefaultFont) {
    control.defaultFontSize = 20;
    RXTab tab(&control, true);
    tab.underline = true;
    EXPECT_EQ(tab.getAscent(1.0), 16);
    EXPECT_EQ(tab.getAscent(2.0), 32);
    EXPECT_EQ(tab.getHeight(1.5), 30);
}

TEST_F(RXTabTest, paintingFillsDecoratesAndShowsTheDotOnScreenOnly) {
    RXTab tab(&control, true);
    tab.setTabPosition(1.0); // 72 pixels from the origin
    tab.changeBackgroundColor(0x00FF00);
    tab.underline = true;
    control.showInvisibles = true;
    QImage screen(200, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QImage print = screen;
    {
        QPainter g(&screen);
        g.setPen(Qt::black);
        // Starting at x 41 of a line whose origin is 0: p = 40, w = 72 - 40 = 32.
        tab.drawBackground(&g, 41, 0, 0, 60, 5, 20, false, 1.0);
        // The fill leaves its colour set; the line sets the text colour before the text.
        g.setPen(Qt::black);
        tab.drawForeground(&g, 0, 41, 20, 0, 60, 0, 0, false, 1.0);
    }
    {
        QPainter g(&print);
        g.setPen(Qt::black);
        tab.drawBackground(&g, 41, 0, 0, 200, 5, 20, true, 1.0);
        tab.drawForeground(&g, 0, 41, 20, 0, 200, 0, 0, true, 1.0);
    }
    savePicture(screen, QStringLiteral("_screen"));
    savePicture(print, QStringLiteral("_print"));
    // The fill stops at the right edge (60), from the top for the line's height.
    EXPECT_EQ(screen.pixel(50, 10), 0xFF00FF00u);
    EXPECT_EQ(screen.pixel(59, 5), 0xFF00FF00u);
    EXPECT_EQ(screen.pixel(60, 10), 0xFFFFFFFFu);
    EXPECT_EQ(screen.pixel(50, 25), 0xFFFFFFFFu);
    // The underline spans the clipped width under the baseline.
    EXPECT_EQ(screen.pixel(59, 21), 0xFF000000u);
    // The invisible dot, in the invisibles colour, lies near the start on screen only.
    int dotPixels = 0;
    int printDotPixels = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 41; x < 60; ++x) {
            dotPixels += screen.pixel(x, y) != 0xFF00FF00u && screen.pixel(x, y) != 0xFFFFFFFFu;
            printDotPixels += print.pixel(x, y) != 0xFF00FF00u && print.pixel(x, y) != 0xFFFFFFFFu;
        }
    EXPECT_GT(dotPixels, 0);
    EXPECT_EQ(printDotPixels, 0);
    // In print the background is shown over the whole width to the stop.
    EXPECT_EQ(print.pixel(72, 10), 0xFF00FF00u);
    EXPECT_EQ(print.pixel(73, 10), 0xFFFFFFFFu);
}

TEST_F(RXTabTest, aMarkerHasNoLengthNoIdAndDrawsNothing) {
    RXMarker marker(&control, 2);
    EXPECT_EQ(marker.getLength(), 0);
    EXPECT_EQ(marker.getId(), 0);
    EXPECT_EQ(marker.type, 2);
    EXPECT_TRUE(marker.isMonolithic());
    marker.underline = true;
    auto copy = std::static_pointer_cast<RXMarker>(marker.clone());
    EXPECT_NE(copy.get(), &marker);
    EXPECT_EQ(copy->type, 0);
    EXPECT_FALSE(copy->underline);
    EXPECT_EQ(copy->parentControl, &control);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        marker.drawBackground(&g, 0, 0, 0, 20, 0, 20, false, 1.0);
        marker.drawForeground(&g, 0, 0, 15, 0, 20, 0, 0, false, 1.0);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(picture.pixel(x, y), 0xFFFFFFFFu);
}

} // namespace
