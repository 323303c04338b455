/*
 * Checks what a paragraph answers about its own content and about the selection that runs through
 * it. The first tests ask for the whole text in two forms, for ranges of it, for the word count
 * and for whether there is any content; the later ones set a selection on the document and ask the
 * paragraph which part of it is covered. Texts and word counts are cached, so a change made
 * directly to a run must be followed by makeDirty before they are asked for again. Selection
 * answers are reached through the control's document and fail without one.
 */
#include "ParagraphContentFixture.h"

#include "core/RuntimeException.h"

namespace {

using RXParagraphTextTest = ParagraphContentFixture;

// In the text with pictures, a picture or a marker shows up as this one character; in the text
// without them it is a space.
const QChar kNul(0);

TEST_F(RXParagraphTextTest, TheWholeTextStandsForEachItemByItsKind) {
    struct Case {
        const char* items;
        QString withoutPictures;
        QString withPictures;
    };
    // The backslash in the item string lets a closing bracket be part of the text, so the last
    // case holds one run "a]b" and one empty run, which adds nothing.
    const Case cases[] = {
        {"[ab][TAB][cd]", QStringLiteral("ab\tcd"), QStringLiteral("ab\tcd")},
        {"[PIC]", QStringLiteral(" "), QString(kNul)},
        {"[ab][MARK][cd]", QStringLiteral("ab cd"), QStringLiteral("ab") + kNul + QStringLiteral("cd")},
        {"[]", QString(), QString()},
        {"[a\\]b][]", QStringLiteral("a]b"), QStringLiteral("a]b")},
    };
    for (const Case& c : cases) {
        auto paragraph = paragraphOf(QString::fromUtf8(c.items));
        // Both forms asked in turn: each has its own cache.
        EXPECT_EQ(paragraph->getText(true), c.withPictures) << c.items;
        EXPECT_EQ(paragraph->getText(false), c.withoutPictures) << c.items;
        EXPECT_EQ(paragraph->getText(true), c.withPictures) << c.items;
    }
}

TEST_F(RXParagraphTextTest, AChangeOfContentBuildsTheTextsAndTheWordCountAfresh) {
    auto paragraph = paragraphOf(QStringLiteral("[one]"));
    EXPECT_EQ(paragraph->getText(false), QStringLiteral("one"));
    EXPECT_EQ(paragraph->getWordCount(), 1);
    runAt(*paragraph, 0).setText(QStringLiteral("one two"), -1);
    // The run was edited directly, so this tells the paragraph to discard both cached texts and
    // the word count.
    paragraph->makeDirty();
    EXPECT_EQ(paragraph->getText(false), QStringLiteral("one two"));
    EXPECT_EQ(paragraph->getText(true), QStringLiteral("one two"));
    EXPECT_EQ(paragraph->getWordCount(), 2);
}

TEST_F(RXParagraphTextTest, ARangeOfTextTakesItsEndsFromTheirItems) {
    // Positions count from one and both ends are included: 2 to 4 in "ab", tab, "cd" is b, the tab
    // and c. A start below one is treated as the first position, so -5 to 1 gives "a".
    struct Case {
        qint64 first, last;
        QString text;
    };
    // Characters: a b TAB c d.
    const Case cases[] = {
        {2, 4, QStringLiteral("b\tc")},
        {3, 4, QStringLiteral(" c")}, // a tab at an end is a space
        {2, 3, QStringLiteral("b ")},
        {3, 3, QStringLiteral(" ")},
        {4, 9, QStringLiteral("cd")}, // past the end: to the end
        {1, 5, QStringLiteral("ab\tcd")},
        {1, 99, QStringLiteral("ab\tcd")},
        {6, 9, QString()}, // starts past the end
        {4, 2, QString()}, // reversed
        {1, 0, QString()},
        {-5, 1, QStringLiteral("a")},
    };
    auto paragraph = paragraphOf(QStringLiteral("[ab][TAB][cd]"));
    for (const Case& c : cases)
        EXPECT_EQ(paragraph->getText(c.first, c.last), c.text) << c.first << ".." << c.last;

    auto pictures = paragraphOf(QStringLiteral("[ab][PIC][MARK][cd]"), 1);
    EXPECT_EQ(pictures->getText(1, 4), QStringLiteral("ab  c")) << "a picture and a marker inside are blanks";
    auto tab = paragraphOf(QStringLiteral("[TAB]"), 3);
    EXPECT_EQ(tab->getText(1, 1), QStringLiteral(" "));
    EXPECT_EQ(tab->getText(0, 9), QStringLiteral(" "));
    // A marker on its own gives an empty string, although the same item between other text counts
    // as a blank.
    auto marker = paragraphOf(QStringLiteral("[MARK]"), 4);
    EXPECT_EQ(marker->getText(1, 1), QString());
    auto empty = paragraphOf(QStringLiteral("[]"), 2);
    EXPECT_EQ(empty->getText(1, 1), QString());
    EXPECT_EQ(empty->getText(0, 5), QString());
}

TEST_F(RXParagraphTextTest, WordsAreCountedBetweenDividers) {
    struct Case {
        const char* items;
        qint64 words;
    };
    // An apostrophe stays inside a word, while a hyphen, a tab or a picture divides. The border
    // between two runs does not: "ab" and "cd" side by side are one word. Punctuation or spaces
    // alone give no words.
    const Case cases[] = {
        {"[it's  a  test]", 3}, {"[x1 y2]", 2},       {"[...!?]", 0},        {"[]", 0},
        {"[don't]", 1},         {"[e-mail]", 2},      {"[ab][PIC][cd]", 2},  {"[ab][TAB][cd]", 2},
        {"[ab][cd]", 1},        {"[ café über ]", 2}, {"[  ][MARK][  ]", 0}, {"[a b c d e f]", 6},
    };
    for (const Case& c : cases) {
        auto paragraph = paragraphOf(QString::fromUtf8(c.items));
        EXPECT_EQ(paragraph->getWordCount(), c.words) << c.items;
        EXPECT_EQ(paragraph->getWordCount(), c.words) << c.items << " (cached)";
    }
}

TEST_F(RXParagraphTextTest, ContentIsAnyTwoItemsOrOneThatShows) {
    struct Case {
        const char* items;
        bool content;
    };
    // The number of items is enough from two upwards, so even two empty runs count. A single item
    // has to show something: a space does, an empty run or a marker does not.
    const Case cases[] = {{"[]", false},     {"[a]", true},  {"[TAB]", true}, {"[PIC]", true},
                          {"[MARK]", false}, {"[][]", true}, {"[ ]", true}};
    for (const Case& c : cases)
        EXPECT_EQ(paragraphOf(QString::fromUtf8(c.items))->HasContent(), c.content) << c.items;

    auto none = paragraphOf(QStringLiteral("[]"));
    // Even "[]" holds one empty run, so the list is cleared by hand to reach the state without
    // items. The queries must then answer without relying on a first or last item.
    none->items.clear();
    EXPECT_FALSE(none->HasContent());
    EXPECT_EQ(none->getText(false), QString());
    EXPECT_EQ(none->getText(1, 2), QString());
    EXPECT_FALSE(none->isAllSelected());
    EXPECT_FALSE(none->isFirstPositionSelected());
    EXPECT_FALSE(none->isLastPositionSelected());
}

// Paragraph 1 holds ten characters in three items; paragraphs 0 and 2 are around it.
struct SelectionCase {
    // Offsets are places between characters, from 0 before the first to 10 after the last, unlike
    // the one-based positions of getText.
    qint64 startParagraph, startOffset, endParagraph, endOffset;
    bool hasSelection;
    // Where the paragraph has no selected characters, the expected pair is 10 and 0: the start is
    // the paragraph's length and the end is zero, so the start lies after the end.
    qint64 startOffsetIn, endOffsetIn;
    bool firstSelected, lastSelected, allSelected;
};

class RXParagraphSelectionTest : public ParagraphContentFixture,
                                 public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(RXParagraphSelectionTest, AnswersFromTheDocumentsSelection) {
    const SelectionCase& c = GetParam();
    paragraphOf(QStringLiteral("[0123456789]"), 0);
    auto paragraph = paragraphOf(QStringLiteral("[abc][TAB][defghi]"), 1);
    paragraphOf(QStringLiteral("[0123456789]"), 2);
    // Set after all three paragraphs have been made, since the selection names them by index.
    document->setSelectionRange(c.startParagraph, c.startOffset, c.endParagraph, c.endOffset);

    EXPECT_EQ(paragraph->hasSelection(), c.hasSelection);
    EXPECT_EQ(paragraph->getSelectionStartOffset(), c.startOffsetIn);
    EXPECT_EQ(paragraph->getSelectionEndOffset(), c.endOffsetIn);
    EXPECT_EQ(paragraph->isFirstPositionSelected(), c.firstSelected);
    EXPECT_EQ(paragraph->isLastPositionSelected(), c.lastSelected);
    EXPECT_EQ(paragraph->isAllSelected(), c.allSelected);
}

// Two cases traced: 0:5 to 2:1 runs over paragraph 1 entirely, giving 0 to 10 and all flags true;
// 1:4 to 2:3 begins inside it and leaves at its end, giving 4 to 10 with only the last position
// selected.
INSTANTIATE_TEST_SUITE_P(Selections, RXParagraphSelectionTest,
                         ::testing::Values(
                             // From the previous paragraph into this one, and on into the next.
                             SelectionCase{0, 5, 1, 3, true, 0, 3, true, false, false},
                             SelectionCase{0, 5, 2, 1, true, 0, 10, true, true, true},
                             // Inside, across the tab, and the whole paragraph.
                             SelectionCase{1, 2, 1, 5, true, 2, 5, false, false, false},
                             SelectionCase{1, 0, 1, 10, true, 0, 10, true, true, true},
                             SelectionCase{1, 4, 2, 3, true, 4, 10, false, true, false},
                             // A bare caret is in the paragraph but selects nothing.
                             SelectionCase{1, 4, 1, 4, true, 10, 0, false, false, false},
                             // Elsewhere.
                             SelectionCase{2, 0, 2, 4, false, 10, 0, false, false, false},
                             SelectionCase{0, 1, 0, 9, false, 10, 0, false, false, false}));

TEST_F(RXParagraphTextTest, AnEmptyParagraphInsideASelectionIsSelectedFromZeroToZero) {
    paragraphOf(QStringLiteral("[0123456789]"), 0);
    auto empty = paragraphOf(QStringLiteral("[]"), 1);
    paragraphOf(QStringLiteral("[0123456789]"), 2);
    document->setSelectionRange(0, 5, 2, 1);
    EXPECT_TRUE(empty->hasSelection());
    // Start and end are equal here because the length is zero, although the paragraph lies inside
    // the selection. Equal offsets alone therefore do not mean that it is unselected.
    EXPECT_EQ(empty->getSelectionStartOffset(), 0);
    EXPECT_EQ(empty->getSelectionEndOffset(), 0);
}

TEST_F(RXParagraphTextTest, SelectionQueriesNeedADocument) {
    auto paragraph = paragraphOf(QStringLiteral("[abc]"));
    // The document object itself stays alive; only the control's pointer to it is cleared, which
    // is the path the paragraph uses to find the selection.
    control.doc = nullptr;
    EXPECT_THROW(paragraph->hasSelection(), NilObjectException);
    EXPECT_THROW(paragraph->getSelectionStartOffset(), NilObjectException);
    // Put back so that whatever runs after the checks, such as the fixture's clean-up, finds the
    // control as it was.
    control.doc = document.get();
}

} // namespace
