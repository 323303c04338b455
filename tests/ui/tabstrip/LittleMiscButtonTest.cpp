/*
 * Drives a LittleMiscButton through sequences of mouse calls and checks the returned values, the
 * pressed and hovered flags and the colour of one painted pixel. Most tests take their button from
 * makeButton, whose masks give each state its own centre colour, and centreAfterPaint reads that
 * colour back. Call order matters within a test, because expectations depend on the flags left by
 * earlier calls.
 */
#include "ui/tabstrip/LittleMiscButton.h"

#include "TabStripFixture.h"

#include <QPainter>

namespace {
TabStripPictures::Picture flat(int size, QRgb colour) {
    MaskedPicture pic(size, size);
    pic.fillColour(colour);
    return std::make_shared<const MaskedPicture>(pic);
}

// A black 12 x 12 image shown through a transparent rest mask, an opaque hover mask and a
// half-grey pressed mask, so the centre pixel tells which mask a paint used.
LittleMiscButton makeButton() {
    return LittleMiscButton(flat(12, 0x000000), flat(12, 0xFFFFFF), flat(12, 0x000000), flat(12, 0x808080));
}

QRgb centreAfterPaint(LittleMiscButton& button) {
    QImage canvas(30, 30, QImage::Format_RGB32);
    // White is the "nothing drawn" result: it differs from the disc and from the black image.
    canvas.fill(Qt::white);
    QPainter g(&canvas);
    button.paint(g, 0, 0);
    g.end();
    // Format_RGB32 pixels read back with 0xFF in the alpha byte, so it is masked off to compare
    // with plain 0xRRGGBB values.
    return canvas.pixel(button.x + 6, button.y + 6) & 0xFFFFFF;
}
} // namespace

TEST(LittleMiscButtonTest, HitTestIsInclusiveAtBothEnds) {
    struct Case {
        int x, y;
        bool hit;
    };
    // With the corner at 5 and a 12-pixel image, 5 + 12 = 17 still hits and 18 misses, so the
    // target spans 13 positions on each axis.
    for (const Case c : {Case{5, 5, true}, Case{17, 17, true}, Case{11, 11, true}, Case{18, 10, false},
                         Case{4, 5, false}, Case{10, 18, false}, Case{10, 4, false}}) {
        LittleMiscButton button = makeButton();
        button.x = 5;
        button.y = 5;
        EXPECT_EQ(button.mouseDown(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST(LittleMiscButtonTest, HoverPressDragOffAndReleaseOffEndsAtRest) {
    LittleMiscButton button = makeButton();
    EXPECT_TRUE(button.mouseMove(3, 3));
    EXPECT_TRUE(button.mouseDown(3, 3));
    EXPECT_FALSE(button.mouseDrag(40, 40));
    // Dragged off, the hover look stays from the last move.
    EXPECT_FALSE(button.isPressed());
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(centreAfterPaint(button), 0x000000u);
    // The release misses the button yet returns true, and it clears hover too, so the next paint
    // shows the bare disc.
    EXPECT_TRUE(button.mouseUp(40, 40));
    EXPECT_FALSE(button.isPressed());
    EXPECT_FALSE(button.isHovered());
    EXPECT_EQ(centreAfterPaint(button), LittleMiscButton::kDiscColour);
}

TEST(LittleMiscButtonTest, DraggingBackOnShowsPressedAgainAndAMoveOffClearsBoth) {
    LittleMiscButton button = makeButton();
    ASSERT_TRUE(button.mouseDown(6, 6));
    EXPECT_FALSE(button.mouseDrag(50, 6));
    EXPECT_TRUE(button.mouseDrag(6, 6));
    EXPECT_TRUE(button.isPressed());
    // Pressed shows the half-grey mask: black over the light disc at about half.
    const QRgb pressed = centreAfterPaint(button);
    // The disc's red is 0xEE = 238, so half-covering it with black gives about 119; the tolerance
    // absorbs blend rounding.
    EXPECT_NEAR(qRed(pressed), 0xEE / 2, 3);

    EXPECT_TRUE(button.mouseMove(6, 6));
    EXPECT_TRUE(button.mouseMove(-1, -1)); // leaving the owner
    EXPECT_FALSE(button.isPressed());
    EXPECT_FALSE(button.isHovered());
    EXPECT_TRUE(button.mouseMove(6, 6));
    EXPECT_FALSE(button.isPressed()) << "moving back shows hover, not pressed";
}

TEST(LittleMiscButtonTest, HiddenButtonKeepsItsFlagsButAReleaseClearsPressed) {
    LittleMiscButton button = makeButton();
    ASSERT_TRUE(button.mouseMove(6, 6));
    ASSERT_TRUE(button.mouseDown(6, 6));
    button.visible = false;
    // On a visible button a move this far off would clear both flags; while hidden, these calls
    // leave them alone.
    EXPECT_FALSE(button.mouseDown(50, 50));
    EXPECT_FALSE(button.mouseMove(50, 50));
    EXPECT_FALSE(button.mouseDrag(50, 50));
    EXPECT_TRUE(button.isPressed());
    EXPECT_TRUE(button.isHovered());
    EXPECT_FALSE(button.mouseUp(6, 6));
    EXPECT_FALSE(button.isPressed());
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(centreAfterPaint(button), 0xFFFFFFu) << "a hidden button draws nothing";
}

TEST(LittleMiscButtonTest, PaintLeavesThePenAsItFoundIt) {
    LittleMiscButton button = makeButton();
    QImage canvas(20, 20, QImage::Format_RGB32);
    QPainter g(&canvas);
    g.setPen(QColor(0x12, 0x34, 0x56));
    g.setBrush(Qt::red);
    button.paint(g, 2, 2);
    EXPECT_EQ(g.pen().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(g.brush().color(), QColor(Qt::red));
}

TEST(LittleMiscButtonTest, ButtonWithoutItsImageIsEmptyAndTakesNoPress) {
    LittleMiscButton button(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(button.width(), 0);
    EXPECT_EQ(button.height(), 0);
    // An inclusive range test on a 0 x 0 area would still accept (0, 0), so an empty button has to
    // refuse the press separately.
    EXPECT_FALSE(button.mouseDown(0, 0));
    EXPECT_FALSE(button.mouseMove(0, 0));
    EXPECT_EQ(centreAfterPaint(button), 0xFFFFFFu);

    // Unlike the null pointers above, this is a real object holding an empty picture.
    LittleMiscButton missingFile(TabStripPictures::picture(QStringLiteral("noSuchPicture")), nullptr, nullptr,
                                 nullptr);
    EXPECT_EQ(missingFile.width(), 0);
    EXPECT_FALSE(missingFile.mouseDown(0, 0));
}
