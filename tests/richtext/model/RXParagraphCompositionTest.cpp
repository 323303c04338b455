/*
 * Checks how composeLines breaks a paragraph into lines, and that composing again after edits
 * gives the same lines as starting over. A test builds a paragraph from items, narrows it with
 * setWrapWidth, composes it and compares texts or shapes. After an edit, setComposeLinesHint names
 * the place of an insertion, while makeDirty asks for the whole paragraph. Since fullShape
 * replaces the paragraph's lines, the incremental shape has to be taken before it is called.
 * Further tests cover tabs, pictures, spelling marks, heights, the parts on pages and cutting a
 * paragraph in two.
 */
#include "ModelFixture.h"

#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSpellCheckWord.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <random>
#include <tuple>

// Composition under the fixed metrics: 10-point characters 10 wide and lines 10 high.
// The page's text area is 6.5 inches (468 points) wide.
class RXParagraphCompositionTest : public ModelFixture {
protected:
    using LineShape = std::tuple<qint64, qint64, std::string, qint64>;

    // Size 10 lets the expected breaks be counted in characters: a width of 100 holds ten.
    std::shared_ptr<RXStyleRun> run10(const QString& text) {
        auto item = std::make_shared<RXStyleRun>(&control, text, true, -1);
        item->setFontSize(10);
        return item;
    }
    // Turns allowPictures on before making the picture, and it stays on for the rest of the test.
    // In a paragraph the picture takes one position and reads as a blank in the line's text.
    std::shared_ptr<RXPicture> pictureOf(int width, int height) {
        control.allowPictures = true;
        return std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(width, height), true, false);
    }
    // Margins that leave `points` for the lines after the first.
    static void setWrapWidth(RXParagraph& paragraph, double points) {
        // Margins are in inches of 72 points: to leave 100 points the left margin becomes 368 /
        // 72, about 5.11. The right margin is not touched, so a test that sets one gets narrower
        // lines than it asked for here.
        paragraph.setLeftMargin((468.0 - points) / 72.0);
    }
    static QStringList texts(const RXParagraph& paragraph) {
        QStringList out;
        for (const auto& line : paragraph.lines)
            out << line->getText();
        return out;
    }
    // Gives the lines as plain values, so two compositions can be compared although each makes new
    // line objects. The type is part of the shape because a line can have the right text and still
    // be typed wrongly as first, middle or last.
    static std::vector<LineShape> shape(const RXParagraph& paragraph) {
        std::vector<LineShape> out;
        for (const auto& line : paragraph.lines)
            out.emplace_back(line->getParagraphOffset(), line->getLength(), line->getText().toStdString(),
                             line->getLineType());
        return out;
    }
    // The lines start at 1, each where the one before ends, and hold every character.
    static void expectCovered(RXParagraph& paragraph) {
        qint64 next = 1;
        QString joined;
        for (const auto& line : paragraph.lines) {
            // Offset 0 belongs to the line of an empty paragraph, which holds no character; it
            // would fail the comparison with next, which starts at 1.
            if (line->getParagraphOffset() == 0)
                continue;
            EXPECT_EQ(line->getParagraphOffset(), next);
            next += line->getLength();
            joined += line->getText();
        }
        // At the end next is the position after the last character, hence the 1 taken off. For an
        // empty paragraph this gives 0.
        EXPECT_EQ(next - 1, paragraph.getLength());
        EXPECT_EQ(joined.toStdString(), paragraph.getText(false).toStdString());
    }
    // What a composition from scratch gives.
    static std::vector<LineShape> fullShape(RXParagraph& paragraph) {
        // Without this a clean paragraph would keep its lines, and the incremental result would be
        // compared with itself.
        paragraph.makeDirty();
        paragraph.composeLines();
        return shape(paragraph);
    }
    // Words of uneven length in a fixed order: words(3) is "w0 w7 w14". The seed shifts the
    // numbers, so words(3, 5) is "w5 w12 w19".
    static QString words(int count, int seed = 0) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QStringLiteral("w%1").arg((i * 7 + seed) % 1000);
        return out.join(QLatin1Char(' '));
    }
};

// The width of 100 holds ten characters and "aaaa bbbb " is exactly ten, so the blank at the break
// stays on the first line. The space before goes to the first line and the space after to the
// last. getHeight adds them as 18 and 36 points to two lines of 10, and its flag drops only the
// space before.
TEST_F(RXParagraphCompositionTest, LinesBreakAtBlanksAndCarryTheParagraphsSpaces) {
    auto paragraph = paragraphWith(0, {run10(QStringLiteral("aaaa bbbb cccc dddd"))});
    setWrapWidth(*paragraph, 100);
    paragraph->setBeforeSpace(0.25);
    paragraph->setAfterSpace(0.5);
    paragraph->composeLines();
    EXPECT_EQ(texts(*paragraph), QStringList({QStringLiteral("aaaa bbbb "), QStringLiteral("cccc dddd")}));
    ASSERT_EQ(paragraph->getLineCount(), 2);
    EXPECT_EQ(paragraph->lines[0]->getLineType(), RXLine::kFirstLine);
    EXPECT_EQ(paragraph->lines[0]->beforeSpace, 0.25);
    EXPECT_EQ(paragraph->lines[0]->afterSpace, 0.0);
    EXPECT_EQ(paragraph->lines[1]->getLineType(), RXLine::kLastLine);
    EXPECT_EQ(paragraph->lines[1]->beforeSpace, 0.0);
    EXPECT_EQ(paragraph->lines[1]->afterSpace, 0.5);
    EXPECT_DOUBLE_EQ(paragraph->getHeight(true), 20.0 + 18.0 + 36.0);
    EXPECT_DOUBLE_EQ(paragraph->getHeight(false), 20.0 + 36.0);
    // Composition leaves the insertion point at -1 and the paragraph clean, so a further
    // composeLines has nothing to do until something marks the paragraph again.
    EXPECT_EQ(paragraph->characterInsertionPoint, -1);
    EXPECT_FALSE(paragraph->isDirty());
    expectCovered(*paragraph);

    auto single = paragraphWith(1, {run10(QStringLiteral("short"))});
    single->setBeforeSpace(0.25);
    single->setAfterSpace(0.5);
    single->composeLines();
    ASSERT_EQ(single->getLineCount(), 1);
    EXPECT_EQ(single->lines[0]->getLineType(), RXLine::kOnlyLine);
    EXPECT_EQ(single->lines[0]->beforeSpace, 0.25);
    EXPECT_EQ(single->lines[0]->afterSpace, 0.5);
}

// Five characters fit on a line, so each word gets its own. With alignment 3 the blank opens the
// next line instead of ending the one before, so it does not stand between a word and the right
// edge.
TEST_F(RXParagraphCompositionTest, AlignmentDecidesWhichLineTheBlanksAtABreakJoin) {
    struct Case {
        qint64 alignment;
        QStringList lines;
    };
    const Case cases[] = {
        {1, {QStringLiteral("aaa "), QStringLiteral("bbb "), QStringLiteral("ccc")}},
        {2, {QStringLiteral("aaa "), QStringLiteral("bbb "), QStringLiteral("ccc")}},
        {3, {QStringLiteral("aaa"), QStringLiteral(" bbb"), QStringLiteral(" ccc")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto paragraph = paragraphWith(0, {run10(QStringLiteral("aaa bbb ccc"))});
        setWrapWidth(*paragraph, 50);
        paragraph->setAlignment(c.alignment);
        paragraph->composeLines();
        EXPECT_EQ(texts(*paragraph), c.lines);
        expectCovered(*paragraph);
    }
}

// In "aaa  bbb" the five characters up to the b fill the width, and the second line starts at the
// b. Blanks may also run past the width: in the last case four letters leave room for one more
// character, yet all the blanks stay on that line. expectCovered then proves that skipped blanks
// still belong to a line.
TEST_F(RXParagraphCompositionTest, BlanksSkippedAtALineStartEndTheLineBefore) {
    struct Case {
        const char* name;
        qint64 alignment;
        std::vector<std::shared_ptr<RXObject>> items;
        QStringList lines;
    };
    auto tabbed = std::make_shared<RXTab>(&control, true);
    const Case cases[] = {
        // Centred, two blanks at the break: both end the first line.
        {"centred", 2, {run10(QStringLiteral("aaa  bbb"))}, {QStringLiteral("aaa  "), QStringLiteral("bbb")}},
        // A line ending with a tab takes the blanks after it.
        {"tab", 1, {run10(QStringLiteral("aa")), tabbed, run10(QStringLiteral("  bbbb"))},
         {QStringLiteral("aa\t  "), QStringLiteral("bbbb")}},
        // A run's blanks after the last fitting character stay on its line.
        {"trailing blanks", 1, {run10(QStringLiteral("aaaa       "))}, {QStringLiteral("aaaa       ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto paragraph = paragraphWith(0, c.items);
        setWrapWidth(*paragraph, 50);
        paragraph->setAlignment(c.alignment);
        paragraph->composeLines();
        EXPECT_EQ(texts(*paragraph), c.lines);
        expectCovered(*paragraph);
    }
}

// There is no blank to break at, so the cut falls after the tenth character, where the 100 points
// are full, and the other five go on the next line.
TEST_F(RXParagraphCompositionTest, AWordLongerThanTheLineIsCut) {
    auto paragraph = paragraphWith(0, {run10(QStringLiteral("abcdefghijklmno"))});
    setWrapWidth(*paragraph, 100);
    paragraph->composeLines();
    EXPECT_EQ(texts(*paragraph), QStringList({QStringLiteral("abcdefghij"), QStringLiteral("klmno")}));
}

// A picture of 150 cannot fit into 100, so it gets a line to itself and sticks out, instead of
// being pushed from line to line. One of 90 would fit, but not behind "ab": 20 + 90 is 110, so it
// opens the next line.
TEST_F(RXParagraphCompositionTest, PicturesNeverSplitAndMayStartALine) {
    auto wide = pictureOf(150, 20);
    auto alone = paragraphWith(0, {run10(QStringLiteral("ab")), wide, run10(QStringLiteral("cd"))});
    setWrapWidth(*alone, 100);
    alone->composeLines();
    EXPECT_EQ(texts(*alone), QStringList({QStringLiteral("ab"), QStringLiteral(" "), QStringLiteral("cd")}));
    // Compares pointers: the line holds the paragraph's own picture and not a copy of it.
    EXPECT_EQ(alone->lines[1]->getItem(0), wide);

    auto narrow = pictureOf(90, 20);
    auto after = paragraphWith(1, {run10(QStringLiteral("ab")), narrow, run10(QStringLiteral("cd"))});
    setWrapWidth(*after, 100);
    after->composeLines();
    ASSERT_GE(after->getLineCount(), 2);
    EXPECT_EQ(after->lines[0]->getText(), QStringLiteral("ab"));
    EXPECT_EQ(after->lines[1]->getItem(0), narrow);
    expectCovered(*after);
}

// The default stops lie 36 points apart, counted from where the line's text starts. The first
// indent of 18 therefore moves neither the stops nor the line's width, which ends with the third
// tab at 108. Each tab goes to the next stop after the one where the tab before it ended, so they
// have to be resolved in order.
TEST_F(RXParagraphCompositionTest, TabsReachTheStopsFromTheLineStart) {
    document->addDefaultTabStops(1, 0.5);
    auto first = std::make_shared<RXTab>(&control, true);
    auto second = std::make_shared<RXTab>(&control, true);
    auto third = std::make_shared<RXTab>(&control, true);
    auto paragraph = paragraphWith(0, {first, second, third});
    paragraph->setFirstIndent(0.25);
    paragraph->composeLines();
    // Tab positions are kept in inches, and 72 turns them into points.
    EXPECT_DOUBLE_EQ(first->getTabPosition() * 72.0, 36.0);
    EXPECT_DOUBLE_EQ(second->getTabPosition() * 72.0, 72.0);
    EXPECT_DOUBLE_EQ(third->getTabPosition() * 72.0, 108.0);
    EXPECT_DOUBLE_EQ(paragraph->lines[0]->getWidth(1.0), 108.0);
    EXPECT_TRUE(paragraph->hasTabs());
    EXPECT_TRUE(paragraph->lines[0]->hasTabs());
}

// The paragraph's own stop at 1 inch catches the first tab, which starts 10 points in, after the
// "a". The second tab finds no further stop and goes to 6.5 inches, the full width of the text
// area; the right margin of 1 inch does not hold it back.
TEST_F(RXParagraphCompositionTest, ATabPastTheLastOwnStopReachesTheContentWidth) {
    auto first = std::make_shared<RXTab>(&control, true);
    auto second = std::make_shared<RXTab>(&control, true);
    auto paragraph = paragraphWith(0, {run10(QStringLiteral("a")), first, second});
    paragraph->addTabStop(0, 1.0);
    paragraph->setRightMargin(1.0);
    paragraph->composeLines();
    EXPECT_DOUBLE_EQ(first->getTabPosition(), 1.0);
    EXPECT_DOUBLE_EQ(second->getTabPosition(), 6.5);
    EXPECT_FALSE(paragraphWith(1, {run10(QStringLiteral("a"))})->hasTabs());
}

// A document of many empty paragraphs would otherwise hold a second run for each.
TEST_F(RXParagraphCompositionTest, AnEmptyParagraphGetsOneLineSharingItsRun) {
    auto paragraph = paragraphWith(0, {run10(QString())});
    paragraph->setAfterSpace(0.5);
    paragraph->composeLines();
    ASSERT_EQ(paragraph->getLineCount(), 1);
    const auto& line = paragraph->lines[0];
    EXPECT_EQ(line->getParagraphOffset(), 0);
    EXPECT_EQ(line->getLineType(), RXLine::kOnlyLine);
    ASSERT_EQ(line->getItemCount(), 1);
    EXPECT_EQ(line->getItem(0), paragraph->items[0]);
    EXPECT_DOUBLE_EQ(paragraph->getHeight(true), 10.0 + 36.0);
    // The line counts from its offset 0; the run keeps the paragraph's numbering.
    EXPECT_EQ(paragraph->items[0]->getStartPosition(), 1);
    EXPECT_EQ(paragraph->items[0]->getEndPosition(), 0);

    // Typing into it recomposes into a line of its own characters.
    paragraph->insertString(0, QStringLiteral("ab"));
    paragraph->setComposeLinesHint(0);
    paragraph->composeLines();
    EXPECT_EQ(texts(*paragraph), QStringList({QStringLiteral("ab")}));
    EXPECT_EQ(paragraph->items[0]->getStartPosition(), 1);
}

// The margins take 8 inches out of 6.5, so the width left is below zero. Each line must still take
// a character, or composition would never reach the end of the text. A blank goes with the
// character before it, which gives "c ".
TEST_F(RXParagraphCompositionTest, MarginsWiderThanThePageStillLeaveEveryCharacterOnALine) {
    auto paragraph = paragraphWith(0, {run10(QStringLiteral("abc de"))});
    paragraph->setLeftMargin(5.0);
    paragraph->setRightMargin(3.0);
    paragraph->setFirstIndent(1.0);
    paragraph->composeLines();
    EXPECT_EQ(texts(*paragraph),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c "), QStringLiteral("d"),
                           QStringLiteral("e")}));
    EXPECT_EQ(paragraph->lines.back()->getLineType(), RXLine::kLastLine);
    expectCovered(*paragraph);
}

// In mode 3 the wrap width does not count: a hundred words and a tab, far wider than 468 points,
// stay on one line. The mode has to be set before composing. A paragraph without items also gets a
// line, of length 0, so lines[0] exists after composition.
TEST_F(RXParagraphCompositionTest, SingleViewPutsTheWholeParagraphOnOneLine) {
    control.mode = 3;
    auto paragraph = paragraphWith(0, {run10(words(100)), std::make_shared<RXTab>(&control, true), run10(QStringLiteral("x"))});
    paragraph->composeLines();
    ASSERT_EQ(paragraph->getLineCount(), 1);
    EXPECT_EQ(paragraph->lines[0]->getLength(), paragraph->getLength());
    EXPECT_EQ(paragraph->lines[0]->getLineType(), RXLine::kOnlyLine);

    auto bare = paragraphWith(1, {});
    bare->composeLines();
    ASSERT_EQ(bare->getLineCount(), 1);
    EXPECT_EQ(bare->lines[0]->getLength(), 0);
}

// composeLines leaves a clean paragraph untouched, so the line objects, the part on page 1 and the
// 12 all survive. A real composition would have made new lines, removed the part and set the 12
// back to -1.
TEST_F(RXParagraphCompositionTest, ACleanParagraphIsLeftAsItIs) {
    auto paragraph = paragraphWith(0, {run10(words(30))});
    paragraph->composeLines();
    paragraph->addFullProxy(1, 0.0);
    const auto before = paragraph->lines;
    paragraph->characterInsertionPoint = 12;
    paragraph->composeLines();
    EXPECT_EQ(paragraph->lines, before);
    EXPECT_EQ(paragraph->getProxyItemCount(), 1);
    EXPECT_EQ(paragraph->characterInsertionPoint, 12);
}

TEST_F(RXParagraphCompositionTest, TypingRecomposesFromTheLineBeforeTheEdit) {
    for (const double indent : {0.0, 0.5}) {
        SCOPED_TRACE(indent);
        auto paragraph = paragraphWith(0, {run10(words(60))});
        paragraph->setFirstIndent(indent);
        paragraph->composeLines();
        ASSERT_GE(paragraph->getLineCount(), 7);
        // The copy keeps the old lines alive. Without it a new line could be allocated at a freed
        // address and compare equal to an old pointer.
        const auto before = paragraph->lines;
        // The line's first character is at its paragraph offset, so adding 2 puts the insertion
        // after the line's third character.
        const qint64 offset = paragraph->lines[5]->getParagraphOffset() + 2;
        paragraph->insertString(offset, QStringLiteral("inserted text "));
        paragraph->setComposeLinesHint(offset);
        paragraph->composeLines();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(paragraph->lines[i], before[i]) << i;
        EXPECT_NE(paragraph->lines[4], before[4]);
        const auto incremental = shape(*paragraph);
        expectCovered(*paragraph);
        EXPECT_EQ(incremental, fullShape(*paragraph));
    }
}

// One composition has to cover all edits made since the last, not just the place named by the
// latest hint. The cases give the edits in both orders and mix hinted insertions with changes that
// carry no hint. The edits read p.lines, which still describe the previous composition, so their
// offsets are only approximate places in the current text.
TEST_F(RXParagraphCompositionTest, EveryChangeBeforeOneCompositionIsSeen) {
    struct Case {
        const char* name;
        std::function<void(RXParagraph&)> edit;
    };
    const Case cases[] = {
        {"two insertions, the later further up",
         [](RXParagraph& p) {
             const qint64 low = p.lines[1]->getParagraphOffset() + 1;
             const qint64 high = p.lines[5]->getParagraphOffset() + 1;
             p.insertString(high, QStringLiteral("late "));
             p.setComposeLinesHint(high);
             p.insertString(low, QStringLiteral("xxxxxxxxxxxxxxxxxxxx "));
             p.setComposeLinesHint(low);
         }},
        {"two insertions, the later further down",
         [](RXParagraph& p) {
             const qint64 low = p.lines[1]->getParagraphOffset() + 1;
             const qint64 high = p.lines[5]->getParagraphOffset() + 1;
             p.insertString(low, QStringLiteral("xxxxxxxxxxxxxxxxxxxx "));
             p.setComposeLinesHint(low);
             p.insertString(high, QStringLiteral("late "));
             p.setComposeLinesHint(high);
         }},
        {"a deletion and an insertion",
         [](RXParagraph& p) {
             // makeDirty asks for all lines, and the hint that follows must not narrow this to the
             // lines around the second edit.
             p.deleteSegment(3, 9);
             p.makeDirty();
             const qint64 high = p.lines[5]->getParagraphOffset() + 1;
             p.insertString(high, QStringLiteral("late "));
             p.setComposeLinesHint(high);
         }},
        {"a tab and an insertion",
         [](RXParagraph& p) {
             // Nothing marks the paragraph by hand after the tab, so insertTabCharacter has to
             // note the change itself, and the later hint has to respect it.
             p.insertTabCharacter(4);
             const qint64 high = p.lines[5]->getParagraphOffset() + 1;
             p.insertString(high, QStringLiteral("late "));
             p.setComposeLinesHint(high);
         }},
        {"formatting and an insertion",
         [](RXParagraph& p) {
             // Size 20 doubles the width of the first eight characters. That moves the first break
             // although the text stays the same, so a change of format must count as an edit.
             p.changeSize(1, 8, 20);
             const qint64 high = p.lines[5]->getParagraphOffset() + 1;
             p.insertString(high, QStringLiteral("late "));
             p.setComposeLinesHint(high);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto paragraph = paragraphWith(0, {run10(words(60))});
        paragraph->composeLines();
        c.edit(*paragraph);
        paragraph->composeLines();
        const auto incremental = shape(*paragraph);
        expectCovered(*paragraph);
        EXPECT_EQ(incremental, fullShape(*paragraph));
    }
}

TEST_F(RXParagraphCompositionTest, AnEditChangesTheBreakTwoLinesAboveItWhenRightAligned) {
    auto paragraph = paragraphWith(0, {run10(QStringLiteral("ab cdefghijkl"))});
    setWrapWidth(*paragraph, 50);
    paragraph->setAlignment(3);
    paragraph->composeLines();
    // The blank before a word longer than the line is a line of its own.
    ASSERT_EQ(texts(*paragraph), QStringList({QStringLiteral("ab"), QStringLiteral(" "),
                                              QStringLiteral("cdefg"), QStringLiteral("hijkl")}));
    paragraph->insertString(5, QStringLiteral(" "));
    paragraph->setComposeLinesHint(5);
    paragraph->composeLines();
    EXPECT_EQ(texts(*paragraph), QStringList({QStringLiteral("ab cd"), QStringLiteral(" "),
                                              QStringLiteral("efghi"), QStringLiteral("jkl")}));
    const auto incremental = shape(*paragraph);
    expectCovered(*paragraph);
    EXPECT_EQ(incremental, fullShape(*paragraph));
}

TEST_F(RXParagraphCompositionTest, SpellingMarksFoundWhileComposingShowInTheLines) {
    control.spellCheckWhileTyping = true;
    int checks = 0;
    control.onSpellCheckParagraph = [&checks](const QString&) {
        ++checks;
        return std::vector<std::shared_ptr<RXSpellCheckWord>>{std::make_shared<RXSpellCheckWord>(1, 2)};
    };
    auto paragraph = paragraphWith(0, {run10(words(60))});
    paragraph->makeSpellingDirty();
    paragraph->composeLines();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(std::static_pointer_cast<RXStyleRun>(paragraph->lines[0]->getItem(0))->misspelled);
    expectCovered(*paragraph);
    // The marks leave the paragraph dirty for one more composition, without a check.
    EXPECT_TRUE(paragraph->isDirty());
    const auto first = shape(*paragraph);
    paragraph->composeLines();
    // The first composition used up the spelling flag, so this one only composes. Asking the host
    // again each time would mark the paragraph dirty again and again, and it would never come to
    // rest.
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(paragraph->isDirty());
    EXPECT_EQ(shape(*paragraph), first);
}

TEST_F(RXParagraphCompositionTest, ALineEndingExactlyAtTheWidthOnAnEmojiBreaksByItsOwnText) {
    // 18 characters of 12 points fill the 216-point line, the second emoji its last.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Three blanks, four letters and a blank make eight characters, then come the emoji, eight
    // more and the second emoji: 18 in all. A blank follows, so the line may break right behind
    // the emoji.
    const QString text = QStringLiteral("   dddd ") + emoji + QStringLiteral(" bbbb   ") + emoji +
                         QStringLiteral(" gggggggggg a dddd");
    for (const qint64 alignment : {1, 2, 3, 4}) {
        SCOPED_TRACE("alignment " + std::to_string(alignment));
        auto run = run10(text);
        run->setFontSize(12);
        auto paragraph = paragraphWith(0, {run});
        setWrapWidth(*paragraph, 216);
        paragraph->setAlignment(alignment);
        paragraph->composeLines();
        const QString first = paragraph->lines[0]->getText();
        // The emoji that ends at the width goes on the line.
        EXPECT_TRUE(first.startsWith(QStringLiteral("   dddd ") + emoji + QStringLiteral(" bbbb   ") + emoji))
            << first.toStdString();

        // More text at the paragraph's end leaves the first line as it was, composed
        // after the edit or from scratch.
        paragraph->insertString(paragraph->getLength(), QStringLiteral(" "));
        // The blank went in at the old end and the length has grown by one since, so this hint is
        // the offset of the insertion.
        paragraph->setComposeLinesHint(paragraph->getLength() - 1);
        paragraph->composeLines();
        EXPECT_EQ(paragraph->lines[0]->getText(), first);
        const auto incremental = shape(*paragraph);
        EXPECT_EQ(incremental, fullShape(*paragraph));
        EXPECT_EQ(paragraph->lines[0]->getText(), first);
        // No hint is needed after this insertion, because fullShape marks the whole paragraph.
        // Only the first line is compared, as the added words may change the later ones.
        paragraph->insertString(paragraph->getLength(), QStringLiteral("x yy zzz ") + emoji);
        EXPECT_EQ(fullShape(*paragraph).front(), incremental.front());
    }
}

// Makes random edits and demands the lines of a full composition after each round. The generator's
// raw numbers are used with %, because the C++ standard fixes the sequence of mt19937 but not the
// results of the library's distributions, so a seed repeats its edits everywhere. Adding, dropping
// or reordering a draw changes the edits behind each seed, including those picked for the narrow
// widths.
TEST_F(RXParagraphCompositionTest, RandomEditsComposeToTheLinesOfAFullComposition) {
    // One series of edits. With wide set, it uses the pieces with emoji and combining marks, also
    // inserts pictures and runs 300 rounds instead of 40.
    struct Run {
        unsigned seed;
        qint64 alignment;
        // 0 for the page's width.
        double wrap;
        bool wide = false;
    };
    std::vector<Run> runs;
    // The remainder spreads alignments 1 to 3 over the six seeds: seed 1 gets 2, seed 2 gets 3 and
    // seed 3 gets 1.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
        runs.push_back({seed, 1 + qint64(seed % 3), 0.0, false});
    // Lines narrower than the long word. Right-aligned, the blanks before it make a line of
    // their own, and a line ends a word early when the line's width runs out at that word's
    // end: these seeds found edits two lines below a break, or at the start of the line
    // below, that changed it. Justified text (4) reads as left-aligned.
    const std::pair<unsigned, double> narrow[] = {
        {1u, 100.0}, {11u, 100.0}, {12u, 100.0}, {25u, 100.0}, {103u, 70.0},
    };
    // Adds five narrow and two wide series for each of the four alignments, 28 on top of the six
    // above.
    for (const qint64 alignment : {1, 2, 3, 4}) {
        for (const auto& [seed, wrap] : narrow)
            runs.push_back({seed, alignment, wrap, false});
        // Emoji, combining marks and pictures of whole characters' widths: lines that end
        // exactly at the width on a character of two units.
        for (const unsigned seed : {7u, 102940u})
            runs.push_back({seed, alignment, 120.0, true});
    }
    const QStringList plainPieces = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("  "),
                                     QStringLiteral("word "), QStringLiteral("longerwordwithoutbreaks"),
                                     QStringLiteral(" x y ")};
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QStringList widePieces = plainPieces + QStringList{emoji, emoji + QStringLiteral(" "),
                                                             QStringLiteral("dd") + emoji, QStringLiteral(" ") + emoji,
                                                             QStringLiteral("e") + QChar(0x0301),
                                                             QStringLiteral("   ")};
    for (const Run& run : runs) {
        const unsigned seed = run.seed;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", alignment " + std::to_string(run.alignment) +
                     ", wrap " + std::to_string(run.wrap) + (run.wide ? ", emoji and pictures" : ""));
        // The later seeds over the page's width measure with the real fonts.
        const bool realFonts = run.wrap == 0.0 && seed > 4;
        TextMeasurer::install(realFonts ? nullptr : &measurer);
        std::mt19937 random(seed);
        auto paragraph = paragraphWith(0, {run10(words(50, int(seed)))});
        // Inserted before the first composition, which covers the whole paragraph, so no hint is
        // needed.
        if (run.wide)
            paragraph->insertString(7, QStringLiteral("   dddd ") + emoji + QStringLiteral(" bbbb   ") + emoji);
        paragraph->setAlignment(run.alignment);
        if (run.wrap > 0.0)
            setWrapWidth(*paragraph, run.wrap);
        paragraph->composeLines();
        const QStringList& pieces = run.wide ? widePieces : plainPieces;
        for (int round = 0; round < (run.wide ? 300 : 40); ++round) {
            const int edits = 1 + int(random() % 3);
            for (int e = 0; e < edits; ++e) {
                const qint64 length = paragraph->getLength();
                // The 1 added allows the offset behind the last character and keeps the divisor
                // above 0 when the paragraph is empty.
                const qint64 offset = qint64(random() % quint32(length + 1));
                // run.wide is tested first, so the other series draw no number here and their
                // sequences stay as they are.
                if (run.wide && random() % 8 == 0) {
                    paragraph->insertPicture(offset, pictureOf(10 * int(1 + random() % 4), 10));
                    paragraph->setComposeLinesHint(offset);
                    continue;
                }
                // Insertions are followed by a hint and deletions by makeDirty. Tabs and style
                // changes get neither, so those methods must mark the paragraph themselves for the
                // comparison below to hold.
                switch (random() % 5) {
                case 0:
                case 1:
                    paragraph->insertString(offset, pieces[int(random() % quint32(pieces.size()))]);
                    paragraph->setComposeLinesHint(offset);
                    break;
                case 2:
                    // Takes out one to six characters, cut short at the end of the text. When
                    // offset equals length, the range runs from length + 1 to length;
                    // deleteSegment has to accept such an empty range.
                    if (length > 2) {
                        // The document marks the paragraph after a deletion.
                        paragraph->deleteSegment(offset + 1, std::min(length, offset + 1 + qint64(random() % 6)));
                        paragraph->makeDirty();
                    }
                    break;
                case 3:
                    paragraph->insertTabCharacter(offset);
                    break;
                default:
                    if (length > 2)
                        paragraph->changeStyle(offset + 1, std::min(length, offset + 4), 1, random() % 2 == 0);
                    break;
                }
            }
            paragraph->composeLines();
            // The full composition leaves its own lines in the paragraph, so the next round starts
            // from them and a mismatch comes from the edits of its own round.
            const auto incremental = shape(*paragraph);
            expectCovered(*paragraph);
            ASSERT_EQ(incremental, fullShape(*paragraph)) << "round " << round;
        }
    }
}

// The getWidth calls leave widths at scale 2 in the run. Lines are broken at scale 1, and taking a
// kept 20 for a character 10 wide would put about half as many characters on each line.
TEST_F(RXParagraphCompositionTest, BreakingIgnoresWidthsMeasuredAtAnotherScale) {
    auto text = run10(words(40));
    auto paragraph = paragraphWith(0, {text});
    paragraph->composeLines();
    const auto plain = shape(*paragraph);
    // Widths of a zoomed measurement are kept in the run's cache.
    text->getWidth(2.0, 0.0);
    text->getWidth(1, 30, 2.0, 0.0);
    paragraph->makeDirty();
    paragraph->composeLines();
    EXPECT_EQ(shape(*paragraph), plain);
}

TEST_F(RXParagraphCompositionTest, HeightsOfLineRangesAddTheSpacesAtTheirEnds) {
    auto paragraph = paragraphWith(0, {run10(QStringLiteral("aaaa bbbb cccc dddd eeee"))});
    setWrapWidth(*paragraph, 100);
    paragraph->setBeforeSpace(0.25);
    paragraph->setAfterSpace(0.5);
    paragraph->composeLines();
    ASSERT_EQ(paragraph->getLineCount(), 3);
    EXPECT_DOUBLE_EQ(paragraph->getHeight(true, 0, 0, 1.0), 18.0 + 10.0);
    EXPECT_DOUBLE_EQ(paragraph->getHeight(false, 0, 1, 2.0), 40.0);
    EXPECT_DOUBLE_EQ(paragraph->getHeight(false, 1, 2, 1.0), 20.0 + 36.0);
    // An end past the last line counts the three lines there are, but not the 36 after them. A
    // start behind the end gives 0.
    EXPECT_DOUBLE_EQ(paragraph->getHeight(true, 0, 9, 1.0), 18.0 + 30.0);
    EXPECT_DOUBLE_EQ(paragraph->getHeight(true, 3, 2, 1.0), 0.0);
    EXPECT_EQ(paragraph->getLineLength(0, 1), 20);
    // The end 9 reaches to the last line, so this is 10 + 4 characters.
    EXPECT_EQ(paragraph->getLineLength(1, 9), 14);
    EXPECT_EQ(paragraph->getLine(3), nullptr);
}

TEST_F(RXParagraphCompositionTest, AFullPartReplacesEveryPartAndPartialPartsAddUp) {
    auto paragraph = paragraphWith(0, {run10(words(40))});
    paragraph->composeLines();
    const qint64 last = paragraph->getLineCount() - 1;
    paragraph->addPartialProxy(3, 0, 0, 10.0);
    paragraph->addPartialProxy(4, 1, 1, 0.0);
    paragraph->addPartialProxy(5, 2, last, 0.0);
    ASSERT_EQ(paragraph->getProxyItemCount(), 3);
    paragraph->clearProxies(4);
    ASSERT_EQ(paragraph->getProxyItemCount(), 1);
    EXPECT_EQ(paragraph->getProxyItem(0)->getPage(), 3);
    EXPECT_EQ(paragraph->getProxyItem(0)->getComposePosition(), 10.0);

    paragraph->addPartialProxy(4, 1, last, 0.0);
    paragraph->addFullProxy(2, 0.0);
    ASSERT_EQ(paragraph->getProxyItemCount(), 1);
    const auto& full = paragraph->getProxyItem(0);
    EXPECT_EQ(full->getPage(), 2);
    EXPECT_EQ(full->getLineStart(), 0);
    EXPECT_EQ(full->getLineEnd(), last);

    // Composing takes the paragraph off every page.
    paragraph->makeDirty();
    paragraph->composeLines();
    EXPECT_EQ(paragraph->getProxyItemCount(), 0);
}

// getLeftOvers cuts the paragraph in front of a position, keeps what comes before and hands back
// the rest as items. In each case here at least one item comes back, even when there is nothing to
// cut off, so the receiver has something to start from.
TEST_F(RXParagraphCompositionTest, LeftOversAreTheItemsFromTheCutOn) {
    auto first = run10(QStringLiteral("abc"));
    first->bold = true;
    auto second = run10(QStringLiteral("def"));
    auto picture = pictureOf(5, 5);
    auto last = run10(QStringLiteral("gh"));

    // Inside a run: its tail as a copy, then the later items themselves.
    auto paragraph = paragraphWith(0, {first, second, picture, last});
    // "abc" holds positions 1 to 3 and "def" 4 to 6, so the cut at 5 leaves the "d" behind and
    // returns "ef" as a new run. The picture and the last run come back as the same objects; the
    // paragraph has given them up, which lets a later block reuse them.
    auto rest = paragraph->getLeftOvers(5);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0]->getText(false), QStringLiteral("ef"));
    EXPECT_NE(rest[0], second);
    EXPECT_EQ(rest[1], picture);
    EXPECT_EQ(rest[2], last);
    EXPECT_EQ(paragraph->getText(false), QStringLiteral("abcd"));
    EXPECT_TRUE(paragraph->isDirty());

    // At the first character of a run after a run: an empty copy of the run before.
    first = run10(QStringLiteral("abc"));
    first->bold = true;
    second = run10(QStringLiteral("def"));
    paragraph = paragraphWith(0, {first, second});
    // Position 4 is the "d". All of "def" moves out, but the paragraph keeps an empty run in its
    // place and so still has two items. The empty run at the front of the result carries the bold
    // of the run before the cut.
    rest = paragraph->getLeftOvers(4);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0]->getLength(), 0);
    EXPECT_TRUE(std::static_pointer_cast<RXStyleRun>(rest[0])->bold);
    EXPECT_EQ(rest[1]->getText(false), QStringLiteral("def"));
    ASSERT_EQ(paragraph->getItemCount(), 2);
    EXPECT_EQ(paragraph->items[1]->getLength(), 0);

    // At a picture: the picture and what follows.
    paragraph = paragraphWith(0, {run10(QStringLiteral("ab")), picture, last});
    // The picture is at position 3, right after "ab", and moves as a whole. Unlike a cut at the
    // start of a run, this one puts no empty run in front.
    rest = paragraph->getLeftOvers(3);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0], picture);
    EXPECT_EQ(paragraph->getText(false), QStringLiteral("ab"));

    // Past the end: nothing changes and one empty run in the last run's style comes back.
    auto styled = run10(QStringLiteral("xy"));
    styled->italic = true;
    paragraph = paragraphWith(0, {styled});
    rest = paragraph->getLeftOvers(9);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->getLength(), 0);
    EXPECT_TRUE(std::static_pointer_cast<RXStyleRun>(rest[0])->italic);
    EXPECT_EQ(paragraph->getText(false), QStringLiteral("xy"));

    // With the items gone there is no run to copy a style from, yet a style run still comes back,
    // so rest[0] can be read here too.
    paragraph->items.clear();
    rest = paragraph->getLeftOvers(1);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<RXStyleRun>(rest[0]), nullptr);
}

// The dump has a block of rows for the paragraph and then one for each line. Most checks go by row
// number, so a row added to either block moves them. The second line is looked for by its text,
// because its row depends on how many rows the first line's block takes.
TEST_F(RXParagraphCompositionTest, TheLinesDumpNamesTheParagraphAndEachLine) {
    auto paragraph = paragraphWith(0, {run10(QStringLiteral("aaaa bbbb cccc dddd"))});
    setWrapWidth(*paragraph, 100);
    paragraph->composeLines();
    const QStringList dump = paragraph->dumpLines().split(QLatin1Char('\n'));
    ASSERT_GE(dump.size(), 10);
    EXPECT_EQ(dump[0], QString(39, QLatin1Char('-')));
    EXPECT_EQ(dump[1], QStringLiteral("Paragraph index: 0"));
    EXPECT_EQ(dump[4], QString(16, QLatin1Char('-')));
    EXPECT_EQ(dump[5], QStringLiteral("Line index: 0"));
    EXPECT_EQ(dump[8], QStringLiteral("Paragraph offset: 1"));
    EXPECT_TRUE(dump.contains(QStringLiteral("Line index: 1")));
}
