/*
 * Checks formatting over a whole paragraph and over a range of its characters. Paragraphs are
 * built from a short notation, operations are run on them, and the items are printed back in that
 * notation or inspected one by one. The range forms follow the rules that setupChange shows on its
 * own: it accepts or refuses the range, cuts the runs at its ends and reports the items in
 * between. An accepted range marks the paragraph dirty even if no item changes, while a refused
 * one leaves it untouched.
 */
#include "ParagraphContentFixture.h"

#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXTab.h"

#include <functional>

namespace {

using RXParagraphRangesTest = ParagraphContentFixture;

// In the notation each item is a pair of brackets, with letters after the bar for its style: b
// bold, i italic, u underline. Characters count from 1 with both ends included, items from 0. So 3
// to 5 of "Hello world" is "llo", and after the cut [He][llo][ world] the range is item 1 alone.
struct CutCase {
    const char* items;
    qint64 first;
    qint64 last;
    // The items after bold over the range, and the range's items as setupChange reports them.
    const char* bold;
    qint64 firstItem;
    qint64 lastItem;
};

class RXParagraphCutTest : public ParagraphContentFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(RXParagraphCutTest, CutsTheRunsAtTheRangeEndsAndFormatsOnlyTheRange) {
    const CutCase& c = GetParam();
    auto reported = paragraphOf(QString::fromUtf8(c.items), 0);
    qint64 firstItem = -7;
    qint64 lastItem = -7;
    ASSERT_TRUE(reported->setupChange(c.first, c.last, firstItem, lastItem));
    EXPECT_EQ(firstItem, c.firstItem);
    EXPECT_EQ(lastItem, c.lastItem);
    EXPECT_TRUE(reported->dirty);

    // A second, uncut paragraph is needed because setupChange has already split the runs of the
    // first. It sits at index 1, which the document must then list as dirty.
    auto formatted = paragraphOf(QString::fromUtf8(c.items), 1);
    formatted->changeStyle(c.first, c.last, 1, true);
    EXPECT_EQ(itemsOf(*formatted), QString::fromUtf8(c.bold));
    EXPECT_TRUE(formatted->dirty);
    EXPECT_TRUE(document->getDirtyIndexes().contains(1));
}

// Ends outside the text are pulled in: 50 acts as 11. Covering the whole text cuts nothing, but a
// range from a run's first character can leave an empty run in front: 1 to 5 gives [][Hello|b][
// world], so the range is item 1 and not 0. In the same way 3 to 5 of [ab][cd][ef] puts an empty
// run at index 1, and the range is items 2 to 3.
INSTANTIATE_TEST_SUITE_P(Ranges, RXParagraphCutTest,
                         ::testing::Values(CutCase{"[Hello world]", 3, 5, "[He][llo|b][ world]", 1, 1},
                                           CutCase{"[Hello world]", 1, 5, "[][Hello|b][ world]", 1, 1},
                                           CutCase{"[Hello world]", 4, 4, "[Hel][l|b][o world]", 1, 1},
                                           CutCase{"[Hello world]", 1, 11, "[Hello world|b]", 0, 0},
                                           CutCase{"[Hello world]", 0, 11, "[Hello world|b]", 0, 0},
                                           CutCase{"[Hello world]", 1, 50, "[Hello world|b]", 0, 0},
                                           CutCase{"[Hello world]", 0, 10, "[][Hello worl|b][d]", 1, 1},
                                           CutCase{"[Hello world]", 11, 11, "[Hello worl][d|b]", 1, 1},
                                           CutCase{"[ab][TAB][cd]", 2, 4, "[a][b|b][TAB][c|b][d]", 1, 3},
                                           CutCase{"[ab][TAB][cd]", 1, 5, "[ab|b][TAB][cd|b]", 0, 2},
                                           CutCase{"[ab][cd][ef]", 3, 5, "[ab][][cd|b][e|b][f]", 2, 3},
                                           CutCase{"[ab][cd]", 1, 3, "[ab|b][c|b][d]", 0, 1},
                                           // A tab or picture at an end belongs to the range whole.
                                           CutCase{"[ab][TAB]", 2, 3, "[a][b|b][TAB]", 1, 2},
                                           CutCase{"[PIC][ab]", 1, 1, "[PIC][ab]", 0, 0},
                                           // An empty paragraph: its one empty run takes the change.
                                           CutCase{"[]", 1, 1, "[|b]", 0, 0},
                                           CutCase{"[]", 0, 0, "[|b]", 0, 0},
                                           // Paragraphs of one item that is no run.
                                           CutCase{"[TAB]", 1, 1, "[TAB]", 0, 0},
                                           CutCase{"[MARK]", 1, 1, "[MARK]", 0, 0},
                                           CutCase{"[PIC]", 0, 9, "[PIC]", 0, 0}));

struct RefusedCase {
    const char* items;
    qint64 first;
    qint64 last;
};

class RXParagraphRefusedRangeTest : public ParagraphContentFixture,
                                    public ::testing::WithParamInterface<RefusedCase> {};

// After a refusal the output arguments keep their -7 and the operations do nothing. Comparing the
// printed items also catches a cut that was made before the range was turned down.
TEST_P(RXParagraphRefusedRangeTest, ChangesNothingAndLeavesTheParagraphClean) {
    const RefusedCase& c = GetParam();
    auto paragraph = paragraphOf(QString::fromUtf8(c.items));
    qint64 firstItem = -7;
    qint64 lastItem = -7;
    EXPECT_FALSE(paragraph->setupChange(c.first, c.last, firstItem, lastItem));
    EXPECT_EQ(firstItem, -7);
    EXPECT_EQ(lastItem, -7);

    paragraph->changeStyle(c.first, c.last, 1, true);
    paragraph->changeToUpperCase(c.first, c.last);
    paragraph->changeMisspelledWord(c.first, c.last, true);
    EXPECT_EQ(itemsOf(*paragraph), QString::fromUtf8(c.items));
    EXPECT_FALSE(paragraph->dirty);
    EXPECT_FALSE(document->hasDirtyParagraphs());
}

// Refused are ranges that end before character 1, start behind the last one or run backwards.
// "Hello world" has 11 characters, so 12 is too far; [ab][TAB] has 3, as a tab counts as one, so 4
// is too far. An empty paragraph takes 0 to 0, unlike one with text, but still refuses 5 to 3.
INSTANTIATE_TEST_SUITE_P(Ranges, RXParagraphRefusedRangeTest,
                         ::testing::Values(RefusedCase{"[Hello world]", 0, 0},
                                           RefusedCase{"[Hello world]", 12, 12},
                                           RefusedCase{"[Hello world]", 5, 3},
                                           RefusedCase{"[Hello world]", -9, -1},
                                           RefusedCase{"[ab][TAB]", 4, 9}, RefusedCase{"[]", 5, 3}));

TEST_F(RXParagraphRangesTest, TheRangeFormsRenumberBeforeTheNextCut) {
    // The first change leaves both halves of a cut run with the old positions; the second
    // must find its characters in the renumbered items.
    auto paragraph = paragraphOf(QStringLiteral("[Hello world]"));
    paragraph->changeStyle(3, 5, 1, true);
    paragraph->changeStyle(7, 11, 2, true);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[He][llo|b][ ][world|i]"));
    paragraph->changeStyle(1, 4, 3, true);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[He|u][ll|bu][o|b][ ][world|i]"));
}

TEST_F(RXParagraphRangesTest, OptimizationJoinsWhatACutLeftBehind) {
    auto paragraph = paragraphOf(QStringLiteral("[Hello world]"));
    // The cut leaves [][Hello|b][ world]. Tidying drops the empty run but must keep the other two
    // apart, as their styles differ.
    paragraph->changeStyle(1, 5, 1, true);
    paragraph->optimizeParagraph();
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[Hello|b][ world]"));
    // With bold off again the neighbours are alike, so tidying can join them into one run.
    paragraph->changeStyle(1, 5, 1, false);
    paragraph->optimizeParagraph();
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[Hello world]"));
}

// The marker has no character of its own and sits between characters 2 and 3. Only a range holding
// both neighbours spans it: 3 to 4 starts behind it and 1 to 2 ends in front of it.
TEST_F(RXParagraphRangesTest, AMarkerInsideTheRangeTakesTheChangeOnesAtItsEdgesDoNot) {
    struct Case {
        qint64 first, last;
        bool marked;
    };
    for (const Case c : {Case{2, 3, true}, Case{3, 4, false}, Case{1, 2, false}}) {
        auto paragraph = paragraphOf(QStringLiteral("[ab][MARK][cd]"));
        // Fetched before the change, because a cut can move the marker: the range 2 to 3 splits ab
        // and pushes it from index 1 to 2.
        auto marker = paragraph->getItem(1);
        paragraph->changeMark(c.first, c.last, 0x00FF00);
        EXPECT_EQ(marker->marked, c.marked) << c.first << ".." << c.last;
    }
}

TEST_F(RXParagraphRangesTest, RunOperationsOverOnlyAPictureChangeNothingButMarkTheParagraph) {
    auto paragraph = paragraphOf(QStringLiteral("[PIC]"));
    auto& picture = *paragraph->getItem(0);
    // The picture counts as character 1, so the range is accepted although it holds no run to
    // change.
    paragraph->changeColor(1, 1, 0x0000FF);
    paragraph->changeSize(1, 1, 30);
    EXPECT_EQ(picture.textColor, 0x000000u);
    EXPECT_EQ(paragraph->getItemCount(), 1);
    EXPECT_TRUE(paragraph->dirty);
}

TEST_F(RXParagraphRangesTest, AMissingCharacterStyleStillCutsAndMarks) {
    auto paragraph = paragraphOf(QStringLiteral("[Hello world]"));
    // Null brings no attributes, but the cut is made all the same and leaves three pieces of equal
    // formatting.
    paragraph->updateWithStyle(3, 5, nullptr);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[He][llo][ world]"));
    EXPECT_TRUE(paragraph->dirty);
    // Reset by hand so that the last check sees the flag set by the whole form, not one left over
    // from the range form.
    paragraph->dirty = false;
    paragraph->updateWithStyle(nullptr);
    EXPECT_TRUE(paragraph->dirty);
}

// Without the markers ab and cd become neighbours and are joined. The joined item must still name
// this paragraph as its own.
TEST_F(RXParagraphRangesTest, RemoveMarkersTakesEveryMarkerOutAndTidies) {
    auto paragraph = paragraphOf(QStringLiteral("[MARK][ab][MARK][cd][MARK]"));
    paragraph->removeMarkers();
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[abcd]"));
    for (const auto& item : paragraph->items)
        EXPECT_EQ(item->getParagraph(), paragraph.get());

    auto plain = paragraphOf(QStringLiteral("[ab][cd]"), 1);
    plain->removeMarkers();
    EXPECT_EQ(itemsOf(*plain), QStringLiteral("[abcd]"));
}

// Every formatting operation, whole and over a range, reaches the items its kind names:
// style runs only, or every item.
struct FormatCase {
    const char* name;
    bool runsOnly;
    std::function<void(RXParagraph&)> whole;
    std::function<void(RXParagraph&, qint64, qint64)> range;
    // Sets a state on every item that the operation is to change; may be empty.
    std::function<void(RXObject&)> prepare;
    // Must be false for an item the operation did not reach, as the tests check those items with
    // it too.
    std::function<bool(RXObject&)> changed;
};

// GoogleTest finds this function through the argument's type, so it must stay in the namespace of
// FormatCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

// Null for a tab, picture or marker, so the result also serves as the test for a style run.
RXStyleRun* run(RXObject& item) {
    return dynamic_cast<RXStyleRun*>(&item);
}

const qint64 kStyleId = 4242;

std::vector<FormatCase> formatCases() {
    return {
        {"BackgroundOn",
         false,
         [](RXParagraph& p) { p.changeBackgroundColor(0x00FF00u); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeBackgroundColor(a, b, 0x00FF00u); },
         {},
         [](RXObject& i) {
             return i.useBackgroundColorFlag && i.backgroundColor == 0x00FF00u;
         }},
        {"BackgroundOff", false, [](RXParagraph& p) { p.changeBackgroundColor(); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeBackgroundColor(a, b); },
         [](RXObject& i) { i.changeBackgroundColor(0x123456u); },
         [](RXObject& i) {
             // Switching off clears the flag and keeps the colour, so the colour from the
             // preparation must still be there. MarkOff follows the same rule.
             return !i.useBackgroundColorFlag && i.backgroundColor == 0x123456u;
         }},
        {"CharacterStyle",
         true,
         [](RXParagraph& p) { p.changeCharacterStyle(kStyleId); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeCharacterStyle(a, b, kStyleId); },
         {},
         [](RXObject& i) {
             // Italic comes from the style registered in SetUp, so this shows that the id was
             // stored and the style's attributes were applied as well.
             return run(i) && run(i)->characterStyle == kStyleId && run(i)->italic;
         }},
        {"Color",
         true,
         [](RXParagraph& p) { p.changeColor(0x0000FFu); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeColor(a, b, 0x0000FFu); },
         {},
         [](RXObject& i) {
             return i.textColor == 0x0000FFu;
         }},
        {"Font",
         true,
         [](RXParagraph& p) { p.changeFont(QStringLiteral("Courier New")); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeFont(a, b, QStringLiteral("Courier New")); },
         {},
         [](RXObject& i) {
             return run(i) && run(i)->font() == QStringLiteral("Courier New");
         }},
        {"HyperLink",
         false,
         [](RXParagraph& p) { p.ChangeHyperLink(QStringLiteral("http://x/"), true); },
         [](RXParagraph& p, qint64 a, qint64 b) {
             p.ChangeHyperLink(a, b, QStringLiteral("http://x/"), true);
         },
         {},
         [](RXObject& i) {
             return i.rare().HyperLink == QStringLiteral("http://x/") && i.rare().inNewWindow;
         }},
        {"HyperLinkColor",
         false,
         [](RXParagraph& p) { p.ChangeHyperLinkColor(1, 2, 3, 4, true, false, true, false); },
         [](RXParagraph& p, qint64 a, qint64 b) {
             p.ChangeHyperLinkColor(a, b, 1, 2, 3, 4, true, false, true, false);
         },
         {},
         [](RXObject& i) {
             return i.rare().useCustomHyperLinkColor && i.hyperLinkColor == 1 &&
                    i.hyperLinkColorDisabled == 4 && !i.rare().noHyperlinkUlNormal &&
                    i.rare().noHyperlinkUlRollover;
         }},
        {"MarkOn",
         false,
         [](RXParagraph& p) { p.changeMark(0xFFFF00u); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeMark(a, b, 0xFFFF00u); },
         {},
         [](RXObject& i) {
             return i.marked && i.markColor == 0xFFFF00u;
         }},
        {"MarkOff", false, [](RXParagraph& p) { p.changeMark(); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeMark(a, b); },
         [](RXObject& i) { i.changeMark(0x00FFFFu); },
         [](RXObject& i) {
             return !i.marked && i.markColor == 0x00FFFFu;
         }},
        {"Opacity",
         false,
         [](RXParagraph& p) { p.ChangeOpacity(40.0); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.ChangeOpacity(a, b, 40.0); },
         {},
         [](RXObject& i) {
             return i.rare().colorOpacity == 40.0;
         }},
        {"Shadow",
         false,
         [](RXParagraph& p) { p.ChangeShadow(true, 0x111111u, 2.0, 3.0, 50.0, 45.0); },
         [](RXParagraph& p, qint64 a, qint64 b) {
             p.ChangeShadow(a, b, true, 0x111111u, 2.0, 3.0, 50.0, 45.0);
         },
         {},
         [](RXObject& i) {
             return i.rare().hasShadow && i.rare().shadowColor == 0x111111u && i.rare().shadowOffset == 2.0 &&
                    i.rare().shadowBlur == 3.0 && i.rare().shadowOpacity == 50.0 &&
                    i.rare().shadowAngle == 45.0;
         }},
        {"Size",
         true,
         [](RXParagraph& p) { p.changeSize(30); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeSize(a, b, 30); },
         {},
         [](RXObject& i) {
             return run(i) && run(i)->fontSize() == 30;
         }},
        {"Underline",
         false,
         [](RXParagraph& p) { p.changeStyle(3, true); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.changeStyle(a, b, 3, true); },
         {},
         [](RXObject& i) {
             return i.underline;
         }},
        {"Bigger",
         true,
         [](RXParagraph& p) { p.makeFontBigger(); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.makeFontBigger(a, b); },
         {},
         [](RXObject& i) {
             return run(i) && run(i)->fontSize() == 13;
         }},
        {"Smaller",
         true,
         [](RXParagraph& p) { p.makeFontSmaller(); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.makeFontSmaller(a, b); },
         {},
         [](RXObject& i) {
             return run(i) && run(i)->fontSize() == 11;
         }},
        {"RemoveHyperlinks", false, [](RXParagraph& p) { p.removeHyperlinks(); },
         [](RXParagraph& p, qint64 a, qint64 b) { p.removeHyperlinks(a, b); },
         [](RXObject& i) {
             i.ChangeHyperLink(QStringLiteral("http://y/"), true);
             i.ChangeHyperLinkColor(1, 2, 3, 4, false, false, false, false);
         },
         [](RXObject& i) {
             // The preparation set inNewWindow, and it stays true: removal empties the address and
             // resets the custom colour flag and the disabled colour, but not this flag.
             return i.rare().HyperLink.isEmpty() && !i.rare().useCustomHyperLinkColor &&
                    i.hyperLinkColorDisabled == 0xCCCCCCu && !i.rare().noHyperlinkUlNormal &&
                    i.rare().inNewWindow;
         }},
        {"CharacterStyleAttributes",
         true,
         [](RXParagraph& p) {
             // The style is a local that ends with the lambda and is not added to the document, so
             // the runs must have taken over its bold when the call returns.
             RXCharacterStyle style(p.parentControl, QStringLiteral("Bold"));
             style.setBold(true);
             p.updateWithStyle(&style);
         },
         [](RXParagraph& p, qint64 a, qint64 b) {
             RXCharacterStyle style(p.parentControl, QStringLiteral("Bold"));
             style.setBold(true);
             p.updateWithStyle(a, b, &style);
         },
         {},
         [](RXObject& i) {
             return run(i) && run(i)->bold;
         }},
    };
}

class RXParagraphFormatTest : public ParagraphContentFixture,
                              public ::testing::WithParamInterface<FormatCase> {
protected:
    // The CharacterStyle case passes nothing but an id, so the style has to be in the document
    // before a paragraph is formatted.
    void SetUp() override {
        auto style = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Emphasis"));
        style->setId(kStyleId);
        style->setItalic(true);
        document->addCharacterStyle(style);
    }

    // a b TAB PIC MARK c d, characters 1 to 6 (the marker has none).
    std::shared_ptr<RXParagraph> sample(qint64 index) {
        auto paragraph = paragraphOf(QStringLiteral("[ab][TAB][PIC][MARK][cd]"), index);
        // Runs on the uncut items, so the pieces of a run cut later must inherit the state: b is
        // checked for the colour that ab was given.
        if (GetParam().prepare)
            for (const auto& item : paragraph->items)
                GetParam().prepare(*item);
        return paragraph;
    }

    // Inside the range a tab, picture or marker still counts as unreached when the operation is
    // for runs only.
    bool expected(RXObject& item, bool inRange) const {
        return inRange && (!GetParam().runsOnly || run(item));
    }
};

TEST_P(RXParagraphFormatTest, TheWholeFormReachesEveryItemOfItsKindAndMarksTheParagraph) {
    auto paragraph = sample(0);
    GetParam().whole(*paragraph);
    EXPECT_EQ(itemsOf(*paragraph).count(QLatin1Char('[')), 5) << "nothing is cut";
    for (const auto& item : paragraph->items)
        EXPECT_EQ(GetParam().changed(*item), expected(*item, true))
            << ParagraphNotation::print({item}).toStdString();
    EXPECT_TRUE(paragraph->dirty);
}

TEST_P(RXParagraphFormatTest, TheRangeFormReachesOnlyTheItemsOfTheRange) {
    auto paragraph = sample(0);
    GetParam().range(*paragraph, 2, 5);
    // [a] [b] [TAB] [PIC] [MARK] [c] [d]: b to c are the range.
    ASSERT_EQ(paragraph->getItemCount(), 7) << itemsOf(*paragraph).toStdString();
    // Items 0 and 6 are the cut-off a and d. They must keep their old state, which for the
    // switching-off cases is the prepared one.
    for (qint64 index = 0; index < 7; ++index) {
        RXObject& item = *paragraph->getItem(index);
        EXPECT_EQ(GetParam().changed(item), expected(item, index >= 1 && index <= 5)) << "item " << index;
    }
    EXPECT_TRUE(paragraph->dirty);
}

// GoogleTest builds the test names from these strings, so each name in the table must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Operations, RXParagraphFormatTest, ::testing::ValuesIn(formatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& c) {
                             return std::string(c.param.name);
                         });

} // namespace
