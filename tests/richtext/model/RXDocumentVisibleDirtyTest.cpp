#include "PagesFixture.h"

#include <algorithm>

// Marking the paragraphs of the pages in view and their neighbours.
class RXDocumentVisibleDirtyTest : public PagesFixture {
protected:
    // Ten pages of one paragraph each: a page holds one 14-point line between its margins,
    // and with the 10 pixels between pages each takes 174 pixels at scale 1.
    void tenPages() {
        document->setPageHeight((144.0 + 20.0) / 72.0);
        for (qint64 i = 0; i < 10; ++i)
            linesAt(i, 1);
        composeAll();
        ASSERT_EQ(document->getNumberOfPages(), 10);
        ASSERT_FALSE(document->hasDirtyParagraphs());
    }

    QList<qint64> dirty() const {
        QList<qint64> indexes = document->getDirtyIndexes();
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
};

TEST_F(RXDocumentVisibleDirtyTest, PagesInViewAreWidenedWithinTheDocument) {
    tenPages();
    const struct {
        qint64 y;
        qint64 before;
        qint64 after;
        QList<qint64> marked;
    } cases[] = {
        {-3 * 174, 1, 1, {2, 3, 4, 5}},
        {-3 * 174, 0, 0, {3, 4}},
        {0, 5, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-9 * 174, 1, 3, {8, 9}},
    };
    control.displayHeight = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        document->clearDirtyParagraphs();
        control.yDisplayPosition = c.y;
        document->markAllVisibleParagraphsDirty(c.before, c.after);
        EXPECT_EQ(dirty(), c.marked);
    }
}

TEST_F(RXDocumentVisibleDirtyTest, OutsidePageViewTheBandLastDrawnIsMarked) {
    control.mode = 1;
    for (qint64 i = 0; i < 3; ++i)
        linesAt(i, 1);
    composeAll();
    document->draw(0, 0, control.displayHeight);
    document->clearDirtyParagraphs();
    document->markAllVisibleParagraphsDirty(0, 0);
    EXPECT_EQ(dirty(), (QList<qint64>{0, 1, 2}));
}
