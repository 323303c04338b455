/*
 * Checks how the document keeps its ordered list of paragraphs through adding, inserting, copying,
 * joining, deleting and clearing. A paragraph has a position in the list, a stored absolute index
 * and an id, and the tests pin down which operations bring the stored index back in line with the
 * position. Ids are looked up separately and stay with their paragraph. Several tests clear the
 * dirty marks just before the call they examine, so that the marks found afterwards come from that
 * call.
 */
#include "ParagraphsFixture.h"

#include "core/RuntimeException.h"

#include <algorithm>

namespace {

using RXDocumentParagraphListTest = ParagraphsFixture;

// Sorted because the tests care which paragraphs are dirty, not in what order the document reports
// them.
QList<qint64> dirtyIndexesInOrder(const RXDocument& document) {
    QList<qint64> keys = document.getDirtyIndexes();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Compares the index stored in each paragraph with its real position; the two drift apart when the
// list changes without renumbering.
void expectIndexesCurrent(const RXDocument& document) {
    for (qint64 k = 0; k < document.getParagraphCount(); ++k)
        EXPECT_EQ(document.getParagraph(k)->getAbsoluteIndex(), k);
}

TEST_F(RXDocumentParagraphListTest, StartsAndIdsCountOverTheList) {
    // Lengths 5, 0 and 3 give starts 0, 5 and 5 and a total of 8; the empty paragraph shares its
    // start with the one after it.
    addParagraphs({5, 0, 3});
    const qint64 thirdId = document->getParagraph(2)->getId();
    struct Case {
        qint64 index, start;
    };
    // An index below zero answers 0, and one past the end answers the total length, 8, instead of
    // failing.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 5}, Case{2, 5}, Case{3, 8}, Case{9, 8}})
        EXPECT_EQ(document->getParagraphStart(c.index), c.start) << c.index;
    EXPECT_EQ(document->findParagraphOffset(thirdId), 5);
    EXPECT_EQ(document->findParagraphIndex(thirdId), 2);
    EXPECT_EQ(document->getParagraphStart(document->getParagraph(1).get()), 5);

    // A clone gets an id of its own and is not in the list. Lookups by id answer -1 for it, but
    // the start asked for by pointer answers 8, the length of the whole list, so that result
    // cannot tell a stranger from the end.
    const auto stranger = document->getParagraph(0)->clone();
    EXPECT_EQ(document->findParagraphOffset(stranger->getId()), -1);
    EXPECT_EQ(document->findParagraphIndex(stranger->getId()), -1);
    EXPECT_EQ(document->getParagraphStart(stranger.get()), 8);
    EXPECT_THROW((void)document->getParagraphStart(nullptr), NilObjectException);

    EXPECT_EQ(document->getNextParagraph(1), document->getParagraph(2));
    EXPECT_EQ(document->getPreviousParagraph(1), document->getParagraph(0));
    EXPECT_EQ(document->getNextParagraph(2), nullptr);
    EXPECT_EQ(document->getPreviousParagraph(0), nullptr);
}

TEST_F(RXDocumentParagraphListTest, ANewParagraphAfterAnotherContinuesItsStyleAndAttributes) {
    addParagraphs({2, 2, 2});
    const auto first = document->getParagraph(0);
    first->setAlignment(2);
    first->setLeftMargin(0.5);
    first->setRightMargin(0.25);
    first->setBeforeSpace(0.1);
    first->setLineSpacing(1.5);

    const auto added = document->addNewParagraph(first.get());

    ASSERT_EQ(document->getParagraphCount(), 4);
    EXPECT_EQ(document->getParagraph(1), added);
    expectIndexesCurrent(*document);
    EXPECT_EQ(added->getAlignment(), 2);
    EXPECT_DOUBLE_EQ(added->getLeftMargin(), 0.5);
    EXPECT_DOUBLE_EQ(added->getRightMargin(), 0.25);
    EXPECT_DOUBLE_EQ(added->getBeforeParagraphSpace(), 0.1);
    EXPECT_DOUBLE_EQ(added->getLineSpacing(), 1.5);
    // A new paragraph has one item of length 0, so it is empty of text but not of items.
    EXPECT_EQ(added->getItemCount(), 1);
    EXPECT_EQ(added->getLength(), 0);
    EXPECT_TRUE(added->isDirty());
}

TEST_F(RXDocumentParagraphListTest, InsertingAtTheFrontRenumbersEverything) {
    addParagraphs({2, 3});
    const auto old = document->getParagraph(0);
    // Without a paragraph to follow, the new one goes to the front and the others move up by one.
    const auto front = document->insertNewParagraph();
    ASSERT_EQ(document->getParagraphCount(), 3);
    EXPECT_EQ(document->getParagraph(0), front);
    EXPECT_EQ(document->getParagraph(1), old);
    EXPECT_EQ(front->getLength(), 0);
    expectIndexesCurrent(*document);
}

TEST_F(RXDocumentParagraphListTest, TheFirstParagraphNeverStartsAPage) {
    addParagraphs({2, 3});
    // Cleared first, so the check that follows can prove that a list needing no change is left
    // unmarked.
    document->clearDirtyParagraphs();
    document->checkFirstParagraph();
    EXPECT_EQ(document->getParagraphCount(), 2);
    EXPECT_FALSE(document->hasDirtyParagraphs());

    const auto breaking = document->getParagraph(0);
    breaking->setPageBreak(true);
    document->checkFirstParagraph();
    // The paragraph keeps its page break; an empty one without a break is put in front of it,
    // which turns two paragraphs into three.
    ASSERT_EQ(document->getParagraphCount(), 3);
    EXPECT_FALSE(document->getParagraph(0)->getPageBreak());
    EXPECT_EQ(document->getParagraph(0)->getLength(), 0);
    EXPECT_EQ(document->getParagraph(1), breaking);
    EXPECT_TRUE(breaking->getPageBreak());
    expectIndexesCurrent(*document);
    // All three are dirty: the first is new and the other two have moved, from 0 to 1 and from 1
    // to 2.
    EXPECT_EQ(dirtyIndexesInOrder(*document), (QList<qint64>{0, 1, 2}));
}

TEST_F(RXDocumentParagraphListTest, CombiningJoinsTheNextParagraphIntoThisOne) {
    addParagraphs({2, 2, 1});
    const auto first = document->getParagraph(0);
    first->setAlignment(3);
    first->setLeftMargin(0.5);
    // Differs from the 3 set on the first paragraph, so the result shows whose attributes survive
    // the join.
    document->getParagraph(1)->setAlignment(2);
    const auto last = document->getParagraph(2);

    document->combineParagraphs(0);

    ASSERT_EQ(document->getParagraphCount(), 2);
    EXPECT_EQ(first->getLength(), 4);
    EXPECT_EQ(first->getAlignment(), 3);
    EXPECT_DOUBLE_EQ(first->getLeftMargin(), 0.5);
    EXPECT_EQ(document->getParagraph(1), last);
    expectIndexesCurrent(*document);
    // The items taken over must name their new owner, or they would still point to the paragraph
    // that left the list.
    for (qint64 i = 0; i < first->getItemCount(); ++i)
        EXPECT_EQ(first->getItem(i)->getParagraph(), first.get());

    // Two paragraphs remain, so 1 is the last and has none after it, while 2 and -1 lie outside
    // the list; all three calls leave the count alone.
    for (qint64 index : {1, 2, -1}) {
        document->combineParagraphs(index);
        EXPECT_EQ(document->getParagraphCount(), 2) << index;
    }
}

TEST_F(RXDocumentParagraphListTest, DeletingByIdRenumbersAndIdsAreNotReused) {
    addParagraphs({1, 2, 3});
    const qint64 middleId = document->getParagraph(1)->getId();
    document->deleteParagraph(middleId);
    ASSERT_EQ(document->getParagraphCount(), 2);
    EXPECT_EQ(document->getParagraph(1)->getLength(), 3);
    expectIndexesCurrent(*document);

    // The id is already gone, and deleting it again is quietly ignored, unlike removal by a bad
    // index, which throws.
    document->deleteParagraph(middleId);
    EXPECT_EQ(document->getParagraphCount(), 2);
    EXPECT_NE(document->addNewParagraph()->getId(), middleId);
}

TEST_F(RXDocumentParagraphListTest, RemovingLeavesTheNumberingToTheCaller) {
    addParagraphs({1, 2, 3});
    const auto removed = document->getParagraph(0);
    document->removeParagraph(0);
    ASSERT_EQ(document->getParagraphCount(), 2);
    EXPECT_EQ(removed->getItemCount(), 0);
    // The paragraph now at position 0 still says 1: removeParagraph does not renumber, so a caller
    // must do it before relying on absolute indexes.
    EXPECT_EQ(document->getParagraph(0)->getAbsoluteIndex(), 1);
    EXPECT_THROW(document->removeParagraph(2), OutOfBoundsException);
    EXPECT_THROW(document->removeParagraph(-1), OutOfBoundsException);
}

TEST_F(RXDocumentParagraphListTest, InsertingACopyRenumbersAndMarksIt) {
    addParagraphs({1, 2, 3});
    const auto source = document->getParagraph(2);
    document->clearDirtyParagraphs();
    // The source stands at 2 and the copy goes in at 1, so this also covers a source that is
    // itself pushed along by the insertion.
    const auto copy = document->insertParagraph(source.get(), 1);
    ASSERT_EQ(document->getParagraphCount(), 4);
    EXPECT_EQ(document->getParagraph(1), copy);
    EXPECT_NE(copy, source);
    EXPECT_NE(copy->getId(), source->getId());
    EXPECT_EQ(copy->getLength(), 3);
    // The items are copied as well, so an edit to one paragraph's items does not reach the
    // other's.
    EXPECT_NE(copy->getItem(0), source->getItem(0));
    EXPECT_EQ(copy->parentControl, &control);
    expectIndexesCurrent(*document);
    EXPECT_TRUE(dirtyIndexesInOrder(*document).contains(1));

    // A position far past the end is accepted, and the numbering stays unbroken.
    document->insertParagraph(source.get(), 99);
    EXPECT_EQ(document->getParagraphCount(), 5);
    expectIndexesCurrent(*document);
    EXPECT_THROW(document->insertParagraph(nullptr, 0), NilObjectException);
}

TEST_F(RXDocumentParagraphListTest, AClearedListAnswersEmpty) {
    addParagraphs({1, 2});
    const auto held = document->getParagraph(1);
    document->clearParagraphs();
    EXPECT_EQ(document->getParagraphCount(), 0);
    // Clearing empties the paragraphs too, even one that is still held from outside.
    EXPECT_EQ(held->getItemCount(), 0);
    EXPECT_EQ(document->getParagraph(0), nullptr);
    EXPECT_EQ(document->getParagraphStart(qint64(3)), 0);
    // An empty list has no first paragraph to check, and none may be created for it.
    document->checkFirstParagraph();
    EXPECT_EQ(document->getParagraphCount(), 0);
}

} // namespace
