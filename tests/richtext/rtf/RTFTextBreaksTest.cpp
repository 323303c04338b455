// What a listener that follows only the text gets from the words that separate text: line
// ends inside a paragraph, table cells and rows, and the symbols with events of their own.
#include "richtext/rtf/RTFReader.h"

#include <gtest/gtest.h>

namespace {

// The text a listener of TextSegment, EscapedCharacter and NewParagraph alone builds, a
// paragraph mark written as "\n".
QByteArray textOnlyReading(const QByteArray& rtf) {
    RTFReader reader;
    QByteArray text;
    reader.TextSegment = [&text](const QByteArray& segment) {
        text += segment;
    };
    reader.EscapedCharacter = [&text](const QByteArray& character) {
        text += character;
    };
    reader.NewParagraph = [&text] {
        text += '\n';
    };
    reader.parse(rtf);
    return text;
}

struct BreakCase {
    const char* name;
    QByteArray body;
    QByteArray text;
};

void PrintTo(const BreakCase& c, std::ostream* out) {
    *out << c.name;
}

class TextBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(TextBreaks, KeepTheWordsApart) {
    EXPECT_EQ(textOnlyReading("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + GetParam().body + "}"),
              GetParam().text);
}

#define LS "\xE2\x80\xA8"
#define NBSP "\xC2\xA0"
#define SHY "\xC2\xAD"
#define NBHY "\xE2\x80\x91"

const BreakCase kBreakCases[] = {
    {"LineEndsALineInsideTheParagraph", "\\f0 first line\\line second line\\par",
     "first line" LS "second line\n"},
    {"LineWithoutBlankBeforeText", "a\\line\\line b", "a" LS LS "b"},
    {"LineInsideAGroup", "{\\b a\\line}b", "a" LS "b"},
    {"TableCellsAndRows",
     "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
     "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\\pard after\\par",
     "a\tb\t\nc\td\t\nafter\n"},
    {"CellsInGroups", "{\\intbl one\\cell}{\\intbl two\\cell}{\\row}", "one\ttwo\t\n"},
    {"NonbreakingSpace", "a\\~b", "a" NBSP "b"},
    {"SoftHyphen", "hy\\-phen", "hy" SHY "phen"},
    {"NonbreakingHyphen", "a\\_b", "a" NBHY "b"},
    // An instruction collects them as it collects every text word: none reaches the text.
    {"InsideAFieldInstruction", "{\\field{\\*\\fldinst HYPERLINK \"x\"\\line\\cell\\~}{\\fldrslt r}}", "r"},
    {"WordsThatOnlyBeginAlike", "a\\linex b\\cellx100 c\\rowd d", "abcd"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextBreaks, ::testing::ValuesIn(kBreakCases),
                         [](const ::testing::TestParamInfo<BreakCase>& param) { return param.param.name; });

#undef LS
#undef NBSP
#undef SHY
#undef NBHY

// A listener of a symbol's own event places the symbol itself: no character joins the text.
TEST(TextBreaks, SymbolListenersGetTheEventAndNoCharacter) {
    RTFReader reader;
    QByteArray text;
    reader.TextSegment = [&text](const QByteArray& segment) {
        text += segment;
    };
    reader.NonbreakingSpace = [&text] {
        text += "<nbsp>";
    };
    reader.NonbreakingHyphen = [&text] {
        text += "<nbhy>";
    };
    reader.HyphenationPoint = [&text] {
        text += "<shy>";
    };
    reader.parse("{\\rtf1 a\\~b\\_c\\-d}");
    EXPECT_EQ(text, "a<nbsp>b<nbhy>c<shy>d");
}

} // namespace
