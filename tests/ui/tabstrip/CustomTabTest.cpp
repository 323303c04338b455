/*
 * Tests a single tab without a strip around it: how long it becomes, when its pictures are built
 * again, where its close box sits, how it answers the mouse and how it paints. A change of length,
 * caption, icon, close box or pixel ratio leads to a build, which buildCount() makes visible, and
 * paint() then draws the result. Mouse positions are in the strip's coordinates, while the close
 * box is placed relative to its tab. The expected lengths follow from six units a character plus
 * 24, with the close box and icon added.
 */
#include "ui/tabstrip/CustomTab.h"

#include "TabStripFixture.h"

#include <QPainter>

using CustomTabTest = TabStripTest;

namespace {
// A tab without an icon and with an invalid tag, so its length comes from the caption and the
// optional close box.
std::unique_ptr<CustomTab> plainTab(const QString& caption, qint64 facing = 0, bool closeBox = false) {
    return std::make_unique<CustomTab>(caption, MaskedPicture(), closeBox, QVariant(), facing);
}

// Starts from white, so a pixel that is still white was not painted. The default height leaves
// room below the tab, where row 38 is later checked for the separator piece.
QImage paintOnCanvas(CustomTab& tab, bool front, int width = 400, int height = 40) {
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter g(&canvas);
    tab.paint(g, front);
    return canvas;
}
} // namespace

TEST_F(CustomTabTest, RequestedLengthIsClampedBetweenEightyAndTheNaturalLength) {
    struct Case {
        int natural;
        qint64 requested;
        qint64 length;
    };
    // A request of 0 or less means the natural length. Any other is first cut to the natural
    // length and then raised to at least 80, so a tab of natural length 60 becomes 80 when asked
    // for 70 or for 1, but stays 60 when asked for 0.
    for (const Case c : {Case{120, 50, 80}, Case{120, 100, 100}, Case{120, 200, 120}, Case{120, 0, 120},
                         Case{120, -7, 120}, Case{60, 0, 60}, Case{60, 70, 80}, Case{60, 1, 80}}) {
        auto tab = plainTab(captionOfLength(c.natural));
        ASSERT_EQ(tab->optimumSize(), c.natural);
        tab->setWidth(c.requested);
        tab->setWidth(c.requested); // a second write of the same request changes nothing more
        EXPECT_EQ(tab->width(), c.length) << c.natural << " asked " << c.requested;
        EXPECT_EQ(tab->height(), TabSizes::kThickness);
    }
}

TEST_F(CustomTabTest, UnchangedLengthSkipsTheBuildAndTheCaptionSetterForcesOne) {
    auto tab = plainTab(captionOfLength(120), 0, true);
    tab->setWidth(100);
    const int builds = tab->buildCount();
    tab->setWidth(100);
    tab->setWidth(90 + 10);
    EXPECT_EQ(tab->buildCount(), builds);
    // Captions are compared without regard to case, so the new spelling is dropped and the old one
    // stays.
    tab->setCaption(tab->caption().toUpper()); // only letter case differs: ignored
    EXPECT_EQ(tab->buildCount(), builds);
    EXPECT_EQ(tab->caption(), captionOfLength(120));
    tab->setCaption(QStringLiteral("Alarm"));
    EXPECT_EQ(tab->buildCount(), builds + 1);
    // Five letters at six units, 24 more and the close box. The earlier request for 100 no longer
    // counts after the forced build.
    EXPECT_EQ(tab->width(), 6 * 5 + 24 + TabSizes::kCloseBox) << "a forced build takes the natural length";
}

TEST_F(CustomTabTest, IconAndCloseBoxTakeTheirRoomAndPlaceTheCloseBox) {
    const QString caption = QStringLiteral("Warning"); // 42 + 1 wide, natural 66
    auto tab = plainTab(caption);
    EXPECT_EQ(tab->optimumSize(), 66);
    tab->setCloseBox(true);
    EXPECT_EQ(tab->optimumSize(), 66 + TabSizes::kCloseBox);
    ASSERT_NE(tab->closeBoxControl(), nullptr);
    // The box lies directly before the right end piece. Its y centres 12 units in the tab's
    // thickness and adds one.
    EXPECT_EQ(tab->closeBoxControl()->x, tab->width() - TabSizes::kEnd - TabSizes::kCloseBox);
    EXPECT_EQ(tab->closeBoxControl()->y, (TabSizes::kThickness - 12) / 2 + 1);
    const int builds = tab->buildCount();
    tab->setCloseBox(true);
    EXPECT_EQ(tab->buildCount(), builds) << "the same close-box state does not rebuild";

    tab->setIcon(solid(10, 10, 0x00FF00));
    EXPECT_EQ(tab->icon().width(), 10) << "a small icon stays as it is";
    // A 10 wide icon still takes 16 units in the layout, the same as one that was reduced to 16.
    EXPECT_EQ(tab->optimumSize(), 66 + TabSizes::kCloseBox + 16);
    tab->setIcon(solid(4000, 4000, 0x00FF00));
    EXPECT_EQ(tab->icon().width(), 16);
    EXPECT_EQ(tab->icon().height(), 16);
    tab->setIcon(MaskedPicture(0, 0));
    EXPECT_EQ(tab->optimumSize(), 66 + TabSizes::kCloseBox) << "an empty icon takes no room";
}

TEST_F(CustomTabTest, HitIsInclusiveAndHiddenOrDisabledTabsTakeNothing) {
    auto tab = plainTab(QStringLiteral("Alarm"));
    tab->setX(10);
    const qint64 right = 10 + tab->width();
    // The right and lower edges count as hit, so the tab answers one unit beyond its last column
    // and row: with x = 10 that is 10 + width. One unit further, or at 9, it does not.
    EXPECT_TRUE(tab->mouseDown(right, TabSizes::kThickness));
    EXPECT_FALSE(tab->mouseDown(right + 1, 5));
    EXPECT_FALSE(tab->mouseDown(12, TabSizes::kThickness + 1));
    EXPECT_FALSE(tab->mouseDown(9, 5));
    // The first pass hides the tab and the second disables it. The conditional below yields the
    // member itself, so the assignment goes to the one chosen.
    for (const bool hide : {true, false}) {
        auto other = plainTab(QStringLiteral("Alarm"), 0, true);
        (hide ? other->visible : other->enabled) = false;
        EXPECT_FALSE(other->mouseDown(5, 5));
        EXPECT_FALSE(other->mouseMove(other->closeBoxControl()->x + 2, 8));
        EXPECT_FALSE(other->mouseDrag(5, 5));
    }
}

TEST_F(CustomTabTest, CloseBoxPressAndReleaseOnItCloses) {
    auto tab = plainTab(QStringLiteral("Alarm"), 0, true);
    tab->setX(100);
    // The box's position counts from the tab, so the tab's x of 100 is added to get a mouse
    // position.
    const int bx = 100 + tab->closeBoxControl()->x + 6;
    const int by = tab->closeBoxControl()->y + 6;
    EXPECT_TRUE(tab->mouseMove(bx, by));
    EXPECT_TRUE(tab->mouseDown(bx, by));
    EXPECT_TRUE(tab->isClosing());
    // The release returns true here just as it does for a plain click on the body, and it resets
    // isClosing(). A caller that must tell closing from selecting has to read isClosing() before
    // the release.
    EXPECT_TRUE(tab->mouseUp(bx, by));
    EXPECT_FALSE(tab->isClosing());
    EXPECT_FALSE(tab->closeBoxControl()->isPressed());
    EXPECT_FALSE(tab->closeBoxControl()->isHovered());
}

TEST_F(CustomTabTest, CloseBoxDraggedOffBeforeTheReleaseDoesNotClose) {
    auto tab = plainTab(QStringLiteral("Alarm"), 0, true);
    const int bx = tab->closeBoxControl()->x + 6;
    const int by = tab->closeBoxControl()->y + 6;
    ASSERT_TRUE(tab->mouseMove(bx, by));
    ASSERT_TRUE(tab->mouseDown(bx, by));
    // The point 5, 5 is off the box but still on the tab. The drag releases the box, and letting
    // go there returns false, so a press begun on the box does not turn into a selection either.
    EXPECT_TRUE(tab->mouseDrag(5, 5));
    EXPECT_FALSE(tab->closeBoxControl()->isPressed());
    EXPECT_FALSE(tab->mouseUp(5, 5));
}

TEST_F(CustomTabTest, BodyPressShowsThePressedTintOnlyAfterADragOverTheTab) {
    auto tab = plainTab(QStringLiteral("Alarm"));
    ASSERT_TRUE(tab->mouseDown(20, 10));
    EXPECT_FALSE(tab->isClosing());
    // Pressing alone does not set the tint; the first drag over the tab does.
    EXPECT_FALSE(tab->isMouseHit());
    EXPECT_TRUE(tab->mouseDrag(21, 10));
    EXPECT_TRUE(tab->isMouseHit());
    // The tab goes on taking the drag after the pointer has left it, but loses the tint, and a
    // release out there counts for nothing.
    EXPECT_TRUE(tab->mouseDrag(500, 10));
    EXPECT_FALSE(tab->isMouseHit());
    EXPECT_FALSE(tab->mouseUp(500, 10));
    ASSERT_TRUE(tab->mouseDown(20, 10));
    EXPECT_TRUE(tab->mouseUp(20, 10));
}

TEST_F(CustomTabTest, VerticalTabsTurnAndPlaceTheirCloseBoxAcross) {
    struct Case {
        qint64 facing;
        int boxX;
        bool boxAtBottom;
    };
    // The box lies near the bottom end for facing 2 and near the top end for facing 3, in each
    // case one end piece away from the edge.
    for (const Case c : {Case{2, 4, true}, Case{3, 5, false}}) {
        auto tab = plainTab(QStringLiteral("Caution"), c.facing, true);
        EXPECT_EQ(tab->width(), TabSizes::kThickness);
        EXPECT_EQ(tab->height(), tab->optimumSize());
        EXPECT_EQ(tab->closeBoxControl()->x, c.boxX);
        EXPECT_EQ(tab->closeBoxControl()->y,
                  c.boxAtBottom ? tab->height() - TabSizes::kEnd - TabSizes::kCloseBox : TabSizes::kEnd);
        tab->setHeight(100); // natural 78: a request never goes below 80
        EXPECT_EQ(tab->height(), 80);
        EXPECT_EQ(tab->width(), TabSizes::kThickness);
    }
}

TEST_F(CustomTabTest, FacingOutsideTheFourIsKeptButHasNoPictures) {
    auto tab = plainTab(QStringLiteral("Alarm"), 7, true);
    EXPECT_EQ(tab->facing(), 7);
    EXPECT_EQ(tab->width(), 0);
    EXPECT_EQ(tab->height(), 0);
    // Edges count as hit, so a tab of no size at 0, 0 would contain this point by its bounds
    // alone; it must still refuse the press.
    EXPECT_FALSE(tab->mouseDown(0, 0));
    tab->setWidth(120);
    EXPECT_EQ(tab->width(), 0);
    const QImage canvas = paintOnCanvas(*tab, true);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(CustomTabTest, PaintTintsBackTabsGreyAndWashesDisabledTabsWhite) {
    // A point on the tab's face away from the caption and the ends.
    auto tab = plainTab(QString());
    // The caption is empty, so the tab's natural length is short and the request raises it to 80.
    // That leaves plain face at the point checked.
    tab->setWidth(80);
    const int px = 60;
    const int py = 12;
    // Read from the tab's own picture, so the expected tints follow the picture files and not
    // fixed colours.
    const QRgb face = tab->data().colour().pixel(px, py);
    const QImage front = paintOnCanvas(*tab, true);
    EXPECT_EQ(front.pixel(px, py), face);
    const QImage back = paintOnCanvas(*tab, false);
    // Grey 0x88 is laid on with a weight of 119 out of 255. A face value of 255 would become (255
    // * 136 + 136 * 119) / 255 = 199. The wash for a disabled tab uses the same weights with
    // white, even when the tab is in front.
    EXPECT_NEAR(qRed(back.pixel(px, py)), (qRed(face) * 136 + 0x88 * 119) / 255, 2);
    tab->enabled = false;
    const QImage washed = paintOnCanvas(*tab, true);
    EXPECT_NEAR(qRed(washed.pixel(px, py)), (qRed(face) * 136 + 255 * 119) / 255, 2);
    tab->visible = false;
    const QImage hidden = paintOnCanvas(*tab, true);
    EXPECT_EQ(hidden.pixel(px, py), qRgb(255, 255, 255));
    EXPECT_EQ(hidden.pixel(px, 38), qRgb(255, 255, 255)) << "no separator piece either";
}

TEST_F(CustomTabTest, LongCaptionIsShortenedToTheTab) {
    auto tab = plainTab(QString(1000, QLatin1Char('W')));
    // 1000 letters at six units plus 24.
    EXPECT_EQ(tab->optimumSize(), 6024);
    tab->setWidth(300);
    EXPECT_EQ(tab->width(), 300);
    // Nothing of the caption is drawn over the right end piece.
    const QImage data = tab->data().colour();
    // A caption of blanks gives a tab of the same length with no ink on it, so any difference in
    // the last columns would be caption drawn over the end piece.
    auto plain = plainTab(QString(1000, QLatin1Char(' ')));
    plain->setWidth(300);
    for (int x = 300 - TabSizes::kEnd; x < 300; ++x)
        for (int y = 0; y < TabSizes::kThickness; ++y)
            ASSERT_EQ(data.pixel(x, y), plain->data().colour().pixel(x, y)) << x << "," << y;
}

// A new ratio builds the pictures again at that ratio and at the length the tab had, even a
// natural length below the 80 a request is held to; the same ratio builds nothing.
TEST_F(CustomTabTest, NewPixelRatioBuildsThePicturesAgainAtTheSameLength) {
    struct Case {
        qint64 facing;
        int natural;
        qint64 requested;
    };
    for (const Case c :
         {Case{0, 60, 0}, Case{0, 120, 100}, Case{1, 120, 100}, Case{2, 60, 0}, Case{3, 120, 100}}) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << ", natural " << c.natural);
        auto tab = plainTab(captionOfLength(c.natural), c.facing, true);
        // Facings 0 and 1 take their length as width, 2 and 3 as height. A request of 0 keeps the
        // natural length: 60 and a 12 wide close box make 72, below the 80 that a rebuild by
        // request would give.
        if (c.facing < 2)
            tab->setWidth(c.requested);
        else
            tab->setHeight(c.requested);
        const qint64 width = tab->width();
        const qint64 height = tab->height();
        const int builds = tab->buildCount();
        const QPoint closeBox(tab->closeBoxControl()->x, tab->closeBoxControl()->y);

        // A new tab already has ratio 1, so setting it builds nothing.
        tab->setPixelRatio(1.0);
        EXPECT_EQ(tab->buildCount(), builds);
        tab->setPixelRatio(2.0);
        EXPECT_EQ(tab->buildCount(), builds + 1);
        EXPECT_EQ(tab->pixelRatio(), 2.0);
        EXPECT_EQ(tab->width(), width);
        EXPECT_EQ(tab->height(), height);
        // Sizes and the box's place stay in logical units. Just the pixel count of the pictures
        // doubles: a tab 100 wide has pictures 200 pixels wide.
        EXPECT_EQ(QPoint(tab->closeBoxControl()->x, tab->closeBoxControl()->y), closeBox);
        for (const MaskedPicture* picture : {&tab->picture(), &tab->data()}) {
            EXPECT_EQ(picture->devicePixelRatio(), 2.0);
            EXPECT_EQ(picture->colour().size(), QSize(int(width) * 2, int(height) * 2));
        }
        tab->setPixelRatio(2.0);
        EXPECT_EQ(tab->buildCount(), builds + 1);
    }
}
