/*
 * Checks the look-ups that turn a place on the page into a place in the text: from an x and a line
 * to an offset, from an offset to whether a line starts there, and from a page to the paragraph to
 * start from. The first two need composed lines, which composedAt makes; the page look-up gets its
 * page parts added by hand, so no composition decides its outcome.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXStyleRun.h"

// "abcd efgh ij" in 10-point characters five to a line: "abcd ", "efgh ", "ij".
class RXDocumentLineLookupTest : public ModelFixture {
protected:
    // The left margin takes all but 50 of the 468 points of text width, divided by 72 because
    // margins are in inches. The lines are composed here for this paragraph alone.
    std::shared_ptr<RXParagraph> composedAt(qint64 index, const QString& text) {
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->setFontSize(10);
        auto paragraph = paragraphWith(index, {run});
        paragraph->setLeftMargin((468.0 - 50.0) / 72.0);
        paragraph->composeLines();
        return paragraph;
    }
};

TEST_F(RXDocumentLineLookupTest, AnXOnALineGivesTheNearestOffsetOrOnePastTheEnd) {
    auto paragraph = composedAt(0, QStringLiteral("abcd efgh ij"));
    ASSERT_EQ(paragraph->getLineCount(), 3);
    struct Case {
        qint64 x, line;
        double scale;
        qint64 expected;
    };
    const Case cases[] = {
        {50, -1, 1.0, 0},   {0, 3, 1.0, 13},   {0, 99, 1.0, 13},  // no such line
        {20, 2, 1.0, 13},   {500, 2, 1.0, 13}, {19, 2, 1.0, 12}, // the last line's width and past it
        {0, 2, 1.0, 10},    {0, 1, 1.0, 5},    {14, 0, 1.0, 1},  {15, 0, 1.0, 2}, // halfway goes later
        {200, 0, 1.0, 5},   {200, 1, 1.0, 10}, // past a middle line's text: its end
        {30, 1, 2.0, 7},    {40, 2, 2.0, 13},  {39, 2, 2.0, 12}, // at zoom 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(document->findLineOffset(paragraph.get(), c.x, c.line, c.scale), c.expected)
            << "x " << c.x << " line " << c.line << " scale " << c.scale;
    }
    // Without text the answer is one past the end, 0 + 1, even at x 0.
    auto empty = composedAt(1, QString());
    for (qint64 x : {0, 1, 300})
        EXPECT_EQ(document->findLineOffset(empty.get(), x, 0, 1.0), 1) << x;
    EXPECT_THROW((void)document->findLineOffset(nullptr, 0, 0, 1.0), NilObjectException);
}

TEST_F(RXDocumentLineLookupTest, LineStartsAreBetweenLinesWhateverTheBias) {
    composedAt(0, QStringLiteral("abcd efgh ij"));
    composedAt(1, QString());
    struct Case {
        qint64 paragraph, offset;
        bool expected;
    };
    // The lines start at 0, 5 and 10. The end of the text, 12, starts no line, while offset 0 of
    // an empty paragraph does.
    const Case cases[] = {{0, 0, true},  {0, 5, true},   {0, 10, true}, {0, 3, false},
                          {0, 12, false}, {0, 13, false}, {1, 0, true}};
    for (const Case& c : cases) {
        for (bool bias : {false, true}) {
            const RXInsertionOffset position(document.get(), c.paragraph, c.offset, bias);
            EXPECT_EQ(document->isOffsetBetweenLines(position), c.expected) << position.dump().toStdString();
        }
    }
    // There is no paragraph 5, and the look-up throws where it could have answered false.
    EXPECT_THROW((void)document->isOffsetBetweenLines(RXInsertionOffset(document.get(), 5, 2, false)),
                 NilObjectException);
}

TEST_F(RXDocumentLineLookupTest, APageStartsFromTheParagraphBeforeItsFirst) {
    EXPECT_EQ(document->findStartParagraph(0), 0);
    // Paragraphs 0 to 3 on page 0, paragraph 4 on pages 0 and 1, 5 to 7 on page 1.
    for (qint64 i = 0; i < 8; ++i) {
        auto paragraph = paragraphWith(i, {});
        if (i <= 4)
            paragraph->addPartialProxy(0, 0, 0, 0.0);
        if (i >= 4)
            paragraph->addPartialProxy(1, 0, 0, 0.0);
    }
    // Page 1 begins with paragraph 4, so the answer is 3. Page 0 has nothing before paragraph 0
    // and stays there, as does page -1; pages past the last one give the last paragraph, 7.
    struct Case {
        qint64 page, expected;
    };
    for (const Case c : {Case{1, 3}, Case{0, 0}, Case{5, 7}, Case{-1, 0}, Case{2, 7}})
        EXPECT_EQ(document->findStartParagraph(c.page), c.expected) << c.page;
}
