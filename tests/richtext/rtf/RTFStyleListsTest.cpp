// The style sheet read back as paragraph and character style records.
#include "OpenRTFReader.h"

#include <gtest/gtest.h>

namespace {

using RTFUtilities::makeColor;

// Wraps the entry in a sheet of its own and returns null unless exactly one paragraph style
// results, so callers must assert the pointer before using it. The record is shared and stays
// valid after the local list is gone.
std::shared_ptr<RTFParagraphStyle> onlyParagraphStyle(OpenRTFReader& reader, const QByteArray& entry) {
    reader.parseStyles("{\\stylesheet{" + entry + "}}");
    const auto list = reader.getParagraphStyles();
    return list.size() == 1 ? list.first() : nullptr;
}

TEST(StyleLists, SheetGivesOneRecordPerNumberedStyle) {
    OpenRTFReader reader;
    // Five entries give three records. \s makes a paragraph style and \cs a character style; the
    // entry with no number and the \ts one appear in neither list.
    reader.parseStyles("{\\stylesheet{\\s0\\ql Normal;}{\\s1\\qc \\b \\fs28 Title;}"
                       "{\\*\\cs10 \\additive \\i Emphasis;}{\\widctlpar Plain;}{\\*\\ts11 \\b Grid;}}");

    const auto paragraphs = reader.getParagraphStyles();
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs[0]->getStyleName(), "Normal");
    EXPECT_EQ(paragraphs[0]->getStyleNumber(), 0);
    EXPECT_EQ(paragraphs[0]->getAlignment(), RTFParagraphStyle::kAlignLeft);
    // The "Defined" queries tell whether the entry contained the word at all, which a plain value
    // of false could not show.
    EXPECT_FALSE(paragraphs[0]->isBoldDefined());
    EXPECT_EQ(paragraphs[1]->getStyleName(), "Title");
    EXPECT_EQ(paragraphs[1]->getStyleNumber(), 1);
    EXPECT_EQ(paragraphs[1]->getAlignment(), RTFParagraphStyle::kAlignCentre);
    EXPECT_TRUE(paragraphs[1]->getBold());
    EXPECT_EQ(paragraphs[1]->getFontSize(), 14);
    EXPECT_FALSE(paragraphs[1]->isItalicDefined());
    EXPECT_FALSE(paragraphs[1]->isLeftMarginDefined());

    const auto characters = reader.getCharacterStyles();
    ASSERT_EQ(characters.size(), 1);
    EXPECT_EQ(characters[0]->getStyleName(), "Emphasis");
    EXPECT_EQ(characters[0]->getStyleNumber(), 10);
    EXPECT_TRUE(characters[0]->isItalicDefined());
    EXPECT_TRUE(characters[0]->getItalic());
    EXPECT_FALSE(characters[0]->isBoldDefined());

    // Each call builds new records.
    EXPECT_NE(reader.getParagraphStyles()[0], paragraphs[0]);
}

TEST(StyleLists, ParagraphWordsAndUnits) {
    OpenRTFReader reader;
    const auto style = onlyParagraphStyle(
        reader, "\\s4\\qr \\fi-360 \\li720 \\ri1440 \\sb240 \\sa120 \\sl360 \\qj \\shading500 Body;");
    ASSERT_TRUE(style);
    // The entry has \qr and, further on, \qj. The first alignment word is the one that counts.
    EXPECT_EQ(style->getAlignment(), RTFParagraphStyle::kAlignRight);
    // Indents, margins and paragraph spaces are given in inches, at 1440 twips each: -360 / 1440 =
    // -0.25.
    EXPECT_DOUBLE_EQ(style->getFirstIndent(), -0.25);
    EXPECT_DOUBLE_EQ(style->getLeftMargin(), 0.5);
    EXPECT_DOUBLE_EQ(style->getRightMargin(), 1.0);
    EXPECT_DOUBLE_EQ(style->getBeforeSpace(), 240.0 / 1440);
    EXPECT_DOUBLE_EQ(style->getAfterSpace(), 120.0 / 1440);
    // Line spacing is counted in lines of 240 twips, so 360 / 240 = 1.5. The sign is kept, as the
    // second reader shows with -240 giving -1.0.
    EXPECT_DOUBLE_EQ(style->getLineSpacing(), 1.5);
    EXPECT_FALSE(style->isParagraphBackgroundColorDefined());
    EXPECT_EQ(style->getStyleName(), "Body");

    OpenRTFReader second;
    const auto negative = onlyParagraphStyle(second, "\\s5\\sl-240 Tight;");
    ASSERT_TRUE(negative);
    EXPECT_DOUBLE_EQ(negative->getLineSpacing(), -1.0);
}

struct ListWordCase {
    const char* name;
    QByteArray run;
    bool defined;
    // A size in points for the \fs rows; for the others 0 or 1, read as the bold flag.
    qint64 value;
};

void PrintTo(const ListWordCase& c, std::ostream* out) {
    *out << c.name;
}

class BoldAndSizeWords : public ::testing::TestWithParam<ListWordCase> {};

TEST_P(BoldAndSizeWords, SetAndMarkTheirAttribute) {
    OpenRTFReader reader;
    const auto style = onlyParagraphStyle(reader, "\\s1" + GetParam().run + "Name;");
    ASSERT_TRUE(style);
    // The kind of row is told by its run alone, so a size row must begin with \fs; anything else
    // is checked as bold.
    if (GetParam().run.startsWith("\\fs")) {
        EXPECT_EQ(style->isFontSizeDefined(), GetParam().defined);
        EXPECT_EQ(style->getFontSize(), GetParam().value);
    } else {
        EXPECT_EQ(style->isBoldDefined(), GetParam().defined);
        EXPECT_EQ(style->getBold(), GetParam().value != 0);
    }
}

// \b0 counts as defined even though it switches bold off, while a style with only \i leaves bold
// undefined. Half points round up: \fs21 is 10.5 and gives 11.
INSTANTIATE_TEST_SUITE_P(Cases, BoldAndSizeWords,
                         ::testing::Values(ListWordCase{"BoldOff", "\\b0 ", true, 0},
                                           ListWordCase{"BoldBare", "\\b ", true, 1},
                                           ListWordCase{"BoldOne", "\\b1 ", true, 1},
                                           ListWordCase{"BoldAbsent", "\\i ", false, 0},
                                           ListWordCase{"HalfPointTieRoundsUp", "\\fs21 ", true, 11},
                                           ListWordCase{"EvenHalfPoints", "\\fs24 ", true, 12}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StyleLists, CharacterWordsOfBothKinds) {
    OpenRTFReader reader;
    // A full parse, not parseStyles, because \f, \cf and \cb are looked up in the font and colour
    // tables. The empty first colour entry is number 0, so \cf1 is red and \cb2 blue. The second
    // style asks for a font and a colour that the tables do not hold.
    reader.parse("{\\rtf1 {\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                 "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                 "{\\stylesheet{\\s1\\f1 \\cf1 \\cb2 \\ul \\strike \\super \\i0 Code;}"
                 "{\\s2\\f9 \\cf77 \\sub Lost;}}x}");
    const auto styles = reader.getParagraphStyles();
    ASSERT_EQ(styles.size(), 2);
    EXPECT_EQ(styles[0]->getFontName(), "Courier New");
    EXPECT_EQ(styles[0]->getTextColor(), makeColor(255, 0, 0));
    EXPECT_EQ(styles[0]->getBackgroundColor(), makeColor(0, 0, 255));
    EXPECT_TRUE(styles[0]->getUnderline());
    EXPECT_TRUE(styles[0]->getStrikeThrough());
    EXPECT_EQ(styles[0]->getScriptLevel(), 1);
    EXPECT_TRUE(styles[0]->isItalicDefined());
    EXPECT_FALSE(styles[0]->getItalic());
    // An unknown font gives an empty name that still counts; an unknown colour is black.
    EXPECT_TRUE(styles[1]->isFontNameDefined());
    EXPECT_EQ(styles[1]->getFontName(), "");
    EXPECT_TRUE(styles[1]->isTextColorDefined());
    EXPECT_EQ(styles[1]->getTextColor(), RTFUtilities::kBlack);
    EXPECT_EQ(styles[1]->getScriptLevel(), -1);
}

TEST(StyleLists, CharacterStylesIgnoreParagraphWords) {
    OpenRTFReader reader;
    // \qc and \li720 have no effect on a character style, but they must still be consumed as
    // words, or they would turn up in front of the name "Strong".
    reader.parseStyles("{\\stylesheet{\\*\\cs3 \\qc \\li720 \\b Strong;}}");
    const auto styles = reader.getCharacterStyles();
    ASSERT_EQ(styles.size(), 1);
    EXPECT_TRUE(styles[0]->getBold());
    EXPECT_EQ(styles[0]->getStyleName(), "Strong");
    EXPECT_TRUE(reader.getParagraphStyles().isEmpty());
}

TEST(StyleLists, PackedWordsAreAllRead) {
    OpenRTFReader reader;
    // No spaces separate the words here, so each one must end at the next backslash.
    const auto style = onlyParagraphStyle(reader, "\\s1\\qc\\b\\fs28 Title;");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->getAlignment(), RTFParagraphStyle::kAlignCentre);
    EXPECT_TRUE(style->getBold());
    EXPECT_EQ(style->getFontSize(), 14);
    EXPECT_EQ(style->getStyleName(), "Title");
}

struct NameCase {
    const char* name;
    QByteArray entry;
    // The expected name after trimming and after escapes are turned into characters.
    QString styleName;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class StyleNames : public ::testing::TestWithParam<NameCase> {};

// Words are read as long as they can be, but one character is kept back for the name: "\s2\fs28;"
// becomes \fs2 and the name "8". With "\li-5" the minus sign needs a digit after it, so both go to
// the name. Words are in small letters only, which makes "\QL" part of the name.
TEST_P(StyleNames, TakeWhatFollowsTheWords) {
    OpenRTFReader reader;
    const auto style = onlyParagraphStyle(reader, GetParam().entry);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->getStyleName(), GetParam().styleName);
    // The number holds even where the name has taken the end of the last word.
    EXPECT_EQ(style->getStyleNumber(), 2);
}

// The name takes at least one character: a definition of words only gives up its last.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleNames,
    ::testing::Values(NameCase{"LastLetterGivenUp", "\\s2\\ql;", "l"},
                      NameCase{"LastDigitGivenUp", "\\s2\\fs28;", "8"},
                      NameCase{"LoneDigitGivenUp", "\\s2\\li-5;", "-5"},
                      NameCase{"OneLetterWordGivenUp", "\\s2\\qc\\b;", "\\b"},
                      NameCase{"EscapeEndsTheWords", "\\s2\\ql \\'e9tude;", QStringLiteral("\u00e9tude")},
                      NameCase{"UpperCaseIsName", "\\s2\\QL Normal;", "\\QL Normal"},
                      NameCase{"NameTrimmed", "\\s2\\ql    Spaced   ;", "Spaced"},
                      NameCase{"NoDefinition", "\\s2;", ""}, NameCase{"BlankDefinition", "\\s2 ;", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StyleLists, NameEscapesFollowTheDocumentCodePage) {
    OpenRTFReader reader;
    // Code page 1251 maps the bytes C7, E0 and E3 to U+0417, U+0430 and U+0433. In code page 1252
    // the same bytes are accented Latin letters, so the name shows which page was used.
    reader.parse("{\\rtf1\\ansi\\ansicpg1251 {\\fonttbl{\\f0\\fcharset0 Arial;}}"
                 "{\\stylesheet{\\s1\\f0 \\'c7\\'e0\\'e3;}}x}");
    const auto styles = reader.getParagraphStyles();
    ASSERT_EQ(styles.size(), 1);
    EXPECT_EQ(styles[0]->getStyleName(), QStringLiteral("\u0417\u0430\u0433"));
}

TEST(StyleLists, HostileSheetsStayBounded) {
    OpenRTFReader reader;
    // Many words, a huge number, a word run with no name and an enormous style number.
    QByteArray many = "\\s1";
    // Adds 40000 words to a single entry, each \fs with a number too large for 64 bits.
    for (int i = 0; i < 20000; ++i)
        many += "\\b\\fs99999999999999999999";
    reader.parseStyles("{\\stylesheet{" + many + ";}{\\s99999999999999999999999 \\b X;}{\\s3 \\\\\\\\;}}");
    const auto styles = reader.getParagraphStyles();
    // Each entry still gives its record, including the one whose style number overflows and the
    // one whose definition is only two escaped backslashes.
    ASSERT_EQ(styles.size(), 3);
    EXPECT_TRUE(styles[0]->getBold());
    EXPECT_EQ(styles[1]->getStyleName(), "X");
}

} // namespace
