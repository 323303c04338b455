/*
 * Checks how a paragraph's composed lines are divided into page parts, and how parts, paragraph
 * and pages stay in step. Most tests start from one composed three-line paragraph, ask it which
 * lines fit a height, and store the answer as a part. A part holds a line range and a page number
 * but takes its height from the paragraph's lines, so the lines are composed first. Later tests
 * put parts on document pages and follow a removal from either side.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

// A paragraph's lines spread over page parts, under the fixed metrics: a run of size s
// has characters s wide and lines s high.
class RXParagraphPartsTest : public ModelFixture {
protected:
    // "aaaa bbbb cccc" in `size`-point characters, broken five characters a line, with no
    // space before or after unless given.
    std::shared_ptr<RXParagraph> threeLines(int size, double before = 0.0, double after = 0.0) {
        auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("aaaa bbbb cccc"), true, -1);
        run->setFontSize(size);
        auto paragraph = paragraphWith(0, {run});
        // Margins are in inches and the text area is 468 points wide, so five characters fit: at
        // size 12 the margin leaves 60 points. The 14 characters then break into lines of 5, 5 and
        // 4, blanks included.
        paragraph->setLeftMargin((468.0 - 5.0 * size) / 72.0);
        paragraph->setBeforeSpace(before);
        paragraph->setAfterSpace(after);
        paragraph->composeLines();
        return paragraph;
    }
    static std::pair<qint64, qint64> linesOf(const RXParagraphProxy& proxy) {
        qint64 first = -1;
        qint64 last = -1;
        proxy.getStartAndEndLines(first, last);
        return {first, last};
    }
};

TEST_F(RXParagraphPartsTest, LinesAreFoundByIndexAndSummed) {
    auto paragraph = threeLines(12);
    ASSERT_EQ(paragraph->getLineCount(), 3);
    EXPECT_EQ(paragraph->getLine(-1), nullptr);
    EXPECT_EQ(paragraph->getLine(3), nullptr);
    EXPECT_EQ(paragraph->getLineLength(0, -1), 0);
    EXPECT_EQ(paragraph->getLineLength(0, 1), 10);
    EXPECT_EQ(paragraph->getLineLength(1, 2), 9);
}

TEST_F(RXParagraphPartsTest, PositionsCountFromEachItemsStart) {
    auto first = std::make_shared<RXStyleRun>(&control, QStringLiteral("abc"), true, -1);
    auto empty = std::make_shared<RXStyleRun>(&control, QString(), true, -1);
    auto second = std::make_shared<RXStyleRun>(&control, QStringLiteral("de"), true, -1);
    auto paragraph = paragraphWith(0, {first, empty, second});
    paragraph->updatePositions(true);
    // Positions start at 1 and run on across items: "abc" holds 1 to 3 and "de" 4 to 5, so
    // character 1 of item 2 is at 4.
    EXPECT_EQ(paragraph->getPosition(0, 2), 2);
    EXPECT_EQ(paragraph->getPosition(2, 1), 4);
    // An empty run takes up no position, so its end lies one before its start.
    EXPECT_EQ(empty->getStartPosition(), 4);
    EXPECT_EQ(empty->getEndPosition(), 3);
    EXPECT_THROW((void)paragraph->getPosition(3, 1), OutOfBoundsException);
    EXPECT_THROW((void)paragraph->getPosition(-1, 1), OutOfBoundsException);
}

TEST_F(RXParagraphPartsTest, ALineFitsOnlyWhileTheTotalStaysBelowTheHeight) {
    auto paragraph = threeLines(12);
    struct Case {
        qint64 height;
        bool fits;
        qint64 first, last;
    };
    const Case cases[] = {
        {24, true, 0, 0},  // 12 + 12 reaches 24: the first line alone
        {25, true, 0, 1},  // 24 stays below 25
        {37, true, 0, 2},  // every line
        {12, false, 0, 2}, // not even the first line
        {5, false, 0, 2},
    };
    for (const Case& c : cases) {
        qint64 first = -1;
        qint64 last = -1;
        // A refusal still writes 0 and 2, the whole paragraph, so only the return value tells
        // whether the lines fit. The limit is strict: 36 points of lines need a height of 37.
        EXPECT_EQ(paragraph->getProxyLines(c.height, first, last, true), c.fits) << c.height;
        EXPECT_EQ(first, c.first) << c.height;
        EXPECT_EQ(last, c.last) << c.height;
        EXPECT_EQ(paragraph->getProxyItemCount(), 0);
    }
}

TEST_F(RXParagraphPartsTest, PartsFollowEachOtherUntilEveryLineIsPlaced) {
    auto paragraph = threeLines(12, 0.0, 1.0 / 6.0); // 12 points after the last line
    qint64 first = -1;
    qint64 last = -1;
    ASSERT_TRUE(paragraph->getProxyLines(20, first, last, true));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(qint64(0), qint64(0)));
    // The stored part is what moves the search on: with false as its last argument, the next call
    // begins after the lines already placed.
    paragraph->addPartialProxy(0, first, last, 0.0);

    // The last line counts its space after: 12 + 24 reaches 36.
    ASSERT_TRUE(paragraph->getProxyLines(36, first, last, false));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(qint64(1), qint64(1)));
    paragraph->addPartialProxy(1, first, last, 0.0);
    ASSERT_TRUE(paragraph->getProxyLines(36, first, last, false));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(qint64(2), qint64(2)));
    paragraph->addPartialProxy(2, first, last, 0.0);
    // No line is left, so even a large height is refused, and the start comes back as the line
    // count.
    EXPECT_FALSE(paragraph->getProxyLines(1000, first, last, false));
    EXPECT_EQ(first, 3);

    // Starting over drops the parts and begins at line 0.
    ASSERT_TRUE(paragraph->getProxyLines(1000, first, last, true));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(qint64(0), qint64(2)));
    EXPECT_EQ(paragraph->getProxyItemCount(), 0);
}

TEST_F(RXParagraphPartsTest, PartsAreFoundByIdFirstLineAndPage) {
    auto paragraph = threeLines(12);
    paragraph->addPartialProxy(0, 0, 1, 0.0);
    paragraph->addPartialProxy(1, 2, 2, 0.0);
    const auto first = paragraph->getProxyItem(0);
    const auto second = paragraph->getProxyItem(1);

    EXPECT_EQ(paragraph->getProxyById(second->getProxyId()), second);
    EXPECT_EQ(paragraph->getProxyById(-5), nullptr);
    EXPECT_TRUE(paragraph->hasLineId(paragraph->getLine(0)->getId()));
    EXPECT_TRUE(paragraph->hasLineId(paragraph->getLine(2)->getId()));
    EXPECT_FALSE(paragraph->hasLineId(paragraph->getLine(1)->getId())); // inside a part
    EXPECT_TRUE(paragraph->hasPageProxy(1));
    EXPECT_FALSE(paragraph->hasPageProxy(2));

    paragraph->removeProxy(-5);
    EXPECT_EQ(paragraph->getProxyItemCount(), 2);
    paragraph->removeProxy(first->getProxyId());
    ASSERT_EQ(paragraph->getProxyItemCount(), 1);
    EXPECT_EQ(paragraph->getProxyItem(0), second);
}

TEST_F(RXParagraphPartsTest, RemovingByASharedIdTakesOnlyTheFirst) {
    auto paragraph = threeLines(12);
    paragraph->addPartialProxy(0, 0, 0, 0.0);
    // Pushes the same part in a second time, so two entries share one id; the removal stops at the
    // first match and leaves the other.
    paragraph->proxies.push_back(paragraph->getProxyItem(0));
    paragraph->removeProxy(paragraph->getProxyItem(0)->getProxyId());
    EXPECT_EQ(paragraph->getProxyItemCount(), 1);
}

TEST_F(RXParagraphPartsTest, AFreePartHoldsTheLinesThatFitAtTheDisplayScale) {
    auto paragraph = threeLines(12, 0.25); // 18 points before
    EXPECT_EQ(paragraph->getProxy(0, 100, false, 0.0), nullptr); // no parts yet
    paragraph->addFullProxy(0, 0.0);

    struct Case {
        double scale;
        qint64 firstLine, height;
        bool withBefore;
        qint64 last; // -1: none
    };
    // Line heights are multiplied by the display scale before they are compared: at scale 2 each
    // line is 24 high, so 48 holds one line and 49 holds two. A start line past the end gives no
    // part.
    const Case cases[] = {
        {1.0, 0, 12, false, 0}, // the first line fits at exactly its height
        {1.0, 0, 24, false, 0}, // a following one must stay below
        {1.0, 0, 25, false, 1},
        {1.0, 0, 29, true, -1}, // 12 + 18 before does not fit 29
        {1.0, 0, 30, true, 0},
        {1.0, 1, 11, false, -1},
        {1.0, 1, 100, false, 2},
        {2.0, 0, 48, false, 0},
        {2.0, 0, 49, false, 1},
        {1.0, 0, 0, false, -1},
        {1.0, 7, 100, false, -1},
    };
    for (const Case& c : cases) {
        control.displayScale = c.scale;
        const auto proxy = paragraph->getProxy(c.firstLine, c.height, c.withBefore, 4.5);
        if (c.last < 0) {
            EXPECT_EQ(proxy, nullptr) << c.height;
            continue;
        }
        ASSERT_NE(proxy, nullptr) << c.height;
        EXPECT_EQ(linesOf(*proxy), std::make_pair(c.firstLine, c.last)) << c.height;
        EXPECT_EQ(proxy->getPage(), 0);
        EXPECT_EQ(proxy->getComposePosition(), 4.5);
        // The part handed back is not added to the paragraph, whose only part is still the full
        // one added above.
        EXPECT_EQ(paragraph->getProxyItemCount(), 1);
    }
}

TEST_F(RXParagraphPartsTest, APartsHeightIsFlooredAndAtScaleOneKeptFromTheFirstCall) {
    auto paragraph = threeLines(12, 0.25, 0.125); // 18 before, 9 after
    RXParagraphProxy whole(&control, paragraph.get(), 0, 0, 2, 0.0);
    RXParagraphProxy top(&control, paragraph.get(), 0, 0, 1, 0.0);
    // At scale 1 the first result is stored in the part, so the argument for the space before
    // matters only on that call: the false below still returns 63.
    EXPECT_EQ(whole.getHeight(true, 1.0), 18.0 + 36.0 + 9.0);
    EXPECT_EQ(whole.getHeight(false, 1.0), 18.0 + 36.0 + 9.0); // the first call's value stays
    EXPECT_EQ(top.getHeight(false, 1.0), 24.0);                // no space after without the last line
    // Other scales are worked out afresh, whatever was stored at scale 1: 42 × 1.5 gives 63, and
    // 24 × 1.5 gives 36 without the space before.
    EXPECT_EQ(top.getHeight(true, 1.5), std::floor((18.0 + 24.0) * 1.5));
    EXPECT_EQ(top.getHeight(false, 1.5), 36.0);

    // Changed lines show at other scales only.
    paragraph->setAfterSpace(1.0);
    paragraph->makeDirty();
    paragraph->composeLines();
    EXPECT_EQ(whole.getHeight(false, 1.0), 18.0 + 36.0 + 9.0);
    EXPECT_EQ(whole.getHeight(false, 0.5), std::floor((36.0 + 72.0) * 0.5));
    // Flooring is applied once, to the scaled sum: 108 × 1.3 = 140.4 gives 140, while flooring
    // each length first, 3 × 15 + 93, would give 138.
    EXPECT_EQ(RXParagraphProxy(&control, paragraph.get(), 0, 0, 2, 0.0).getHeight(false, 1.3),
              std::floor((36.0 + 72.0) * 1.3));
}

TEST_F(RXParagraphPartsTest, APartReadsItsTopTruncatedAndItsParagraphsId) {
    auto paragraph = threeLines(12);
    RXParagraphProxy proxy(&control, paragraph.get(), 0, 0, 2, 0.0);
    struct Case {
        double y;
        qint64 start;
    };
    // The top is cut towards zero, not floored: -3.7 gives -3, where flooring would give -4.
    for (const Case c : {Case{12.9, 12}, Case{-0.5, 0}, Case{-3.7, -3}, Case{40.0, 40}}) {
        proxy.setYPosition(c.y);
        EXPECT_EQ(proxy.getParagraphStart(), c.start) << c.y;
    }
    EXPECT_EQ(proxy.getParentId(), paragraph->getId());
    // Clearing lets go of the paragraph, and the calls that need it then throw instead of
    // returning a default.
    proxy.clear();
    EXPECT_THROW((void)proxy.getParentId(), NilObjectException);
    EXPECT_THROW((void)proxy.getHeight(false, 2.0), NilObjectException);
}

TEST_F(RXParagraphPartsTest, ClearingAPartTakesItOffItsPageToo) {
    auto paragraph = threeLines(12);
    document->addNewPage(0, false);
    const auto page = document->addNewPage(1, false);
    ASSERT_EQ(page->getAbsolutePage(), 1);
    paragraph->addPartialProxy(0, 0, 0, 0.0);
    const auto proxy = paragraph->getProxyItem(0);
    // Joining a page overwrites the page number the part was made with, here 0 with 1. Clearing
    // the part relies on that number to find the page.
    page->addParagraph(proxy);
    EXPECT_EQ(proxy->getPage(), 1);
    ASSERT_EQ(page->getParagraphCount(), 1);

    proxy->clear();
    EXPECT_EQ(page->getParagraphCount(), 0);
    EXPECT_EQ(paragraph->getProxyItemCount(), 0);
    EXPECT_EQ(proxy->getParent(), nullptr);

    // A page that no longer exists is skipped.
    paragraph->addPartialProxy(5, 0, 0, 0.0);
    const auto stray = paragraph->getProxyItem(0);
    stray->clear();
    EXPECT_EQ(paragraph->getProxyItemCount(), 0);
    EXPECT_EQ(stray->getParent(), nullptr);
}

TEST_F(RXParagraphPartsTest, PagesAreReusedByIndexOrAppended) {
    EXPECT_EQ(document->getNumberOfPages(), 0);
    EXPECT_EQ(document->getPage(0), nullptr);
    for (int i = 0; i < 5; ++i)
        document->addNewPage(i, false);
    ASSERT_EQ(document->getNumberOfPages(), 5);

    auto paragraph = threeLines(12);
    const auto second = document->getPage(2);
    // Given a paragraph instead of a part, the page makes a part of all its lines, 0 to 2,
    // numbered with the page's own index.
    second->addParagraph(paragraph.get(), 3.0);
    ASSERT_EQ(second->getParagraphCount(), 1);
    EXPECT_EQ(second->getParagraph(0)->getPage(), 2);
    EXPECT_EQ(second->getParagraph(0)->getLineEnd(), 2);
    EXPECT_EQ(second->getParagraph(1), nullptr);
    EXPECT_EQ(second->getParagraph(-1), nullptr);

    EXPECT_EQ(document->addNewPage(2, true), second);
    EXPECT_EQ(second->getParagraphCount(), 0);
    // Index 7 lies past the five pages, so a page is appended and numbered by its real place, 5.
    // Index 2 above existed, so that page came back emptied.
    const auto appended = document->addNewPage(7, true);
    EXPECT_EQ(appended->getAbsolutePage(), 5);
    EXPECT_EQ(document->getNumberOfPages(), 6);
    EXPECT_EQ(document->getPage(6), nullptr);
    document->clearPages();
    EXPECT_EQ(document->getNumberOfPages(), 0);
}

TEST_F(RXParagraphPartsTest, APageRemovesPartsByIndexOrFirstId) {
    auto paragraph = threeLines(12);
    const auto page = document->addNewPage(0, false);
    paragraph->addPartialProxy(0, 0, 0, 0.0);
    paragraph->addPartialProxy(0, 1, 2, 0.0);
    page->addParagraph(paragraph->getProxyItem(0));
    page->addParagraph(paragraph->getProxyItem(1));
    page->addParagraph(paragraph->getProxyItem(1));

    page->removeProxy(paragraph->getProxyItem(1)->getProxyId());
    ASSERT_EQ(page->getParagraphCount(), 2);
    page->removeProxy(-1);
    EXPECT_EQ(page->getParagraphCount(), 2);

    const auto removed = page->getParagraph(0);
    // Removing by index also clears the part: it loses its paragraph, and the paragraph's list
    // goes from two parts to one. Removing by id above left that list alone.
    page->removeParagraph(0);
    EXPECT_EQ(page->getParagraphCount(), 1);
    EXPECT_EQ(removed->getParent(), nullptr);
    EXPECT_EQ(paragraph->getProxyItemCount(), 1);
    page->removeParagraph(4);
    EXPECT_EQ(page->getParagraphCount(), 1);
}

TEST_F(RXParagraphPartsTest, PageGeometryFollowsTheViewAndResolution) {
    EXPECT_EQ(document->getPageWidthLength(), 8.5 * 72.0);
    EXPECT_EQ(document->getLeftMarginWidth(), 72.0);
    document->setRightMargin(0.5);
    EXPECT_EQ(document->getRightMarginWidth(), 36.0);

    control.mode = 0; // page view
    EXPECT_EQ(document->getPageHeightLength(), 792);
    EXPECT_EQ(document->getPageTop(0, 1.0), 0);
    // The page height is scaled but the gap of 10 between pages is not: at 0.5 one step is 396 +
    // 10 = 406.
    EXPECT_EQ(document->getPageTop(2, 1.0), 2 * (792 + 10));
    EXPECT_EQ(document->getPageTop(3, 0.5), 3 * (396 + 10));
    // The result is cut to a whole number: 1053.36 + 10 gives 1063.
    EXPECT_EQ(document->getPageTop(1, 1.33), qint64(792 * 1.33 + 10));

    control.mode = 1; // normal view: the single page's height
    EXPECT_EQ(document->getPageHeightLength(), 0);
    document->setNormalViewLength(2.01);
    // 2.01 inches are 144.72 points, cut to 144.
    EXPECT_EQ(document->getPageHeightLength(), 144);
}
