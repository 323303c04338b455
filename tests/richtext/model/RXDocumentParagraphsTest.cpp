/*
 * These tests drive a document whose paragraphs the fixture supplies and check what its list
 * operations leave behind. Changes show up in two places: the set of dirty paragraph indexes, read
 * back sorted, and the control's count of selection changes. The tests clear the dirty marks
 * before a step whose own marks matter, because earlier steps may have left some. Selections are
 * set either from two position objects or from four numbers, and the two ways treat out-of-order
 * ends differently. The tab stop test also compares object addresses to tell a rebuilt list from
 * one that was kept.
 */
#include "ParagraphsFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXTabStop.h"

#include <algorithm>

namespace {

using RXDocumentParagraphsTest = ParagraphsFixture;

// Sorts a copy, so comparisons don't depend on the order in which the document hands out its dirty
// indexes.
QList<qint64> sortedDirtyIndexes(const RXDocument& document) {
    QList<qint64> keys = document.getDirtyIndexes();
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST_F(RXDocumentParagraphsTest, DefaultTabStopsRunAtTheIntervalAndAreRebuiltOnlyWhenNeeded) {
    addParagraphs({1, 2});
    document->clearDirtyParagraphs();

    document->addDefaultTabStops(1, 0.5);

    const auto& stops = document->getDefaultTabStops();
    // 200 stops at 0.5 apart put the first at 0.5 and the last at 200 * 0.5 = 100.0; there is no
    // stop at 0.
    ASSERT_EQ(stops.size(), 200u);
    EXPECT_EQ(stops.front()->getTabStop(), 0.5);
    EXPECT_EQ(stops.back()->getTabStop(), 100.0);
    for (const auto& stop : stops) {
        EXPECT_TRUE(stop->isDefault());
        EXPECT_EQ(stop->getTabType(), 1);
    }
    // Building the stops marks both paragraphs.
    EXPECT_EQ(sortedDirtyIndexes(*document), (QList<qint64>{0, 1}));

    // Exactly 200 stops do not count as built: the list is made again.
    const RXTabStop* firstBefore = stops.front().get();
    document->clearDirtyParagraphs();
    document->addDefaultTabStops(1, 0.5);
    EXPECT_NE(document->getDefaultTabStops().front().get(), firstBefore);
    EXPECT_TRUE(document->hasDirtyParagraphs());

    // A narrow interval needs more than 200 stops; asked again, it is left alone.
    document->addDefaultTabStops(1, 0.04);
    ASSERT_EQ(document->getDefaultTabStops().size(), 217u);
    const RXTabStop* narrowFirst = document->getDefaultTabStops().front().get();
    document->clearDirtyParagraphs();
    // The type differs from the last call (3 instead of 1), yet the existing stops stay: the same
    // first object, and no paragraph marked.
    document->addDefaultTabStops(3, 0.04);
    EXPECT_EQ(document->getDefaultTabStops().front().get(), narrowFirst);
    EXPECT_FALSE(document->hasDirtyParagraphs());
}

TEST_F(RXDocumentParagraphsTest, TheDirtySetTakesOnlyIndexesOfTheList) {
    addParagraphs({1, 1, 1, 1, 1});
    document->clearDirtyParagraphs();
    EXPECT_FALSE(document->hasDirtyParagraphs());

    // With five paragraphs the valid indexes are 0 to 4, so these two lie just outside either end
    // and are ignored without an error.
    document->setDirtyParagraph(-1);
    document->setDirtyParagraph(5);
    EXPECT_FALSE(document->hasDirtyParagraphs());

    // Marking 3 twice leaves a single entry, so the result is {0, 3}.
    document->setDirtyParagraph(3);
    document->setDirtyParagraph(3);
    document->setDirtyParagraph(0);
    EXPECT_EQ(sortedDirtyIndexes(*document), (QList<qint64>{0, 3}));

    document->setCleanParagraph(3);
    // Index 4 was not dirty; cleaning it changes nothing, and only 0 remains.
    document->setCleanParagraph(4);
    EXPECT_EQ(sortedDirtyIndexes(*document), (QList<qint64>{0}));

    document->markAllParagraphsDirty();
    EXPECT_EQ(sortedDirtyIndexes(*document), (QList<qint64>{0, 1, 2, 3, 4}));
    // The paragraph's own flag must agree with the document's set.
    EXPECT_TRUE(document->getParagraph(4)->dirty);
}

TEST_F(RXDocumentParagraphsTest, MarkingAllParagraphsMarksEachOnceAndLeavesThePages) {
    addParagraphs({1, 1, 1});
    // Index 2 is marked beforehand to show that marking everything does not enter it a second
    // time.
    document->setDirtyParagraph(2);
    document->markAllParagraphsDirty();
    EXPECT_EQ(sortedDirtyIndexes(*document), (QList<qint64>{0, 1, 2}));
    EXPECT_FALSE(document->areAllPagesDirty());
    document->markAllPagesDirty();
    EXPECT_TRUE(document->areAllPagesDirty());
}

TEST_F(RXDocumentParagraphsTest, AnOrderedPairIsStoredAsCopiesWithFittedBiases) {
    addParagraphs({3, 0, 4});
    // Both biases are passed in the opposite of their stored form: the start goes in false and
    // comes out true, the end goes in true and comes out false.
    RXInsertionOffset start(document.get(), 0, 0, false);
    RXInsertionOffset end(document.get(), 2, 4, true);

    document->setSelectionRange(&start, &end);
    start.offset = 2; // the caller's object stays the caller's
    end.paragraph = 1;

    EXPECT_TRUE(document->isSelected());
    EXPECT_EQ(control.selectionChanges, 1);
    RXInsertionOffset s(document.get());
    RXInsertionOffset e(document.get());
    document->getSelectionRange(s, e);
    EXPECT_EQ(s.paragraph, 0);
    EXPECT_EQ(s.offset, 0);
    EXPECT_TRUE(s.bias);
    EXPECT_EQ(e.paragraph, 2);
    EXPECT_EQ(e.offset, 4);
    EXPECT_FALSE(e.bias);

    // What is handed out is a copy too.
    s.offset = 3;
    RXInsertionOffset again(document.get());
    document->getSelectionRange(again, e);
    EXPECT_EQ(again.offset, 0);
}

TEST_F(RXDocumentParagraphsTest, AReversedOrMissingPairClearsTheSelection) {
    addParagraphs({6, 6, 6});
    const RXInsertionOffset a(document.get(), 1, 0, true);
    const RXInsertionOffset b(document.get(), 2, 5, false);
    document->setSelectionRange(&a, &b);
    ASSERT_TRUE(document->isSelected());

    // The start (2, 5) now lies behind the end (1, 0). The ends are not swapped; the selection is
    // dropped.
    document->setSelectionRange(&b, &a);
    EXPECT_FALSE(document->isSelected());

    document->setSelectionRange(&a, &b);
    document->setSelectionRange(&a, nullptr);
    EXPECT_FALSE(document->isSelected());
    document->setSelectionRange(&a, &b);
    document->setSelectionRange();
    EXPECT_FALSE(document->isSelected());
    // Six calls were made, three that select and three that clear, and each one told the control.
    EXPECT_EQ(control.selectionChanges, 6);
}

TEST_F(RXDocumentParagraphsTest, AnEqualPairIsASelection) {
    addParagraphs({3, 0});
    const RXInsertionOffset here(document.get(), 0, 3, true);
    document->setSelectionRange(&here, &here);
    EXPECT_TRUE(document->isSelected());

    // In an empty paragraph the fitted biases tell the two ends apart.
    const RXInsertionOffset empty(document.get(), 1, 0, false);
    document->setSelectionRange(&empty, &empty);
    RXInsertionOffset s(document.get());
    RXInsertionOffset e(document.get());
    document->getSelectionRange(s, e);
    EXPECT_TRUE(s.bias);
    EXPECT_FALSE(e.bias);
}

TEST_F(RXDocumentParagraphsTest, TheFourNumberRangeIsClampedButNotOrdered) {
    addParagraphs({4, 0, 7});
    document->setSelectionRange(0, 0, 2, 7);
    RXInsertionOffset s(document.get());
    RXInsertionOffset e(document.get());
    document->getSelectionRange(s, e);
    EXPECT_EQ(s.paragraph, 0);
    EXPECT_EQ(s.offset, 0);
    EXPECT_TRUE(s.bias);
    EXPECT_EQ(e.paragraph, 2);
    EXPECT_EQ(e.offset, 7);
    EXPECT_FALSE(e.bias);

    // Paragraph 9 becomes the last, 2, and offset 50 its length, 7; offset -4 becomes 0 in
    // paragraph 1. The start now lies behind the end, and unlike a reversed pair of position
    // objects this still counts as a selection.
    document->setSelectionRange(9, 50, 1, -4);
    document->getSelectionRange(s, e);
    EXPECT_EQ(s.paragraph, 2);
    EXPECT_EQ(s.offset, 7);
    EXPECT_EQ(e.paragraph, 1);
    EXPECT_EQ(e.offset, 0);
    EXPECT_TRUE(document->isSelected());
    EXPECT_EQ(control.selectionChanges, 2);
}

TEST_F(RXDocumentParagraphsTest, RestartingTheDataPassWithoutATimerDoesNothing) {
    addParagraphs({2});
    // With the marks cleared first, a pass that ran anyway and marked the paragraph would be
    // noticed.
    document->clearDirtyParagraphs();
    document->restartUpdateData();
    EXPECT_FALSE(document->hasDirtyParagraphs());
}

TEST_F(RXDocumentParagraphsTest, NewParagraphsAreAppendedOrPlacedAfterAnotherAndRenumbered) {
    const auto first = document->addNewParagraph();
    const auto last = document->addNewParagraph();
    ASSERT_EQ(document->getParagraphCount(), 2);
    EXPECT_EQ(first->getAbsoluteIndex(), 0);
    EXPECT_EQ(last->getAbsoluteIndex(), 1);

    // Passing a paragraph places the new one directly behind it: the middle one takes index 1 and
    // the last moves from 1 to 2. Without an argument it would go to the end.
    const auto middle = document->addNewParagraph(first.get());

    ASSERT_EQ(document->getParagraphCount(), 3);
    EXPECT_EQ(document->getParagraph(1), middle);
    EXPECT_EQ(middle->getAbsoluteIndex(), 1);
    EXPECT_EQ(last->getAbsoluteIndex(), 2);
    EXPECT_EQ(document->getParagraph(2), last);
    EXPECT_EQ(document->getNextAbsoluteIndex(), 3);
    // Indexes outside the list give null instead of throwing.
    EXPECT_EQ(document->getParagraph(-1), nullptr);
    EXPECT_EQ(document->getParagraph(3), nullptr);
    EXPECT_TRUE(middle->dirty);
    EXPECT_EQ(middle->parentControl, &control);
    // The new paragraph marks its own index, and the key of the dirty one it moved follows it.
    EXPECT_EQ(sortedDirtyIndexes(*document), (QList<qint64>{0, 1, 2}));
}

} // namespace
