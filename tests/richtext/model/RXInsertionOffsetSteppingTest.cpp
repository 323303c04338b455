/*
 * Checks how a position of paragraph, offset and bias steps, measures distance, answers boundary
 * queries and moves, mostly over three paragraphs of lengths 5, 0 and 3. The table tests build a
 * fresh position for each case through the constructor, which keeps too-large numbers, so a case
 * can start outside the text. Stepping returns an optional new position, while set and the moves
 * change the object itself. The last test composes real text, because line boundaries depend on
 * where the lines break.
 */
#include "ModelFixture.h"
#include "ParagraphsFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXStyleRun.h"

#include <limits>

namespace {

struct StepPlace {
    qint64 paragraph;
    qint64 offset;
    bool bias;
};

void expectStepPlace(const RXInsertionOffset& position, StepPlace expected, const QString& what) {
    EXPECT_EQ(position.paragraph, expected.paragraph) << what.toStdString();
    EXPECT_EQ(position.offset, expected.offset) << what.toStdString();
    EXPECT_EQ(position.bias, expected.bias) << what.toStdString();
}

using RXInsertionOffsetSteppingTest = ParagraphsFixture;

// Crossing a paragraph's end costs one step, even when the paragraph is empty: from (0, 5) the
// first step reaches (1, 0), the second (2, 0) and the third (2, 1). Steps left over at either end
// of the document are dropped, so +100 from (0, 2) stops at (2, 3).
TEST_F(RXInsertionOffsetSteppingTest, StepsCrossEveryParagraphEndAndStopAtTheDocumentEnds) {
    addParagraphs({5, 0, 3});
    struct Case {
        StepPlace from;
        qint64 n;
        StepPlace expected;
    };
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    const Case cases[] = {
        {{0, 5, false}, 1, {1, 0, true}},
        {{0, 5, false}, 2, {2, 0, true}},
        {{0, 5, false}, 3, {2, 1, false}},
        {{2, 1, false}, -2, {1, 0, true}},
        {{2, 0, true}, -1, {1, 0, true}},
        {{2, 0, true}, -2, {0, 5, false}},
        {{0, 2, true}, 100, {2, 3, false}},
        {{2, 1, false}, -100, {0, 0, true}},
        {{0, 6, false}, 0, {1, 0, true}},  // just after a paragraph's end
        {{2, 4, false}, 0, {2, 3, false}}, // just after the document's end
        {{0, 3, false}, -3, {0, 0, true}}, // an offset of 0 takes the bias
        {{1, 0, true}, 1000000000, {2, 3, false}},
        {{1, 0, true}, -1000000000, {0, 0, true}},
        {{1, 0, true}, most, {2, 3, false}},
        {{1, 0, true}, least, {0, 0, true}},
    };
    for (const Case& c : cases) {
        const RXInsertionOffset from(document.get(), c.from.paragraph, c.from.offset, c.from.bias);
        const auto forward = from.operator_add(c.n);
        const QString what = QStringLiteral("%1 + %2").arg(from.dump()).arg(c.n);
        ASSERT_TRUE(forward.has_value()) << what.toStdString();
        expectStepPlace(*forward, c.expected, what);
        EXPECT_EQ(forward->getDocument(), document.get());
        // The smallest qint64 has no positive counterpart, so negating it would be signed
        // overflow, which is undefined. The other counts are checked as subtraction too: +3 must
        // equal minus -3.
        if (c.n != least) {
            const auto backward = from.operator_subtract(-c.n);
            ASSERT_TRUE(backward.has_value());
            expectStepPlace(*backward, c.expected, QStringLiteral("%1 - %2").arg(from.dump()).arg(-c.n));
        }
        expectStepPlace(*from.operator_addRight(c.n), c.expected, what);
        // The operands stay as they were.
        expectStepPlace(from, c.from, what);
    }
}

// A paragraph index outside the document gives none even for a count of 0, so callers must test
// the optional first. Stepping does not pull index 3 back to the last paragraph, as set would.
TEST_F(RXInsertionOffsetSteppingTest, StepsFromAMissingParagraphGiveNone) {
    addParagraphs({5});
    RXInsertionOffset unset(document.get());
    unset.clear();
    EXPECT_FALSE(unset.operator_add(1).has_value());
    EXPECT_FALSE(unset.operator_subtract(1).has_value());
    const RXInsertionOffset past(document.get(), 3, 0, true);
    EXPECT_FALSE(past.operator_add(0).has_value());
    EXPECT_FALSE(past.operator_subtractRight(2).has_value());
}

// Distance is not the inverse of stepping, since crossing the end of a paragraph with text is
// free. (2, 1) minus (0, 5) is 0 left in the first paragraph, 1 for the empty one and 1 in the
// last: 2 in all, although three steps lead there. Swapping the operands flips the sign.
TEST_F(RXInsertionOffsetSteppingTest, DistanceCountsEmptyParagraphsAndNotTheEndsOfOthers) {
    addParagraphs({5, 0, 3});
    struct Case {
        StepPlace a, b;
        qint64 expected;
    };
    const Case cases[] = {
        {{2, 1, false}, {0, 5, false}, 2},
        {{0, 5, false}, {2, 1, false}, -2},
        {{1, 0, true}, {0, 5, false}, 0}, // a paragraph end to the next start
        {{2, 0, true}, {1, 0, true}, 1},  // an empty paragraph counts one
        {{0, 4, false}, {0, 1, false}, 3},
        {{0, 1, false}, {0, 4, true}, -3},
        {{2, 3, false}, {0, 0, true}, 5 + 1 + 3},
        {{2, 9, false}, {0, 0, true}, 5 + 1 + 3}, // the later end counts at most its length
    };
    for (const Case& c : cases) {
        const RXInsertionOffset a(document.get(), c.a.paragraph, c.a.offset, c.a.bias);
        const RXInsertionOffset b(document.get(), c.b.paragraph, c.b.offset, c.b.bias);
        EXPECT_EQ(a.operator_subtract(b), c.expected) << a.dump().toStdString() << " - " << b.dump().toStdString();
        EXPECT_EQ(a.operator_subtractRight(b), c.expected);
    }
}

// The distance is a plain number with no value for "none", so a missing paragraph throws here
// where stepping gives an empty optional.
TEST_F(RXInsertionOffsetSteppingTest, DistanceToAMissingParagraphThrows) {
    addParagraphs({5});
    const RXInsertionOffset inside(document.get(), 0, 2, false);
    const RXInsertionOffset past(document.get(), 4, 0, true);
    EXPECT_THROW((void)inside.operator_subtract(past), NilObjectException);
}

// The offset is kept if it fits the first paragraph: 4 lies within its length of 5. An offset of 0
// turns the bias to true, as the second call shows.
TEST_F(RXInsertionOffsetSteppingTest, SetRaisesANegativeParagraphToTheFirst) {
    addParagraphs({5, 0, 3});
    RXInsertionOffset position(document.get());
    position.set(-2, 4);
    EXPECT_TRUE(position.isSet());
    expectStepPlace(position, {0, 4, false}, "set(-2, 4)");
    position.set(-1, -1);
    expectStepPlace(position, {0, 0, true}, "set(-1, -1)");
}

// Clamping also replaces the copied bias: (0, 9, true) becomes (0, 6, false), 6 being the length 5
// plus 1, and (1, 2, false) becomes (1, 0, true).
TEST_F(RXInsertionOffsetSteppingTest, SetFromAPositionCopiesAndClampsAndNoneIsTheStart) {
    addParagraphs({5, 0, 3});
    RXInsertionOffset position(document.get(), 2, 2, false);
    position.set(nullptr);
    expectStepPlace(position, {0, 0, true}, "none");

    const RXInsertionOffset far(document.get(), 0, 9, true);
    position.set(&far);
    expectStepPlace(position, {0, 6, false}, "beyond length + 1");
    const RXInsertionOffset inEmpty(document.get(), 1, 2, false);
    position.set(&inEmpty);
    expectStepPlace(position, {1, 0, true}, "an empty paragraph");
    // A copied unset position stays unset: only the two-integer form raises the index.
    RXInsertionOffset unset(document.get());
    unset.clear();
    position.set(&unset);
    EXPECT_FALSE(position.isSet());
}

// In a paragraph with text the offset alone decides, so (2, 3, true) is an end despite its bias.
// In an empty paragraph offset 0 is both places, and the bias picks one: true the beginning, false
// the end. The document-wide queries also need the first or last paragraph, so (1, 0, true) begins
// a paragraph but not the document.
TEST_F(RXInsertionOffsetSteppingTest, BoundaryQueriesFollowTheLengthAndInEmptyParagraphsTheBias) {
    addParagraphs({5, 0, 3});
    struct Case {
        StepPlace at;
        bool beginning, end, beginningOfParagraph, endOfParagraph;
    };
    const Case cases[] = {
        {{0, 0, false}, true, false, true, false},
        {{0, 0, true}, true, false, true, false},
        {{0, 5, false}, false, false, false, true},
        {{0, 6, false}, false, false, false, true},
        {{0, 2, true}, false, false, false, false},
        {{1, 0, true}, false, false, true, false},
        {{1, 0, false}, false, false, false, true},
        {{2, 3, true}, false, true, false, true},
        {{2, 4, false}, false, true, false, true},
        {{2, 2, false}, false, false, false, false},
    };
    for (const Case& c : cases) {
        const RXInsertionOffset at(document.get(), c.at.paragraph, c.at.offset, c.at.bias);
        const std::string what = at.dump().toStdString();
        EXPECT_EQ(at.isBeginning(), c.beginning) << what;
        EXPECT_EQ(at.isEnd(), c.end) << what;
        EXPECT_EQ(at.isBeginningOfParagraph(), c.beginningOfParagraph) << what;
        EXPECT_EQ(at.isEndOfParagraph(), c.endOfParagraph) << what;
    }
    // With no such paragraph, getParagraph gives null and isEnd false, but the two paragraph
    // queries throw, so callers that may hold a stale index should check getParagraph first.
    const RXInsertionOffset missing(document.get(), 7, 0, true);
    EXPECT_EQ(missing.getParagraph(), nullptr);
    EXPECT_FALSE(missing.isEnd());
    EXPECT_THROW((void)missing.isEndOfParagraph(), NilObjectException);
    EXPECT_THROW((void)missing.isBeginningOfParagraph(), NilObjectException);
    EXPECT_EQ(RXInsertionOffset(document.get(), 2, 0, true).getParagraph(), document->getParagraph(2));
}

// Moving to the previous paragraph lands on its end, not its beginning. With no neighbour on that
// side the whole position stays, bias included, and the void return gives the caller no sign of
// it.
TEST_F(RXInsertionOffsetSteppingTest, MovesGoToParagraphAndDocumentEnds) {
    addParagraphs({5, 0, 3});
    struct Case {
        const char* name;
        void (RXInsertionOffset::*move)();
        StepPlace from, expected;
    };
    const Case cases[] = {
        {"beginning", &RXInsertionOffset::moveToBeginning, {2, 2, false}, {0, 0, true}},
        {"paragraph beginning", &RXInsertionOffset::moveToBeginningOfParagraph, {2, 2, false}, {2, 0, true}},
        {"end", &RXInsertionOffset::moveToEnd, {0, 1, true}, {2, 3, false}},
        {"paragraph end", &RXInsertionOffset::moveToEndOfParagraph, {0, 1, true}, {0, 5, false}},
        {"next", &RXInsertionOffset::moveToNextParagraph, {0, 3, false}, {1, 0, true}},
        {"next from the last", &RXInsertionOffset::moveToNextParagraph, {2, 1, false}, {2, 1, false}},
        {"previous", &RXInsertionOffset::moveToPreviousParagraph, {1, 0, true}, {0, 5, false}},
        {"previous from the first", &RXInsertionOffset::moveToPreviousParagraph, {0, 2, true}, {0, 2, true}},
    };
    for (const Case& c : cases) {
        RXInsertionOffset position(document.get(), c.from.paragraph, c.from.offset, c.from.bias);
        (position.*c.move)();
        expectStepPlace(position, c.expected, QString::fromLatin1(c.name));
    }
}

// Without paragraphs there is no end to go to, so even the out-of-range (3, 4, false) is kept
// rather than reset to the start.
TEST_F(RXInsertionOffsetSteppingTest, AnEmptyDocumentLeavesTheEndMoveAlone) {
    RXInsertionOffset position(document.get(), 3, 4, false);
    position.moveToEnd();
    expectStepPlace(position, {3, 4, false}, "no paragraphs");
    position.moveToNextParagraph();
    position.moveToPreviousParagraph();
    expectStepPlace(position, {3, 4, false}, "no paragraphs");
    EXPECT_FALSE(position.isEnd());
}

TEST_F(RXInsertionOffsetSteppingTest, DumpWritesNumbersAndBias) {
    EXPECT_EQ(RXInsertionOffset(document.get(), 3, 12, true).dump(), QStringLiteral("(3, 12, True)"));
    RXInsertionOffset unset(document.get());
    unset.clear();
    EXPECT_EQ(unset.dump(), QStringLiteral("(-1, -1, False)"));
}

// Line boundaries over "aaaa bbbb " and "cccc dddd", composed at a 100-point wrap width.
using RXInsertionOffsetLinesTest = ModelFixture;

// The 19 characters wrap after the tenth, so offset 10 is both the end of the first line and the
// start of the second: bias false means the former, true the latter. Offsets 0 and 19 touch one
// line only, so there the bias changes nothing.
TEST_F(RXInsertionOffsetLinesTest, LineBoundariesAreFoundWithTheBias) {
    auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("aaaa bbbb cccc dddd"), true, -1);
    run->setFontSize(10);
    auto paragraph = paragraphWith(0, {run});
    // The margin counts in units of 72 points: (468 - 100) / 72 is about 5.11, which leaves 100
    // points for text. It must be set before composeLines, or the lines would break at another
    // width.
    paragraph->setLeftMargin((468.0 - 100.0) / 72.0);
    paragraph->composeLines();
    ASSERT_EQ(paragraph->getLineCount(), 2);
    struct Case {
        qint64 offset;
        bool bias;
        bool between, atLineStart;
    };
    const Case cases[] = {
        {0, true, true, true},    {0, false, true, true},   {3, false, false, false},
        {10, false, true, false}, {10, true, true, true},   {12, true, false, false},
        {19, false, true, false}, {19, true, true, false},
    };
    for (const Case& c : cases) {
        const RXInsertionOffset at(document.get(), 0, c.offset, c.bias);
        // Starting from the opposite of the expected value makes the check fail if the call leaves
        // the flag unwritten, also when it returns false, as at offset 3.
        bool atLineStart = !c.atLineStart;
        EXPECT_EQ(at.isBetweenLines(atLineStart), c.between) << at.dump().toStdString();
        EXPECT_EQ(atLineStart, c.atLineStart) << at.dump().toStdString();
        EXPECT_EQ(at.isBetweenLines(), c.between);
    }
}

} // namespace
