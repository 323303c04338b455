/*
 * Checks that places in the text and points on the display convert into each other, by laying out
 * and drawing a small document, asking where the caret was drawn, and clicking there. The document
 * must be composed and drawn for a view before any point is looked up, because the positions come
 * from that drawing. Finding where a caret is drawn moves the document's own caret, so tests that
 * care about it must set it again. Two further tests check plain arithmetic: character counts from
 * the document's start, and the control's conversion from display to page coordinates.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

#include <QPainter>

// Clicks on a document of a left-aligned, a centred and a right-aligned paragraph in
// 10-point characters at a 50-point wrap width, on pages of three lines in page view.
class RXDocumentPointsTest : public ModelFixture {
protected:
    // One way of looking at the document. Mode 0 is page view and 1 is normal view; the scroll
    // values go straight into the control's display position.
    struct View {
        const char* name;
        int mode;
        double zoom;
        qint64 xScroll, yScroll;
    };

    RXDocumentPointsTest() {
        const QString texts[] = {QStringLiteral("aaaa bbbb cccc dddd"), QStringLiteral("ab cdef gh ijk"),
                                 QStringLiteral("xx yyyy zz")};
        for (qint64 i = 0; i < 3; ++i) {
            auto run = std::make_shared<RXStyleRun>(&control, texts[i], true, -1);
            run->setFontSize(10);
            auto paragraph = paragraphWith(i, {run});
            // The text area is 468 points wide, so this margin leaves 50, or five characters of 10
            // points. "aaaa bbbb cccc dddd" thus breaks into lines starting at 0, 5, 10 and 15.
            paragraph->setLeftMargin((468.0 - 50.0) / 72.0);
            // The index plus one gives 1, 2 and 3: left, centred and right, in the order of the
            // texts.
            paragraph->setAlignment(i + 1);
            paragraph->setBeforeSpace(0.0);
            paragraph->setAfterSpace(0.0);
        }
        // Two inches go to the margins and 35 points remain for text, which holds three lines. The
        // spacing before and after paragraphs is zero, so it can't use up any of that height.
        document->setPageHeight(2.0 + 35.0 / 72.0);
        control.focusState = true;
    }

    void enter(const View& view) {
        control.mode = view.mode;
        control.displayScale = view.zoom;
        control.scale = view.zoom;
        control.xDisplayPosition = view.xScroll;
        control.yDisplayPosition = view.yScroll;
        control.displayWidth = 1400;
        control.displayHeight = 1000;
        // Paragraphs and pages keep their layout until marked dirty. Without this, compose could
        // leave the layout of the previous view in place.
        document->markAllParagraphsDirty();
        document->markAllPagesDirty();
        document->compose();
        QImage picture(1400, 1000, QImage::Format_ARGB32_Premultiplied);
        // Each page is drawn for its side effect: drawing records the positions that the caret and
        // the clicks are measured by. The pixels themselves are not examined, so one image serves
        // for all pages.
        for (qint64 i = 0; i < document->getNumberOfPages(); ++i) {
            picture.fill(Qt::white);
            QPainter painter(&picture);
            if (view.mode == 0)
                document->getPage(i)->drawPageViewMode(&painter, document.get(), 0, 0, nullptr, false, 1.0);
            else
                document->getPage(i)->drawNormalViewMode(&painter, document.get(), 0, -std::llabs(view.yScroll),
                                                         nullptr);
        }
    }

    // Where the caret at the place is drawn, as a point of the display just above its
    // baseline.
    std::pair<qint64, qint64> drawnCaret(qint64 paragraphIndex, qint64 offset, bool bias) {
        // This is the document's own caret and not a copy, so calling the helper moves it.
        RXInsertionPoint& caret = document->getInsertionPoint();
        caret.setInsertionPoint(paragraphIndex, offset, true, bias);
        const auto proxy = caret.getCurrentProxyParagraph();
        const auto paragraph = document->getParagraph(paragraphIndex);
        qint64 line = 0;
        qint64 inLine = 0;
        paragraph->findLine(0, offset, bias, line, inLine);
        const qint64 x = qint64(proxy->getXPosition() + caret.caretOffset);
        qint64 y = paragraph->getLine(line)->getYPos() - 2;
        if (control.isPageViewMode())
            y += document->getPageTop(proxy->getPage(), control.scale);
        return {x, y};
    }
};

TEST_F(RXDocumentPointsTest, AClickAtEveryDrawnCaretGivesItsPlaceBack) {
    const View views[] = {
        // Normal view draws only the parts on the display: scrolled so that they stay there.
        {"normal", 1, 1.0, 0, 0},        {"normal scrolled", 1, 1.0, -30, 40},
        {"normal at zoom 2", 1, 2.0, -30, 100}, {"page", 0, 1.0, 0, 0},
        {"page at zoom 2", 0, 2.0, 0, 0},
    };
    for (const View& view : views) {
        enter(view);
        if (view.mode == 0) {
            ASSERT_GE(document->getNumberOfPages(), 3) << view.name;
        }
        for (qint64 p = 0; p < document->getParagraphCount(); ++p) {
            const auto paragraph = document->getParagraph(p);
            qint64 start = 0;
            for (qint64 line = 0; line < paragraph->getLineCount(); ++line) {
                const qint64 end = start + paragraph->getLine(line)->getLength();
                // The end is included, so an offset at a line break is visited twice: as the end
                // of one line and as the start of the next, drawn at different points.
                for (qint64 offset = start; offset <= end; ++offset) {
                    // A line's start with the bias, its end without.
                    const bool bias = offset == start && line > 0;
                    const auto [x, y] = drawnCaret(p, offset, bias);
                    // Starts out as the opposite of what is expected, so at a line's start a click
                    // that failed to write the bias would be caught.
                    bool clickedBias = !bias;
                    ASSERT_TRUE(document->findInsertionPoint(x, y, clickedBias)) << view.name;
                    const RXInsertionOffset found = document->getInsertionOffset();
                    // At a paragraph's end the click gives just after it, which is its end too.
                    const qint64 expected =
                        offset == paragraph->getLength() && found.offset == offset + 1 ? offset + 1 : offset;
                    EXPECT_EQ(std::make_pair(found.paragraph, found.offset), std::make_pair(p, expected))
                        << view.name << " at " << x << "," << y << " line " << line;
                    if (bias) {
                        EXPECT_TRUE(clickedBias && found.bias) << view.name << " " << p << "," << offset;
                    }
                }
                start = end;
            }
        }
    }
}

TEST_F(RXDocumentPointsTest, PointsOffThePartsGiveThePagesEndsOrNothing) {
    enter({"page", 0, 1.0, 0, 0});
    // The first paragraph has four lines and the page holds three, so page 0 shows one part of it
    // and page 1 opens with its last line.
    ASSERT_EQ(document->getPage(0)->getParagraphCount(), 1);
    bool bias = false;
    // Above the first part of page 1 (its top margin): the page's first place.
    const qint64 pageTop = document->getPageTop(1, 1.0);
    ASSERT_TRUE(document->findInsertionPoint(500, pageTop + 10, bias));
    RXInsertionOffset found = document->getInsertionOffset();
    const auto firstOnPage = document->getPage(1)->getParagraph(0);
    EXPECT_EQ(found.paragraph, firstOnPage->getParent()->getAbsoluteIndex());
    // The lengths of the lines before the part add up to the offset of its first character; three
    // lines of five put it at 15.
    EXPECT_EQ(found.offset, firstOnPage->getParent()->getLineLength(0, firstOnPage->getLineStart() - 1));
    EXPECT_FALSE(document->findXYOffset(500, pageTop + 10).has_value());
    // Below the last part of page 0, whose paragraph goes on: one before its last line's end.
    ASSERT_TRUE(document->findInsertionPoint(500, 150, bias));
    found = document->getInsertionOffset();
    // The three lines on page 0 end at 15, and one less is 14. The stricter findXYOffset gives no
    // value for the same point.
    EXPECT_EQ(std::make_pair(found.paragraph, found.offset), std::make_pair(qint64(0), qint64(14)));
    EXPECT_FALSE(document->findXYOffset(500, 150).has_value());
    // Right of the page, and on no page at all.
    EXPECT_FALSE(document->findXYOffset(8 * 72 + 100, 80).has_value());
    EXPECT_FALSE(document->findInsertionPoint(500, 100000, bias));
    EXPECT_FALSE(document->findXYOffset(500, 100000).has_value());
    EXPECT_FALSE(document->findInsertionPoint(500, -5000, bias));
    EXPECT_FALSE(document->findXYOffset(500, -5000).has_value());

    // A position under the mouse leaves the caret alone and tells no move.
    document->getInsertionPoint().setInsertionPoint(2, 1, true, false);
    control.insertionPointChanges.clear();
    const auto [x, y] = drawnCaret(0, 7, false);
    // Finding the drawn point has just moved the caret to the first paragraph, so it is put back
    // before the lookup that must not move it.
    document->getInsertionPoint().setInsertionPoint(2, 1, true, false);
    const auto under = document->findXYOffset(x, y);
    ASSERT_TRUE(under.has_value());
    EXPECT_EQ(std::make_pair(under->paragraph, under->offset), std::make_pair(qint64(0), qint64(7)));
    EXPECT_EQ(document->getInsertionOffset().paragraph, 2);
}

TEST_F(RXDocumentPointsTest, PositionsCountAsCharactersFromTheDocumentsStart) {
    // Lengths 19, 14 and 10.
    struct Case {
        qint64 paragraph, offset, expected;
    };
    // A negative paragraph gives 0 whatever the offset, and an offset is held to its paragraph's
    // length, so 40 becomes 19. Paragraph 3, just past the last, gives the full 43, while 9 counts
    // as the last one: 19 + 14 + 5 = 38.
    const Case cases[] = {{-1, 5, 0}, {0, -3, 0}, {0, 4, 4},   {0, 40, 19}, {1, 2, 21},
                          {2, 10, 43}, {3, 5, 43}, {9, 5, 33 + 5}};
    for (const Case& c : cases)
        EXPECT_EQ(document->insertionPointToOffset(c.paragraph, c.offset), c.expected) << c.paragraph << "," << c.offset;
}

TEST_F(RXDocumentPointsTest, TheControlsConversionScrollsAlignsAndUnscales) {
    // Page height 179 pixels, 10 between pages.
    struct Case {
        int mode;
        double scale;
        qint64 xScroll, yScroll, align;
        int x, y;
        int page, pageX, pageY;
    };
    // Pages are 179 + 10 = 189 apart: 100 + 300 = 400 is page 2 at 400 - 378 = 22, and x is 110 +
    // 30 - 10 = 130. At half scale the page is cut to 89 but the gap stays 10, so 100 - 99 = 1
    // unscales to 2. At scale 2 nothing is divided. Normal view adds the scroll after unscaling:
    // (110 - 10) / 0.5 + 30 = 230. Division rounds towards zero, so -500 gives page -2.
    const Case cases[] = {
        {0, 1.0, 0, 0, 0, 110, 100, 0, 110, 100},   {0, 1.0, -30, 300, 10, 110, 100, 2, 130, 22},
        {0, 0.5, 0, 0, 10, 110, 100, 1, 200, 2},    {0, 2.0, 0, 0, 0, 50, 400, 1, 50, 32},
        {1, 1.0, -30, 300, 10, 110, 100, 0, 130, 400}, {1, 0.5, -30, 300, 10, 110, 100, 0, 230, 500},
        {0, 1.0, 0, 0, 0, 10, -500, -2, 10, -122},
    };
    for (const Case& c : cases) {
        control.mode = c.mode;
        control.scale = c.scale;
        control.xDisplayPosition = c.xScroll;
        control.yDisplayPosition = c.yScroll;
        control.xDisplayAlignmentOffset = c.align;
        // No case expects -9, so an output that the conversion left unwritten would fail its
        // check.
        int page = -9;
        int pageX = -9;
        int pageY = -9;
        control.convertDisplayToPageCoordinates(c.x, c.y, page, pageX, pageY);
        EXPECT_EQ(page, c.page) << c.mode << " " << c.scale << " " << c.y;
        EXPECT_EQ(pageX, c.pageX) << c.mode << " " << c.scale << " " << c.y;
        EXPECT_EQ(pageY, c.pageY) << c.mode << " " << c.scale << " " << c.y;
    }
}
