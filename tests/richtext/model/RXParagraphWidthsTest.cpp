#include "ModelFixture.h"

#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

// The whole paragraph's width on one line and the notice of a new display scale, under
// the fixed metrics (a run of size s has characters s wide).
class RXParagraphWidthsTest : public ModelFixture {
protected:
    std::shared_ptr<RXStyleRun> sized(const QString& text, int size) {
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->setFontSize(size);
        return run;
    }
};

TEST_F(RXParagraphWidthsTest, TheSingleLineWidthSumsTheItemsAtScaleOneAndIsCached) {
    control.allowPictures = true;
    auto picture = std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(30, 12), true, false);
    auto first = sized(QStringLiteral("ab"), 10);
    auto paragraph = paragraphWith(0, {first, picture, sized(QStringLiteral("cd"), 20)});
    EXPECT_EQ(paragraph->getSingleLineWidth(), 20.0 + 30.0 + 40.0);

    // Cached: a change that does not reset the paragraph is not seen.
    first->setText(QStringLiteral("abcd"), 4);
    EXPECT_EQ(paragraph->getSingleLineWidth(), 90.0);
    paragraph->makeDirty();
    EXPECT_EQ(paragraph->getSingleLineWidth(), 110.0);
    EXPECT_EQ(paragraphWith(1, {})->getSingleLineWidth(), 0.0);
}

TEST_F(RXParagraphWidthsTest, TheSingleLineWidthIgnoresWidthsMeasuredAtAnotherScale) {
    auto run = sized(QStringLiteral("abc"), 10);
    auto paragraph = paragraphWith(0, {run});
    // A drawing at zoom 2 leaves the run's widths at that scale.
    run->checkScale(2.0);
    EXPECT_EQ(run->getWidth(2.0, 0.0), 60.0);
    EXPECT_EQ(paragraph->getSingleLineWidth(), 30.0);
}

TEST_F(RXParagraphWidthsTest, ANewScaleMakesTheRunsMeasureAgainAndLeavesTheLines) {
    auto run = sized(QStringLiteral("abc"), 10);
    auto other = sized(QStringLiteral("de"), 10);
    auto paragraph = paragraphWith(0, {run});
    paragraphWith(1, {other});
    paragraph->composeLines();
    const auto lines = paragraph->lines;
    run->checkScale(2.0);
    other->checkScale(2.0);
    EXPECT_EQ(run->getWidth(2.0, 0.0), 60.0);
    EXPECT_EQ(other->getWidth(2.0, 0.0), 40.0);

    document->notifyChangeScale();

    EXPECT_EQ(run->getWidth(1.0, 0.0), 30.0);
    EXPECT_EQ(other->getWidth(1.0, 0.0), 20.0);
    EXPECT_EQ(paragraph->lines, lines);
    EXPECT_FALSE(paragraph->isDirty());
}
