#include "ModelFixture.h"

#include "richtext/model/RXLine.h"
#include "richtext/model/RXStyleRun.h"

// The page is 8.5 inches wide with 1-inch margins: a margin width of 6.5 inches.
class RXParagraphGeometryTest : public ModelFixture {
protected:
    RXParagraphGeometryTest() { paragraph = paragraphWith(0, {}); }

    // A line holding one run of `size` points: ascent 0.8 and descent 0.2 of it.
    std::shared_ptr<RXLine> lineOfSize(qint64 size) {
        auto line = std::make_shared<RXLine>(&control, paragraph.get(), 1, 1.0);
        auto item = std::make_shared<RXStyleRun>(&control, QStringLiteral("x"), true, -1);
        item->setFontSize(size);
        line->addObject(item);
        return line;
    }

    std::shared_ptr<RXParagraph> paragraph;
};

TEST_F(RXParagraphGeometryTest, MarginsAndIndentsBecomePoints) {
    paragraph->setLeftMargin(0.5);
    paragraph->setRightMargin(0.5);
    paragraph->setFirstIndent(0.25);
    EXPECT_DOUBLE_EQ(paragraph->getLeftMarginWidth(), 36.0);
    EXPECT_DOUBLE_EQ(paragraph->getRightMarginWidth(), 36.0);
    EXPECT_DOUBLE_EQ(paragraph->getFirstIndentWidth(2.0), 36.0);
    EXPECT_DOUBLE_EQ(paragraph->getWrapWidth(), 396.0);
    EXPECT_DOUBLE_EQ(paragraph->getFirstLineWidth(1.0), 378.0);
    EXPECT_DOUBLE_EQ(paragraph->getFirstLineWidth(2.0), 756.0);

    // A hanging first line is wider than the others.
    paragraph->setFirstIndent(-0.5);
    EXPECT_DOUBLE_EQ(paragraph->getFirstLineWidth(1.0), paragraph->getWrapWidth() + 36.0);
}

TEST_F(RXParagraphGeometryTest, WidthsWiderThanThePageAreNotClamped) {
    paragraph->setLeftMargin(4.0);
    paragraph->setRightMargin(3.0);
    EXPECT_DOUBLE_EQ(paragraph->getWrapWidth(), -36.0);
    EXPECT_DOUBLE_EQ(paragraph->getFirstLineWidth(1.0), -36.0);
}

TEST_F(RXParagraphGeometryTest, TheWrapWidthFollowsMarginChanges) {
    EXPECT_DOUBLE_EQ(paragraph->getWrapWidth(), 468.0);
    paragraph->setLeftMargin(1.0);
    EXPECT_DOUBLE_EQ(paragraph->getWrapWidth(), 396.0);
    paragraph->setRightMargin(0.5);
    EXPECT_DOUBLE_EQ(paragraph->getWrapWidth(), 360.0);
}

TEST_F(RXParagraphGeometryTest, SpacesAreCachedUntilTheParagraphChanges) {
    EXPECT_DOUBLE_EQ(paragraph->getBeforeParagraphSpaceLength(), 0.0);
    EXPECT_DOUBLE_EQ(paragraph->beforeParagraphSpaceCache, 0.0);
    paragraph->pa.beforeSpace = 1.0;
    EXPECT_DOUBLE_EQ(paragraph->getBeforeParagraphSpaceLength(), 0.0);
    paragraph->setBeforeSpace(0.5);
    EXPECT_DOUBLE_EQ(paragraph->getBeforeParagraphSpaceLength(), 36.0);

    paragraph->setAfterSpace(0.25);
    EXPECT_DOUBLE_EQ(paragraph->getAfterParagraphSpaceLength(), 18.0);
    paragraph->pa.afterSpace = 1.0;
    EXPECT_DOUBLE_EQ(paragraph->getAfterParagraphSpaceLength(), 18.0);
    paragraph->reset();
    EXPECT_DOUBLE_EQ(paragraph->getAfterParagraphSpaceLength(), 72.0);
}

TEST_F(RXParagraphGeometryTest, BaselineOffsetsAddDescentsAndAscentsAtTheDisplayScale) {
    paragraph->lines = {lineOfSize(10), lineOfSize(20), lineOfSize(30)};
    control.displayScale = 2.0;
    // Line 1: descent 2 of line 0 and ascent 16 of line 1.
    EXPECT_DOUBLE_EQ(paragraph->getBaseLineOffset(1, 1), 36.0);
    // Then descent 4 of line 1 and ascent 24 of line 2.
    EXPECT_DOUBLE_EQ(paragraph->getBaseLineOffset(1, 2), 36.0 + 56.0);
    EXPECT_DOUBLE_EQ(paragraph->getBaseLineOffset(3, 2), 0.0);
    // Line numbers past the lines add nothing.
    EXPECT_DOUBLE_EQ(paragraph->getBaseLineOffset(0, 9), 36.0 + 56.0);
}

TEST_F(RXParagraphGeometryTest, TheNextTabStopLiesStrictlyRightOfX) {
    paragraph->addTabStop(0, 1.0);
    paragraph->addTabStop(0, 2.0);
    struct Case {
        double x;
        double stop;
    };
    const Case cases[] = {{0.0, 1.0}, {71.9, 1.0}, {72.0, 2.0}, {143.0, 2.0}, {144.0, 6.5}, {150.0, 6.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(paragraph->findTabStop(c.x), c.stop);
    }
}

TEST_F(RXParagraphGeometryTest, DefaultStopsBeyondTheOwnOnesCount) {
    document->addDefaultTabStops(1, 0.5);
    EXPECT_DOUBLE_EQ(paragraph->findTabStop(0.0), 0.5);
    EXPECT_DOUBLE_EQ(paragraph->findTabStop(36.0), 1.0);
    paragraph->addTabStop(0, 1.2);
    EXPECT_DOUBLE_EQ(paragraph->findTabStop(0.0), 1.2);
    EXPECT_DOUBLE_EQ(paragraph->findTabStop(1.2 * 72.0), 1.5);
}
