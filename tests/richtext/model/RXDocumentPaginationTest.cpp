/*
 * Checks page geometry and the spreading of paragraphs over pages, both from scratch and after
 * edits. The fixture's linesAt builds a paragraph with a given number of lines at a given size,
 * composing places it, and layout() reports for each page its parts as paragraph, first line and
 * last line. compose() handles what is marked dirty while composeAll() serves as the full
 * reference, and several tests demand that both agree. Lengths are inches in the document and
 * points in the layout, 72 to the inch; with margins of one inch a letter page has 648 points for
 * text.
 */
#include "PagesFixture.h"

#include "richtext/model/RXLine.h"

#include <QImage>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

// Page geometry and composition in page view.
class RXDocumentPaginationTest : public PagesFixture {
protected:
    // Every paragraph's lines as (start, length).
    using Lines = std::vector<std::vector<std::pair<qint64, qint64>>>;
    // Layout knows only line numbers. Start and length also catch a line that breaks at another
    // character while the number of lines stays the same.
    Lines lines() const {
        Lines out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            const auto paragraph = document->getParagraph(i);
            std::vector<std::pair<qint64, qint64>> own;
            for (qint64 l = 0; l < paragraph->getLineCount(); ++l)
                own.emplace_back(paragraph->getLine(l)->getParagraphOffset(), paragraph->getLine(l)->getLength());
            out.push_back(own);
        }
        return out;
    }
};

TEST_F(RXDocumentPaginationTest, ANewDocumentHasTheLetterPagesGeometry) {
    // The paper less an inch on each side: 8.5 - 2 = 6.5 and 11 - 2 = 9.
    EXPECT_EQ(document->getMarginWidth(), 6.5);
    EXPECT_EQ(document->getMarginHeight(), 9.0);
    // A whole number of inches with the fraction dropped: 6.5 gives 6 here, and 8.5 - 1.2 = 7.3
    // gives 7 at the end of the test.
    EXPECT_EQ(document->getDocumentWidth(), 6);
    EXPECT_EQ(document->getPageWidthLength(), 612.0);
    EXPECT_EQ(document->getPageHeightLength(), 792);
    EXPECT_EQ(document->getTopMarginWidth(), 72.0);
    EXPECT_EQ(document->getBottomMarginWidth(), 72.0);
    EXPECT_EQ(document->getPageTop(0, 0.5), 0);
    // Pages are 792 + 10 points apart, and the gap of 10 does not scale: 2 * 802 = 1604 at zoom 1,
    // but 396 + 10 = 406 at zoom 0.5.
    EXPECT_EQ(document->getPageTop(2, 1.0), 1604);
    EXPECT_EQ(document->getPageTop(1, 0.5), 406);

    // Doubling the resolution doubles the page's lengths, while the margin widths stay in points.
    control.resolution = 144.0;
    EXPECT_EQ(document->getPageWidthLength(), 1224.0);
    EXPECT_EQ(document->getPageHeightLength(), 1584);
    EXPECT_EQ(document->getTopMarginWidth(), 72.0);

    // In this mode the height comes from the composed content and not from the paper.
    control.mode = 1;
    EXPECT_EQ(document->getPageHeightLength(), 0); // nothing composed yet

    document->setLeftMargin(0.6);
    document->setRightMargin(0.6);
    EXPECT_EQ(document->getDocumentWidth(), 7);
}

TEST_F(RXDocumentPaginationTest, OnlyTheMarginSettersMarkParagraphsAndOnlyThePaperRefitsTheClippingPage) {
    linesAt(0, 1);
    linesAt(1, 1);
    document->compose();
    ASSERT_FALSE(document->hasDirtyParagraphs());

    // These two change the margin values without marking paragraphs; a caller that wants the text
    // laid out again has to see to that.
    document->setLeftMargin(0.75);
    // The order of DisplayMargins is top, bottom, left, right, while the four-argument setMargins
    // below takes left, right, top, bottom.
    document->setDisplayMargins(RXUtilities::DisplayMargins{1.0, 1.0, 0.75, 0.75});
    EXPECT_FALSE(document->hasDirtyParagraphs());
    const auto margins = document->getDisplayMargins();
    EXPECT_EQ(std::make_tuple(margins.top, margins.bottom, margins.left, margins.right),
              std::make_tuple(1.0, 1.0, 0.75, 0.75));

    document->setMargins(0.75, 0.5, 1.25, 1.5);
    EXPECT_EQ(document->getDirtyIndexes().size(), 2);
    EXPECT_EQ(std::make_tuple(document->getLeftMargin(), document->getRightMargin(), document->getTopMargin(),
                              document->getBottomMargin()),
              std::make_tuple(0.75, 0.5, 1.25, 1.5));
    // Emptied so that the next count comes from the second setMargins alone.
    document->clearDirtyParagraphs();
    document->setMargins(RXUtilities::DisplayMargins{1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(document->getDirtyIndexes().size(), 2);
    EXPECT_EQ(document->getRightMargin(), 4.0);

    document->adjustClippingPage();
    // The existing picture is refitted by the setter itself: 5 by 4 inches at 72 gives 360 by 288.
    // DocumentMargins then does the same with 2 by 3 inches.
    document->setPageSize(5.0, 4.0);
    EXPECT_EQ(document->getClippingPage()->size(), QSize(360, 288));
    document->setDocumentMargins(RXUtilities::DocumentMargins{2.0, 3.0});
    EXPECT_EQ(document->getClippingPage()->size(), QSize(144, 216));
    EXPECT_EQ(document->getDocumentMargins().pageHeight, 3.0);

    document->setPrintMarginOffsets(0.1, 0.2, 0.3, 0.4);
    const auto offsets = document->getPrintMarginOffsets();
    EXPECT_EQ(std::make_tuple(offsets.left, offsets.right, offsets.top, offsets.bottom),
              std::make_tuple(0.1, 0.2, 0.3, 0.4));

    control.marginGuideColor = 0x123456;
    control.showMarginGuides = true;
    EXPECT_EQ(document->getMarginGuideColor(), 0x123456u);
    EXPECT_TRUE(document->showMarginGuides());
}

TEST_F(RXDocumentPaginationTest, TheClippingPageHoldsOnePageOrTheDisplayAndIsRemadeOnlyWhenItsSizeChanges) {
    EXPECT_EQ(document->getClippingPage(), nullptr);
    control.displayScale = 1.5;
    document->adjustClippingPage();
    QImage* picture = document->getClippingPage();
    ASSERT_NE(picture, nullptr);
    // The page of 612 by 792 points times the display scale of 1.5.
    EXPECT_EQ(picture->size(), QSize(918, 1188));
    EXPECT_EQ(picture->depth(), 32);
    document->adjustClippingPage();
    // The same pointer means that the picture was kept. Once the size changes the old pointer must
    // not be used, so it is fetched again below.
    EXPECT_EQ(document->getClippingPage(), picture);

    control.mode = 1;
    control.scale = 0.5;
    control.displayScale = 1.0;
    control.displayWidth = 400;
    control.displayHeight = 300;
    document->adjustClippingPage();
    picture = document->getClippingPage();
    // Below zoom 1 the display size is divided by the zoom, 400 / 0.5 by 300 / 0.5.
    EXPECT_EQ(picture->size(), QSize(800, 600));
    document->adjustClippingPage();
    EXPECT_EQ(document->getClippingPage(), picture);
    control.scale = 2.0;
    document->adjustClippingPage();
    // Above zoom 1 there is no division: the picture stays at the display's 400 by 300 and does
    // not shrink to 200 by 150.
    EXPECT_EQ(document->getClippingPage()->size(), QSize(400, 300));

    control.mode = 0;
    control.displayScale = 1.0;
    document->setPageSize(0.0, 0.0);
    // An empty page still gets one pixel, so there is a picture to paint into.
    EXPECT_EQ(document->getClippingPage()->size(), QSize(1, 1));
    // A page of a crafted document: no picture is made, and nothing fails.
    document->setPageSize(1000.0, 1000.0);
    EXPECT_TRUE(document->getClippingPage()->isNull());
    // A null picture is no lasting state: the next usable size makes a real one again.
    document->setPageSize(8.5, 11.0);
    EXPECT_EQ(document->getClippingPage()->size(), QSize(612, 792));
}

TEST_F(RXDocumentPaginationTest, ParagraphsFillPagesOfTheMarginHeight) {
    struct Case {
        const char* name;
        std::vector<qint64> lineCounts; // 12-point lines per paragraph
        std::vector<qint64> pageBreaks; // paragraphs that start a page
        Layout expected;
    };
    // Each inner list is a page and each triple a paragraph with its first and last line. The 54
    // lines of the first case take exactly 54 * 12 = 648 points and may stay whole, but a
    // paragraph that has to be split gets only 53 lines, 636 points, on its first page. In the
    // last case the break falls where a new page is due anyway and must not add an empty one.
    const Case cases[] = {
        // 54 lines are 648 points: whole on page 0, the next paragraph starts page 1.
        {"exactly one page", {54, 1}, {}, {{{0, 0, 53}}, {{1, 0, 0}}}},
        // A line fits while the sum stays below 648: 53 lines, then 47.
        {"split", {100}, {}, {{{0, 0, 52}}, {{0, 53, 99}}}},
        {"two page breaks", {1, 1, 1}, {1, 2}, {{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}}},
        {"a break after a full page", {54, 1}, {1}, {{{0, 0, 53}}, {{1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        document->clearParagraphs();
        for (size_t i = 0; i < c.lineCounts.size(); ++i)
            linesAt(qint64(i), c.lineCounts[i], 12);
        // The breaks are set after the paragraphs exist and before the composition, which is the
        // one that has to honour them.
        for (qint64 index : c.pageBreaks)
            document->getParagraph(index)->setPageBreak(true);
        composeAll();
        EXPECT_EQ(layout(), c.expected) << c.name;
    }
}

TEST_F(RXDocumentPaginationTest, WithTwentyPointsLeftOneFourteenPointLineFitsThenFortySixAPage) {
    auto first = linesAt(0, 1, 10);
    // Ten points of text and 618 of space leave 648 - 628 = 20, room for one 14-point line but not
    // for two.
    first->setAfterSpace(618.0 / 72.0); // 628 points in all
    linesAt(1, 100, 14);
    linesAt(2, 1, 14);
    document->compose();
    // A full page takes 46 lines, 46 * 14 = 644, so the parts run 1 to 46 and 47 to 92. The last 7
    // lines leave room for the next paragraph on the same page.
    EXPECT_EQ(layout(), (Layout{{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 46}}, {{1, 47, 92}}, {{1, 93, 99}, {2, 0, 0}}}));
    // The paragraph after goes on below the last part, at that part's height.
    const auto after = document->getParagraph(2)->getProxyItem(0);
    EXPECT_EQ(after->getComposePosition(), 7.0 * 14.0);
}

TEST_F(RXDocumentPaginationTest, AFirstParagraphWithAPageBreakGetsAnEmptyOneBeforeIt) {
    linesAt(0, 2);
    document->getParagraph(0)->setPageBreak(true);
    document->compose();
    ASSERT_EQ(document->getParagraphCount(), 2);
    // The inserted paragraph takes index 0 and fills page 0, so the page break has a page to
    // follow. Indexes held from before the composition are one too low afterwards.
    EXPECT_EQ(document->getParagraph(0)->getLength(), 0);
    EXPECT_EQ(layout(), (Layout{{{0, 0, 0}}, {{1, 0, 1}}}));
}

TEST_F(RXDocumentPaginationTest, LinesTallerThanThePageEachGetAPageAndNoLineIsLost) {
    // A text area 25 points high and a paragraph of a 40-point line between 10-point ones.
    document->setPageHeight(2.0 + 25.0 / 72.0);
    auto small = [&] {
        auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("a "), true, -1);
        run->setFontSize(10);
        return run;
    };
    auto tall = std::make_shared<RXStyleRun>(&control, QStringLiteral("b "), true, -1);
    tall->setFontSize(40);
    auto last = small();
    // The last run has no trailing blank. "a c" is three characters of 10 points and fits in one
    // line.
    last->setText(QStringLiteral("c"), 0);
    auto paragraph = paragraphWith(0, {tall, small(), last});
    // Leaves 80 points, just enough for the 40-point "b" and its blank, so the tall characters get
    // a line to themselves.
    paragraph->setLeftMargin((468.0 - 80.0) / 72.0);
    paragraph->setBeforeSpace(0.0);
    paragraph->setAfterSpace(0.0);
    linesAt(1, 1, 10);
    document->compose();
    ASSERT_EQ(paragraph->getLineCount(), 2);
    // Page 0 is not left blank: the tall line stays at its top; the rest follows.
    EXPECT_EQ(layout(), (Layout{{{0, 0, 0}}, {{0, 1, 1}, {1, 0, 0}}}));

    // No text area at all: every line a page of its own, and composition ends.
    document->setPageHeight(1.5);
    composeAll();
    EXPECT_EQ(layout(), (Layout{{{0, 0, 0}}, {{0, 1, 1}}, {{1, 0, 0}}}));
}

TEST_F(RXDocumentPaginationTest, TypingThatKeepsTheLineCountLeavesEveryOtherParagraphAsItWas) {
    for (qint64 i = 0; i < 40; ++i)
        linesAt(i, 5);
    document->compose();
    // Makes sure that there are whole pages both before and after the edited paragraph.
    ASSERT_GE(document->getNumberOfPages(), 4);
    struct Kept {
        std::vector<qint64> proxies;
        std::vector<qint64> lines;
    };
    // A part or line that is made anew gets a new id, so equal ids show that the old objects were
    // kept and not just rebuilt alike.
    auto snapshot = [&] {
        std::vector<Kept> out;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            const auto paragraph = document->getParagraph(i);
            Kept kept;
            for (qint64 j = 0; j < paragraph->getProxyItemCount(); ++j)
                kept.proxies.push_back(paragraph->getProxyItem(j)->getProxyId());
            for (qint64 l = 0; l < paragraph->getLineCount(); ++l)
                kept.lines.push_back(paragraph->getLine(l)->getId());
            out.push_back(kept);
        }
        return out;
    };
    const auto before = snapshot();
    const Layout pagesBefore = layout();
    // "a" to "aa" on the last line of paragraph 20: same lines, same height.
    const auto typed = document->getParagraph(20);
    typed->insertString(typed->getLength(), QStringLiteral("a"));
    // Tells the paragraph where its line breaking has to start again, here close to the typed
    // character.
    typed->setComposeLinesHint(typed->getLength() - 1);
    document->compose();
    const auto after = snapshot();
    for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
        if (i == 20)
            continue;
        EXPECT_EQ(after[size_t(i)].proxies, before[size_t(i)].proxies) << i;
        EXPECT_EQ(after[size_t(i)].lines, before[size_t(i)].lines) << i;
    }
    // Shows that the edited paragraph really was placed again; without this the test would also
    // pass if compose did nothing.
    EXPECT_NE(after[20].proxies, before[20].proxies);
    EXPECT_EQ(layout(), pagesBefore);
}

TEST_F(RXDocumentPaginationTest, PlacingAgainAfterAnUnchangedParagraphGoesOnWhereItsPlacingLeftOff) {
    struct Case {
        const char* name;
        double textHeight;              // points
        std::vector<qint64> lineCounts; // 10-point lines per paragraph
        std::vector<double> beforeSpaces; // inches
        std::vector<double> afterSpaces;
        Layout expected; // of a composition from scratch
    };
    const Case cases[] = {
        // Paragraphs 0 and 1 end at 91.6: 10 points left, where a 10-point line does not
        // fit, so paragraph 2 moves whole to page 1. Its parts' heights are rounded down,
        // which would leave 11.
        {"a height that is no whole number", 102.0, {2, 5, 6}, {0.0, 0.0, 0.0}, {0.15, 0.15, 0.0},
         {{{0, 0, 1}, {1, 0, 4}}, {{2, 0, 5}}}},
        // Paragraph 1 does not fit below 90 points of paragraph 0 and moves to the top of
        // page 1 with its 18 points of space before, so paragraph 2 begins at 38 and is split.
        {"space before at the top of a page", 100.0, {9, 2, 7}, {0.0, 0.25, 0.0}, {0.0, 0.0, 0.0},
         {{{0, 0, 8}}, {{1, 0, 1}, {2, 0, 5}}, {{2, 6, 6}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document->clearParagraphs();
        // The two one-inch margins are added, so textHeight is what remains for text.
        document->setPageHeight(2.0 + c.textHeight / 72.0);
        for (size_t i = 0; i < c.lineCounts.size(); ++i) {
            const auto paragraph = linesAt(qint64(i), c.lineCounts[i], 10);
            paragraph->setBeforeSpace(c.beforeSpaces[i]);
            paragraph->setAfterSpace(c.afterSpaces[i]);
        }
        composeAll();
        ASSERT_EQ(layout(), c.expected);
        // Only the last paragraph is placed again.
        document->getParagraph(2)->makeDirty();
        document->compose();
        EXPECT_EQ(layout(), c.expected);
    }
}

TEST_F(RXDocumentPaginationTest, IncrementalCompositionAfterRandomEditsEqualsAFullOne) {
    // A fixed seed repeats the same edits in each run, so a failing round can be reached again.
    std::mt19937 random(27);
    // Gives a number from 0 up to but not including below. The lower limit of 1 avoids a division
    // by zero.
    auto pick = [&](qint64 below) { return qint64(random() % quint32(std::max<qint64>(below, 1))); };
    for (qint64 i = 0; i < 30; ++i)
        linesAt(i, 1 + pick(12), 10 + 2 * pick(3));
    composeAll();
    for (int round = 0; round < 150; ++round) {
        const qint64 count = document->getParagraphCount();
        // A split renumbers the paragraphs after it, and the dirty set holds indexes: as the
        // control does, the document is composed right before and after it.
        bool split = false;
        // One to three edits a round: the bound is drawn again before each edit, and the first one
        // passes whatever is drawn. A split ends the round.
        for (int edit = 0; edit < 1 + pick(3) && !split; ++edit) {
            const auto paragraph = document->getParagraph(pick(document->getParagraphCount()));
            const qint64 length = paragraph->getLength();
            const qint64 kind = pick(7);
            switch (kind) {
            case 0:
            case 1: {
                // One more than the length, so that text can also go in at the very end.
                const qint64 at = pick(length + 1);
                // "a a" adds a place to break inside a word, while "aaaaa " can push the following
                // text onto other lines.
                paragraph->insertString(at, pick(2) ? QStringLiteral("a a") : QStringLiteral("aaaaa "));
                paragraph->setComposeLinesHint(at);
                break;
            }
            case 2:
                if (length > 0) {
                    // Segment positions start at 1. The end is held to the length, so between one
                    // and four characters go.
                    const qint64 from = pick(length) + 1;
                    paragraph->deleteSegment(from, std::min(length, from + pick(4)));
                    // A deletion can pull text back to earlier lines, so line breaking starts over
                    // from the beginning.
                    paragraph->setComposeLinesHint(0);
                    paragraph->makeDirty();
                }
                break;
            case 3:
                paragraph->setPageBreak(!paragraph->getPageBreak());
                paragraph->makeDirty();
                break;
            case 4:
                // Sizes of 10, 14, 18 or 22. There is no makeDirty here or in the default case, so
                // the comparison below also checks that these calls mark the paragraph themselves.
                paragraph->changeSize(10 + 4 * pick(4));
                break;
            case 5:
                // Only as the first edit, when the previous composition has left no dirty indexes
                // that the split could shift.
                if (edit == 0) {
                    document->insertNewParagraph(paragraph.get(), pick(length + 1));
                    split = true;
                }
                break;
            default:
                paragraph->setAfterSpace(double(pick(3)) * 0.1);
                break;
            }
        }
        // The control marks every page dirty when the number of paragraphs changes.
        if (document->getParagraphCount() != count)
            document->markAllPagesDirty();
        document->compose();
        // Taken before composeAll replaces the result. Each round thus starts from a full
        // composition, and a difference belongs to the edits of that round alone.
        const Layout incremental = layout();
        const Lines incrementalLines = lines();
        composeAll();
        ASSERT_EQ(incrementalLines, lines()) << "round " << round;
        ASSERT_EQ(incremental, layout()) << "round " << round;
    }
}

TEST_F(RXDocumentPaginationTest, OutsidePageViewOnePageHoldsEveryParagraphWholeAtScaleOne) {
    control.mode = 1;
    control.scale = 2.0;
    control.displayScale = 2.0;
    linesAt(0, 3, 12);
    // The page break has no effect outside page view: paragraph 1 stays on the one page.
    linesAt(1, 2, 12)->setPageBreak(true);
    linesAt(2, 1, 12);
    // Drops the calls made while setting up, so the first two entries below come from the
    // composition.
    control.log.clear();
    document->compose();
    EXPECT_EQ(layout(), (Layout{{{0, 0, 2}, {1, 0, 1}, {2, 0, 0}}}));
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_EQ(document->getParagraph(i)->getProxyItem(0)->getComposePosition(), -1.0);
    // Measured at scale 1, then the zoom back; the page's height comes at that zoom.
    EXPECT_EQ(control.log.mid(0, 2), (QStringList{QStringLiteral("scale 1 0"), QStringLiteral("scale 2 0")}));
    EXPECT_EQ(control.displayScale, 2.0);
    // Six lines of 12 points in the three paragraphs.
    EXPECT_EQ(document->getPageHeightLength(), 144); // 72 points at zoom 2

    // Nothing dirty and no page: an empty page is made, and nothing fails.
    document->clearPages();
    document->compose();
    ASSERT_EQ(document->getNumberOfPages(), 1);
    EXPECT_EQ(document->getPage(0)->getParagraphCount(), 0);
}

TEST_F(RXDocumentPaginationTest, ComposingPlacesALostCaretAndTellsTheControlWhenThePageCountChanged) {
    // 720 points do not fit on a page of 648, so the page count changes and the control has to be
    // told.
    linesAt(0, 60, 12);
    control.log.clear();
    document->compose();
    EXPECT_TRUE(control.log.contains(QStringLiteral("invalidate")));
    EXPECT_EQ(document->getInsertionOffset().paragraph, 0);
    EXPECT_EQ(document->getInsertionOffset().offset, 0);

    control.log.clear();
    // The paragraph is composed again, but the number of pages stays the same, so no notice is
    // due.
    document->getParagraph(0)->makeDirty();
    document->compose();
    EXPECT_FALSE(control.log.contains(QStringLiteral("invalidate")));
}

TEST_F(RXDocumentPaginationTest, NewPagesComeFromTheHostOrAreMadeAndAlwaysGoAtTheEnd) {
    document->clearPages();
    auto hostPage = std::make_shared<RXPage>(&control);
    // While the host supplies a page, that very object is used and given its page number.
    control.onNewPage = [&] { return hostPage; };
    EXPECT_EQ(document->addNewPage(0, false), hostPage);
    EXPECT_EQ(hostPage->getAbsolutePage(), 0);
    EXPECT_EQ(control.pageEvents.size(), 1);

    // Without a function the document makes its pages itself.
    control.onNewPage = nullptr;
    for (qint64 i = 1; i < 5; ++i)
        document->addNewPage(i, true);
    ASSERT_EQ(document->getNumberOfPages(), 5);
    const auto second = document->getPage(2);
    second->addParagraph(linesAt(0, 1).get(), 0.0);
    // Asking for a page that exists gives the same object back, emptied of its paragraphs.
    EXPECT_EQ(document->addNewPage(2, true), second);
    EXPECT_EQ(second->getParagraphCount(), 0);
    // Only pages 0 to 4 exist. The new page gets the next free number, 5, and not the 7 asked for,
    // so page numbers have no gaps.
    const auto appended = document->addNewPage(7, true);
    EXPECT_EQ(appended->getAbsolutePage(), 5);
    EXPECT_EQ(document->getNumberOfPages(), 6);
}

TEST_F(RXDocumentPaginationTest, APageWhoseNextPageContinuesFromThePageBeforeIsNotGivenAgain) {
    linesAt(0, 1, 12);
    linesAt(1, 100, 12);
    linesAt(2, 7, 12);
    composeAll();
    // Each full page holds 53 lines of 12 points: 1 + 52 on page 0 and 48 + 5 on page 1, which
    // leaves two lines for page 2.
    ASSERT_EQ(layout(), (Layout{{{0, 0, 0}, {1, 0, 51}}, {{1, 52, 99}, {2, 0, 4}}, {{2, 5, 6}}}));
    // Page 1's part at the place of page 0's last (its second) ends with line 4 of
    // paragraph 2, and page 2 begins with line 5: page 1 is not handed out again.
    EXPECT_EQ(document->addNewPage(1, false), nullptr);
    // The refused page has kept both of its parts; emptying it would have lost lines that are
    // already placed.
    EXPECT_EQ(document->getPage(1)->getParagraphCount(), 2);
    // Page 2's next page does not begin where page 1 ends.
    EXPECT_EQ(document->addNewPage(2, false), document->getPage(2));
}

TEST_F(RXDocumentPaginationTest, PageLookUpsStackPagesAtOneTopEach) {
    for (qint64 i = 0; i < 12; ++i)
        linesAt(i, 54, 12); // one page each
    composeAll();
    ASSERT_EQ(document->getNumberOfPages(), 12);
    struct Case {
        double scale;
        qint64 y;
        qint64 page;
    };
    // Pitch 802 at zoom 1; 722.8 at 0.9, where page 3 starts at 2168.
    const Case cases[] = {{1.0, 0, 0},       {1.0, 801, 0},    {1.0, 802, 1},    {1.0, 2405, 2},
                          {1.0, 3200, 3}, {0.9, 2167, 2}, {0.9, 2168, 3}, {0.5, 406, 1}};
    for (const Case& c : cases) {
        control.scale = c.scale;
        EXPECT_EQ(document->findVisiblePage(c.y), c.page) << c.scale << " " << c.y;
    }
    control.scale = 0.9;
    EXPECT_EQ(document->getStartOfPageDistance(3), 2168);
    control.scale = 1.0;
    EXPECT_FALSE(document->isPageVisible(5, 0, 500));
    EXPECT_TRUE(document->isPageVisible(0, -10, 20));
    EXPECT_TRUE(document->isPageVisible(1, -10, 800));
    // The gap after the last page is counted too.
    EXPECT_EQ(document->getTotalPageLength(), 12.0 * 802.0);

    // Pages without height: the look-up answers y itself.
    document->setPageHeight(0.0);
    document->setPageSpace(0);
    EXPECT_EQ(document->findVisiblePage(1234), 1234);

    control.mode = 1;
    // Outside page view there is one page, so any y is on page 0.
    EXPECT_EQ(document->findVisiblePage(5000), 0);
    control.scale = 2.0;
    document->setNormalViewLength(14.0);
    // The 14 inches count as 14 * 72 = 1008 whatever the zoom, while the two 72-point lengths
    // added to them are multiplied by the zoom of 2.
    EXPECT_EQ(document->getTotalPageLength(), 1008.0 + 2.0 * 72.0 * 2.0);
}

TEST_F(RXDocumentPaginationTest, ParagraphPagesAndHeightOffsetsAreFoundByIdAndLine) {
    for (qint64 i = 0; i < 10; ++i)
        linesAt(i, i == 9 ? 60 : 54, 12);
    composeAll();
    const auto last = document->getParagraph(9);
    // Line 55 of the last paragraph lies on page 10, beyond the hint's neighbours.
    EXPECT_EQ(document->findParagraphPage(last.get(), 111, false, 4), 10); // line 55
    EXPECT_EQ(document->findParagraphPage(last.get(), 2, false, 9), 9);
    EXPECT_EQ(document->findParagraphPage(last.get(), 2, false, -1), 9);
    const auto stranger = std::make_shared<RXParagraph>(&control, 0);
    // A paragraph that is not in the document gives page 0, the same answer as one on the first
    // page, so the result does not show whether it was found.
    EXPECT_EQ(document->findParagraphPage(stranger.get(), 0, false, -1), 0);

    document->getParagraph(0)->setBeforeSpace(1.0);
    document->getParagraph(0)->composeLines();
    EXPECT_EQ(document->findParagraphHeightOffset(document->getParagraph(0)->getId()), 0);
    // The inch of space set before paragraph 0 is not counted: its 54 lines alone make 54 * 12 =
    // 648.
    EXPECT_EQ(document->findParagraphHeightOffset(document->getParagraph(1)->getId()), 648);
    EXPECT_EQ(document->findParagraphHeightOffset(document->getParagraph(3)->getId()), 3 * 648);
    // Here an unknown id does have an answer of its own, -1.
    EXPECT_EQ(document->findParagraphHeightOffset(-5), -1);
}

TEST_F(RXDocumentPaginationTest, TheDirtySetHoldsEachListedIndexOnceAndRebuildsFromTheParagraphs) {
    for (qint64 i = 0; i < 5; ++i)
        linesAt(i, 1, 10);
    document->compose();
    ASSERT_FALSE(document->hasDirtyParagraphs());
    // Five paragraphs have the indexes 0 to 4, so -1 and 5 are both outside and are dropped
    // without an error.
    document->setDirtyParagraph(-1);
    document->setDirtyParagraph(5);
    EXPECT_FALSE(document->hasDirtyParagraphs());
    document->setDirtyParagraph(3);
    document->setDirtyParagraph(3);
    EXPECT_EQ(document->getDirtyIndexes(), QList<qint64>{3});

    document->markAllParagraphsDirty();
    auto keys = document->getDirtyIndexes();
    // Sorted first, so that the test does not depend on the order in which the set gives its
    // indexes.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QList<qint64>{0, 1, 2, 3, 4}));

    document->compose();
    document->getParagraph(1)->makeDirty();
    document->getParagraph(4)->makeDirty();
    document->removeParagraph(4); // key 4 goes stale
    // Builds the set again from the marks on the paragraphs themselves: paragraph 1 is still
    // marked, and index 4 has no paragraph any more.
    document->scanForDirtyParagraphs();
    EXPECT_EQ(document->getDirtyIndexes(), QList<qint64>{1});
    document->clearDirtyParagraphs();
    EXPECT_FALSE(document->hasDirtyParagraphs());
}
