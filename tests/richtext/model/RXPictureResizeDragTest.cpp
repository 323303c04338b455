// Dragging a picture's handles, step by step as the mouse moves: which side follows the
// mouse, how proportions are kept, and where the page and the 3-pixel floor stop it.
#include "ModelFixture.h"

#include "richtext/model/RXPicture.h"

#include <QSize>

namespace {

// The default page is 8.5 × 11 inches with 1-inch margins: 468 × 648 pixels at scale 1.
class RXPictureResizeDragTest : public ModelFixture {
protected:
    std::shared_ptr<RXPicture> picture(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        return std::make_shared<RXPicture>(&control, image, true, false);
    }
};

TEST_F(RXPictureResizeDragTest, EachHandleMovesItsSidesFreelyOrInProportion) {
    const struct {
        const char* what;
        int w, h;
        qint64 handle, x, y;
        bool keep;
        QSize shown;
    } cases[] = {
        // Proportions kept: the mean of the proposed width and the width the height implies.
        {"corner", 200, 100, 8, 300, 100, true, {250, 125}},
        {"no handle still drags in proportion", 200, 100, 0, 300, 100, true, {250, 125}},
        {"right edge: the height stays as proposed", 200, 100, 5, 300, 0, true, {250, 125}},
        {"bottom edge: the width stays as proposed", 200, 100, 7, 0, 200, true, {300, 150}},
        {"shrunk below the floor", 300, 100, 8, 5, 1, true, {3, 3}},
        {"corner beyond the page keeps the proportions", 200, 100, 8, 2000, 1000, true, {468, 234}},
        // Free: only the handle's sides follow the mouse.
        {"free right edge", 200, 100, 5, 260, 999, false, {260, 100}},
        {"free bottom edge", 200, 100, 7, 999, 130, false, {200, 130}},
        {"free corner", 200, 100, 8, 150, 40, false, {150, 40}},
        {"free bottom edge beyond the page", 200, 100, 7, 0, 5000, false, {200, 648}},
        {"free corner beyond the page", 200, 100, 8, 5000, 5000, false, {468, 648}},
        {"free corner through the picture", 200, 100, 8, -50, -50, false, {3, 3}},
    };
    for (const auto& c : cases) {
        auto p = picture(c.w, c.h);
        p->resizePictureMouseDrag(c.handle, 0, 0, c.x, c.y, c.keep);
        EXPECT_EQ(p->getPicture().size(), c.shown) << c.what;
        // The item measures at what it shows.
        EXPECT_EQ(p->getWidth(1.0, 0), c.shown.width()) << c.what;
    }
}

TEST_F(RXPictureResizeDragTest, StepsFollowOneAnotherFromWhatTheLastOneShowed) {
    auto p = picture(200, 100);
    p->resizePictureMouseDrag(8, 0, 0, 300, 100, true);
    ASSERT_EQ(p->getPicture().size(), QSize(250, 125));
    // The next step starts from 250 × 125, not from the natural size.
    p->resizePictureMouseDrag(5, 0, 0, 260, 0, false);
    EXPECT_EQ(p->getPicture().size(), QSize(260, 125));
    // A free step sets the proportions the next kept step holds to.
    p->resizePictureMouseDrag(7, 0, 0, 0, 260, false);
    ASSERT_EQ(p->getPicture().size(), QSize(260, 260));
    p->resizePictureMouseDrag(8, 0, 0, 100, 100, true);
    EXPECT_EQ(p->getPicture().size(), QSize(100, 100));
    // Back at the natural size the scaled picture goes.
    p->resizePictureMouseDrag(8, 0, 0, 200, 100, false);
    EXPECT_TRUE(p->getScaledPicture().isNull());
    EXPECT_EQ(p->getPicture().size(), QSize(200, 100));
}

// A handle dragged as far as the page allows cannot take the document's pictures past their
// budget: the drag stops where the budget does, in the proportions it gives, so that what the
// document holds it still writes and reads back whole.
TEST_F(RXPictureResizeDragTest, ADragStopsWhereThePictureBudgetDoes) {
    control.allowPictures = true;
    // Zoomed out, large sizes cost few pixels on screen.
    control.displayScale = 0.1;
    const QString shownLarge = QStringLiteral("<RXPicture w=\"1\" h=\"1\" d=\"AAAA\" sw=\"8000\" sh=\"4000\"/>");
    const struct {
        const char* what;
        qint64 handle, x, y;
        bool keep;
        double aspect;
    } cases[] = {
        {"corner in proportion", 8, 500, 500, true, 1.0},
        {"free corner", 8, 600, 300, false, 0.5},
        {"corner in proportion past the page", 8, 3000, 3000, true, 1.0},
    };
    for (const auto& c : cases) {
        document->setXML(QStringLiteral("<root><Paragraphs><RXParagraph>") + shownLarge + shownLarge +
                         QStringLiteral("</RXParagraph></Paragraphs></root>"));
        document->setPageSize(100, 100);
        auto p = picture(100, 100);
        paragraphWith(1, {p});
        const qint64 others = document->getPicturePixels() - p->getHeldPixels();
        ASSERT_GT(others, 64'000'000) << c.what;
        p->resizePictureMouseDrag(c.handle, 0, 0, c.x, c.y, c.keep);
        EXPECT_LE(document->getPicturePixels(), RXPictureBudget::kPixels) << c.what;
        // Held to the budget rather than refused: near all that is left is taken (a pixel on
        // screen is ten a side here).
        EXPECT_GT(document->getPicturePixels(), RXPictureBudget::kPixels - 100'000) << c.what;
        const QSize shown = p->getPicture().size();
        EXPECT_NEAR(double(shown.height()) / double(shown.width()), c.aspect, 0.02) << c.what;
    }
}

} // namespace
