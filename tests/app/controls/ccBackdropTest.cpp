/*
 * Checks a backdrop control that paints a filled, bordered rectangle over whatever its host draws.
 * Polishing the widget opens it: the defaults are set and then Open is emitted, so a host makes
 * its own settings in that handler or later. The painting tests render the control into an image
 * and compare single pixels.
 */
#include "app/controls/ccBackdrop.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {
// Renders only what the control itself paints, onto magenta.
QImage ownPaint(QWidget& w) {
    QImage target(w.size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta is used by neither the control nor its host here, so a pixel that is still magenta
    // was not painted.
    target.fill(Qt::magenta);
    w.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    return target;
}

class ccBackdropTest : public ::testing::Test {
protected:
    ccBackdrop backdrop;
    ccBackdropTest() { backdrop.resize(100, 60); }
};

TEST_F(ccBackdropTest, OpensWithItsDefaultsAndLetsTheHostOverrideThemInOpen) {
    backdrop.set_c_FillColor(Qt::red); // before opening: reset by the defaults
    // The handler runs after the defaults are in place, so its blue stays, while the red set
    // before opening gives way to white.
    QObject::connect(&backdrop, &ccBackdrop::Open, [&] { backdrop.set_c_BorderColor(Qt::blue); });
    backdrop.ensurePolished();
    EXPECT_TRUE(backdrop.b_DrawRectangle());
    EXPECT_EQ(backdrop.c_FillColor(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(backdrop.c_BorderColor(), QColor(Qt::blue));
}

TEST_F(ccBackdropTest, PaintsAFilledBorderedRectangleInsetByFiveOverTheHostsDrawing) {
    QObject::connect(&backdrop, &ccBackdrop::Paint,
                     [](QPainter& g) { g.fillRect(0, 0, 100, 60, Qt::green); });
    // On 100 by 60 pixels an inset of 5 puts the left border at x = 5 and the right one at 100 - 5
    // - 1 = 94. The pixels at 2 and 96 lie outside and keep the host's green.
    const QImage image = ownPaint(backdrop);
    EXPECT_EQ(image.pixelColor(50, 30), QColor(0xFF, 0xFF, 0xFF)); // the fill covers the host
    EXPECT_EQ(image.pixelColor(5, 30), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(image.pixelColor(94, 30), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(image.pixelColor(50, 5), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(image.pixelColor(2, 30), QColor(Qt::green)); // outside the rectangle
    EXPECT_EQ(image.pixelColor(96, 30), QColor(Qt::green));
}

TEST_F(ccBackdropTest, WithoutTheRectangleDrawsNothingOfItsOwn) {
    backdrop.ensurePolished();
    backdrop.set_b_DrawRectangle(false);
    EXPECT_EQ(ownPaint(backdrop).pixelColor(50, 30), QColor(Qt::magenta));
}

TEST_F(ccBackdropTest, AChangedColourShowsAtTheNextPaint) {
    // Opened first, because opening would put the default fill colour over the one set below.
    backdrop.ensurePolished();
    backdrop.set_c_FillColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ownPaint(backdrop).pixelColor(50, 30), QColor(0x12, 0x34, 0x56));
}
} // namespace
