/*
 * Checks three kinds of work on a paragraph's items: changing letter case, marking misspelled
 * words and refreshing the saved data of pictures. Paragraphs are written and read back in a
 * bracket notation, one pair of brackets per item, so an expected string also shows where runs
 * were split or joined. Positions count from 1 and include both ends, and a tab or picture takes
 * one position. The host's spelling checker is played by control.onSpellCheckParagraph, which gets
 * the text and returns word ranges; spellCheckParagraph turns these into marks, and
 * control.updates records the redraws asked for.
 */
#include "ParagraphContentFixture.h"

#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSpellCheckWord.h"

#include <stdexcept>

namespace {

using RXParagraphCaseTest = ParagraphContentFixture;

enum class Case { Lower, Upper, Title };

// One conversion: the items before, the range to convert and the items after. What follows the bar
// in a run, as in "[cd|b]", is not text, so it stays small under Upper.
struct CaseChange {
    const char* items;
    Case kind;
    // 0 and 0 stand for the whole paragraph.
    qint64 first, last;
    const char* expected;
};

class RXParagraphCaseChangeTest : public ParagraphContentFixture,
                                  public ::testing::WithParamInterface<CaseChange> {};

TEST_P(RXParagraphCaseChangeTest, ConvertsTheRunsOfTheParagraphOrRange) {
    const CaseChange& c = GetParam();
    auto paragraph = paragraphOf(QString::fromUtf8(c.items));
    // Positions start at 1, so 0 and 0 cannot be a real range and are free to select the overloads
    // without one.
    const bool whole = c.first == 0 && c.last == 0;
    const qint64 lengthBefore = paragraph->getLength();
    switch (c.kind) {
    case Case::Lower:
        whole ? paragraph->changeToLowerCase() : paragraph->changeToLowerCase(c.first, c.last);
        break;
    case Case::Upper:
        whole ? paragraph->changeToUpperCase() : paragraph->changeToUpperCase(c.first, c.last);
        break;
    case Case::Title:
        whole ? paragraph->changeToTitleCase() : paragraph->changeToTitleCase(c.first, c.last);
        break;
    }
    EXPECT_EQ(itemsOf(*paragraph), QString::fromUtf8(c.expected));
    // Expected even for "[]", where there is no letter to change.
    EXPECT_TRUE(paragraph->dirty);
    EXPECT_EQ(paragraph->getLength(), lengthBefore) << "no conversion changes the number of characters";
}

// In "[x][TAB][yz]" the tab holds position 2, so the range 2 to 3 covers the tab and the y, and z
// is split off unchanged. A split can leave an empty run behind, so code that walks the items must
// accept runs of length 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RXParagraphCaseChangeTest,
    ::testing::Values(CaseChange{"[hello world]", Case::Title, 0, 0, "[Hello World]"},
                      // Each run on its own: the second run starts a word of its own.
                      CaseChange{"[hel][lo world|b]", Case::Title, 0, 0, "[Hel][Lo World|b]"},
                      CaseChange{"[hELLO wORLD]", Case::Title, 0, 0, "[Hello World]"},
                      CaseChange{"[ab][TAB][PIC][cd|b]", Case::Upper, 0, 0, "[AB][TAB][PIC][CD|b]"},
                      CaseChange{"[AB Cd]", Case::Lower, 0, 0, "[ab cd]"},
                      // The letter in front keeps the range's first letter small.
                      CaseChange{"[hello world]", Case::Title, 3, 11, "[he][llo World]"},
                      CaseChange{"[hello world]", Case::Upper, 3, 5, "[he][LLO][ world]"},
                      // A range beginning with a run whose word began in the run before gets an empty head
                      // as context, so its first letter rises.
                      CaseChange{"[hel][lo world]", Case::Title, 4, 8, "[hel][][Lo Wo][rld]"},
                      // A range that begins at a picture: the picture stays, the runs after it change.
                      CaseChange{"[PIC][ab cd]", Case::Upper, 1, 3, "[PIC][AB][ cd]"},
                      CaseChange{"[x][TAB][yz]", Case::Title, 2, 3, "[x][TAB][Y][z]"},
                      // Lengths are kept: a sharp s stays one character.
                      CaseChange{"[straße]", Case::Upper, 0, 0, "[STRAßE]"},
                      CaseChange{"[]", Case::Upper, 0, 0, "[]"}));

// "hello " takes positions 1 to 6, so the answer 7 to 11 names "wrold" exactly. The argument true
// asks for a redraw, which arrives as a single update with both compose and draw set.
TEST_F(RXParagraphCaseTest, AMisspelledWordIsSplitOffMarkedAndDrawnAgain) {
    auto paragraph = paragraphOf(QStringLiteral("[hello wrold]"));
    QStringList asked;
    control.onSpellCheckParagraph = [&asked](const QString& text) {
        asked << text;
        return std::vector<std::shared_ptr<RXSpellCheckWord>>{std::make_shared<RXSpellCheckWord>(7, 11)};
    };
    paragraph->spellCheckParagraph(true);
    EXPECT_EQ(asked, QStringList{QStringLiteral("hello wrold")});
    ASSERT_EQ(itemsOf(*paragraph), QStringLiteral("[hello ][wrold]"));
    EXPECT_FALSE(runAt(*paragraph, 0).misspelled);
    EXPECT_TRUE(runAt(*paragraph, 1).misspelled);
    EXPECT_TRUE(paragraph->dirty);
    ASSERT_EQ(control.updates.size(), 1);
    EXPECT_TRUE(control.updates[0].compose);
    EXPECT_TRUE(control.updates[0].draw);

    // The same answer again: the marks are cleared and set on the same characters.
    paragraph->dirty = false;
    paragraph->spellCheckParagraph(false);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[hello ][wrold]"));
    EXPECT_TRUE(runAt(*paragraph, 1).misspelled);
    EXPECT_EQ(control.updates.size(), 1) << "no redraw without update";

    // A word fixed: the runs join again.
    control.onSpellCheckParagraph = [](const QString&) {
        return std::vector<std::shared_ptr<RXSpellCheckWord>>{std::make_shared<RXSpellCheckWord>(1, 5)};
    };
    paragraph->spellCheckParagraph(false);
    // The new seam is after position 5, the old one was after 6. Were the runs not joined once the
    // old mark is gone, there would be three items here: "hello", the blank and "wrold".
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[hello][ wrold]"));
    EXPECT_TRUE(runAt(*paragraph, 0).misspelled);
    EXPECT_FALSE(runAt(*paragraph, 1).misspelled);
}

// The text must have one character for each position, or the host's ranges would mark the wrong
// ones. The tab is sent as a tab and the picture as a blank, so c and d are characters 5 and 6 and
// the answer lands on the last run.
TEST_F(RXParagraphCaseTest, TheHostSeesOneCharacterPerPosition) {
    auto paragraph = paragraphOf(QStringLiteral("[ab][TAB][PIC][cd]"));
    QString seen;
    control.onSpellCheckParagraph = [&seen](const QString& text) {
        seen = text;
        return std::vector<std::shared_ptr<RXSpellCheckWord>>{std::make_shared<RXSpellCheckWord>(5, 6)};
    };
    paragraph->spellCheckParagraph(false);
    EXPECT_EQ(seen, QStringLiteral("ab\t cd"));
    EXPECT_TRUE(runAt(*paragraph, paragraph->getItemCount() - 1).misspelled);
    EXPECT_FALSE(runAt(*paragraph, 0).misspelled);
}

// Old marks go whatever the answer holds: an empty list, a null entry, or a range from 40 in a
// text of 11 characters. The null entry is skipped, and the range wholly beyond the end marks
// nothing.
TEST_F(RXParagraphCaseTest, AnswersThatMarkNothing) {
    struct Answer {
        const char* name;
        std::vector<std::shared_ptr<RXSpellCheckWord>> words;
    };
    const Answer answers[] = {
        {"none", {}},
        {"a missing word", {nullptr}},
        {"a word past the end", {std::make_shared<RXSpellCheckWord>(40, 45)}},
    };
    for (const Answer& answer : answers) {
        auto paragraph = paragraphOf(QStringLiteral("[hello world]"));
        // Set on the run itself, so the mark is there without the paragraph becoming dirty.
        runAt(*paragraph, 0).misspelled = true;
        // The passes share one control, so updates left by an earlier answer must not be counted
        // for this one.
        control.updates.clear();
        control.onSpellCheckParagraph = [&answer](const QString&) {
            return answer.words;
        };
        paragraph->spellCheckParagraph(true);
        EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[hello world]")) << answer.name;
        EXPECT_FALSE(runAt(*paragraph, 0).misspelled) << answer.name << ": the old marks are cleared";
        // Just the empty list is held to leaving the paragraph clean and asking for no update.
        if (answer.words.empty()) {
            EXPECT_FALSE(paragraph->dirty);
            EXPECT_TRUE(control.updates.isEmpty());
        }
    }
}

// The range -3 to 2 becomes 1 to 2, "he", and 10 to 99 becomes 10 to 11, "ld". The unmarked
// middle, positions 3 to 9, stays one run.
TEST_F(RXParagraphCaseTest, WordsReachingOutsideTheParagraphAreClipped) {
    auto paragraph = paragraphOf(QStringLiteral("[hello world]"));
    control.onSpellCheckParagraph = [](const QString&) {
        return std::vector<std::shared_ptr<RXSpellCheckWord>>{std::make_shared<RXSpellCheckWord>(-3, 2),
                                                              std::make_shared<RXSpellCheckWord>(10, 99)};
    };
    paragraph->spellCheckParagraph(false);
    ASSERT_EQ(itemsOf(*paragraph), QStringLiteral("[he][llo wor][ld]"));
    EXPECT_TRUE(runAt(*paragraph, 0).misspelled);
    EXPECT_FALSE(runAt(*paragraph, 1).misspelled);
    EXPECT_TRUE(runAt(*paragraph, 2).misspelled);
}

// A paragraph of blanks, tabs and pictures counts as checked: spellingDirty goes off without a
// call to the host. An empty one keeps its flag. The counter and the updates are checked at the
// end and cover both.
TEST_F(RXParagraphCaseTest, BlankOrEmptyParagraphsAreNotSentToTheHost) {
    int asked = 0;
    control.onSpellCheckParagraph = [&asked](const QString&) {
        ++asked;
        return std::vector<std::shared_ptr<RXSpellCheckWord>>{};
    };
    auto blank = paragraphOf(QStringLiteral("[ ][TAB][PIC][  ]"));
    runAt(*blank, 0).misspelled = true;
    blank->spellingDirty = true;
    blank->spellCheckParagraph(true);
    EXPECT_FALSE(blank->spellingDirty);
    EXPECT_TRUE(runAt(*blank, 0).misspelled) << "the marks stay as they were";

    auto empty = paragraphOf(QStringLiteral("[]"), 1);
    empty->spellingDirty = true;
    empty->spellCheckParagraph(true);
    EXPECT_TRUE(empty->spellingDirty) << "an empty paragraph is left alone";
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(control.updates.isEmpty());
}

// spellCheckParagraph lets through whatever the callback throws, so its callers have to be ready
// for it.
TEST_F(RXParagraphCaseTest, TheHostsExceptionReachesTheCaller) {
    auto paragraph = paragraphOf(QStringLiteral("[hello]"));
    // The return type must be spelled out: a body that only throws would deduce void, which does
    // not fit the callback's result.
    control.onSpellCheckParagraph = [](const QString&) -> std::vector<std::shared_ptr<RXSpellCheckWord>> {
        throw std::runtime_error("dictionary gone");
    };
    EXPECT_THROW(paragraph->spellCheckParagraph(true), std::runtime_error);
}

// Clearing a mark that is not there neither splits nor dirties. Setting one splits at both ends of
// the word; as this word starts at position 1, the head is empty but stays an item, which puts the
// marked run at index 1.
TEST_F(RXParagraphCaseTest, MarkingSplitsRunsOnlyWhenAFlagChanges) {
    auto paragraph = paragraphOf(QStringLiteral("[hello world]"));
    paragraph->changeMisspelledWord(1, 5, false);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[hello world]"));
    EXPECT_FALSE(paragraph->dirty);

    paragraph->changeMisspelledWord(1, 5, true);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[][hello][ world]"));
    EXPECT_TRUE(runAt(*paragraph, 1).misspelled);
    // Already marked there, but a run further on differs: the look-ahead finds it.
    paragraph->changeMisspelledWord(1, 5, true);
    EXPECT_EQ(paragraph->getItemCount(), 3);

    // Reset here, so that the flag seen at the end comes from clearMisspelledIndicators and not
    // from the marking above.
    paragraph->dirty = false;
    paragraph->clearMisspelledIndicators();
    for (qint64 i = 0; i < paragraph->getItemCount(); ++i)
        EXPECT_FALSE(runAt(*paragraph, i).misspelled);
    EXPECT_TRUE(paragraph->dirty);
}

// While allowBackgroundUpdates is off, updateData leaves needsUpdate set, so the work is put off
// and not lost. The next call that is allowed clears the flag and fills both saved forms of each
// picture.
TEST_F(RXParagraphCaseTest, PicturesRefreshTheirSavedFormsOnlyWhileTheControlAllows) {
    auto paragraph = paragraphOf(QStringLiteral("[ab][PIC][cd][PIC]"));
    // The casts are unchecked, so indexes 1 and 3 must stay in step with the pictures in the
    // notation above.
    auto& first = static_cast<RXPicture&>(*paragraph->getItem(1));
    auto& second = static_cast<RXPicture&>(*paragraph->getItem(3));
    for (RXPicture* picture : {&first, &second}) {
        picture->markForUpdate();
        ASSERT_TRUE(picture->needsUpdate);
    }
    control.allowBackgroundUpdates = false;
    paragraph->updateData();
    EXPECT_TRUE(first.needsUpdate);
    EXPECT_TRUE(first.rtfPictData.isEmpty());

    control.allowBackgroundUpdates = true;
    paragraph->updateData();
    for (RXPicture* picture : {&first, &second}) {
        EXPECT_FALSE(picture->needsUpdate);
        EXPECT_FALSE(picture->rtfPictData.isEmpty());
        EXPECT_FALSE(picture->hexPictureCache.isEmpty());
    }
}

} // namespace

// Marking 1 to 3 moves " cat sat" into a run of its own that starts at 4. Without that new start,
// the range 5 to 7 would be looked up against an old position and miss "cat".
TEST_F(RXParagraphCaseTest, AfterMarkingTheRangesOfTheParagraphReadTheirOwnText) {
    auto paragraph = paragraphOf(QStringLiteral("[teh cat sat]"));
    paragraph->changeMisspelledWord(1, 3, true);
    // The split runs are numbered again, so a range read right after finds its text.
    EXPECT_EQ(paragraph->getText(5, 7), QStringLiteral("cat"));
    EXPECT_EQ(paragraph->getText(1, 3), QStringLiteral("teh"));
}
