/*
 * Checks how the document stores, orders, measures and clears its selection, and what it tells the
 * host while doing so. Tests build paragraphs of given lengths, select by offsets, then read the
 * range back through selectionEndsOf and compare the control's counters before and after. Caret
 * and selection are separate state: selecting leaves the caret where it is, while setAnchor and
 * updateSelectionAndAnchor tie the two together. Two further fixtures cover a picture in resize
 * mode, which acts as the selection, and the mapping of a selection to composed lines.
 */
#include "ModelFixture.h"
#include "ParagraphsFixture.h"
#include "ResizableDocument.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXStyleRun.h"

namespace {

// Two pairs of paragraph and offset. The test of selection lines reuses it with line indexes in
// the offset fields.
struct SelectionEnds {
    qint64 startParagraph, startOffset, endParagraph, endOffset;
    bool operator==(const SelectionEnds&) const = default;
};

// RXInsertionOffset takes a pointer to a non-const document, hence the casts. getSelectionRange
// fills both objects, and the calls here are made while something is selected.
SelectionEnds selectionEndsOf(const RXDocument& document) {
    RXInsertionOffset start(const_cast<RXDocument*>(&document));
    RXInsertionOffset end(const_cast<RXDocument*>(&document));
    document.getSelectionRange(start, end);
    return {start.paragraph, start.offset, end.paragraph, end.offset};
}

using RXDocumentSelectionTest = ParagraphsFixture;

TEST_F(RXDocumentSelectionTest, ASegmentIsOrderedWhereARangeIsRefused) {
    addParagraphs({3, 4, 6});
    RXInsertionOffset late(document.get(), 2, 5, false);
    RXInsertionOffset early(document.get(), 1, 0, false);
    // The ends are in reverse order, (2, 5) before (1, 0). setSelectionRange does not swap them
    // and selects nothing, whereas selectSegment below puts them in order.
    document->setSelectionRange(&late, &early);
    EXPECT_FALSE(document->isSelected());

    document->selectSegment(&late, &early);
    EXPECT_TRUE(document->isSelected());
    EXPECT_EQ(selectionEndsOf(*document), (SelectionEnds{1, 0, 2, 5}));
    // It was built with false at offset 0. selectSegment works on the object it is handed, so the
    // caller sees the change.
    EXPECT_TRUE(early.bias); // the caller's start got its bias fitted
    // All four characters of paragraph 1 and the first five of paragraph 2. The break between them
    // adds nothing.
    EXPECT_EQ(document->getSelectionLength(), 4 + 5);

    // Missing or unset ends, or inhibited selections, change and tell nothing.
    const int told = control.selectionChanges;
    // A new offset has to be cleared explicitly to count as unset.
    RXInsertionOffset unset(document.get());
    unset.clear();
    document->selectSegment(nullptr, &early);
    document->selectSegment(&unset, &early);
    // From here on the flag alone holds back two calls that would otherwise replace the range. The
    // earlier selection stays in force.
    control.inhibitSelections = true;
    document->selectSegment(0, 0, 0, 1);
    document->selectAll();
    EXPECT_EQ(control.selectionChanges, told);
    EXPECT_EQ(selectionEndsOf(*document), (SelectionEnds{1, 0, 2, 5}));
}

TEST_F(RXDocumentSelectionTest, LengthsCountEmptyParagraphsAndFittedBiases) {
    addParagraphs({3, 0, 5});
    struct Case {
        qint64 sp, so, ep, eo;
        qint64 length;
    };
    // A paragraph with text adds its selected characters and an empty one adds 1. From (0, 2) to
    // (2, 1) that is "c", the empty paragraph and one character of the last, so 3. Equal ends give
    // 0 in a paragraph with text but 1 in an empty one.
    const Case cases[] = {
        {0, 0, 1, 0, 4},  // "abc" and the empty paragraph
        {0, 1, 0, 3, 2},  {0, 3, 0, 3, 0}, {0, 0, 0, 0, 0}, // equal ends in a paragraph with text
        {1, 0, 1, 0, 1},  // exactly the empty paragraph
        {0, 2, 2, 1, 1 + 1 + 1}, {0, 0, 2, 5, 3 + 1 + 5},
    };
    for (const Case& c : cases) {
        document->selectSegment(c.sp, c.so, c.ep, c.eo);
        EXPECT_EQ(document->getSelectionLength(), c.length) << c.sp << "," << c.so << " to " << c.ep << "," << c.eo;
    }
    document->deselectAll();
    EXPECT_EQ(document->getSelectionLength(), 0);
}

TEST_F(RXDocumentSelectionTest, BothEndsOfTheRangeAreSelected) {
    addParagraphs({3, 4, 6});
    // Without a selection no position counts as selected, so this is asked before anything is
    // selected.
    RXInsertionOffset probe(document.get(), 1, 2, true);
    EXPECT_FALSE(document->isPositionSelected(probe));
    document->selectSegment(0, 2, 1, 3);
    struct Case {
        qint64 paragraph, offset;
        bool selected;
    };
    for (const Case c : {Case{0, 1, false}, Case{0, 2, true}, Case{0, 3, true}, Case{1, 0, true}, Case{1, 3, true},
                         Case{1, 4, false}, Case{2, 0, false}}) {
        // The bias must not matter: both values give the same answer, at the ends of the range as
        // well.
        for (bool bias : {false, true}) {
            const RXInsertionOffset at(document.get(), c.paragraph, c.offset, bias);
            EXPECT_EQ(document->isPositionSelected(at), c.selected) << at.dump().toStdString();
        }
    }
}

TEST_F(RXDocumentSelectionTest, SelectAllCoversTheDocumentAndLeavesTheCaret) {
    addParagraphs({4, 0, 7});
    RXInsertionPoint& caret = document->getInsertionPoint();
    caret.setInsertionPoint(1, 0, true, true);
    // The caret is switched on first so that the check below can see selectAll switch it off.
    caret.setCaretState(true);
    const int told = control.selectionChanges;
    // The range runs from (0, 0) to the last paragraph's length, 7, and is stored with a single
    // message to the host. The caret stays in paragraph 1.
    document->selectAll();
    EXPECT_EQ(selectionEndsOf(*document), (SelectionEnds{0, 0, 2, 7}));
    EXPECT_EQ(control.selectionChanges, told + 1);
    EXPECT_EQ(caret.io.paragraph, 1);
    EXPECT_FALSE(caret.getCaretState());
    EXPECT_EQ(document->getSelectionLength(), 4 + 1 + 7);
}

TEST_F(RXDocumentSelectionTest, TheHostHearsOfEveryStoreAndClearing) {
    addParagraphs({4, 5});
    RXInsertionPoint& caret = document->getInsertionPoint();
    caret.setInsertionPoint(1, 2, true, false);
    // Placing the caret may itself have been recorded, so the list is emptied to leave just what
    // the steps cause.
    control.insertionPointChanges.clear();
    struct Step {
        const char* name;
        std::function<void()> act;
        int told;
    };
    // The steps build on each other, so their order matters. Replacing a selection counts twice,
    // once for clearing the old range and once for storing the new one, and reselect does the same
    // with an unchanged range. Clearing or reselecting nothing is silent.
    const Step steps[] = {
        {"deselect without a selection", [&] { document->deselectAll(); }, 0},
        {"a first segment", [&] { document->selectSegment(0, 1, 0, 3); }, 1},
        {"a segment over another", [&] { document->selectSegment(0, 2, 1, 1); }, 2},
        {"reselect", [&] { document->reselect(); }, 2},
        {"deselect", [&] { document->deselectAll(); }, 1},
        {"reselect without a selection", [&] { document->reselect(); }, 0},
    };
    for (const Step& step : steps) {
        const int before = control.selectionChanges;
        step.act();
        EXPECT_EQ(control.selectionChanges - before, step.told) << step.name;
    }
    // The caret never moved.
    EXPECT_TRUE(control.insertionPointChanges.isEmpty());
    EXPECT_EQ(caret.io.paragraph, 1);
    EXPECT_EQ(caret.io.offset, 2);
}

TEST_F(RXDocumentSelectionTest, TheAnchorFollowsTheCaretAgainstTheStart) {
    addParagraphs({6});
    RXInsertionPoint& caret = document->getInsertionPoint();
    // With nothing selected there is no side to take, so the anchor stays None.
    document->setAnchor();
    EXPECT_EQ(document->getAnchor(), RXDocument::AnchorTag::None);
    document->selectSegment(0, 2, 0, 4);
    struct Case {
        qint64 caretOffset;
        RXDocument::AnchorTag anchor;
    };
    // Only the start is compared. A caret at or before it, such as 2 or 0 for the range 2 to 4,
    // gives Left. One behind it gives Right, even at 6, beyond the end.
    for (const Case c : {Case{2, RXDocument::AnchorTag::Left}, Case{0, RXDocument::AnchorTag::Left},
                         Case{3, RXDocument::AnchorTag::Right}, Case{6, RXDocument::AnchorTag::Right}}) {
        caret.setInsertionPoint(0, c.caretOffset, false, false);
        document->setAnchor();
        EXPECT_EQ(document->getAnchor(), c.anchor) << c.caretOffset;
    }
}

TEST_F(RXDocumentSelectionTest, UpdatingTheSelectionPutsTheCaretAtTheAnchoredEnd) {
    addParagraphs({6, 3});
    RXInsertionPoint& caret = document->getInsertionPoint();
    RXInsertionOffset start(document.get(), 0, 1, false);
    RXInsertionOffset end(document.get(), 1, 2, false);
    // Anchor None: the start.
    document->updateSelectionAndAnchor(true, &start, &end);
    EXPECT_EQ(selectionEndsOf(*document), (SelectionEnds{0, 1, 1, 2}));
    EXPECT_EQ(caret.io.paragraph, 0);
    EXPECT_EQ(caret.io.offset, 1);
    // Anchor Right: the end.
    document->setAnchor();
    // The setAnchor call above saw the caret on the start of the range. Moving it behind the start
    // makes the next call choose Right.
    caret.setInsertionPoint(1, 1, false, false);
    document->setAnchor();
    ASSERT_EQ(document->getAnchor(), RXDocument::AnchorTag::Right);
    // The caret goes from (1, 1) to the end of the range, (1, 2), because the anchor set before
    // this call decides which end it takes.
    document->updateSelectionAndAnchor(true, &start, &end);
    EXPECT_EQ(caret.io.paragraph, 1);
    EXPECT_EQ(caret.io.offset, 2);
    // Without select: nothing selected and no anchor.
    document->updateSelectionAndAnchor(false, &start, &end);
    EXPECT_FALSE(document->isSelected());
    EXPECT_EQ(document->getAnchor(), RXDocument::AnchorTag::None);
}

TEST_F(RXDocumentSelectionTest, SelectedParagraphsRunFromStartToEndOrAreTheCaretsOwn) {
    addParagraphs({1, 2, 3, 4, 5, 6});
    document->getInsertionPoint().setInsertionPoint(3, 1, false, false);
    // Turns the paragraphs into their indexes, so that a failed comparison shows numbers rather
    // than pointers.
    auto indexesOf = [](const std::vector<std::shared_ptr<RXParagraph>>& list) {
        std::vector<qint64> out;
        for (const auto& paragraph : list)
            out.push_back(paragraph->getAbsoluteIndex());
        return out;
    };
    EXPECT_EQ(indexesOf(document->getSelectedParagraphs()), (std::vector<qint64>{3}));
    // No paragraph has the index -1, so a result that was not filled in would show.
    qint64 first = -1;
    qint64 last = -1;
    document->getSelectedParagraphIndexes(first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(qint64(3), qint64(3)));

    // The end lies at the start of paragraph 4, and none of its characters is selected. The
    // paragraph is counted all the same, in the list, in the indexes and in the dirty marks.
    document->selectSegment(2, 1, 4, 0);
    EXPECT_EQ(indexesOf(document->getSelectedParagraphs()), (std::vector<qint64>{2, 3, 4}));
    document->getSelectedParagraphIndexes(first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(qint64(2), qint64(4)));

    // Marks left from building the document would otherwise mix with those under test.
    document->clearDirtyParagraphs();
    document->markDirtySelectedParagraphs();
    QList<qint64> dirty = document->getDirtyIndexes();
    // The comparison is about which paragraphs are marked, not the order in which they are listed.
    std::sort(dirty.begin(), dirty.end());
    EXPECT_EQ(dirty, (QList<qint64>{2, 3, 4}));
}

// A picture in resize mode is the selection.
class RXDocumentSelectionResizeTest : public ModelFixture {
protected:
    // The control gets a plain pointer to the document, while the member keeps ownership of it.
    RXDocumentSelectionResizeTest() {
        control.allowPictures = true;
        resizable = std::make_unique<ResizableDocument>(&control);
        control.doc = resizable.get();
    }
    std::unique_ptr<ResizableDocument> resizable;
};

TEST_F(RXDocumentSelectionResizeTest, APictureInResizeModeIsAOneCharacterSelection) {
    auto paragraph = resizable->addNewParagraph();
    auto picture = std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(8, 8), true, false);
    // Emptied so that the three objects added next are the paragraph's only items: "ab" at offsets
    // 0 and 1, the picture at 2, "cd" at 3 and 4.
    paragraph->items.clear();
    paragraph->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1));
    paragraph->addObjectFast(picture);
    paragraph->addObjectFast(std::make_shared<RXStyleRun>(&control, QStringLiteral("cd"), true, -1));
    paragraph->makeDirty();
    paragraph->updatePositions(true);
    // The offset 2 is the picture's own, so the range reported is 2 to 3, although no segment was
    // selected.
    resizable->enterResizeMode(picture, paragraph, 2);

    EXPECT_EQ(selectionEndsOf(*resizable), (SelectionEnds{0, 2, 0, 3}));
    EXPECT_EQ(resizable->getSelectionLength(), 1);
    EXPECT_TRUE(resizable->isPositionSelected(RXInsertionOffset(resizable.get(), 0, 3, false)));
    // Clearing the selection does not end resize mode, so the picture still counts as selected.
    // selectAll does end it and then covers all five positions, 2 + 1 + 2.
    resizable->deselectAll();
    EXPECT_TRUE(resizable->isSelected());
    resizable->selectAll();
    EXPECT_FALSE(resizable->isInResizeMode());
    EXPECT_EQ(selectionEndsOf(*resizable), (SelectionEnds{0, 0, 0, 5}));
}

// "abcd efgh ij" and "klmn opqr st" in lines of five 10-point characters.
class RXDocumentSelectionLinesTest : public ModelFixture {
protected:
    // The margin leaves 50 points for text, which is five characters of 10. Each of the four
    // paragraphs holds the same text and breaks into three lines that start at offsets 0, 5 and
    // 10.
    RXDocumentSelectionLinesTest() {
        for (qint64 i = 0; i < 4; ++i) {
            auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("abcd efgh ij"), true, -1);
            run->setFontSize(10);
            auto paragraph = paragraphWith(i, {run});
            paragraph->setLeftMargin((468.0 - 50.0) / 72.0);
            paragraph->composeLines();
        }
    }
    // The -9s are no possible line or paragraph, so a value that findSelectionLines left alone
    // would stand out.
    SelectionEnds lines() const {
        SelectionEnds out{-9, -9, -9, -9};
        document->findSelectionLines(out.startParagraph, out.startOffset, out.endParagraph, out.endOffset);
        return out;
    }
};

TEST_F(RXDocumentSelectionLinesTest, TheLinesOfTheSelectionOrOfTheCaret) {
    document->getInsertionPoint().setInsertionPoint(2, 5, false, true);
    EXPECT_EQ(lines(), (SelectionEnds{2, 1, 2, 1}));
    document->getInsertionPoint().setInsertionPoint(2, 5, false, false);
    EXPECT_EQ(lines(), (SelectionEnds{2, 0, 2, 0}));

    struct Case {
        qint64 sp, so, ep, eo;
        SelectionEnds expected;
    };
    const Case cases[] = {
        {0, 6, 2, 7, {0, 1, 2, 1}},
        {1, 2, 3, 0, {1, 0, 2, 2}}, // ending at a paragraph's start: the last line before
        {0, 0, 0, 0, {0, 2, 0, 0}}, // no line shows a selected part: the start takes the last line
        {0, 11, 1, 11, {0, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        document->selectSegment(c.sp, c.so, c.ep, c.eo);
        EXPECT_EQ(lines(), c.expected) << c.sp << "," << c.so << " to " << c.ep << "," << c.eo;
    }
}

} // namespace
