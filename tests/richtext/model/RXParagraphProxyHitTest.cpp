/*
 * Checks how a composed paragraph part answers questions about points on the page: whether a point
 * lies before, in or after it, which character offset it means and which picture it hits. The
 * fixture composes one paragraph and takes the part from it; drawing then gives the lines the
 * places that offset lookups read. The vertical tests do without drawing and place the part by
 * hand.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

#include <QPainter>

// "abcd efgh ijkl mnop" in 10-point characters, five to a line (four lines), drawn in
// normal view: its part at y 72, its text from x 72 + 418 = 490.
class RXParagraphProxyHitTest : public ModelFixture {
protected:
    // The left margin takes 418 of a width of 468 and leaves 50 for text, which is five
    // characters. The space after brings the height to 4 * 10 + 0.6 = 40.6, a value on which
    // truncating and rounding disagree.
    RXParagraphProxyHitTest() : picture(800, 400, QImage::Format_ARGB32_Premultiplied) {
        auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("abcd efgh ijkl mnop"), true, -1);
        run->setFontSize(10);
        paragraph = paragraphWith(0, {run});
        paragraph->setLeftMargin((468.0 - 50.0) / 72.0);
        paragraph->setBeforeSpace(0.0);
        paragraph->setAfterSpace(0.6 / 72.0);
        document->compose();
        proxy = paragraph->getProxyItem(0);
    }
    void draw() {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        document->getPage(0)->drawNormalViewMode(&painter, document.get(), 0, 0, &document->getInsertionPoint());
    }
    // Pairs the offset with the bias that findOffset hands back through its last argument. The
    // bias matters at a wrap, where one offset names both the end of a line and the start of the
    // next.
    std::pair<qint64, bool> click(qint64 x, qint64 y, qint64 firstLine = 0, qint64 lastLine = -1) {
        bool bias = false;
        const qint64 offset = proxy->findOffset(x, y, firstLine, lastLine, bias);
        return {offset, bias};
    }

    QImage picture;
    std::shared_ptr<RXParagraph> paragraph;
    std::shared_ptr<RXParagraphProxy> proxy;
};

// The after test truncates the height to 40 and the inside test rounds it to 41, so with the top
// at 100 the point 141 is both after the paragraph and in it.
TEST_F(RXParagraphProxyHitTest, VerticalTestsRoundTheHeightEachTheirWay) {
    ASSERT_EQ(paragraph->getLineCount(), 4);
    proxy->setYPosition(100.0);
    proxy->setXPosition(440.0);
    EXPECT_TRUE(proxy->isPointBeforeParagraph(99));
    EXPECT_FALSE(proxy->isPointBeforeParagraph(100));
    EXPECT_FALSE(proxy->isPointAfterParagraph(false, 140)); // 40.6 truncated
    EXPECT_TRUE(proxy->isPointAfterParagraph(false, 141));
    struct Case {
        qint64 x, y;
        bool verticalOnly, inside;
    };
    // With verticalOnly the x of 0 is ignored; without it both side edges count as inside, from
    // 440 to 440 + 50 = 490.
    const Case cases[] = {
        {0, 100, true, true},    {0, 141, true, true}, // 40.6 to the nearest: 41
        {0, 99, true, false},    {0, 142, true, false}, {440, 120, false, true},
        {490, 120, false, true}, {491, 120, false, false}, {439, 120, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxy->isPointInParagraph(false, c.x, c.y, c.verticalOnly, 1.0), c.inside) << c.x << "," << c.y;
    // The height is scaled before it is rounded: 40.6 * 2 = 81.2 gives 81. Rounding first would
    // give 82 and let 182 in.
    EXPECT_TRUE(proxy->isPointInParagraph(false, 0, 181, true, 2.0));
    EXPECT_FALSE(proxy->isPointInParagraph(false, 0, 182, true, 2.0));
}

TEST_F(RXParagraphProxyHitTest, APointGivesTheOffsetUnderItAndTheSideItBelongsTo) {
    // Before any drawing the lines have no place: nothing is found.
    EXPECT_EQ(click(495, 85), std::make_pair(qint64(0), false));
    draw();
    struct Case {
        qint64 x, y;
        qint64 offset;
        bool bias;
    };
    const Case cases[] = {
        {493, 75, 0, false},  {497, 75, 1, false},  {690, 75, 5, false},  // the first line
        {480, 85, 5, true},                                              // left of a wrapped line
        {493, 85, 5, true},                                              // its first character's left half
        {497, 85, 6, false},  {690, 85, 10, false},                      // past a middle line: its end
        {490, 112, 15, true}, {525, 112, 19, false},                     // the last line
        {690, 112, 20, false},                                           // past the paragraph's end
        {495, 200, 20, false},                                           // below: one past the end
        {495, 50, 0, true},                                              // above the paragraph
    };
    for (const Case& c : cases)
        EXPECT_EQ(click(c.x, c.y), std::make_pair(c.offset, c.bias)) << c.x << "," << c.y;
    // A part that starts further down the paragraph is not above the paragraph's start.
    EXPECT_EQ(click(495, 50, 2, 3), std::make_pair(qint64(0), false));
}

TEST_F(RXParagraphProxyHitTest, APageKnowsItsFirstPartAndPicturesAreFoundWhereDrawn) {
    EXPECT_TRUE(proxy->isFirstParagraphOnPage());
    auto second = paragraphWith(1, {});
    control.allowPictures = true;
    auto image = std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(20, 16), true, false);
    second->items.clear();
    second->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1));
    second->addObjectFast(image);
    second->makeDirty();
    second->updatePositions(true);
    document->compose();
    // Composing again may replace the parts, so the one taken in the constructor is fetched anew.
    proxy = paragraph->getProxyItem(0);
    const auto part = second->getProxyItem(0);
    EXPECT_FALSE(part->isFirstParagraphOnPage());
    EXPECT_TRUE(proxy->isFirstParagraphOnPage());
    draw();
    EXPECT_TRUE(part->containsPicture(image.get()));
    EXPECT_FALSE(proxy->containsPicture(image.get()));
    qint64 x = -1;
    qint64 y = -1;
    // A failed lookup still writes its outputs, turning both -1 values into 0, so a caller must go
    // by the result and not by the coordinates.
    EXPECT_FALSE(proxy->findPictureCoordinates(image.get(), x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(qint64(0), qint64(0)));
    ASSERT_TRUE(part->findPictureCoordinates(image.get(), x, y));
    EXPECT_EQ(part->isPointInPicture(x + 5, y - 5, 1.0), image);
    EXPECT_EQ(part->isPointInPicture(x - 5, y - 5, 1.0), nullptr);
    EXPECT_EQ(proxy->isPointInPicture(x + 5, y - 5, 1.0), nullptr);
}
