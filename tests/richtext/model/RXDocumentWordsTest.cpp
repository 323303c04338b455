/*
 * Checks how a document finds words and links around a position. Each test builds paragraphs from
 * plain runs, so an offset in a case is simply an index between characters, and then compares the
 * returned ends with the expected ones. Searches that start at the insertion point take no
 * position, so the caret has to be placed before each call. The tables cover the edges on purpose:
 * word starts and ends, dividers, paragraph changes and both ends of the document.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

class RXDocumentWordsTest : public ModelFixture {
protected:
    // Clears the old paragraphs first and then fills indexes from 0 up, one run per text, so a
    // test can call it without leftovers shifting the paragraph numbers.
    void setTexts(const QStringList& texts) {
        document->clearParagraphs();
        for (qint64 i = 0; i < texts.size(); ++i)
            paragraphWith(i, {std::make_shared<RXStyleRun>(&control, texts[i], true, -1)});
    }
    RXInsertionOffset at(qint64 paragraph, qint64 offset) { return RXInsertionOffset(document.get(), paragraph, offset, false); }
    // Builds a run that carries a link. The font is a parameter so that neighbouring parts of one
    // link can differ in format.
    std::shared_ptr<RXStyleRun> linked(const QString& text, const QString& link, const QString& font) {
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->rareForWrite().HyperLink = link;
        run->setFont(font);
        return run;
    }
};

TEST_F(RXDocumentWordsTest, AWordAroundAPositionStrictlyInsideIt) {
    setTexts({QStringLiteral("don't stop"), QStringLiteral("e-mail")});
    struct Case {
        qint64 paragraph, offset;
        bool found;
        qint64 start, end;
    };
    // In "don't stop" the apostrophe belongs to the word, so offset 2 gives 0 to 5, while the
    // hyphen of "e-mail" divides, so offset 4 gives 2 to 6. A position on either edge of a word is
    // not inside it: the result is false and both ends equal the position.
    const Case cases[] = {
        {0, 2, true, 0, 5}, {0, 7, true, 6, 10}, {0, 0, false, 0, 0},  {0, 10, false, 10, 10},
        {0, 5, false, 5, 5}, {1, 1, false, 1, 1}, {1, 4, true, 2, 6},  {1, 2, false, 2, 2},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the assertion below proves that both ends are filled in even
        // when no word is found.
        std::optional<RXInsertionOffset> start;
        std::optional<RXInsertionOffset> end;
        const RXInsertionOffset position = at(c.paragraph, c.offset);
        EXPECT_EQ(document->findWordBoundaryAtOffset(&position, start, end), c.found) << c.paragraph << "," << c.offset;
        ASSERT_TRUE(start && end);
        EXPECT_EQ(start->offset, c.start) << c.paragraph << "," << c.offset;
        EXPECT_EQ(end->offset, c.end) << c.paragraph << "," << c.offset;
        EXPECT_EQ(start->paragraph, c.paragraph);
    }
    std::optional<RXInsertionOffset> start;
    std::optional<RXInsertionOffset> end;
    // A null position is a plain "not found" and not an error.
    EXPECT_FALSE(document->findWordBoundaryAtOffset(nullptr, start, end));
    document->getInsertionPoint().setInsertionPoint(0, 8, true, false);
    EXPECT_TRUE(document->findWordBoundaryAtInsertion(start, end));
    EXPECT_EQ(std::make_pair(start->offset, end->offset), std::make_pair(qint64(6), qint64(10)));
}

TEST_F(RXDocumentWordsTest, TheNextWordBoundaryFromTheCaret) {
    setTexts({QStringLiteral("one two"), QStringLiteral("three, four")});
    struct Case {
        qint64 paragraph, offset;
        bool forward, skip;
        qint64 expectedParagraph, expectedOffset;
    };
    // Skipping depends on where the search starts. From inside "two" it passes to the next
    // paragraph and stops at that paragraph's start, offset 0, without crossing "three"; from the
    // end of "three" it passes the divider and goes through "four" to 11. At either end of the
    // document the position comes back unchanged.
    const Case cases[] = {
        {0, 5, false, true, 0, 3},  // back with skip inside "two": the end of "one"
        {0, 5, false, false, 0, 4}, // back: the start of "two"
        {0, 5, true, false, 0, 7},  // forward: the end of "two"
        {0, 5, true, true, 1, 0},   // forward with skip: the next paragraph's first word
        {1, 5, true, true, 1, 11},  // past ", " and through "four"
        {1, 7, false, false, 1, 0}, // back over ", " to "three"
        {0, 0, false, false, 0, 0}, // the document's start
        {1, 11, true, true, 1, 11}, // its end
    };
    for (const Case& c : cases) {
        document->getInsertionPoint().setInsertionPoint(c.paragraph, c.offset, true, false);
        const RXInsertionOffset found = document->findWordBoundaryAtInsertion(c.forward, c.skip);
        EXPECT_EQ(std::make_pair(found.paragraph, found.offset), std::make_pair(c.expectedParagraph, c.expectedOffset))
            << c.paragraph << "," << c.offset << (c.forward ? " forward" : " back") << (c.skip ? " skip" : "");
    }
}

TEST_F(RXDocumentWordsTest, PositionsShareAWordWithNoDividerBetween) {
    setTexts({QStringLiteral("one two"), QStringLiteral("one")});
    // Offsets 4 and 7 are the two edges of "two", and edges count as part of the word here, unlike
    // in the search for a word around a position.
    EXPECT_TRUE(document->inSameWord(at(0, 4), at(0, 7)));
    EXPECT_TRUE(document->inSameWord(at(0, 2), at(0, 2)));
    EXPECT_FALSE(document->inSameWord(at(0, 2), at(0, 5)));
    // Both paragraphs hold "one" at these offsets, so this fails on the paragraph alone.
    EXPECT_FALSE(document->inSameWord(at(0, 1), at(1, 1)));
    RXInsertionOffset unset(document.get());
    // A cleared position belongs to no word, so it must compare as false rather than as the
    // document's start.
    unset.clear();
    EXPECT_FALSE(document->inSameWord(unset, at(0, 1)));
}

TEST_F(RXDocumentWordsTest, ALinksExtentRunsOverItsRunsAndTabsButNotPlainText) {
    // The items cover 0-4, 4-8, 8-9 (the tab), 9-13 and 13-17. The two link targets differ in case
    // and the runs in font, yet they count as one link, so from offset 10 the extent is 4 to 13.
    paragraphWith(0, {std::make_shared<RXStyleRun>(&control, QStringLiteral("see "), true, -1),
                      linked(QStringLiteral("our "), QStringLiteral("http://x.example"), QStringLiteral("Arial")),
                      std::make_shared<RXTab>(&control, true),
                      linked(QStringLiteral("site"), QStringLiteral("HTTP://X.example"), QStringLiteral("Courier New")),
                      std::make_shared<RXStyleRun>(&control, QStringLiteral(" now"), true, -1)});
    document->getParagraph(0)->updatePositions(true);
    RXInsertionOffset start = at(0, 0);
    RXInsertionOffset end = at(0, 0);
    document->getInsertionPoint().setInsertionPoint(0, 10, true, false);
    ASSERT_TRUE(document->findHyperLinkBoundaryAtOffset(at(0, 10), start, end));
    EXPECT_EQ(std::make_pair(start.offset, end.offset), std::make_pair(qint64(4), qint64(13)));

    document->getInsertionPoint().setInsertionPoint(0, 1, true, false);
    // A marker value: on plain text the search returns false and must leave the caller's ends as
    // they were, so 9 has to survive.
    start = at(0, 9);
    EXPECT_FALSE(document->findHyperLinkBoundaryAtOffset(at(0, 1), start, end));
    EXPECT_EQ(start.offset, 9);
}
