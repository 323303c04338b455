/*
 * Checks where the caret ends up after character moves, line moves, Home, End, direct placements
 * and page scrolls. The tests compose paragraphs of known widths, make the document's own move
 * calls and read the result back as a paragraph, an offset and a bias. The caret also remembers a
 * column, which Up and Down hand back to the document, so the outcome of a line move depends on
 * the calls before it. Expected places and columns follow from counting characters, 10 points each
 * at scale 1.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXStyleRun.h"

#include <cmath>
#include <functional>

// Caret moves under the fixed metrics (10-point characters 10 wide), driven with the calls
// the control's keys make.
class RXDocumentCaretMovesTest : public ModelFixture {
protected:
    struct Place {
        qint64 paragraph;
        qint64 offset;
        bool bias;
        bool operator==(const Place&) const = default;
    };

    // The wrap width is set through the left margin, which is given in inches: 200 points leaves
    // 468 - 200 = 268 points of margin, or 268 / 72 inches. The lines are composed before
    // returning, because the line moves need them.
    std::shared_ptr<RXParagraph> composedAt(qint64 index, const QString& text, double wrapPoints = 200.0,
                                            qint64 alignment = 1) {
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->setFontSize(10);
        auto paragraph = paragraphWith(index, {run});
        paragraph->setLeftMargin((468.0 - wrapPoints) / 72.0);
        paragraph->setAlignment(alignment);
        paragraph->composeLines();
        return paragraph;
    }
    RXInsertionPoint& caret() { return document->getInsertionPoint(); }
    Place place() { return {caret().io.paragraph, caret().io.offset, caret().io.bias}; }
    void putCaret(Place at) { caret().setInsertionPoint(at.paragraph, at.offset, true, at.bias); }

public:
    // The keys as the control calls the document for them (public for the key tables).
    void left() { document->moveInsertionPoint(-1, true); }
    void right() { document->moveInsertionPoint(1, true); }
    // The remembered column goes in, not the x at which the caret now stands, so a short line on
    // the way does not lose it. The column is cut to a whole number and is measured at the display
    // scale, which is why the scale goes along.
    void up() { document->moveInsertionPointByLine(-1, qint64(caret().caretOffset), control.displayScale); }
    void down() { document->moveInsertionPointByLine(1, qint64(caret().caretOffset), control.displayScale); }
    void home() { document->moveInsertionPointToLineStart(true); }
    void end() { document->moveInsertionPointToLineEnd(true); }

protected:
    // Where a caret at `at` is drawn across its line, at the display scale.
    double drawnX(Place at) {
        RXInsertionPoint scratch(&control, document.get(), false);
        scratch.setInsertionPoint(at.paragraph, at.offset, true, at.bias);
        return scratch.caretOffset;
    }
};

// "aaaaaaaaaaaaaaaaaa " (190 wide), "bbb " (40) and 18 c's (180) at a 200-point width.
TEST_F(RXDocumentCaretMovesTest, KeySequencesEndAtTheirPlacesAndColumns) {
    const QString text = QString(18, QLatin1Char('a')) + QStringLiteral(" bbb ") + QString(18, QLatin1Char('c'));
    auto paragraph = composedAt(0, text);
    ASSERT_EQ(paragraph->getLineCount(), 3);
    ASSERT_EQ(paragraph->getLine(1)->getWidth(1.0), 40.0);
    using Key = void (RXDocumentCaretMovesTest::*)();
    const Key R = &RXDocumentCaretMovesTest::right, L = &RXDocumentCaretMovesTest::left,
              U = &RXDocumentCaretMovesTest::up, D = &RXDocumentCaretMovesTest::down,
              H = &RXDocumentCaretMovesTest::home, E = &RXDocumentCaretMovesTest::end;
    struct Row {
        const char* name;
        Place start;
        std::vector<Key> keys;
        Place expected;
        // The column after the last key. Right, Left, Home and End set it anew, while Up and Down
        // keep it, even when they end at the start or end of the document.
        double rememberedX;
    };
    const Row rows[] = {
        {"Right onto a soft line start", {0, 18, false}, {R}, {0, 19, true}, 0.0},
        {"Left onto a soft line start", {0, 20, false}, {L}, {0, 19, true}, 0.0},
        {"Down onto a short line", {0, 12, false}, {D}, {0, 23, false}, 120.0},
        {"Down twice keeps the column", {0, 12, false}, {D, D}, {0, 35, false}, 120.0},
        {"Down, Down, Up, Up come back", {0, 12, false}, {D, D, U, U}, {0, 12, false}, 120.0},
        {"Up on the first line", {0, 12, false}, {U}, {0, 0, true}, 120.0},
        {"Down on the last line", {0, 30, false}, {D}, {0, 41, false}, 70.0},
        {"Home on line 2", {0, 35, false}, {H}, {0, 23, true}, 0.0},
        {"End after Home on line 1", {0, 21, false}, {H, E}, {0, 23, false}, 40.0},
        {"End on line 0", {0, 3, false}, {E}, {0, 19, false}, 190.0},
        {"Home with the bias changes nothing", {0, 19, true}, {H}, {0, 19, true}, 0.0},
        {"End on the last line", {0, 25, false}, {E}, {0, 41, false}, 180.0},
        {"Down onto a wrapped line's start", {0, 2, false}, {H, D}, {0, 19, true}, 0.0},
    };
    for (const Row& row : rows) {
        putCaret(row.start);
        for (Key key : row.keys)
            (this->*key)();
        EXPECT_EQ(place(), row.expected) << row.name;
        EXPECT_EQ(caret().caretOffset, row.rememberedX) << row.name;
    }
}

TEST_F(RXDocumentCaretMovesTest, TheHostHearsOfRealMovesOnly) {
    composedAt(0, QStringLiteral("abcd efgh ij"), 50.0);
    putCaret({0, 4, false});
    // Drops whatever the placement itself reported, so that the list holds the effects of the six
    // calls below alone.
    control.insertionPointChanges.clear();
    right();                                     // (0, 5) starts line 1
    document->moveInsertionPointToLineStart(true); // the bias says it is there already
    document->moveInsertionPointToLineEnd(true); // (0, 10)
    document->moveInsertionPointToLineEnd(true); // repeated
    document->moveToLine(document->getParagraph(0).get(), 1, 0, 1.0); // (0, 5) again
    document->moveToLine(document->getParagraph(0).get(), 0, 200, 1.0); // (0, 5): the bias alone
    ASSERT_EQ(control.insertionPointChanges.size(), 3);
    EXPECT_EQ(control.insertionPointChanges[0].previous, (FakeRichTextControl::CaretPlace{0, 4, false}));
    EXPECT_EQ(control.insertionPointChanges[0].current, (FakeRichTextControl::CaretPlace{0, 5, true}));
    // The host hears of the placement; the line start's bias is given after it.
    EXPECT_EQ(control.insertionPointChanges[2].current, (FakeRichTextControl::CaretPlace{0, 5, false}));
    EXPECT_EQ(place(), (Place{0, 5, false}));
}

TEST_F(RXDocumentCaretMovesTest, CharacterMovesCrossParagraphEndsAndStopAtTheDocumentsEnds) {
    composedAt(0, QStringLiteral("ab"));
    composedAt(1, QString());
    composedAt(2, QStringLiteral("cd"));
    struct Case {
        Place start;
        qint64 count;
        Place expected;
    };
    // Crossing a paragraph end takes one step, also at an empty paragraph: three steps back from
    // (2, 0) pass (1, 0) and (0, 2) and stop at (0, 1). A count that runs past either end of the
    // document stops at that end.
    const Case cases[] = {
        {{0, 2, false}, 1, {1, 0, true}},          {{1, 0, true}, 1, {2, 0, true}},
        {{2, 0, true}, -3, {0, 1, false}},         {{0, 1, false}, 1000000000, {2, 2, false}},
        {{2, 1, false}, -1000000000, {0, 0, true}}, {{2, 1, false}, 0, {2, 1, false}},
        {{2, 2, false}, 1, {2, 2, false}},          {{0, 0, true}, -1, {0, 0, true}},
    };
    for (const Case& c : cases) {
        putCaret(c.start);
        document->moveInsertionPoint(c.count, true);
        EXPECT_EQ(place(), c.expected) << c.count;
    }
}

TEST_F(RXDocumentCaretMovesTest, ACharacterStepPassesAWholeSurrogatePair) {
    composedAt(0, QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b"));
    struct Case {
        qint64 from, count, expected;
    };
    // Offsets and counts are in UTF-16 units, so the pair fills units 1 and 2 and the caret may
    // not stop at 2. A move that would land there goes on in its own direction: 0 + 2 becomes 3
    // and 4 - 2 becomes 1, while 0 + 3 is already 3.
    for (const Case c : {Case{1, 1, 3}, Case{3, -1, 1}, Case{0, 2, 3}, Case{4, -2, 1}, Case{0, 3, 3}}) {
        putCaret({0, c.from, c.from == 0});
        document->moveInsertionPoint(c.count, true);
        EXPECT_EQ(caret().io.offset, c.expected) << c.from << " + " << c.count;
    }
}

TEST_F(RXDocumentCaretMovesTest, LineMovesReachAtMostTheNextParagraph) {
    composedAt(0, QStringLiteral("abcd efgh ij"), 50.0); // 3 lines
    composedAt(1, QStringLiteral("klmn opqr st"), 50.0); // 3 lines
    struct Case {
        Place start;
        qint64 count;
        Place expected;
    };
    // Both paragraphs wrap at 5 and 10. From (1, 7) the column is 20, and three lines up would
    // leave the paragraph, so the caret takes the last line of paragraph 0 at 10 + 2 = 12 and goes
    // no further. Offset 13, one past the text, stays as it is at the document's end.
    const Case cases[] = {
        {{1, 2, false}, -1, {0, 12, false}},  // first line up: the last line above
        {{1, 7, false}, -3, {0, 12, false}},  // the rest of the count is dropped
        {{0, 11, false}, 1, {1, 1, false}},   // last line down: the first line below
        {{0, 2, false}, 5, {1, 2, false}},
        {{0, 0, true}, -1, {0, 0, true}},     // nothing before the document's start
        {{1, 12, false}, 1, {1, 12, false}},  // nor after its end
        {{1, 13, false}, 1, {1, 13, false}},
        {{1, 11, false}, 1, {1, 12, false}},  // the last line down: the document's end
        {{0, 2, false}, -1, {0, 0, true}},    // the first line up: the document's start
    };
    for (const Case& c : cases) {
        putCaret(c.start);
        document->moveInsertionPointByLine(c.count, qint64(caret().caretOffset), 1.0);
        EXPECT_EQ(place(), c.expected) << c.start.paragraph << "," << c.start.offset << " by " << c.count;
    }
    // A null paragraph and a line number past the last one, 7 where the lines are 0 to 2, throw
    // instead of being limited as the moves above are.
    EXPECT_THROW(document->moveToLine(nullptr, 0, 0, 1.0), NilObjectException);
    EXPECT_THROW(document->moveToLine(document->getParagraph(0).get(), 7, 0, 1.0), NilObjectException);
}

// In centred and right-aligned text, lines of different widths start at different x, so one column
// on the screen means a different offset on each line. The indent shifts the first line alone, and
// the zoom scales the columns.
TEST_F(RXDocumentCaretMovesTest, UpAndDownKeepTheColumnOnTheScreen) {
    struct Case {
        const char* name;
        qint64 alignment;
        double firstIndent;
        double scale;
    };
    const Case cases[] = {
        {"left at zoom 2", 1, 0.0, 2.0},    {"left with an indent", 1, 20.0, 1.0},
        {"centred", 2, 0.0, 1.0},           {"centred at zoom 2", 2, 20.0, 2.0},
        {"right", 3, 0.0, 1.0},             {"right at zoom 2", 3, 0.0, 2.0},
    };
    const QString text = QStringLiteral("aaaaaaaaaaaaaaa bbbbbbbbbbb cccccccccccccccccc");
    for (const Case& c : cases) {
        document->clearParagraphs();
        control.displayScale = c.scale;
        auto paragraph = composedAt(0, text, 200.0, c.alignment);
        paragraph->setFirstIndent(c.firstIndent / 72.0);
        // composedAt composed the lines before the indent was set, so they are composed again with
        // it.
        paragraph->composeLines();
        ASSERT_EQ(paragraph->getLineCount(), 3) << c.name;
        // Columns that every line reaches.
        for (qint64 start : {3, 9}) {
            putCaret({0, start, false});
            const double column = caret().caretOffset;
            down();
            const double below = drawnX(place());
            down();
            const double bottom = drawnX(place());
            // Both moves up aim at the column remembered from the start, not at the character the
            // caret was rounded to below. That is why the return is exact although each stop may
            // be off by half a character.
            up();
            up();
            // Within half a character of the column at each stop, and back where it began.
            const double half = 5.0 * c.scale;
            EXPECT_LE(std::abs(below - column), half) << c.name << " from " << start;
            EXPECT_LE(std::abs(bottom - column), half) << c.name << " from " << start;
            EXPECT_EQ(place(), (Place{0, start, false})) << c.name << " from " << start;
        }
    }
}

TEST_F(RXDocumentCaretMovesTest, ThePlacementsAndResetUseTheirBias) {
    auto first = composedAt(0, QStringLiteral("abcd"));
    composedAt(1, QStringLiteral("efgh"));
    first->setFirstIndent(20.0 / 72.0);
    first->composeLines();

    const RXInsertionOffset position(document.get(), 1, 2, true);
    // An offset passed by pointer brings its own bias, and a null pointer leaves the caret where
    // it is. The paragraph and index forms below take no bias and end with false at the offsets
    // used here.
    document->setInsertionPoint(&position, true);
    EXPECT_EQ(place(), (Place{1, 2, true}));
    document->setInsertionPoint(nullptr, true);
    EXPECT_EQ(place(), (Place{1, 2, true}));
    document->setInsertionPoint(document->getParagraph(0), 3, true);
    EXPECT_EQ(place(), (Place{0, 3, false}));
    // The first line's indent counts in the column: 20 + 3 x 10 = 50.
    EXPECT_EQ(caret().caretOffset, 50.0);
    document->setInsertionPoint(1, 4, true);
    EXPECT_EQ(place(), (Place{1, 4, false}));
    RXInsertionOffset copy = document->getInsertionOffset();
    // The offset is a copy, so changing it does not move the caret.
    copy.set(0, 0);
    EXPECT_EQ(place(), (Place{1, 4, false}));

    document->moveInsertionPointToBeginning(true);
    EXPECT_EQ(place(), (Place{0, 0, true}));
    document->moveInsertionPointToEnd(true);
    EXPECT_EQ(place(), (Place{1, 4, false}));

    document->blinkCaret(true);
    EXPECT_TRUE(caret().getCaretState());
    // The reset turns the drawn caret off as well as moving it to the start, where the column is
    // the indent of 20 and not 0.
    document->resetInsertionCaret();
    EXPECT_FALSE(caret().getCaretState());
    EXPECT_EQ(place(), (Place{0, 0, true}));
    EXPECT_EQ(caret().caretOffset, 20.0);

    // The bias does not carry over: position has it true, yet the new offset has it false.
    const RXInsertionOffset made = document->newInsertionOffset(position);
    EXPECT_EQ(made.paragraph, 1);
    EXPECT_EQ(made.offset, 2);
    EXPECT_FALSE(made.bias);
    EXPECT_EQ(made.getDocument(), document.get());
    EXPECT_FALSE(document->newInsertionOffset(0, 0).bias);

    document->clearParagraphs();
    // With no paragraphs there is no place to stand, so the reset leaves the caret unset, and the
    // moves after it must leave it so rather than fail.
    document->resetInsertionCaret();
    EXPECT_FALSE(caret().io.isSet());
    document->moveInsertionPointToEnd(true);
    document->moveInsertionPointByLine(1, 0, 1.0);
    EXPECT_FALSE(caret().io.isSet());
}

TEST_F(RXDocumentCaretMovesTest, APageScrollsTheViewWithinTheScrollBar) {
    control.mode = 0;
    control.vScrollbar.setMaximum(2000);
    composedAt(0, QStringLiteral("ab"));
    putCaret({0, 1, false});
    struct Case {
        qint64 page, value;
    };
    // Each page takes 802 on the scroll bar, so page 2 is at 1604. Page 3 would be at 2406 and is
    // held at the maximum of 2000, and a negative page at 0. For page 1000000000 the product is
    // far beyond 32 bits, so the limit works only if the product is formed in a wider type.
    for (const Case c : {Case{1, 802}, Case{0, 0}, Case{2, 1604}, Case{3, 2000}, Case{-2, 0}, Case{1000000000, 2000}}) {
        document->moveToPage(c.page);
        EXPECT_EQ(control.vScrollbar.Value(), c.value) << c.page;
    }
    EXPECT_EQ(place(), (Place{0, 1, false}));
}
