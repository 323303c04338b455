/*
 * These tests lay out paragraphs of known line counts and heights, run one document-wide
 * operation, and check which paragraphs are dirty or what the pages still hold. Composition has to
 * come first, since it creates the pages and parts that the operations work on. The control's mode
 * decides the layout: 0 spreads paragraphs over several pages, while 1 keeps them on a single page
 * that remembers the band last drawn. The display position and height set on the control determine
 * what counts as in view.
 */
#include "PagesFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXStyleRun.h"

#include <algorithm>
#include <vector>

// Passes over the whole document: marking the paragraphs in view, clearing the spelling
// marks, merging runs, and letting go of pages and parts.
class RXDocumentPassesTest : public PagesFixture {
protected:
    // Ten paragraphs of 54 twelve-point lines: each fills one page exactly, so paragraph k
    // is page k.
    void tenPages() {
        // 54 lines of 12 make 648, the full text height of a page; one more line would run over
        // and break the match between paragraph and page numbers.
        for (qint64 i = 0; i < 10; ++i)
            linesAt(i, 54, 12);
        composeAll();
        ASSERT_EQ(document->getNumberOfPages(), 10);
    }
    std::vector<qint64> dirty() const {
        const QList<qint64> keys = document->getDirtyIndexes();
        std::vector<qint64> out(keys.begin(), keys.end());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Both ends are included, so range(2, 5) gives 2, 3, 4, 5.
    static std::vector<qint64> range(qint64 first, qint64 last) {
        std::vector<qint64> out;
        for (qint64 i = first; i <= last; ++i)
            out.push_back(i);
        return out;
    }
};

TEST_F(RXDocumentPassesTest, ThePagesInViewAndTheirNeighboursHaveTheirParagraphsMarked) {
    tenPages();
    // Pages begin every 802 pixels (792 of paper, 10 between).
    struct Case {
        const char* name;
        // Zero or negative: how far the document is scrolled up, so -2406 puts the top of page 3
        // (3 * 802) at the top of the display.
        qint64 displayPosition;
        qint64 displayHeight;
        qint64 before;
        qint64 after;
        std::vector<qint64> expected;
    };
    // In the first case the view runs from 2406 to 3306 and page 4 starts at 3208, so pages 3 and
    // 4 show and one more on each side gives 2 to 5. In the last, 7218 is 9 * 802: only page 9
    // shows, page 8 is added before it, and the three asked for after it don't exist.
    const Case cases[] = {
        {"pages 3 and 4 in view, one page around", -2406, 900, 1, 1, range(2, 5)},
        {"pages 0 and 1 in view, more around than there are", 0, 900, 5, 20, range(0, 9)},
        {"page 3 alone, nothing around", -2406, 100, 0, 0, {3}},
        {"the display reaching past the last page", -7218, 2000, 1, 3, {8, 9}},
    };
    for (const Case& c : cases) {
        // Marks add up from case to case unless they are cleared here.
        document->clearDirtyParagraphs();
        control.yDisplayPosition = c.displayPosition;
        control.displayHeight = c.displayHeight;
        document->markAllVisibleParagraphsDirty(c.before, c.after);
        EXPECT_EQ(dirty(), c.expected) << c.name;
    }
}

TEST_F(RXDocumentPassesTest, OutsidePageViewTheBandLastDrawnHasItsParagraphsMarked) {
    control.mode = 1;
    // A hundred lines of 10 are 1000 high, five times the display, so a band drawn 500 down leaves
    // paragraphs out on both sides.
    for (qint64 i = 0; i < 100; ++i)
        linesAt(i, 1, 10);
    composeAll();
    control.displayHeight = 200;
    document->adjustClippingPage();
    document->draw(0, -500, 200);
    const auto page = document->getPage(0);
    // If the band began at paragraph 0, marking from the top of the document would look the same.
    ASSERT_GT(page->getStartParagraphNormalMode(), 0);
    // The pages around count only in page view.
    document->markAllVisibleParagraphsDirty(5, 5);
    EXPECT_EQ(dirty(), range(page->getStartParagraphNormalMode(), page->getEndParagraphNormalMode()));

    // The band is kept by the page, so with no page left there is nothing to read it from, and the
    // call throws.
    document->clearPages();
    EXPECT_THROW(document->markAllVisibleParagraphsDirty(0, 0), NilObjectException);
}

TEST_F(RXDocumentPassesTest, SpellingMarksAreClearedAndRunsMergedInEveryParagraph) {
    for (qint64 i = 0; i < 3; ++i) {
        const auto paragraph =
            paragraphWith(i, {std::make_shared<RXStyleRun>(&control, QStringLiteral("hello world"), true, -1)});
        paragraph->changeMisspelledWord(1, 5, true);
        // Marking a word must have split the run, or the merge below would have nothing to do.
        ASSERT_GT(paragraph->getItemCount(), 1);
    }
    // Composing leaves the paragraphs clean, so the marks checked next come from clearing the
    // spelling.
    document->compose();

    document->clearMisspelledIndicators();
    EXPECT_EQ(dirty(), range(0, 2));
    for (qint64 i = 0; i < 3; ++i) {
        const auto paragraph = document->getParagraph(i);
        for (qint64 j = 0; j < paragraph->getItemCount(); ++j)
            EXPECT_FALSE(static_cast<RXStyleRun&>(*paragraph->getItem(j)).misspelled) << i << " " << j;
    }

    // The pieces no longer differ in their spelling mark, so they can join into one run again with
    // the text unchanged.
    document->optimizeAllParagraphs();
    for (qint64 i = 0; i < 3; ++i) {
        ASSERT_EQ(document->getParagraph(i)->getItemCount(), 1) << i;
        EXPECT_EQ(document->getParagraph(i)->getText(false), QStringLiteral("hello world"));
    }
}

TEST_F(RXDocumentPassesTest, ClearingThePagesEmptiesEachBeforeDroppingIt) {
    tenPages();
    // These shared pointers keep the pages alive after the document drops them, so their contents
    // can still be checked.
    std::vector<std::shared_ptr<RXPage>> held;
    for (qint64 i = 0; i < document->getNumberOfPages(); ++i)
        held.push_back(document->getPage(i));
    document->clearPages();
    EXPECT_EQ(document->getNumberOfPages(), 0);
    for (const auto& page : held)
        EXPECT_EQ(page->getParagraphCount(), 0) << page->getAbsolutePage();
}

TEST_F(RXDocumentPassesTest, ClearingTheParagraphsPartsLeavesEveryPageWithoutThem) {
    for (const qint64 mode : {0, 1}) {
        SCOPED_TRACE(mode);
        document->clearParagraphs();
        control.mode = mode;
        // 30 paragraphs of 10 lines at 12 come to 3600, well over one page's 648 in page view.
        for (qint64 i = 0; i < 30; ++i)
            linesAt(i, 10, 12);
        composeAll();
        const qint64 pageCount = document->getNumberOfPages();
        if (mode == 0)
            ASSERT_GT(pageCount, 1);
        else
            ASSERT_EQ(pageCount, 1);

        document->clearParagraphProxies();
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            EXPECT_EQ(document->getParagraph(i)->getProxyItemCount(), 0) << i;
        // The pages themselves stay; only their contents go.
        ASSERT_EQ(document->getNumberOfPages(), pageCount);
        for (qint64 i = 0; i < pageCount; ++i)
            EXPECT_EQ(document->getPage(i)->getParagraphCount(), 0) << i;
        // Parts are taken off one at a time again afterwards.
        composeAll();
        const qint64 onFirstPage = document->getPage(0)->getParagraphCount();
        // Paragraph 0 is 120 high and fits on the first page as one part, so removing its parts
        // lowers that page's count by exactly one.
        document->getParagraph(0)->clearProxies(-1);
        EXPECT_EQ(document->getPage(0)->getParagraphCount(), onFirstPage - 1);
    }
}
