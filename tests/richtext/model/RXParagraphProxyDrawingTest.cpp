#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

#include <set>

// Page parts drawn offscreen under the fixed metrics: 10-point characters 10 wide, lines
// 10 high (ascent 8), a 100-point wrap width starting at x0 = 72 + 368 = 440 at zoom 1.
class RXParagraphProxyDrawingTest : public ModelFixture {
protected:
    static constexpr double kX0 = 440.0;
    static constexpr double kTop = 72.0;

    RXParagraphProxyDrawingTest() : picture(1200, 400, QImage::Format_ARGB32_Premultiplied) {
        // Pages are drawn through the clipping page, which takes the display's size.
        control.displayWidth = picture.width();
        control.displayHeight = picture.height();
    }

    std::shared_ptr<RXParagraph> textAt(qint64 index, const QString& text, qint64 alignment = 1) {
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->setFontSize(10);
        auto paragraph = paragraphWith(index, {run});
        paragraph->setLeftMargin((468.0 - 100.0) / 72.0);
        paragraph->setAlignment(alignment);
        paragraph->setBeforeSpace(0.0);
        paragraph->setAfterSpace(0.0);
        return paragraph;
    }
    // Composes and draws page 0 onto a white picture.
    void drawPage() {
        document->compose();
        picture.fill(Qt::white);
        QPainter painter(&picture);
        const auto page = document->getPage(0);
        if (control.isPageViewMode())
            page->drawPageViewMode(&painter, document.get(), 0, 0, &document->getInsertionPoint(), false, 1.0);
        else
            page->drawNormalViewMode(&painter, document.get(), 0, 0, &document->getInsertionPoint());
    }
    QRgb at(int x, int y) const { return picture.pixel(x, y) & 0xFFFFFF; }
    void showCaretAt(qint64 paragraph, qint64 offset) {
        control.focusState = true;
        document->getInsertionPoint().setInsertionPoint(paragraph, offset, true, false);
        document->getInsertionPoint().setCaretState(true);
    }

    QImage picture;
};

TEST_F(RXParagraphProxyDrawingTest, ABackgroundFillsExactlyItsPartUnlessWhite) {
    textAt(0, QStringLiteral("aaaa bbbb cc")); // two lines, 20 high
    auto second = textAt(1, QStringLiteral("cc"));
    second->setBackgroundColor(0x00FF00);
    second->setBeforeSpace(0.25); // 18 points, drawn: not the page's first part
    drawPage();
    savePicture(picture);
    // The second part starts below the first's 20 points and is 18 + 10 high.
    const int top = int(kTop) + 20;
    EXPECT_EQ(at(int(kX0) + 90, top), 0x00FF00u);
    EXPECT_EQ(at(int(kX0) + 90, top + 27), 0x00FF00u);
    EXPECT_EQ(at(int(kX0) + 90, top + 28), 0xFFFFFFu);
    EXPECT_EQ(at(int(kX0) + 90, top - 1), 0xFFFFFFu); // the white paragraph above draws none
    EXPECT_EQ(at(int(kX0) + 99, top + 5), 0x00FF00u);
    EXPECT_EQ(at(int(kX0) + 100, top + 5), 0xFFFFFFu);
    EXPECT_EQ(at(int(kX0) - 1, top + 5), 0xFFFFFFu);

    // At zoom 2 every length doubles; as the page's first part the space before is left out.
    document->getParagraph(0)->setBackgroundColor(0x0000FF);
    control.scale = 2.0;
    control.displayScale = 2.0;
    drawPage();
    savePicture(picture, QStringLiteral("_zoom2"));
    EXPECT_EQ(at(880 + 195, 144), 0x0000FFu);
    EXPECT_EQ(at(880 + 195, 183), 0x0000FFu);
    EXPECT_EQ(at(880 + 195, 184), 0x00FF00u); // the second part's space before, 36 high
    EXPECT_EQ(at(880 + 195, 184 + 36 + 19), 0x00FF00u);
    EXPECT_EQ(at(880 + 195, 184 + 36 + 20), 0xFFFFFFu);
    EXPECT_EQ(at(880 + 199, 150), 0x0000FFu);
    EXPECT_EQ(at(880 + 200, 150), 0xFFFFFFu);
}

TEST_F(RXParagraphProxyDrawingTest, LinesArePlacedByTheirAlignment) {
    auto centred = textAt(0, QStringLiteral("aaa bbbbbbb"), 2);
    centred->setFirstIndent(20.0 / 72.0);
    textAt(1, QStringLiteral("cccc ddddddd"), 3);
    drawPage();
    savePicture(picture);
    ASSERT_EQ(control.drawLineCalls.size(), 4);
    struct Expected {
        double x;
        qint64 left;
    };
    // First line "aaa " (40) centred after the indent in 80; then "bbbbbbb" (70) in 100;
    // right-aligned "cccc" (40) and " ddddddd" (80), the blank pushed to the next line.
    const Expected expected[] = {{kX0 + 20 + (100 - 20 - 40) / 2.0, 440}, {kX0 + 15, 440}, {kX0 + 60, 440}, {kX0 + 20, 440}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(control.drawLineCalls[i].x, expected[i].x) << i;
        EXPECT_EQ(control.drawLineCalls[i].left, expected[i].left) << i;
        EXPECT_EQ(control.drawLineCalls[i].right, 540) << i;
        EXPECT_EQ(control.drawLineCalls[i].alignment, i < 2 ? 2 : 3) << i;
        EXPECT_EQ(control.drawLineCalls[i].firstIndent, 20 * (i < 2)) << i;
    }
    EXPECT_EQ(control.drawLineCalls[0].y, kTop);
    EXPECT_EQ(control.drawLineCalls[1].y, kTop + 10);
    EXPECT_FALSE(control.drawLineCalls[0].drawBeforeSpace);
    EXPECT_TRUE(control.drawLineCalls[2].drawBeforeSpace);
}

TEST_F(RXParagraphProxyDrawingTest, AJustifiedStyleIsDrawnFlushLeftWhereItsCaretAndClicksAre) {
    // A style sheet may hold alignment 4 (justified); the style takes it as it stands.
    document->setXML(QStringLiteral("<root><ParagraphStyles><RXParagraphStyle n=\"Normal\"/>"
                                    "<RXParagraphStyle n=\"Justified\" a=\"4\" ad=\"true\"/>"
                                    "</ParagraphStyles></root>"));
    const auto justified = document->getParagraphStyle(QStringLiteral("Justified"));
    ASSERT_NE(justified, nullptr);
    auto paragraph = textAt(0, QStringLiteral("aaaa bbbb cc"));
    document->selectAll();
    document->setParagraphStyle(justified->getId());
    document->deselectAll();
    ASSERT_EQ(paragraph->getAlignment(), 4);
    // Back to the fixture's geometry: the style set its own size, spacing and margins.
    std::static_pointer_cast<RXStyleRun>(paragraph->getItem(0))->setFontSize(10);
    paragraph->setLineSpacing(1.0);
    paragraph->setBeforeSpace(0.0);
    paragraph->setAfterSpace(0.0);
    paragraph->setLeftMargin((468.0 - 100.0) / 72.0);
    paragraph->setFirstIndent(20.0 / 72.0);
    control.caretColor = 0xFF0000;
    showCaretAt(0, 2);
    drawPage();
    savePicture(picture);

    // Both lines are drawn at the left text edge, the first indent left out as the caret
    // leaves it out.
    ASSERT_EQ(control.drawLineCalls.size(), 2);
    EXPECT_EQ(control.drawLineCalls[0].x, kX0);
    EXPECT_EQ(control.drawLineCalls[1].x, kX0);
    EXPECT_EQ(control.drawLineCalls[0].alignment, 4);
    EXPECT_EQ(control.drawLineCalls[1].y, kTop + 10);
    bool inked = false;
    for (int x = int(kX0); x < int(kX0) + 40; ++x)
        for (int y = int(kTop); y < int(kTop) + 10; ++y)
            inked = inked || (at(x, y) != 0xFFFFFFu && at(x, y) != 0xFF0000u);
    EXPECT_TRUE(inked);
    EXPECT_EQ(at(int(kX0) + 20, int(kTop) + 5), 0xFF0000u);

    // A click on the second line finds the character boundary drawn under it.
    const auto proxy = paragraph->getProxyItem(0);
    bool bias = false;
    EXPECT_EQ(proxy->findOffset(qint64(kX0) + 21, qint64(kTop) + 15, 0, -1, bias), 5 + 2);
}

TEST_F(RXParagraphProxyDrawingTest, TheHorizontalScrollShiftsOnlyTheContinuousViews) {
    textAt(0, QStringLiteral("ab"));
    control.xDisplayPosition = -30;
    drawPage();
    ASSERT_EQ(control.drawLineCalls.size(), 1);
    EXPECT_EQ(control.drawLineCalls[0].x, kX0 - 30);
    control.mode = 0;
    control.drawLineCalls.clear();
    drawPage();
    ASSERT_EQ(control.drawLineCalls.size(), 1);
    EXPECT_EQ(control.drawLineCalls[0].x, kX0);
}

TEST_F(RXParagraphProxyDrawingTest, PageViewRecordsTheTopAndNormalViewKeepsThePagesPlace) {
    textAt(0, QStringLiteral("ab"));
    textAt(1, QStringLiteral("cd"));
    control.mode = 0;
    document->compose();
    const auto proxy = document->getParagraph(1)->getProxyItem(0);
    proxy->setYPosition(-5.0);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        EXPECT_EQ(proxy->drawPageView(&painter, true, 140.0, nullptr, false, 1.0), 10);
    }
    EXPECT_EQ(proxy->getYPosition(), 140.0);
    control.mode = 1;
    proxy->setYPosition(-5.0);
    {
        QPainter painter(&picture);
        EXPECT_EQ(proxy->drawNormalView(&painter, true, 140.0, nullptr), 10);
    }
    EXPECT_EQ(proxy->getYPosition(), -5.0);
}

TEST_F(RXParagraphProxyDrawingTest, TheCaretIsAOnePixelLineOnItsPartOnly) {
    textAt(0, QStringLiteral("aaaa bbbb cc"));
    control.caretColor = 0xFF0000;
    const int caretX = int(kX0) + 20; // after "cc" on the second line
    const int caretRow = int(kTop) + 15;
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool shown;
    };
    const Case cases[] = {
        {"shown", [] {}, true},
        {"no focus", [this] { control.focusState = false; }, false},
        {"read-only", [this] { control.readOnly = true; }, false},
        {"blink phase off", [this] { document->getInsertionPoint().setCaretState(false); }, false},
        {"a selection", [this] { document->selectSegment(0, 0, 0, 1); document->getInsertionPoint().setCaretState(true); }, false},
        {"a stale part", [this] { document->getInsertionPoint().currentProxyParagraph = -7; }, false},
    };
    for (const Case& c : cases) {
        document->deselectAll();
        control.readOnly = false;
        showCaretAt(0, 12);
        c.setUp();
        document->compose();
        if (std::string(c.name) == "a stale part")
            document->getInsertionPoint().currentProxyParagraph = -7;
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            document->getPage(0)->drawNormalViewMode(&painter, document.get(), 0, 0, &document->getInsertionPoint());
        }
        EXPECT_EQ(at(caretX, caretRow) == 0xFF0000u, c.shown) << c.name;
        if (c.shown) {
            savePicture(picture);
            // From the descent below the baseline (row 20) up to the ascent above it (row 10).
            EXPECT_EQ(at(caretX, int(kTop) + 10), 0xFF0000u);
            EXPECT_EQ(at(caretX, int(kTop) + 20), 0xFF0000u);
            EXPECT_NE(at(caretX, int(kTop) + 21), 0xFF0000u);
            EXPECT_NE(at(caretX + 1, caretRow), 0xFF0000u);
            EXPECT_NE(at(caretX - 1, caretRow), 0xFF0000u);
        }
    }
}

TEST_F(RXParagraphProxyDrawingTest, CaretsOnBlanksOverflowingARightAlignedLineStayOnThePage) {
    // Right-aligned, the blanks at the break start the second line: 60 blanks and "cd",
    // 620 points in a 100-point line, so the line starts far left of the page.
    textAt(0, QStringLiteral("ab") + QString(60, QLatin1Char(' ')) + QStringLiteral("cd"), 3);
    control.caretColor = 0xFF0000;
    struct Case {
        qint64 offset;
        int x;
    };
    // Left of the text edge the caret stands at it; on the page where its boundary is.
    for (const Case c : {Case{3, int(kX0)}, Case{30, int(kX0)}, Case{55, int(kX0) + 30}, Case{63, int(kX0) + 90}}) {
        SCOPED_TRACE(c.offset);
        showCaretAt(0, c.offset);
        drawPage();
        int found = -1;
        for (int x = 0; x < picture.width() && found < 0; ++x)
            for (int y = int(kTop); y < int(kTop) + 40 && found < 0; ++y)
                if (at(x, y) == 0xFF0000u)
                    found = x;
        EXPECT_EQ(found, c.x);
        if (found != c.x)
            savePicture(picture, QStringLiteral("_%1").arg(c.offset));
    }
}

TEST_F(RXParagraphProxyDrawingTest, TheCaretsOfAHangingFirstLineStandOnTheirBoundaries) {
    // A list's hanging indent: left margin 0.5 in, first indent -0.25 in, 12-point
    // characters 12 wide, "ab<tab>cdefgh ijkl".
    auto first = std::make_shared<RXStyleRun>(&control, QStringLiteral("ab"), true, -1);
    auto rest = std::make_shared<RXStyleRun>(&control, QStringLiteral("cdefgh ijkl"), true, -1);
    first->setFontSize(12);
    rest->setFontSize(12);
    auto paragraph = paragraphWith(0, {first, std::make_shared<RXTab>(&control, true), rest});
    paragraph->setLeftMargin(0.5);
    paragraph->setFirstIndent(-0.25);
    paragraph->setBeforeSpace(0.0);
    paragraph->setAfterSpace(0.0);
    control.caretColor = 0xFF0000;
    for (const qint64 mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "page view" : "normal view");
        control.mode = mode;
        drawPage();
        // Where the first line's text and its tab were drawn.
        const auto line = paragraph->getLine(0);
        ASSERT_GE(line->getItemCount(), 2);
        qint64 page = 0;
        qint64 textX = 0;
        qint64 tabX = 0;
        qint64 baseline = 0;
        line->getItem(1)->getLastDrawnCoordinates(page, tabX, baseline);
        line->getItem(0)->getLastDrawnCoordinates(page, textX, baseline);
        // The line starts a quarter inch left of the paragraph's text edge.
        EXPECT_EQ(double(textX), paragraph->getProxyItem(0)->getXPosition() - 18.0);
        EXPECT_EQ(tabX, textX + 24);
        struct Case {
            qint64 offset;
            qint64 x;
        };
        for (const Case c : {Case{0, textX}, Case{1, textX + 12}, Case{2, tabX}}) {
            SCOPED_TRACE(c.offset);
            showCaretAt(0, c.offset);
            drawPage();
            std::set<int> columns;
            for (int y = int(baseline) - 12; y <= int(baseline) + 3; ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (at(x, y) == 0xFF0000u)
                        columns.insert(x);
            ASSERT_EQ(columns.size(), 1u);
            EXPECT_EQ(*columns.begin(), int(c.x));
            if (*columns.begin() != int(c.x))
                savePicture(picture, QStringLiteral("_%1_%2").arg(mode).arg(c.offset));
        }
    }
}

TEST_F(RXParagraphProxyDrawingTest, ACentredHangingFirstLineStaysBetweenItsOwnEdges) {
    // The first line may start a first indent left of the text edge: centred in its 120
    // points, a line nearly as wide starts left of the edge and stays short of the right one.
    auto paragraph = textAt(0, QStringLiteral("aaaaaaaaaaa bb"), 2);
    paragraph->setFirstIndent(-20.0 / 72.0);
    drawPage();
    ASSERT_GE(control.drawLineCalls.size(), 2);
    const auto line = paragraph->getLine(0);
    const double start = control.drawLineCalls[0].x;
    ASSERT_GE(line->getWidth(1.0), 110.0);
    EXPECT_EQ(start, kX0 - 20.0 + std::round((120.0 - line->getWidth(1.0)) / 2.0));
    EXPECT_LE(start + line->getWidth(1.0), kX0 + 100.0);
    // A click on the drawn start of the line finds its first boundary.
    bool bias = false;
    const qint64 middle = (line->top + line->bottom) / 2;
    EXPECT_EQ(paragraph->getProxyItem(0)->findOffset(qint64(start) + 1, middle, 0, -1, bias), 0);
    EXPECT_EQ(paragraph->getProxyItem(0)->findOffset(qint64(start) + 16, middle, 0, -1, bias), 2);
}

TEST_F(RXParagraphProxyDrawingTest, TheCompletionMarkIsAskedForOnlyAtALineEnd) {
    textAt(0, QStringLiteral("aaaa bbbb"));
    control.onAutoCompleteOptions = [](QString&, QStringList& options) { options << QStringLiteral("bbbbb"); };
    struct Case {
        bool autoComplete;
        qint64 offset;
        bool asked;
    };
    for (const Case c : {Case{true, 9, true}, Case{true, 7, false}, Case{false, 9, false}}) {
        control.autoComplete = c.autoComplete;
        control.autoCompleteWords.clear();
        showCaretAt(0, c.offset);
        drawPage();
        EXPECT_EQ(control.autoCompleteWords.size(), c.asked ? 1 : 0) << c.offset;
        if (c.asked) {
            EXPECT_EQ(control.autoCompleteWords.front(), QString());
            savePicture(picture);
        }
    }
}

TEST_F(RXParagraphProxyDrawingTest, APartWithoutLinesDrawsNothing) {
    auto paragraph = textAt(0, QStringLiteral("ab"));
    paragraph->setBackgroundColor(0x00FF00);
    RXParagraphProxy proxy(&control, paragraph.get(), 0, 0, 0, 0.0);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    EXPECT_EQ(proxy.drawNormalView(&painter, false, 100.0, nullptr), 0); // never composed
    painter.end();
    EXPECT_EQ(at(int(kX0) + 5, 105), 0xFFFFFFu);
}
