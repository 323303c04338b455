/*
 * Checks how a paragraph turns a caret position into a line, an x and y and font heights, and an x
 * back into an offset. Paragraphs are built by hand rather than composed, so breaks, baselines and
 * widths are known numbers. A caret offset counts the characters before it from 0, while a line
 * records the 1-based position of its first character. Where an offset falls between two lines,
 * the bias flag picks the later one. Some tests change displayScale on the shared control, and the
 * values they expect from then on are scaled.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

// Paragraphs laid out by hand as composition lays them out: copies of the paragraph's
// runs in lines, one run per line, under the fixed metrics (10-point characters 10 wide,
// ascent 8, descent 2).
class RXParagraphCaretTest : public ModelFixture {
protected:
    // The size sets the width under the fixed metrics: 10 makes each character 10 wide, 5 makes it
    // 5.
    std::shared_ptr<RXStyleRun> sizedRun(const QString& text, qint64 size = 10) {
        auto item = std::make_shared<RXStyleRun>(&control, text, true, -1);
        item->setFontSize(size);
        return item;
    }
    // Paragraph `index` holding one run per text, each on its own line, with the lines'
    // baselines recorded 12 pixels apart from 20 as a drawing records them.
    std::shared_ptr<RXParagraph> laidOut(qint64 index, const QStringList& lineTexts, qint64 size = 10) {
        std::vector<std::shared_ptr<RXObject>> runs;
        for (const auto& text : lineTexts)
            runs.push_back(sizedRun(text, size));
        auto paragraph = paragraphWith(index, runs);
        paragraph->lines.clear();
        // Line positions count from 1; 0 marks the line of an empty paragraph. For "abcd" and
        // "efg" the loop gives starts 1 and 5.
        qint64 position = 1;
        for (size_t i = 0; i < runs.size(); ++i) {
            auto line = std::make_shared<RXLine>(&control, paragraph.get(), position, 1.0);
            line->addObject(RXParagraph::cloneItem(runs[i]));
            const bool first = i == 0;
            const bool last = i + 1 == runs.size();
            // A single text is first and last at once, so that pair has to be tested before either
            // alone, or its line would be typed as a first line.
            line->setLineType(first && last ? RXLine::kOnlyLine
                              : first       ? RXLine::kFirstLine
                              : last        ? RXLine::kLastLine
                                            : RXLine::kMiddleLine,
                              paragraph->getBeforeParagraphSpace(), paragraph->getAfterParagraphSpace());
            line->yPos = 20 + 12 * qint64(i);
            position += line->getLength();
            paragraph->lines.push_back(line);
        }
        return paragraph;
    }
    // Replaces io after construction, so the position does not depend on what the constructor
    // chose. The tests dereference the result inside a call, where the temporary lives until the
    // full expression ends.
    std::unique_ptr<RXInsertionPoint> caretAt(qint64 paragraph, qint64 offset, bool bias) {
        auto caret = std::make_unique<RXInsertionPoint>(&control, document.get(), false);
        caret->io = RXInsertionOffset(document.get(), paragraph, offset, bias);
        return caret;
    }
};

TEST_F(RXParagraphCaretTest, ABoundaryOffsetBelongsToTheEarlierLineUnlessBiased) {
    auto paragraph = laidOut(0, {QStringLiteral("abcd"), QStringLiteral("efg")});
    struct Case {
        qint64 startLine;
        qint64 offset;
        bool bias;
        qint64 line;
        qint64 inLine;
    };
    const Case cases[] = {
        {0, 4, false, 0, 4}, {0, 4, true, 1, 0}, {0, 7, false, 1, 3}, {0, 7, true, 1, 3},
        {0, 9, false, 1, 3}, {2, 9, false, 1, 3}, {1, 2, false, 1, 3}, {0, 0, true, 0, 0},
        {0, 0, false, 0, 0}, {0, 5, false, 1, 1}, {-3, 2, false, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("start %1 offset %2 bias %3").arg(c.startLine).arg(c.offset).arg(c.bias).toStdString());
        // No case expects -1, so an output that findLine left unwritten would show.
        qint64 line = -1;
        qint64 inLine = -1;
        paragraph->findLine(c.startLine, c.offset, c.bias, line, inLine);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(inLine, c.inLine);
        if (c.startLine == 0) {
            qint64 viaInsertion = -1;
            EXPECT_EQ(paragraph->getInsertionLine(c.offset, c.bias, viaInsertion), c.line);
            EXPECT_EQ(viaInsertion, c.inLine);
        }
    }
}

// bare is not composed and has items but no lines; the queries must answer 0 instead of indexing
// into an empty list.
TEST_F(RXParagraphCaretTest, WithoutLinesOrWithOnlyAPlaceholderTheAnswerIsTheStart) {
    auto bare = paragraphWith(0, {sizedRun(QStringLiteral("abc"))});
    qint64 line = -1;
    qint64 inLine = -1;
    bare->findLine(0, 2, false, line, inLine);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(inLine, 0);
    EXPECT_EQ(bare->getCaretOffset(2, false), 0);

    // An empty paragraph's placeholder line starts at position 0.
    auto empty = paragraphWith(1, {});
    empty->lines.push_back(std::make_shared<RXLine>(&control, empty.get(), 0, 1.0));
    empty->findLine(0, 0, false, line, inLine);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(inLine, 0);
}

// Only the characters before the caret within its own line count here. Offset 6 is two characters
// into "efg", so 20; the right alignment and the first indent add nothing.
TEST_F(RXParagraphCaretTest, TheCaretOffsetIsTheWidthBeforeItInItsLine) {
    auto paragraph = laidOut(0, {QStringLiteral("abcd"), QStringLiteral("efg")});
    paragraph->setAlignment(3);
    paragraph->setFirstIndent(0.5);
    EXPECT_EQ(paragraph->getCaretOffset(6, false), 20);
    EXPECT_EQ(paragraph->getCaretOffset(4, false), 40);
    EXPECT_EQ(paragraph->getCaretOffset(4, true), 0);
    control.displayScale = 2.0;
    EXPECT_EQ(paragraph->getCaretOffset(6, false), 40);
}

// The expected x is the width before the caret, plus the line's indent, plus its share of the free
// width. For the centred first line that is 20 + 18 + (450 - 40) / 2. On a right-aligned first
// line the indent cancels out, as 18 + 450 - 40 equals 468 - 40. Alignment 0 adds neither indent
// nor free width.
TEST_F(RXParagraphCaretTest, TheCaretTakesItsLinesIndentAndAlignment) {
    // Wrap width 468 (6.5 inches), first indent 18, so the first line is 450 wide.
    struct Case {
        const char* name;
        qint64 alignment;
        qint64 offset;
        bool bias;
        qint64 size;
        double x;
    };
    const Case cases[] = {
        {"left, first line", 1, 2, false, 10, 20 + 18},
        {"left, later line", 1, 6, false, 10, 20},
        {"left, biased first line", 1, 0, true, 10, 18},
        {"left, biased later line", 1, 4, true, 10, 0},
        {"centred, first line", 2, 2, false, 10, 20 + 18 + 205},
        {"centred, later line", 2, 6, false, 10, 20 + 219},
        // (468 - 15) / 2 = 226.5 goes up.
        {"centred, half", 2, 6, false, 5, 10 + 227},
        {"right, first line", 3, 2, false, 10, 20 + 468 - 40},
        {"right, later line", 3, 6, false, 10, 20 + 468 - 30},
        {"no alignment", 0, 2, false, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto paragraph = laidOut(0, {QStringLiteral("abcd"), QStringLiteral("efg")}, c.size);
        paragraph->setFirstIndent(0.25);
        // Written to the field after the layout, so the table's 0 is stored as it stands and the
        // hand-made breaks stay.
        paragraph->pa.alignment = c.alignment;
        double x = 0;
        double y = -1;
        double ascent = -1;
        double descent = -1;
        paragraph->getInsertionPoint(0, *caretAt(0, c.offset, c.bias), x, y, ascent, descent);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(ascent, 0.8 * double(c.size));
        EXPECT_DOUBLE_EQ(descent, 0.2 * double(c.size));
    }
}

// Wrap width and line width both double, from 468 and 30 to 936 and 60, so x is 40 + 438 = 478.
// Scaling just one of them would shift the caret off the drawn text.
TEST_F(RXParagraphCaretTest, AtZoomTwoTheAlignmentTermsScaleToo) {
    control.displayScale = 2.0;
    auto paragraph = laidOut(0, {QStringLiteral("abcd"), QStringLiteral("efg")});
    paragraph->setAlignment(2);
    double x = 0;
    double y = 0;
    double ascent = 0;
    double descent = 0;
    paragraph->getInsertionPoint(0, *caretAt(0, 6, false), x, y, ascent, descent);
    EXPECT_DOUBLE_EQ(x, 40 + (936 - 60) / 2);
    EXPECT_DOUBLE_EQ(ascent, 16.0);
}

TEST_F(RXParagraphCaretTest, TheCaretSitsOnTheBaselineItsLineWasDrawnAt) {
    auto first = laidOut(0, {QStringLiteral("ab")});
    auto second = laidOut(1, {QStringLiteral("abcd"), QStringLiteral("efg"), QStringLiteral("hi")});
    second->setBeforeSpace(0.5);
    // beforeSpace alone does not move the caret: with it set on each line, y stays 12 until
    // drawBeforeSpace is set as well.
    for (const auto& line : second->lines)
        line->beforeSpace = 0.5;
    double x = 0;
    double y = -1;
    double ascent = 0;
    double descent = 0;
    // Drawn without its space before (the paragraph starts a page): baselines only.
    second->getInsertionPoint(0, *caretAt(1, 6, false), x, y, ascent, descent);
    EXPECT_DOUBLE_EQ(y, 12.0);
    second->getInsertionPoint(1, *caretAt(1, 8, false), x, y, ascent, descent);
    EXPECT_DOUBLE_EQ(y, 12.0);

    // Drawn with it: the caret goes down by the space drawn, at the display scale.
    second->lines[0]->drawBeforeSpace = true;
    control.displayScale = 2.0;
    second->getInsertionPoint(0, *caretAt(1, 6, false), x, y, ascent, descent);
    // Half an inch is 36 points, which the display scale doubles to 72.
    EXPECT_DOUBLE_EQ(y, 12.0 + 72.0);
    // A part starting on a later line has no space before.
    second->getInsertionPoint(1, *caretAt(1, 8, false), x, y, ascent, descent);
    EXPECT_DOUBLE_EQ(y, 12.0);

    first->getInsertionPoint(0, *caretAt(0, 1, false), x, y, ascent, descent);
    EXPECT_DOUBLE_EQ(y, 0.0);
}

// getInsertionPoint reports nothing when there are no lines, so a caller has to give the four
// outputs usable values beforehand.
TEST_F(RXParagraphCaretTest, WithoutLinesNothingIsWritten) {
    auto paragraph = paragraphWith(0, {sizedRun(QStringLiteral("abc"))});
    double x = 7;
    double y = 8;
    double ascent = 9;
    double descent = 10;
    paragraph->getInsertionPoint(0, *caretAt(0, 1, false), x, y, ascent, descent);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(ascent, 9);
    EXPECT_EQ(descent, 10);
}

TEST_F(RXParagraphCaretTest, AnXOnALineGivesTheNearestOffsetWithinIt) {
    auto paragraph = laidOut(0, {QStringLiteral("abcd"), QStringLiteral("efg")});
    EXPECT_EQ(paragraph->findOffsetInLine(0, 14, 1.0), 1);
    EXPECT_EQ(paragraph->findOffsetInLine(0, 200, 1.0), 4);
    EXPECT_EQ(paragraph->findOffsetInLine(1, 200, 1.0), 4);
    EXPECT_EQ(paragraph->findOffsetInLine(1, -1, 1.0), -1);
    EXPECT_EQ(paragraph->findOffsetInLine(1, 30, 2.0), 2);
    EXPECT_EQ(paragraph->findOffsetInLine(2, 10, 1.0), 0);
}

// A boundary belongs to the item that ends there: offset 2 is item 0 at 2, not item 1 at 0. Offset
// 0 has no item before it and gives the start of item 0. Past the five characters both outputs
// become -1.
TEST_F(RXParagraphCaretTest, ACaretOffsetNamesTheItemBeforeIt) {
    auto paragraph = paragraphWith(0, {sizedRun(QStringLiteral("ab")), sizedRun(QStringLiteral("cde"))});
    struct Case {
        qint64 offset;
        qint64 item;
        qint64 inItem;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 1}, {5, 1, 3}, {6, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Differs from the -1 that means no item, so an untouched output cannot pass for that
        // answer.
        qint64 item = -2;
        qint64 inItem = -2;
        paragraph->getIndexOffsetFromPosition(c.offset, item, inItem);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(inItem, c.inItem);
    }
}

// Without parts there is no page to report and both getters throw, so a caller must know that the
// paragraph has been placed on a page.
TEST_F(RXParagraphCaretTest, ProxyPagesComeFromTheFirstAndLastPart) {
    auto paragraph = laidOut(0, {QStringLiteral("abcd"), QStringLiteral("efg")});
    EXPECT_THROW(paragraph->getFirstProxyPage(), OutOfBoundsException);
    EXPECT_THROW(paragraph->getLastProxyPage(), OutOfBoundsException);
    paragraph->proxies = {std::make_shared<RXParagraphProxy>(&control, paragraph.get(), 2, 0, 0, 0.0),
                          std::make_shared<RXParagraphProxy>(&control, paragraph.get(), 3, 1, 1, 0.0)};
    EXPECT_EQ(paragraph->getFirstProxyPage(), 2);
    EXPECT_EQ(paragraph->getLastProxyPage(), 3);
}

// The paragraph is looked up from io at each call, so writing io.paragraph moves the caret at
// once. An index with no paragraph and a cleared offset both give a null pointer, which callers
// must expect.
TEST_F(RXParagraphCaretTest, TheCaretKnowsItsParagraph) {
    laidOut(0, {QStringLiteral("ab")});
    auto second = laidOut(1, {QStringLiteral("cd")});
    RXInsertionPoint caret(&control, document.get(), true);
    EXPECT_EQ(caret.io.paragraph, 0);
    EXPECT_EQ(caret.io.offset, 0);
    EXPECT_FALSE(caret.getBias());
    EXPECT_EQ(caret.currentProxyParagraph, -1);
    EXPECT_EQ(caret.getCurrentParagraph(), document->getParagraph(0).get());
    caret.io.paragraph = 1;
    EXPECT_EQ(caret.getCurrentParagraph(), second.get());
    caret.io.paragraph = 5;
    EXPECT_EQ(caret.getCurrentParagraph(), nullptr);
    caret.io.clear();
    EXPECT_EQ(caret.getCurrentParagraph(), nullptr);
    // The offset handed out is a copy.
    caret.io = RXInsertionOffset(document.get(), 1, 2, true);
    RXInsertionOffset copy = caret.getOffset();
    copy.set(0, 0);
    EXPECT_EQ(copy.offset, 0);
    EXPECT_EQ(caret.io.offset, 2);
    EXPECT_TRUE(caret.getBias());
}
