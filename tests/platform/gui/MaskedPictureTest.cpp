/*
 * Checks a picture held as a colour image and a separate mask, which toImage() joins into one
 * image with alpha. The mask runs opposite to alpha: a mask byte of 0 is opaque and 255
 * transparent. Small pictures are filled, drawn into each other's colour or mask, and then read
 * back pixel by pixel. The later tests repeat this at device pixel ratios above 1, where positions
 * stay logical but the images hold more pixels.
 */
#include "platform/gui/MaskedPicture.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(MaskedPictureTest, NewPictureIsWhiteAndOpaque) {
    const MaskedPicture pic(3, 2);
    const QImage image = pic.toImage();
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y), qRgba(255, 255, 255, 255)) << x << "," << y;
}

TEST(MaskedPictureTest, NullAndNegativeSizesDrawNothing) {
    MaskedPicture null;
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.toImage().isNull());
    EXPECT_TRUE(MaskedPicture(-4, 5).isNull());
    MaskedPicture target(2, 2);
    target.drawPicture(null, 0, 0);
    target.drawIntoMask(null, 0, 0);
    // One comparison covers both null draws: the colour is still white and the mask still opaque.
    EXPECT_EQ(target.toImage().pixel(0, 0), qRgba(255, 255, 255, 255));
}

// Black is opaque, white transparent, grey partial; drawing into the mask replaces.
TEST(MaskedPictureTest, MaskGreysGiveTheirTransparency) {
    struct Case {
        QRgb grey;
        int alpha;
    };
    // The alpha is 255 minus the grey: 0x88 is 136, and 255 - 136 = 119.
    for (const Case c : {Case{0x000000, 255}, Case{0xFFFFFF, 0}, Case{0x888888, 119}}) {
        MaskedPicture pic(2, 2);
        pic.fillColour(0x102030);
        MaskedPicture maskSource(1, 2);
        maskSource.fillColour(c.grey);
        // The source is one pixel wide and lands at x = 1, so the left column keeps its opaque
        // mask as a control.
        pic.drawIntoMask(maskSource, 1, 0);
        const QImage image = pic.toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), c.alpha) << std::hex << c.grey;
        // The colour survives even at alpha 0, which a premultiplied image could not keep.
        EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x102030u);
    }
}

TEST(MaskedPictureTest, DrawingAPictureShowsItThroughItsMaskAndKeepsTheTargetMask) {
    MaskedPicture target(4, 1);
    // Starts fully transparent, so the last check can tell whether drawing an opaque pixel changed
    // the target's mask.
    target.fillMask(255);
    MaskedPicture source(2, 1);
    source.fillColour(0x000000);
    MaskedPicture half(1, 1);
    half.fillColour(0xFFFFFF);
    source.drawIntoMask(half, 1, 0); // the second pixel of the source is transparent
    target.drawPicture(source, 1, 0);
    // The source's opaque black pixel lands at x = 1. Its transparent one lands at x = 2, where
    // the target's white remains.
    EXPECT_EQ(target.colour().pixel(1, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(target.colour().pixel(2, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(target.mask().constScanLine(0)[1], 255);
}

TEST(MaskedPictureTest, FromImageTakesTheAlphaAsMaskAndWhiteTransparencyIsOptional) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 0));
    MaskedPicture pic = MaskedPicture::fromImage(image);
    EXPECT_EQ(qAlpha(pic.toImage().pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(pic.toImage().pixel(1, 0)), 0);
    // Switched on after the picture was made, and it still turns the opaque white pixel
    // transparent.
    pic.setWhiteTransparent(true);
    EXPECT_EQ(qAlpha(pic.toImage().pixel(0, 0)), 0);
    EXPECT_TRUE(MaskedPicture::fromImage(QImage()).isNull());
}

TEST(MaskedPictureTest, PaintsOntoAPainterThroughTheMask) {
    QImage canvas(2, 1, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    MaskedPicture wash(2, 1);
    wash.fillMask(0x88);
    {
        // The painter has its own block so that it has finished before the canvas is read.
        QPainter p(&canvas);
        wash.paint(p, 0, 0);
    }
    // White at 119/255 over black.
    EXPECT_NEAR(qRed(canvas.pixel(0, 0)), 119, 1);
}

// A picture at a device pixel ratio holds that many pixels to a logical one; sizes and places
// stay logical.
TEST(MaskedPictureTest, PictureAtARatioKeepsLogicalSizes) {
    struct Case {
        qreal ratio;
        QSize pixels;
    };
    // Fractional sizes round up: at ratio 1.5, 5 x 3 gives 7.5 x 4.5 and so 8 x 5 pixels.
    for (const Case c : {Case{1.0, QSize(5, 3)}, Case{1.5, QSize(8, 5)}, Case{2.0, QSize(10, 6)}}) {
        const MaskedPicture pic(5, 3, c.ratio);
        EXPECT_EQ(pic.width(), 5) << c.ratio;
        EXPECT_EQ(pic.height(), 3) << c.ratio;
        EXPECT_EQ(pic.devicePixelRatio(), c.ratio);
        EXPECT_EQ(pic.colour().size(), c.pixels) << c.ratio;
        EXPECT_EQ(pic.mask().size(), c.pixels) << c.ratio;
        EXPECT_EQ(pic.toImage().size(), c.pixels) << c.ratio;
        EXPECT_EQ(pic.toImage().devicePixelRatio(), c.ratio);
    }
}

// Art of ratio 1 drawn into a picture at ratio 2 covers its logical size at its logical place,
// in the colour and in the mask alike.
TEST(MaskedPictureTest, PictureOfRatioOneDrawnAtRatioTwoCoversItsLogicalPlace) {
    MaskedPicture source(2, 1);
    source.fillColour(0x000000);
    MaskedPicture clear(1, 1);
    clear.fillColour(0xFFFFFF);
    source.drawIntoMask(clear, 1, 0); // the source's second pixel is transparent

    MaskedPicture target(4, 1, 2.0);
    target.drawPicture(source, 1, 0);
    const QImage& colour = target.colour();
    // The target holds 8 x 2 pixels, so logical x = 1 covers columns 2 and 3 in both rows. Columns
    // 4 and 5 lie under the source's transparent pixel and stay white.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(colour.pixel(x, y) & 0xFFFFFF, x == 2 || x == 3 ? 0x000000u : 0xFFFFFFu)
                << x << "," << y;

    target.drawIntoMask(clear, 2, 0);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(target.mask().constScanLine(y)[x], x == 4 || x == 5 ? 255 : 0) << x << "," << y;
}

// The part drawn is chosen in the source's logical pixels, whatever its ratio.
TEST(MaskedPictureTest, PartOfAPictureAtRatioTwoIsChosenInLogicalPixels) {
    MaskedPicture source(2, 1, 2.0);
    source.fillColour(0x000000);
    MaskedPicture red(1, 1);
    red.fillColour(0xFF0000);
    source.drawPicture(red, 1, 0);
    MaskedPicture target(2, 1);
    // The first rectangle is the target, the second the part of the source. Logical pixel 1 is red
    // and is stretched over both target pixels; counted in device pixels, x = 1 would still be
    // black.
    target.drawPicture(source, QRect(0, 0, 2, 1), QRect(1, 0, 1, 1));
    EXPECT_EQ(target.colour().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(target.colour().pixel(1, 0) & 0xFFFFFF, 0xFF0000u);
}
