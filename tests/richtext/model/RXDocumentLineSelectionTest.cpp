/*
 * Checks how a selection grows and shrinks line by line from the keyboard. Each test composes
 * known text, puts the caret at an offset and steps with addToSelectionByLine, then compares
 * selection, anchor and caret in one Range. The caret's x is remembered as caretOffset when the
 * caret is placed, and the steps aim at that column, so the order matters: compose, place the
 * caret, then step. The expected offsets follow from characters as wide as their font size.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXStyleRun.h"
#include "ParagraphNotation.h"
#include "richtext/model/RXParagraph.h"

// Shift+Up and Shift+Down (addToSelectionByLine with -1 and +1) over composed text in
// 10-point characters at a 200-point width.
class RXDocumentLineSelectionTest : public ModelFixture {
protected:
    using Anchor = RXDocument::AnchorTag;
    // One comparison covers everything a step may change. The anchor names the side that moves:
    // Right when the end follows the caret, Left when the start does.
    struct Range {
        qint64 startParagraph, startOffset, endParagraph, endOffset; // -1s without a selection
        Anchor anchor;
        qint64 caretOffset;
        bool operator==(const Range&) const = default;
    };

    void setTexts(const QStringList& texts) {
        document->clearParagraphs();
        for (qint64 i = 0; i < texts.size(); ++i) {
            auto run = std::make_shared<RXStyleRun>(&control, texts[i], true, -1);
            run->setFontSize(10);
            auto paragraph = paragraphWith(i, {run});
            // Leaves 200 of the 468 points for text, which is 20 characters to a line.
            paragraph->setLeftMargin((468.0 - 200.0) / 72.0);
        }
        document->compose();
    }
    Range range() const {
        Range out{-1, -1, -1, -1, document->getAnchor(), document->getInsertionOffset().offset};
        // The bounds are read only when something is selected; otherwise the -1s stay and still
        // compare as a value.
        if (document->isSelected()) {
            RXInsertionOffset start(document.get());
            RXInsertionOffset end(document.get());
            document->getSelectionRange(start, end);
            out.startParagraph = start.paragraph;
            out.startOffset = start.offset;
            out.endParagraph = end.paragraph;
            out.endOffset = end.offset;
        }
        return out;
    }
    // 18 a's and a blank (190 wide), "bbb " (40), 18 c's (180).
    static QString threeLines() {
        // The lines start at offsets 0, 19 and 23, and the text ends at 41. The short middle line
        // is there to test whether the column survives it.
        return QString(18, QLatin1Char('a')) + QStringLiteral(" bbb ") + QString(18, QLatin1Char('c'));
    }
};

TEST_F(RXDocumentLineSelectionTest, ShiftDownKeepsTheRememberedColumnAcrossAShortLine) {
    setTexts({threeLines()});
    document->getInsertionPoint().setInsertionPoint(0, 12, true, false);
    ASSERT_EQ(document->getInsertionPoint().caretOffset, 120.0);
    document->addToSelectionByLine(1);
    // Column 120 lies beyond the 40 points of "bbb ", so the end stops at that line's end, 19 + 4
    // = 23.
    EXPECT_EQ(range(), (Range{0, 12, 0, 23, Anchor::Right, 23}));
    document->addToSelectionByLine(1);
    EXPECT_EQ(range(), (Range{0, 12, 0, 35, Anchor::Right, 35}));
    EXPECT_EQ(document->getInsertionPoint().caretOffset, 120.0);
}

TEST_F(RXDocumentLineSelectionTest, ShiftUpGrowsTheStartUpward) {
    setTexts({threeLines()});
    document->getInsertionPoint().setInsertionPoint(0, 30, true, false);
    document->addToSelectionByLine(-1);
    EXPECT_EQ(range(), (Range{0, 23, 0, 30, Anchor::Left, 23}));
    // A start on a line's first position takes the whole line above.
    document->addToSelectionByLine(-1);
    EXPECT_EQ(range(), (Range{0, 19, 0, 30, Anchor::Left, 19}));
    document->addToSelectionByLine(-1);
    EXPECT_EQ(range(), (Range{0, 0, 0, 30, Anchor::Left, 0}));
    document->addToSelectionByLine(-1); // nothing above the document's first line
    EXPECT_EQ(range(), (Range{0, 0, 0, 30, Anchor::Left, 0}));
    // Back down: the start moves down again at the remembered column.
    document->addToSelectionByLine(1);
    EXPECT_EQ(range().anchor, Anchor::Left);
    EXPECT_EQ(range().endOffset, 30);
}

TEST_F(RXDocumentLineSelectionTest, ShiftDownOnTheLastLineSelectsPastTheEnd) {
    setTexts({QStringLiteral("abcd"), threeLines()});
    document->getInsertionPoint().setInsertionPoint(1, 30, true, false);
    document->addToSelectionByLine(1);
    // The text is 41 long and 42 is one past it, so the selection takes in the paragraph's end as
    // well.
    EXPECT_EQ(range(), (Range{1, 30, 1, 42, Anchor::Right, 42}));
    // From the first paragraph's only line, a step goes into the next paragraph.
    document->updateSelectionAndAnchor(false, nullptr, nullptr);
    document->getInsertionPoint().setInsertionPoint(0, 2, true, false);
    document->addToSelectionByLine(1);
    EXPECT_EQ(range(), (Range{0, 2, 1, 2, Anchor::Right, 2}));
}

TEST_F(RXDocumentLineSelectionTest, ASelectionWithoutAnAnchorIsClearedAndTheCaretStays) {
    setTexts({QStringLiteral("abcd"), threeLines()});
    document->getInsertionPoint().setInsertionPoint(1, 5, true, false);
    // Selecting everything sets no anchor, so a step cannot know which side to move.
    document->selectAll();
    document->addToSelectionByLine(1);
    EXPECT_EQ(range(), (Range{-1, -1, -1, -1, Anchor::None, 5}));
    EXPECT_EQ(document->getInsertionOffset().paragraph, 1);
}

TEST_F(RXDocumentLineSelectionTest, LineNumbersCrossAtMostOneParagraph) {
    setTexts({QStringLiteral("abcd"), threeLines(), QStringLiteral("xy")});
    struct Case {
        qint64 paragraph, line;
        bool moved;
        qint64 expectedParagraph, expectedLine;
    };
    const Case cases[] = {
        {1, 5, true, 2, 0}, {1, -4, true, 0, 0}, {2, 1, false, 2, 1}, {0, -1, false, 0, -1}, {1, 2, false, 1, 2},
    };
    for (const Case& c : cases) {
        qint64 paragraph = c.paragraph;
        qint64 line = c.line;
        EXPECT_EQ(document->addToSelectionByLineRangeCheck(paragraph, line), c.moved) << c.paragraph << "," << c.line;
        EXPECT_EQ(std::make_pair(paragraph, line), std::make_pair(c.expectedParagraph, c.expectedLine));
    }
}

TEST_F(RXDocumentLineSelectionTest, ShiftDownKeepsTheColumnOnTheScreenInACentredParagraph) {
    // The lines differ in width and, once centred, start at different x positions, so equal
    // columns no longer mean equal character counts.
    setTexts({QStringLiteral("aaaaaaaaaaaaaaa bbbbbbbbbbb cccccccccccccccccc")});
    document->getParagraph(0)->setAlignment(2);
    // Marked by hand so that the compose below lays the paragraph out again with its new
    // alignment.
    document->getParagraph(0)->makeDirty();
    document->compose();
    document->getInsertionPoint().setInsertionPoint(0, 9, true, false);
    const double column = document->getInsertionPoint().caretOffset;
    document->addToSelectionByLine(1);
    // A caret of its own turns the end offset back into an x without moving the document's caret.
    RXInsertionPoint scratch(&control, document.get(), false);
    scratch.setInsertionPoint(0, range().endOffset, true, false);
    // The nearest offset can be off by half a character at most, which is 5 of 10 points.
    EXPECT_LE(std::abs(scratch.caretOffset - column), 5.0);
    EXPECT_EQ(range().anchor, Anchor::Right);
}

TEST_F(RXDocumentLineSelectionTest, AnEndBeforeAnObjectOfItsOwnLineTakesTheObjectIn) {
    control.allowPictures = true;
    document->clearParagraphs();
    // Line 0: 19 a's and a blank (200 wide). Line 1: "bb", a tab, 16 b's and a blank.
    // Line 2: a picture and "cc".
    auto items = ParagraphNotation::read(
        control, QStringLiteral("[") + QString(19, QLatin1Char('a')) + QStringLiteral(" ][bb][TAB][") +
                     QString(16, QLatin1Char('b')) + QStringLiteral(" ][PIC][cc]"));
    for (const auto& item : items) {
        if (auto run = std::dynamic_pointer_cast<RXStyleRun>(item))
            run->setFontSize(10);
    }
    auto paragraph = paragraphWith(0, items);
    paragraph->setLeftMargin((468.0 - 200.0) / 72.0);
    // With the default stops gone, the only stop is the one at 30 points: "bb" ends at 20 and the
    // tab reaches to 30. Sixteen b's and a blank then fill the line to exactly 200.
    document->getDefaultTabStops().clear();
    paragraph->addTabStop(0, 30.0 / 72.0);
    document->compose();
    ASSERT_EQ(paragraph->getLineCount(), 3);
    ASSERT_EQ(paragraph->getLineLength(0, 1), 40);

    // Down from column 20 lands just before the tab, which is taken in.
    document->getInsertionPoint().setInsertionPoint(0, 2, true, false);
    document->addToSelectionByLine(1);
    EXPECT_EQ(range(), (Range{0, 2, 0, 23, Anchor::Right, 23}));

    // Down from the end of line 0 lands at the end of line 1; the picture after it opens
    // line 2 and stays out.
    document->deselectAll();
    document->getInsertionPoint().setInsertionPoint(0, 20, true, false);
    document->addToSelectionByLine(1);
    EXPECT_EQ(range(), (Range{0, 20, 0, 40, Anchor::Right, 40}));
}
