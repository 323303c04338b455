/*
 * Checks how a single line is drawn, measured and hit-tested, working on lines put together by
 * hand instead of by the document's layout. A helper adds the items and sets the line type,
 * another draws the line into a small white picture, and the tests then read either pixels or the
 * positions the line recorded. Drawing comes first in most of this, because it is what stores
 * xPos, yPos, top and bottom, which hit tests and picture searches use later. The control's mode,
 * scale, focus and settings for invisibles are changed directly to select the case.
 */
#include "ModelFixture.h"

#include "platform/paint/SystemColors.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

// Lines drawn into pictures under the fixed metrics: a 10-point run has characters 10
// wide, ascent 8 and height 10.
class RXLineDrawingTest : public ModelFixture {
protected:
    // A new QImage has undefined content, so the white fill is needed before a test can take a
    // pixel that is not white as something drawn.
    RXLineDrawingTest() : picture(400, 120, QImage::Format_ARGB32_Premultiplied) {
        paragraph = paragraphWith(0, {});
        picture.fill(Qt::white);
    }

    std::shared_ptr<RXStyleRun> textRun(const QString& text) {
        auto item = std::make_shared<RXStyleRun>(&control, text, true, -1);
        item->setFontSize(10);
        return item;
    }
    std::unique_ptr<RXLine> lineOf(const std::vector<std::shared_ptr<RXObject>>& items,
                                   qint64 type = RXLine::kMiddleLine) {
        // The line gets a bare pointer to the fixture's paragraph, so the paragraph has to outlive
        // it. A test that replaces the paragraph must do so before it builds the line.
        auto made = std::make_unique<RXLine>(&control, paragraph.get(), 1, 1.0);
        for (const auto& item : items)
            made->addObject(item);
        // The type is set by hand after the items are in, with no space before or after, so a test
        // can give the same text any place in a paragraph.
        made->setLineType(type, 0.0, 0.0);
        return made;
    }
    // Draws the line on screen (the display scale) at (x, y), left-aligned.
    qint64 drawAt(RXLine& line, double x, double y, bool endOfDoc = false, bool selectPilcrow = false) {
        QPainter g(&picture);
        // After the painter the arguments are: draw the space before, first indent, page, x, y,
        // left, right, alignment, use the given scale, the scale, end of document, select the
        // pilcrow. With the use flag false, the 1.0 is ignored and the control's displayScale
        // applies.
        return line.draw(nullptr, &g, false, 0, 0, x, y, 0, 400, 1, false, 1.0, endOfDoc, selectPilcrow);
    }
    // The mask drops the alpha byte, so results compare directly with plain 0xRRGGBB values.
    QRgb at(int x, int y) const { return picture.pixel(x, y) & 0xFFFFFF; }
    // Pixels of a strongly red colour in the rectangle: the invisibles' colour of these
    // tests, which neither text nor fills use.
    int redPixels(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The limits allow for smoothed edges: red over white counts once it covers a
                // little more than half the pixel. The grey fill and black text fail the test, the
                // first by its green and blue, the second by its red.
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                    ++count;
            }
        return count;
    }

    std::shared_ptr<RXParagraph> paragraph;
    QImage picture;
};

TEST_F(RXLineDrawingTest, OffsetsComeFromTheNearestCharacterBoundary) {
    struct Case {
        double x;
        qint64 type;
        double scale;
        qint64 offset;
    };
    // The halfway point goes to the later boundary: with characters 10 wide, 14 gives 1 and 15
    // gives 2; at scale 2 that point moves to 30. Far to the right, a middle line stops at its
    // length, 4, but a last or only line gives 5, the place after the paragraph's end mark. A
    // point left of the line gives -1.
    const Case cases[] = {
        {14, RXLine::kMiddleLine, 1.0, 1},  {15, RXLine::kMiddleLine, 1.0, 2}, {0, RXLine::kMiddleLine, 1.0, 0},
        {200, RXLine::kMiddleLine, 1.0, 4}, {200, RXLine::kLastLine, 1.0, 5},  {200, RXLine::kOnlyLine, 1.0, 5},
        {40, RXLine::kFirstLine, 1.0, 4},   {-1, RXLine::kMiddleLine, 1.0, -1}, {-0.5, RXLine::kOnlyLine, 1.0, -1},
        {29, RXLine::kMiddleLine, 2.0, 1},  {30, RXLine::kMiddleLine, 2.0, 2}, {75, RXLine::kMiddleLine, 2.0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("x %1 type %2 scale %3").arg(c.x).arg(c.type).arg(c.scale).toStdString());
        auto line = lineOf({textRun(QStringLiteral("abcd"))}, c.type);
        EXPECT_EQ(line->findOffset(c.x, c.scale), c.offset);
    }
    EXPECT_EQ(lineOf({}, RXLine::kMiddleLine)->findOffset(5, 1.0), 0);
    EXPECT_EQ(lineOf({}, RXLine::kOnlyLine)->findOffset(5, 1.0), 1);
    EXPECT_EQ(lineOf({}, RXLine::kOnlyLine)->findOffset(-5, 1.0), -1);
}

TEST_F(RXLineDrawingTest, AClickNeverEndsBetweenTheHalvesOfASurrogatePair) {
    // "a", an emoji of two UTF-16 units and "b": 10 pixels each.
    auto line = lineOf({textRun(QStringLiteral("a\U0001F600b"))}, RXLine::kOnlyLine);
    // Offsets count UTF-16 units, so 2 would lie inside the pair. The sweep runs 10 pixels past
    // the 30 of text to cover the end mark as well.
    for (int x = 0; x <= 40; ++x) {
        SCOPED_TRACE(x);
        EXPECT_NE(line->findOffset(x, 1.0), 2);
    }
    // The emoji spans 10 to 20 with its middle at 15, so 12 falls back to the offset before it and
    // 16 goes past both units to 3.
    EXPECT_EQ(line->findOffset(12, 1.0), 1);
    EXPECT_EQ(line->findOffset(16, 1.0), 3);
}

TEST_F(RXLineDrawingTest, AFirstLineOfALeftAlignedParagraphTakesTheFirstIndent) {
    auto first = lineOf({textRun(QStringLiteral("ab"))}, RXLine::kOnlyLine);
    {
        // The painter lives in its own block because the next one opens on the same picture, which
        // takes one active painter at a time.
        QPainter g(&picture);
        first->draw(nullptr, &g, false, 36, 0, 72, 10, 0, 400, 1, false, 1.0, true, false);
    }
    // An only line is also a first line, so the indent is added: 72 + 36 = 108. The two lines
    // below keep 72, one because alignment 2 is not left, the other because it does not start the
    // paragraph.
    EXPECT_EQ(first->xPos, 108);
    auto centred = lineOf({textRun(QStringLiteral("ab"))}, RXLine::kOnlyLine);
    auto later = lineOf({textRun(QStringLiteral("ab"))}, RXLine::kLastLine);
    {
        QPainter g(&picture);
        centred->draw(nullptr, &g, false, 36, 0, 72, 10, 0, 400, 2, false, 1.0, true, false);
        later->draw(nullptr, &g, false, 36, 0, 72, 10, 0, 400, 1, false, 1.0, true, false);
    }
    EXPECT_EQ(centred->xPos, 72);
    EXPECT_EQ(later->xPos, 72);
}

TEST_F(RXLineDrawingTest, TheSpaceBeforeMovesTheBaselineAndAddsToTheHeight) {
    auto without = lineOf({textRun(QStringLiteral("ab"))}, RXLine::kFirstLine);
    // The space before is given in inches, and 0.5 * 72 = 36 points. Both lines carry it, so the
    // flag passed to draw is the only difference between them.
    without->setLineType(RXLine::kFirstLine, 0.5, 0.0);
    auto with = lineOf({textRun(QStringLiteral("ab"))}, RXLine::kFirstLine);
    with->setLineType(RXLine::kFirstLine, 0.5, 0.0);
    QPainter g(&picture);
    const qint64 plainHeight = without->draw(nullptr, &g, false, 0, 0, 0, 10, 0, 400, 1, false, 1.0, false, false);
    const qint64 spacedHeight = with->draw(nullptr, &g, true, 0, 0, 0, 10, 0, 400, 1, false, 1.0, false, false);
    EXPECT_EQ(plainHeight, 10);
    EXPECT_EQ(spacedHeight, 46);
    // The baseline is the top plus the ascent, 10 + 8 = 18. Drawn with its space, the line starts
    // its text 36 lower and returns 10 + 36 = 46 as its height.
    EXPECT_EQ(without->yPos, 18);
    EXPECT_EQ(with->yPos, 18 + 36);
    EXPECT_TRUE(with->drawBeforeSpace);
}

TEST_F(RXLineDrawingTest, ScrollingViewsRecordTheLineInDocumentCoordinates) {
    // In this view top and bottom include the scroll position, 300 + 20 = 320, while xPos and yPos
    // stay in display coordinates, 20 + 8 = 28. Code that compares the two kinds has to convert
    // first.
    control.yDisplayPosition = 300;
    auto scrolled = lineOf({textRun(QStringLiteral("ab"))});
    const qint64 height = drawAt(*scrolled, 5, 20);
    EXPECT_EQ(scrolled->top, 320);
    EXPECT_EQ(scrolled->bottom, 320 + height);
    EXPECT_EQ(scrolled->yPos, 28);
    EXPECT_EQ(scrolled->xPos, 5);
    qint64 x = 0;
    qint64 y = 0;
    scrolled->getDrawnPosition(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 28);

    // The scroll position is still 300 here, yet in page view it is not added, and top is the y
    // that was passed in.
    control.mode = 0;
    auto paged = lineOf({textRun(QStringLiteral("ab"))});
    drawAt(*paged, 5, 20);
    EXPECT_EQ(paged->top, 20);
    EXPECT_EQ(paged->bottom, 30);
}

TEST_F(RXLineDrawingTest, TheHostHearsOfEveryLineBeforeItIsDrawn) {
    auto line = lineOf({textRun(QStringLiteral("ab"))}, RXLine::kOnlyLine);
    // It starts as true so that the final check also fails if the callback is never run. Within
    // the callback, xPos still being 0 shows that the line has not yet been placed.
    bool drawnBefore = true;
    control.onDrawLine = [&](const FakeRichTextControl::DrawLineCall& call, QPainter&) {
        drawnBefore = call.line->xPos != 0;
    };
    {
        QPainter g(&picture);
        line->draw(nullptr, &g, true, 36, 3, 72.5, 10.25, 4, 390, 1, true, 2.0, false, false);
    }
    ASSERT_EQ(control.drawLineCalls.size(), 1);
    const auto& call = control.drawLineCalls.front();
    EXPECT_EQ(call.line, line.get());
    EXPECT_TRUE(call.drawBeforeSpace);
    EXPECT_EQ(call.firstIndent, 36);
    EXPECT_EQ(call.page, 3);
    // x as given, before the first indent.
    EXPECT_EQ(call.x, 72.5);
    EXPECT_EQ(call.y, 10.25);
    EXPECT_EQ(call.left, 4);
    EXPECT_EQ(call.right, 390);
    EXPECT_EQ(call.alignment, 1);
    EXPECT_TRUE(call.useScale);
    EXPECT_EQ(call.scale, 2.0);
    EXPECT_FALSE(drawnBefore);
    savePicture(picture);
}

TEST_F(RXLineDrawingTest, ThePilcrowShowsOnlyWhereTheSettingsAndTheLineAllowIt) {
    control.invisiblesColor = 0xFF0000;
    struct Case {
        const char* name;
        bool showPilcrows;
        bool showInvisibles;
        bool selectPilcrow;
        bool endOfDoc;
        bool useScale;
        qint64 type;
        bool glyph;
        bool fill;
    };
    // The glyph needs showPilcrows together with either showInvisibles or a selected mark. The
    // fill needs only the selected mark, even with pilcrows off. Neither appears on a first or
    // middle line, in the last paragraph or when the given scale is used, as in printing.
    const Case cases[] = {
        {"shown", true, true, false, false, false, RXLine::kOnlyLine, true, false},
        {"last line", true, true, false, false, false, RXLine::kLastLine, true, false},
        {"invisibles off", true, false, false, false, false, RXLine::kOnlyLine, false, false},
        {"selected mark", true, false, true, false, false, RXLine::kOnlyLine, true, true},
        {"pilcrows off", false, true, true, false, false, RXLine::kOnlyLine, false, true},
        {"last paragraph", true, true, true, true, false, RXLine::kOnlyLine, false, false},
        {"printing", true, true, true, false, true, RXLine::kOnlyLine, false, false},
        {"middle line", true, true, true, false, false, RXLine::kMiddleLine, false, false},
        {"first line", true, true, true, false, false, RXLine::kFirstLine, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is shared by the cases, so marks left by the one before have to be wiped
        // first.
        picture.fill(Qt::white);
        control.showPilcrows = c.showPilcrows;
        control.showInvisibles = c.showInvisibles;
        auto line = lineOf({textRun(QStringLiteral("ab"))}, c.type);
        {
            QPainter g(&picture);
            line->draw(nullptr, &g, false, 0, 0, 10, 20, 0, 400, 1, c.useScale, 1.0, c.endOfDoc, c.selectPilcrow);
        }
        savePicture(picture, QStringLiteral("_") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), '_'));
        // The mark follows the text (10 + 20) over the line's 10 rows; its fill is the
        // glyph's width (10) plus 1.
        EXPECT_EQ(at(35, 25) == 0xDADADA, c.fill);
        // Column 40 and row 29 are the last ones filled. Column 41 and row 30 have to stay white,
        // which fixes the fill's edges to the pixel.
        EXPECT_EQ(at(40, 29) == 0xDADADA, c.fill);
        EXPECT_EQ(at(41, 25), 0xFFFFFFu);
        EXPECT_EQ(at(35, 30), 0xFFFFFFu);
        EXPECT_EQ(redPixels(30, 10, 60, 40) > 0, c.glyph);
    }
}

TEST_F(RXLineDrawingTest, TheSelectedMarkTakesTheHighlightWhileTheControlHasTheFocus) {
    // The focus changes only the colour: the same fill is 0xDADADA in the test above, where the
    // focus is not set.
    control.focusState = true;
    auto line = lineOf({textRun(QStringLiteral("ab"))}, RXLine::kOnlyLine);
    drawAt(*line, 10, 20, false, true);
    EXPECT_EQ(at(35, 25), SystemColors::highlight().rgb() & 0xFFFFFF);
    // No text range is selected in this test, so the mark recorded by draw is enough to make the
    // line count as selected.
    EXPECT_TRUE(line->isLineSelected());
    EXPECT_TRUE(line->selectPilcrow);
}

TEST_F(RXLineDrawingTest, AnUnderlinedTabAtTheLineEndIsDrawnPlainAndStaysUnderlined) {
    auto endTab = std::make_shared<RXTab>(&control, true);
    endTab->underline = true;
    endTab->setTabPosition(1.0);
    auto trimmed = lineOf({textRun(QStringLiteral("word")), endTab});
    // Trimming is what makes the tab count as trailing. The underline is left out only while
    // drawing, so the item's own flag must still be set afterwards.
    trimmed->trim(1);
    drawAt(*trimmed, 0, 10);
    const int row = int(trimmed->yPos) + 1;
    // The tab covers 40 .. 72.
    EXPECT_EQ(at(50, row), 0xFFFFFFu);
    EXPECT_TRUE(endTab->underline);

    // The same tab after decorated text inside a line keeps its underline on screen.
    picture.fill(Qt::white);
    auto underlined = textRun(QStringLiteral("word"));
    underlined->underline = true;
    auto inner = lineOf({underlined, endTab, textRun(QStringLiteral("x"))});
    inner->trim(1);
    drawAt(*inner, 0, 10);
    // The row found for the first line can be used again, since both lines are drawn at y 10 with
    // the same metrics: baseline 18, underline at 19. Here the tab is followed by text, so it is
    // not trailing.
    EXPECT_EQ(at(50, row), 0x000000u);
    savePicture(picture);
}

TEST_F(RXLineDrawingTest, PointsAreTestedAgainstTheWidthDrawn) {
    // With the last argument true only y is tested. A line never drawn has its top and bottom at
    // 0, so y 0 matches and y 1 does not, and a test that includes x fails even at the origin.
    auto never = lineOf({textRun(QStringLiteral("abcd"))});
    EXPECT_TRUE(never->isPointInLine(0, 0, true));
    EXPECT_FALSE(never->isPointInLine(0, 0, false));
    EXPECT_FALSE(never->isPointInLine(0, 1, true));

    control.mode = 0;
    control.displayScale = 2.0;
    auto line = lineOf({textRun(QStringLiteral("abcd"))});
    const qint64 height = drawAt(*line, 10, 20);
    EXPECT_EQ(height, 20);
    // The edges belong to the line: y from 20 to 40, and x from 10 to 10 + 4 * 10 * 2 = 90. The x
    // of 0 lies left of the line and passes only because x is not tested.
    EXPECT_TRUE(line->isPointInLine(0, 20, true));
    EXPECT_TRUE(line->isPointInLine(0, 40, true));
    EXPECT_FALSE(line->isPointInLine(0, 41, true));
    EXPECT_FALSE(line->isPointInLine(15, 19, false));
    // Drawn at zoom 2 the line is 80 wide.
    EXPECT_TRUE(line->isPointInLine(10, 30, false));
    EXPECT_TRUE(line->isPointInLine(85, 30, false));
    EXPECT_TRUE(line->isPointInLine(90, 30, false));
    EXPECT_FALSE(line->isPointInLine(91, 30, false));
    EXPECT_FALSE(line->isPointInLine(9, 30, false));
}

TEST_F(RXLineDrawingTest, PicturesAreFoundWhereTheyWereDrawn) {
    auto shown = std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(20, 20), true, false);
    auto line = lineOf({textRun(QStringLiteral("ab")), shown});
    line->computeDecent();
    drawAt(*line, 10, 20);
    qint64 x = -1;
    qint64 y = -1;
    EXPECT_TRUE(line->findPictureCoordinates(shown.get(), x, y));
    // The text before the picture takes 20, so x is 10 + 20 = 30, and y is the line's baseline,
    // not its top.
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, line->yPos);
    auto other = std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(20, 20), true, false);
    // The search goes by the object itself, so a picture of the same size does not match. A failed
    // search overwrites both outputs with 0, so the result has to be checked before they are used.
    EXPECT_FALSE(line->findPictureCoordinates(other.get(), x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(RXLineDrawingTest, TheSelectionRectangleAddsTheSelectedWidths) {
    auto first = textRun(QStringLiteral("abc"));
    auto second = textRun(QStringLiteral("de"));
    auto third = textRun(QStringLiteral("f"));
    // The paragraph is rebuilt from the same run objects that the line gets, so a selection set on
    // the document reaches the items in the line.
    paragraph = paragraphWith(0, {first, second, third});
    auto line = lineOf({first, second, third}, RXLine::kOnlyLine);
    qint64 x = 0;
    qint64 y = 0;
    qint64 w = 0;
    qint64 h = 0;
    EXPECT_FALSE(line->getSelectionDimensions(x, y, w, h));
    // Without a selection x and y come back as the largest 32-bit integer, so a caller must look
    // at the result before using them.
    EXPECT_EQ(x, 2147483647);
    EXPECT_EQ(y, 2147483647);
    EXPECT_FALSE(line->isLineSelected());

    // Characters 2 to 5 of "abcdef": the first two runs.
    document->setSelectionRange(0, 1, 0, 5);
    // The rectangles are stored by hand in place of a drawing. The result starts at the left x,
    // 10, and the smaller y, 3; its width is 30 + 20 = 50, and its height of 16 reaches down to
    // 19, past the first run's bottom at 17.
    first->saveSelectDimensions(10, 5, 30, 12);
    second->saveSelectDimensions(40, 3, 20, 16);
    EXPECT_TRUE(line->getSelectionDimensions(x, y, w, h));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 16);
    EXPECT_TRUE(line->isLineSelected());
    EXPECT_FALSE(line->isFirstPositionSelected());
    EXPECT_FALSE(line->isLastPositionSelected());
    // The range 0 to 6 takes in the whole text, so both ends now count as selected. The range 1 to
    // 5 before it left out one character at each end.
    document->setSelectionRange(0, 0, 0, 6);
    EXPECT_TRUE(line->isFirstPositionSelected());
    EXPECT_TRUE(line->isLastPositionSelected());
}
