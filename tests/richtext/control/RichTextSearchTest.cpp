/*
 * Exercises searching and replacing in the control's text through two tables and some single
 * tests. A range is given by optional start and end offsets, passed as pointers, where null leaves
 * that side open; a match counts only if it lies wholly inside the range and within one paragraph.
 * Searching must leave the selection, the display and the log alone. Replacing works forward
 * through the range, moves its end as the text grows or shrinks, and leaves the caret after the
 * last replacement.
 */
#include "EditingFixture.h"

#include <optional>

namespace {

class RichTextSearch : public EditingFixture {
protected:
    // "(paragraph, offset)-(paragraph, offset)" of what search found, or "none".
    QString find(const QString& text, std::optional<RXInsertionOffset> start = std::nullopt,
                 std::optional<RXInsertionOffset> end = std::nullopt) {
        std::optional<RXInsertionOffset> foundStart;
        std::optional<RXInsertionOffset> foundEnd;
        if (!control->search(text, start ? &*start : nullptr, end ? &*end : nullptr, foundStart, foundEnd))
            return QStringLiteral("none");
        // Reading both results without a check relies on a successful search having filled both.
        return QStringLiteral("(%1, %2)-(%3, %4)")
            .arg(foundStart->paragraph)
            .arg(foundStart->offset)
            .arg(foundEnd->paragraph)
            .arg(foundEnd->offset);
    }
};

struct SearchCase {
    const char* name;
    const char* paragraphs; // separated by '|'
    const char* findText;
    qint64 startParagraph; // -1: no start
    qint64 startOffset;
    qint64 endParagraph; // -1: no end
    qint64 endOffset;
    const char* expected;
};

class SearchTable : public RichTextSearch, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTable, FindsTheFirstOccurrenceThatCounts) {
    const SearchCase& c = GetParam();
    openWith(QString::fromUtf8(c.paragraphs).split(QLatin1Char('|')));
    // Gives the search an existing selection to leave alone; what it finds comes back only through
    // its two results.
    control->selectSegment(0, 0, 0, 1);
    const QString selectedBefore = selection();
    std::optional<RXInsertionOffset> start;
    std::optional<RXInsertionOffset> end;
    // A negative paragraph leaves the optional empty, which find() passes on as a null pointer.
    if (c.startParagraph >= 0)
        start = at(c.startParagraph, c.startOffset);
    if (c.endParagraph >= 0)
        end = at(c.endParagraph, c.endOffset);
    // Selecting may have drawn, and only draws made by the search should count.
    displayDraws = 0;
    EXPECT_EQ(find(QString::fromUtf8(c.findText), start, end), QLatin1String(c.expected));
    EXPECT_EQ(selection(), selectedBefore);
    EXPECT_EQ(displayDraws, 0);
    EXPECT_TRUE(log.isEmpty());
}

// Offsets count from 0 and a match's end is the offset just after it. In "xcatx" the match is 1 to
// 4, so a range ending at 4 finds it and one ending at 3 does not. Searching "cat cat" from offset
// 1 passes over the first word and gives 4 to 7. A start at offset 9 of a three-character
// paragraph goes on to the next paragraph.
const SearchCase kSearchCases[] = {
    {"LetterCaseIgnored", "a cat here", "CAT", -1, 0, -1, 0, "(0, 2)-(0, 5)"},
    {"EndingAtTheDocumentsEnd", "one|two cat", "cat", -1, 0, -1, 0, "(1, 4)-(1, 7)"},
    {"InALaterParagraph", "dog|bird|cat", "cat", 0, 1, -1, 0, "(2, 0)-(2, 3)"},
    {"FromTheStartsOffset", "cat cat", "cat", 0, 1, -1, 0, "(0, 4)-(0, 7)"},
    {"EndingExactlyAtTheEnd", "xcatx", "cat", -1, 0, 0, 4, "(0, 1)-(0, 4)"},
    {"EndingOnePastTheEnd", "xcatx", "cat", -1, 0, 0, 3, "none"},
    {"AcrossParagraphs", "abc|def", "cd", -1, 0, -1, 0, "none"},
    {"EmptyRange", "cat", "cat", 0, 1, 0, 1, "none"},
    {"ReversedRange", "cat", "cat", 0, 3, 0, 0, "none"},
    {"EmptySearchText", "cat", "", -1, 0, -1, 0, "none"},
    {"NotThere", "cat", "dog", -1, 0, -1, 0, "none"},
    {"OffsetPastItsParagraph", "cat|cat", "cat", 0, 9, -1, 0, "(1, 0)-(1, 3)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SearchTable, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

TEST_F(RichTextSearch, NotFindingLeavesTheResultsAsTheyWere) {
    openWith({QStringLiteral("cat")});
    // One result starts filled and the other empty, so that both clearing and writing a result
    // would show.
    std::optional<RXInsertionOffset> foundStart = at(0, 2);
    std::optional<RXInsertionOffset> foundEnd;
    const RXInsertionOffset start = at(0, 1);
    // The same offset as start and end makes an empty range, so the search fails although the text
    // holds the word.
    EXPECT_FALSE(control->search(QStringLiteral("cat"), &start, &start, foundStart, foundEnd));
    ASSERT_TRUE(foundStart);
    EXPECT_EQ(foundStart->offset, 2);
    EXPECT_FALSE(foundEnd);
}

TEST_F(RichTextSearch, APictureIsOneCharacterBetweenItsNeighbours) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("abcd")});
    control->setInsertionPoint(qint64(0), qint64(2), false);
    control->insertPicture(filledPicture(5, 5, qRgb(0, 0, 0)));
    // The picture takes offset 2, so "b" at 1 and "c" at 3 are no longer neighbours, and "cd"
    // moves from 2-4 to 3-5.
    EXPECT_EQ(find(QStringLiteral("bc")), QStringLiteral("none"));
    EXPECT_EQ(find(QStringLiteral("cd")), QStringLiteral("(0, 3)-(0, 5)"));
}

struct ReplaceCase {
    const char* name;
    const char* paragraphs;
    const char* findText;
    const char* replaceText;
    qint64 startParagraph;
    qint64 startOffset;
    qint64 endParagraph;
    qint64 endOffset;
    const char* expected;
};

class ReplaceTable : public RichTextSearch, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTable, ReplacesEveryOccurrenceInTheRange) {
    const ReplaceCase& c = GetParam();
    openWith(QString::fromUtf8(c.paragraphs).split(QLatin1Char('|')));
    std::optional<RXInsertionOffset> start;
    std::optional<RXInsertionOffset> end;
    if (c.startParagraph >= 0)
        start = at(c.startParagraph, c.startOffset);
    if (c.endParagraph >= 0)
        end = at(c.endParagraph, c.endOffset);
    control->replaceAll(QString::fromUtf8(c.findText), QString::fromUtf8(c.replaceText), start ? &*start : nullptr,
                        end ? &*end : nullptr);
    EXPECT_EQ(texts().join(QLatin1Char('|')), QString::fromUtf8(c.expected));
    // Holds even for the rows where the text did change: replacing logs no TextChanged.
    EXPECT_FALSE(log.contains(QStringLiteral("TextChanged")));
}

// The search resumes after each replacement, and the range's end shifts with the text. For "ab ab
// ab" ending at 5, the first "xyz" moves the end to 6; the second match, now 4 to 6, still fits
// and moves it to 7; the third, at 8 to 10, is outside. Removing "ab" from "abab ab" takes the end
// from 4 to 2 to 0, so the last "ab" stays.
const ReplaceCase kReplaceCases[] = {
    {"LongerReplacementIsNotSearchedAgain", "aXa", "a", "aa", -1, 0, -1, 0, "aaXaa"},
    {"RemovalDoesNotSearchWhatItJoined", "aabb", "ab", "", -1, 0, -1, 0, "ab"},
    {"LetterCaseIgnored", "Cat cAT", "cat", "dog", -1, 0, -1, 0, "dog dog"},
    {"EveryParagraph", "ab|xab|b", "ab", "-", -1, 0, -1, 0, "-|x-|b"},
    {"FromTheStartsOffset", "ab ab", "ab", "-", 0, 1, -1, 0, "ab -"},
    {"EndOffsetFollowsTheReplacements", "ab ab ab", "ab", "xyz", -1, 0, 0, 5, "xyz xyz ab"},
    {"EndOffsetFollowsARemoval", "abab ab", "ab", "", -1, 0, 0, 4, " ab"},
    // The walk keeps the paragraph the end had: what a line end splits off stays out of it.
    {"LineEndInTheReplacement", "a b a", " ", "\r", -1, 0, -1, 0, "a|b a"},
    {"EmptySearchTextChangesNothing", "abc", "", "x", -1, 0, -1, 0, "abc"},
    {"ReversedRangeChangesNothing", "abc", "b", "x", 0, 3, 0, 0, "abc"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTable, ::testing::ValuesIn(kReplaceCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& param) { return param.param.name; });

TEST_F(RichTextSearch, ReplacingLeavesTheCaretAfterTheLastReplacementAndRedrawsOnce) {
    openWith({QStringLiteral("one two one"), QStringLiteral("x")});
    control->replaceAll(QStringLiteral("one"), QStringLiteral("1"), nullptr, nullptr);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("1 two 1"), QStringLiteral("x")}));
    // The first replacement shortens the text by two, so the second "one" moves from 8 to 6 and
    // its one-character replacement ends at 7.
    EXPECT_EQ(caret(), QStringLiteral("(0, 7)"));
    EXPECT_EQ(selection(), QStringLiteral("none"));
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextSearch, NothingToReplaceKeepsTheSelectionAndCaret) {
    openWith({QStringLiteral("abc")});
    control->selectSegment(0, 1, 0, 2);
    control->replaceAll(QStringLiteral("zz"), QStringLiteral("y"), nullptr, nullptr);
    EXPECT_EQ(selection(), QStringLiteral("(0, 1)-(0, 2)"));
    // As both start and end this makes an empty range, which must not cause a draw either.
    const RXInsertionOffset start = at(0, 2);
    displayDraws = 0;
    control->replaceAll(QStringLiteral("a"), QStringLiteral("y"), &start, &start);
    EXPECT_EQ(displayDraws, 0);
}

// With selections inhibited no occurrence can be selected for replacing: the text must not
// grow at the caret for ever, nor an older selection be overwritten.
TEST_F(RichTextSearch, InhibitedSelectionsReplaceNothingAndEnd) {
    openWith({QStringLiteral("a")});
    // The caret stands after the only "a", so text inserted there without a selection would show
    // in the result.
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->setInhibitSelections(true);
    control->replaceAll(QStringLiteral("a"), QStringLiteral("aa"), nullptr, nullptr);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("a")});
}

} // namespace
