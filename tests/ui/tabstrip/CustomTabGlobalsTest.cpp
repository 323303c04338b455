/*
 * Checks the helpers the tab strip draws with: fitting a picture into a box, measuring and
 * shortening text, and handing out the end pieces of a tab. The tests call the static functions
 * directly and compare pixels, widths or pointers. The text figures rest on a measurer that gives
 * six units to a UTF-16 unit, so the expected widths can be worked out by hand.
 */
#include "ui/tabstrip/CustomTabGlobals.h"

#include "TabStripFixture.h"

#include <QRect>

namespace {
// The rectangle that a scaled picture covers, read from the result's opaque black pixels.
QRect blackArea(const MaskedPicture& pic) {
    // Grows from a null rectangle to the bounding box of the black pixels, so a gap inside the
    // picture goes unnoticed. Without a black pixel the result stays null.
    QRect area;
    const QImage image = pic.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255 && (image.pixel(x, y) & 0xFFFFFF) == 0)
                area |= QRect(x, y, 1, 1);
    return area;
}
} // namespace

using CustomTabGlobalsTest = TabStripTest;

TEST_F(CustomTabGlobalsTest, ScaleToFitShrinksWithASinglePrecisionFactorAndCentres) {
    struct Case {
        int w, h;
        QRect placed;
    };
    // The factor for 25 is 16/25 = 0.64, which as a float lies just below that, so 25 times it is
    // cut to 15, and the spare unit halves to an offset of 0. For 48x24 the factor is a third:
    // 16x8, placed at (16 - 8) / 2 = 4. A 10x12 picture is not enlarged and sits at 3, 2. For
    // 1x4000 the width falls to 0 and nothing is drawn.
    for (const Case c : {Case{32, 32, QRect(0, 0, 16, 16)}, Case{48, 24, QRect(0, 4, 16, 8)},
                         Case{25, 25, QRect(0, 0, 15, 15)}, Case{10, 12, QRect(3, 2, 10, 12)},
                         Case{16, 16, QRect(0, 0, 16, 16)}, Case{1, 4000, QRect(8, 0, 0, 16)}}) {
        const MaskedPicture fitted =
            CustomTabGlobals::scaleToFit(solid(c.w, c.h, 0x000000), 16, 16, 0, 0xFF0000);
        ASSERT_EQ(fitted.width(), 16);
        ASSERT_EQ(fitted.height(), 16);
        // The null rectangle from blackArea does not equal QRect(8, 0, 0, 16), though both are
        // empty, so this case compares emptiness.
        if (c.placed.isEmpty())
            EXPECT_TRUE(blackArea(fitted).isEmpty()) << c.w << "x" << c.h;
        else
            EXPECT_EQ(blackArea(fitted), c.placed) << c.w << "x" << c.h;
    }
}

TEST_F(CustomTabGlobalsTest, ScaleToFitFillsOnlyAShrunkPictureInModeZeroAndMakesWhiteTransparentInModeOne) {
    const MaskedPicture shrunk = CustomTabGlobals::scaleToFit(solid(48, 24, 0x000000), 16, 16, 0, 0xFF0000);
    // The shrunk picture is 16x8 and leaves four rows above it, so the corner pixel shows the
    // fill.
    EXPECT_EQ(shrunk.toImage().pixel(0, 0), qRgba(255, 0, 0, 255));
    const MaskedPicture small = CustomTabGlobals::scaleToFit(solid(10, 12, 0x000000), 16, 16, 0, 0xFF0000);
    EXPECT_EQ(small.toImage().pixel(0, 0), qRgba(255, 255, 255, 255)) << "no fill around an unscaled picture";
    const MaskedPicture clear = CustomTabGlobals::scaleToFit(solid(48, 24, 0x000000), 16, 16, 1, 0xFFFFFF);
    // In mode 1 the white margin turns transparent, while the point 8, 8 inside the black picture
    // stays opaque.
    EXPECT_EQ(qAlpha(clear.toImage().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(clear.toImage().pixel(8, 8)), 255);
    EXPECT_TRUE(CustomTabGlobals::scaleToFit(MaskedPicture(), 16, 16, 1, 0).isNull());
}

TEST_F(CustomTabGlobalsTest, StringWidthIsTheMeasuredWidthPlusOneAndZeroForNoText) {
    EXPECT_EQ(CustomTabGlobals::stringWidth(QString(), 11, QStringLiteral("System")), 0);
    // Five letters at six units make 30, plus one is 31. The single blank below gives 6 + 1 = 7
    // even with a font size of 0.
    EXPECT_EQ(CustomTabGlobals::stringWidth(QStringLiteral("Alarm"), 11, QStringLiteral("System")), 31);
    EXPECT_EQ(CustomTabGlobals::stringWidth(QStringLiteral(" "), 0, QStringLiteral("Arial")), 7);
}

TEST_F(CustomTabGlobalsTest, EndPiecesAreSharedWithinAGroupOfFacings) {
    const MaskedPicture* left0 = CustomTabGlobals::leftTabImg(0);
    ASSERT_NE(left0, nullptr);
    // Pointers are compared, not pixels: facings 0, 2 and 3 must get the very same picture object,
    // while facing 1 has its own.
    EXPECT_EQ(left0, CustomTabGlobals::leftTabImg(2));
    EXPECT_EQ(left0, CustomTabGlobals::leftTabImg(3));
    EXPECT_NE(left0, CustomTabGlobals::leftTabImg(1));
    EXPECT_NE(left0, CustomTabGlobals::rightTabImg(0));
    EXPECT_EQ(left0->width(), TabSizes::kEnd);
    EXPECT_EQ(left0->height(), TabSizes::kThickness);
    // A facing outside 0 to 3 gives null, which a caller has to expect.
    for (const qint64 facing : {-1, 4, 7})
        EXPECT_EQ(CustomTabGlobals::rightTabImg(facing), nullptr) << facing;
}

TEST_F(CustomTabGlobalsTest, ElisionNeverExceedsTheWidthNorSplitsACharacter) {
    const QFont font = CustomTabGlobals::fontFor(QStringLiteral("System"), 11);
    EXPECT_EQ(CustomTabGlobals::elided(font, QStringLiteral("Alarm"), 30), QStringLiteral("Alarm"));
    // Three letters and the ellipsis take 24 of the 29 units; a fourth letter would make 30. With
    // 3 units not even the ellipsis fits, so the next result is empty.
    EXPECT_EQ(CustomTabGlobals::elided(font, QStringLiteral("Alarm"), 29),
              QStringLiteral("Ala") + QChar(0x2026));
    EXPECT_EQ(CustomTabGlobals::elided(font, QStringLiteral("Alarm"), 3), QString());
    const QString astral = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("bc");
    // The text is five units long, 30 wide. After the ellipsis 12 remain, room for two units, but
    // the second is the first half of a surrogate pair, so the cut moves back to the letter before
    // it.
    const QString shown = CustomTabGlobals::elided(font, astral, 18); // room for two units and the ellipsis
    EXPECT_EQ(shown, QStringLiteral("a") + QChar(0x2026));
}
