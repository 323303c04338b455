/*
 * Checks how composition breaks paragraphs into lines and hands ranges of those lines to pages, in
 * page view and outside it. The tests build paragraphs of known width and height, compose the
 * document and compare the flattened result of pages() with the ranges expected. Lines are 10
 * high, so the page breaks can be worked out by counting. Further tests look at vertical
 * positions, at composing again after an edit and at where short lists keep their elements.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

#include <tuple>
#include <vector>

// The document's composition under the fixed metrics: 10-point characters, lines 10 high,
// no space around paragraphs.
class RXDocumentComposeTest : public ModelFixture {
protected:
    using PagePart = std::tuple<qint64, qint64, qint64>; // paragraph index, first line, last line

    // Both spaces are set to 0 so that a paragraph's height is its line count times 10. The
    // default 50 points hold five characters, so "aaaa bbbb cccc" makes three lines.
    std::shared_ptr<RXParagraph> textAt(qint64 index, const QString& text, double wrapPoints = 50.0) {
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->setFontSize(10);
        auto paragraph = paragraphWith(index, {run});
        paragraph->setLeftMargin((468.0 - wrapPoints) / 72.0);
        paragraph->setBeforeSpace(0.0);
        paragraph->setAfterSpace(0.0);
        return paragraph;
    }
    // Text area `points` high.
    void pageOf(double points) { document->setPageHeight(2.0 + points / 72.0); }

    std::vector<std::vector<PagePart>> pages() const {
        std::vector<std::vector<PagePart>> out;
        for (qint64 i = 0; i < document->getNumberOfPages(); ++i) {
            const auto page = document->getPage(i);
            EXPECT_EQ(page->getAbsolutePage(), i);
            std::vector<PagePart> parts;
            for (qint64 j = 0; j < page->getParagraphCount(); ++j) {
                const auto proxy = page->getParagraph(j);
                EXPECT_EQ(proxy->getPage(), i);
                parts.emplace_back(proxy->getParent()->getAbsoluteIndex(), proxy->getLineStart(),
                                   proxy->getLineEnd());
            }
            out.push_back(parts);
        }
        return out;
    }
};

// Whether the list's elements are kept in `owner` itself rather than in a block of their own.
template <typename Owner, typename List>
bool keptInside(const Owner& owner, const List& list) {
    const auto* elements = reinterpret_cast<const char*>(list.data());
    const auto* start = reinterpret_cast<const char*>(&owner);
    return elements >= start && elements < start + sizeof(Owner);
}

// Most paragraphs of a long document are empty: the one item, line and page part of such a
// paragraph and its line's one item take no heap block each.
TEST_F(RXDocumentComposeTest, AnEmptyParagraphsListsTakeNoBlocksOfTheirOwn) {
    for (const qint64 mode : {0, 1}) {
        control.mode = mode;
        // deleteAll leaves one empty paragraph, so adding one makes two. Both are marked dirty so
        // that compose builds their lines and page parts anew in each mode.
        document->deleteAll();
        document->addNewParagraph();
        document->markAllParagraphsDirty();
        document->compose();
        ASSERT_EQ(document->getParagraphCount(), 2);
        for (qint64 i = 0; i < 2; ++i) {
            const auto paragraph = document->getParagraph(i);
            ASSERT_EQ(paragraph->getItemCount(), 1);
            ASSERT_EQ(paragraph->getLineCount(), 1);
            ASSERT_EQ(paragraph->getProxyItemCount(), 1);
            EXPECT_TRUE(keptInside(*paragraph, paragraph->items)) << "mode " << mode;
            EXPECT_TRUE(keptInside(*paragraph, paragraph->lines)) << "mode " << mode;
            EXPECT_TRUE(keptInside(*paragraph, paragraph->proxies)) << "mode " << mode;
            const RXLine& line = *paragraph->lines[0];
            ASSERT_EQ(line.getItemCount(), 1);
            EXPECT_TRUE(keptInside(line, line.items)) << "mode " << mode;
        }
    }
}

TEST_F(RXDocumentComposeTest, OutsidePageViewEveryParagraphIsWholeOnOnePage) {
    textAt(0, QStringLiteral("aaaa bbbb cccc"));
    textAt(1, QStringLiteral("dd"));
    textAt(2, QStringLiteral("ee ff"));
    document->getParagraph(2)->setPageBreak(true);
    pageOf(15.0);
    document->compose();
    EXPECT_FALSE(document->hasDirtyParagraphs());
    // Neither the page break on paragraph 2 nor a text area with room for a single line splits
    // anything here.
    EXPECT_EQ(pages(), (std::vector<std::vector<PagePart>>{{{0, 0, 2}, {1, 0, 0}, {2, 0, 0}}}));
    // From the top margin down, one below the other.
    const auto page = document->getPage(0);
    EXPECT_EQ(page->getParagraph(0)->getYPosition(), 72.0);
    EXPECT_EQ(page->getParagraph(1)->getYPosition(), 102.0);
    EXPECT_EQ(page->getParagraph(2)->getYPosition(), 112.0);

    control.displayScale = 2.0;
    // The five lines of 10 come to 100 at scale 2. The positions are read after this call because
    // it also brings them to the new scale: 2 x (72 + 30) = 204.
    EXPECT_EQ(page->computePositions(), 100.0);
    EXPECT_EQ(page->getParagraph(1)->getYPosition(), 204.0);
}

TEST_F(RXDocumentComposeTest, PageViewSplitsParagraphsAndStartsPagesAtBreaks) {
    control.mode = 0;
    textAt(0, QStringLiteral("aaaa bbbb cccc"));
    textAt(1, QStringLiteral("dd"));
    textAt(2, QStringLiteral("ee ff"));
    document->getParagraph(2)->setPageBreak(true);
    pageOf(25.0);
    document->compose();
    EXPECT_EQ(pages(), (std::vector<std::vector<PagePart>>{{{0, 0, 1}}, {{0, 2, 2}, {1, 0, 0}}, {{2, 0, 0}}}));
    EXPECT_EQ(document->getPage(1)->getParagraph(1)->getYPosition(), 82.0);
}

TEST_F(RXDocumentComposeTest, AFirstParagraphWithAPageBreakGetsAnEmptyOneInFront) {
    control.mode = 0;
    textAt(0, QStringLiteral("aa"));
    document->getParagraph(0)->setPageBreak(true);
    document->compose();
    ASSERT_EQ(document->getParagraphCount(), 2);
    EXPECT_EQ(document->getParagraph(0)->getLength(), 0);
    // The added empty paragraph takes index 0 and page 0. The text moves to index 1, where its
    // break starts page 1.
    EXPECT_EQ(pages(), (std::vector<std::vector<PagePart>>{{{0, 0, 0}}, {{1, 0, 0}}}));
}

TEST_F(RXDocumentComposeTest, ALineTallerThanAPageStandsAloneOnOne) {
    control.mode = 0;
    textAt(0, QStringLiteral("aa"));
    auto tall = std::make_shared<RXStyleRun>(&control, QStringLiteral("b"), true, -1);
    tall->setFontSize(40);
    auto small = std::make_shared<RXStyleRun>(&control, QStringLiteral(" cc"), true, -1);
    small->setFontSize(10);
    auto paragraph = paragraphWith(1, {tall, small});
    paragraph->setLeftMargin((468.0 - 40.0) / 72.0);
    paragraph->setAfterSpace(0.0);
    paragraph->setBeforeSpace(0.0);
    pageOf(25.0);
    document->compose();
    ASSERT_EQ(paragraph->getLineCount(), 2);
    EXPECT_EQ(pages(), (std::vector<std::vector<PagePart>>{{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 1}}}));

    // Margins taller than the page still place every line.
    document->setPageHeight(1.0);
    document->markAllParagraphsDirty();
    document->compose();
    EXPECT_EQ(pages(), (std::vector<std::vector<PagePart>>{{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 1}}}));
}

TEST_F(RXDocumentComposeTest, ComposingAgainAfterAnEditGivesTheFullCompositionsPages) {
    control.mode = 0;
    textAt(0, QStringLiteral("aaaa bbbb cccc"));
    textAt(1, QStringLiteral("dd ee"));
    pageOf(35.0);
    document->compose();
    document->getParagraph(0)->insertString(4, QStringLiteral(" xxxx"));
    // The hint is the offset at which the text went in, so this compose starts from the edit. The
    // one after markAllParagraphsDirty does everything and gives the pages to compare with.
    document->getParagraph(0)->setComposeLinesHint(4);
    document->compose();
    const auto incremental = pages();
    document->markAllParagraphsDirty();
    document->compose();
    EXPECT_EQ(incremental, pages());
    EXPECT_EQ(incremental, (std::vector<std::vector<PagePart>>{{{0, 0, 2}}, {{0, 3, 3}, {1, 0, 0}}}));
    // The caret is given its new part.
    document->getInsertionPoint().setInsertionPoint(1, 1, true, false);
    EXPECT_EQ(document->getInsertionPoint().currentProxyParagraph,
              document->getParagraph(1)->getProxyItem(0)->getProxyId());
}
