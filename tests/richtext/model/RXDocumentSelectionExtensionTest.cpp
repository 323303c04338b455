/*
 * Drives addToSelection on small documents and compares the resulting range, anchor and caret with
 * expected states. setTexts builds and composes the paragraphs, setInsertionPoint places the
 * caret, the counts are applied one call at a time, and state() gathers what the document then
 * reports. The selection and its anchor live in the document and carry over from call to call, so
 * a test that starts afresh on the same document drops them first. The last test calls
 * addToSelectionCheck directly, to see when a range becomes a caret.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXStyleRun.h"

// Shift+Left and Shift+Right (addToSelection with -1 and +1) over composed text in
// 10-point characters.
class RXDocumentSelectionExtensionTest : public ModelFixture {
protected:
    using Anchor = RXDocument::AnchorTag;
    // The defaulted comparison covers all seven fields, so one EXPECT_EQ checks range, anchor and
    // caret together. In the expected values below, Left goes with a caret at the start of the
    // range and Right with one at its end.
    struct State {
        qint64 startParagraph, startOffset, endParagraph, endOffset; // -1s without a selection
        Anchor anchor;
        qint64 caretParagraph, caretOffset;
        bool operator==(const State&) const = default;
    };

    // An empty string still gives its paragraph a run, one without characters. Composing comes
    // last, once all paragraphs are in place.
    void setTexts(const QStringList& texts) {
        document->clearParagraphs();
        for (qint64 i = 0; i < texts.size(); ++i) {
            auto run = std::make_shared<RXStyleRun>(&control, texts[i], true, -1);
            run->setFontSize(10);
            paragraphWith(i, {run});
        }
        document->compose();
    }
    // The ends are read only while something is selected and otherwise keep their -1s. The caret
    // is read in both cases, since it has a place without a selection too.
    State state() const {
        State out{-1, -1, -1, -1, document->getAnchor(), 0, 0};
        if (document->isSelected()) {
            RXInsertionOffset start(document.get());
            RXInsertionOffset end(document.get());
            document->getSelectionRange(start, end);
            out.startParagraph = start.paragraph;
            out.startOffset = start.offset;
            out.endParagraph = end.paragraph;
            out.endOffset = end.offset;
        }
        const RXInsertionOffset caret = document->getInsertionOffset();
        out.caretParagraph = caret.paragraph;
        out.caretOffset = caret.offset;
        return out;
    }
    // Each count is a call of its own, so {1, -1} selects a character and then gives it up, which
    // is not the same as one call with 0.
    void keys(std::initializer_list<qint64> counts) {
        for (qint64 count : counts)
            document->addToSelection(count);
    }
};

TEST_F(RXDocumentSelectionExtensionTest, TheAnchoredEndStaysAndTheOtherMoves) {
    struct Case {
        const char* name;
        qint64 caret;
        std::vector<qint64> counts;
        State expected;
    };
    // In "the start passes the end", the caret at 3 and -1 select 2 to 3 with the start moving.
    // Then +3 takes that start from 2 to 5, beyond the fixed 3, so the range is 3 to 5 and the
    // anchor turns to Right. In the "far" case the move stops at offset 0.
    const Case cases[] = {
        {"left", 2, {-1}, {0, 1, 0, 2, Anchor::Left, 0, 1}},
        {"left then right", 2, {-1, 1}, {-1, -1, -1, -1, Anchor::None, 0, 2}},
        {"right", 2, {1}, {0, 2, 0, 3, Anchor::Right, 0, 3}},
        {"right then left", 2, {1, -1}, {-1, -1, -1, -1, Anchor::None, 0, 2}},
        {"the start passes the end", 3, {-1, 3}, {0, 3, 0, 5, Anchor::Right, 0, 5}},
        {"the end passes the start", 2, {1, -3}, {0, 0, 0, 2, Anchor::Left, 0, 0}},
        {"growing", 3, {1, 1, 1}, {0, 3, 0, 6, Anchor::Right, 0, 6}},
        {"at the start", 0, {-1}, {-1, -1, -1, -1, Anchor::None, 0, 0}},
        {"at the end", 6, {1}, {-1, -1, -1, -1, Anchor::None, 0, 6}},
        {"far", 3, {-1000000000}, {0, 0, 0, 3, Anchor::Left, 0, 0}},
    };
    for (const Case& c : cases) {
        setTexts({QStringLiteral("abcdef")});
        // The cases share one document. A range left by the previous case would be extended in
        // place of starting a new one at the caret.
        document->updateSelectionAndAnchor(false, nullptr, nullptr);
        document->getInsertionPoint().setInsertionPoint(0, c.caret, true, c.caret == 0);
        for (qint64 count : c.counts)
            document->addToSelection(count);
        EXPECT_EQ(state(), c.expected) << c.name;
    }
}

TEST_F(RXDocumentSelectionExtensionTest, TheCaretsColumnFollowsAndACountOfZeroChangesNothing) {
    setTexts({QStringLiteral("abcdef")});
    document->getInsertionPoint().setInsertionPoint(0, 2, true, false);
    keys({1});
    // The caret stands behind three characters of 10 points each: 3 * 10 = 30.
    EXPECT_EQ(document->getInsertionPoint().caretOffset, 30.0);
    const State before = state();
    // No caret position in "abcdef" has this column, as they are multiples of 10. If a count of
    // zero placed the caret again, 77 would be overwritten.
    document->getInsertionPoint().caretOffset = 77.0;
    keys({0});
    EXPECT_EQ(state(), before);
    EXPECT_EQ(document->getInsertionPoint().caretOffset, 77.0);
}

TEST_F(RXDocumentSelectionExtensionTest, ParagraphEndsAndEmptyParagraphsAreSteppedOver) {
    setTexts({QStringLiteral("abc"), QString(), QStringLiteral("def")});
    // From an empty paragraph's start, one step covers exactly that paragraph.
    document->getInsertionPoint().setInsertionPoint(1, 0, true, true);
    keys({1});
    EXPECT_EQ(state(), (State{1, 0, 1, 0, Anchor::Right, 1, 0}));
    // Start and end are equal here, yet the length is 1, because an empty paragraph counts as one.
    EXPECT_EQ(document->getSelectionLength(), 1);

    // Onward, a step onto a paragraph's start takes its first character too.
    keys({1});
    EXPECT_EQ(state(), (State{1, 0, 2, 1, Anchor::Right, 2, 1}));

    // Backwards from the start of "def": the end of the paragraph before the empty one.
    document->updateSelectionAndAnchor(false, nullptr, nullptr);
    document->getInsertionPoint().setInsertionPoint(2, 0, true, true);
    keys({-1});
    // The end stays at (2, 0), and the start and the caret are now in the empty paragraph at (1,
    // 0).
    EXPECT_EQ(state(), (State{1, 0, 2, 0, Anchor::Left, 1, 0}));
}

TEST_F(RXDocumentSelectionExtensionTest, AStepPassesASurrogatePairWhole) {
    // Offsets count UTF-16 units: "a" is unit 0, the pair is units 1 and 2, and "b" is unit 3. One
    // step from 1 therefore has to reach 3, as 2 would cut the pair in half.
    setTexts({QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b")});
    document->getInsertionPoint().setInsertionPoint(0, 1, true, false);
    keys({1});
    EXPECT_EQ(state(), (State{0, 1, 0, 3, Anchor::Right, 0, 3}));
    keys({-1});
    EXPECT_EQ(state(), (State{-1, -1, -1, -1, Anchor::None, 0, 1}));
}

TEST_F(RXDocumentSelectionExtensionTest, ARangeStoredWithoutAnAnchorIsOnlySelectedAgain) {
    setTexts({QStringLiteral("abcd"), QStringLiteral("ef")});
    document->getInsertionPoint().setInsertionPoint(1, 1, true, false);
    // selectAll stores the range and leaves the anchor at None, so the next step has no moving
    // end. The count is then without effect on the range, and the caret goes from (1, 1) to the
    // start of the selection.
    document->selectAll();
    keys({1});
    EXPECT_EQ(state(), (State{0, 0, 1, 2, Anchor::None, 0, 0}));
}

TEST_F(RXDocumentSelectionExtensionTest, AnEmptyRangeCollapsesToACaret) {
    setTexts({QStringLiteral("abcd efgh")});
    document->selectSegment(0, 1, 0, 3);
    // The result tells whether a range is left: true for 1 to 3, and false below, where both ends
    // are 2.
    EXPECT_TRUE(document->addToSelectionCheck(0, 1, 0, 3, 5.0));
    EXPECT_TRUE(document->isSelected());
    struct Case {
        double caretX;
        bool bias;
    };
    // The caret's bias comes from the column passed in: 0.0 gives true and 12.0 gives false, at
    // the same offset 2.
    for (const Case c : {Case{0.0, true}, Case{12.0, false}}) {
        // The previous pass ended without a selection, so each pass needs a range to collapse.
        document->selectSegment(0, 1, 0, 3);
        EXPECT_FALSE(document->addToSelectionCheck(0, 2, 0, 2, c.caretX));
        EXPECT_FALSE(document->isSelected());
        EXPECT_EQ(document->getAnchor(), Anchor::None);
        EXPECT_EQ(document->getInsertionOffset().offset, 2);
        EXPECT_EQ(document->getInsertionOffset().bias, c.bias);
    }
}
