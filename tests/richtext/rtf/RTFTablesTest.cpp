// The header: preamble, font table, colour table and the style sheet.
#include "OpenRTFReader.h"
#include "RTFEventRecorder.h"

#include <gtest/gtest.h>

namespace {

using RTFUtilities::makeColor;

struct ColorCase {
    const char* name;
    QByteArray table;
    QList<RTFColor> colors;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ColorCase& c, std::ostream* out) {
    *out << c.name;
}

class ColorTables : public ::testing::TestWithParam<ColorCase> {};

// The table is wrapped in a minimal document, and the x after it gives the reader a body to follow
// the header.
TEST_P(ColorTables, ReadTheirEntries) {
    OpenRTFReader reader;
    reader.parse("{\\rtf1 " + GetParam().table + "x}");
    EXPECT_EQ(reader.colors, GetParam().colors);
}

// A leading semicolon makes entry 0, black. An entry needs all three components: \red10\green20;
// is dropped, so the next colour takes index 1 and not 2. Blanks between the words also lose the
// entry, a missing last semicolon does not. Components are capped at 255, even when the number
// overflows, and the words match in any case.
const ColorCase kColorCases[] = {
    {"AutoRedBlue",
     "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}",
     {0, makeColor(255, 0, 0), makeColor(0, 0, 255)}},
    {"NoAutoEntry", "{\\colortbl\\red255\\green0\\blue0;}", {makeColor(255, 0, 0)}},
    {"IncompleteEntryDropped",
     "{\\colortbl;\\red10\\green20;\\red1\\green2\\blue3;}",
     {0, makeColor(1, 2, 3)}},
    {"BlanksBreakTheEntry", "{\\colortbl;\\red1 \\green2 \\blue3;}", {0}},
    {"WithoutFinalSemicolon", "{\\colortbl;\\red1\\green2\\blue3}", {0, makeColor(1, 2, 3)}},
    {"ComponentsAbove255",
     "{\\colortbl;\\red300\\green99999999999999999999\\blue7;}",
     {0, makeColor(255, 255, 7)}},
    {"OtherWordsAround", "{\\colortbl;\\ctint200\\RED1\\GREEN2\\BLUE3\\cshade9;}", {0, makeColor(1, 2, 3)}},
    {"OnlySemicolon", "{\\colortbl;}", {0}},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ColorTables, ::testing::ValuesIn(kColorCases),
                         [](const ::testing::TestParamInfo<ColorCase>& param) { return param.param.name; });

TEST(ColorTables, LookUpOutsideTheTableIsBlack) {
    OpenRTFReader reader;
    RTFEventRecorder recorder(reader, true);
    reader.parse(
        "{\\rtf1 {\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 x\\cf9 y\\cf-1 z}");
    EXPECT_EQ(reader.lookUpColor(1), makeColor(255, 0, 0));
    // The table holds entries 0 to 2, which makes 3 the first index past its end.
    EXPECT_EQ(reader.lookUpColor(3), RTFUtilities::kBlack);
    EXPECT_EQ(reader.lookUpColor(-1), RTFUtilities::kBlack);
    EXPECT_TRUE(recorder.events.contains("TextSegment(x) [color=255,0,0]"));
    EXPECT_TRUE(recorder.events.contains("TextSegment(y) [color=0,0,0]"));
    EXPECT_TRUE(recorder.events.contains("TextSegment(z) [color=0,0,0]"));
}

// A font without \fcharset reports -1, negative font numbers are kept, and when a number is
// defined twice the later name wins. Number 2147483647 is in no table here: the reader presets it
// to Symbol with character set 77.
TEST(FontTables, ReadNumbersCharsetsAndNames) {
    OpenRTFReader reader;
    reader.parse(
        "{\\rtf1 {\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fprq2 Courier New;}{\\f-3 Odd;}"
        "{\\f4 First;}{\\f4 Second;}}x}");
    EXPECT_EQ(reader.lookUpFont(0)->font, "Arial");
    EXPECT_EQ(reader.lookUpFont(0)->characterSet, 0);
    EXPECT_EQ(reader.lookUpFont(1)->font, "Courier New");
    EXPECT_EQ(reader.lookUpFont(1)->characterSet, -1);
    EXPECT_EQ(reader.lookUpFont(-3)->font, "Odd");
    EXPECT_EQ(reader.lookUpFont(4)->font, "Second");
    EXPECT_EQ(reader.lookUpFont(2147483647)->font, "Symbol");
    EXPECT_EQ(reader.lookUpFont(2147483647)->characterSet, 77);
}

// The semicolon ends an entry, not the closing brace. Without one after Arial the name runs on
// into the next group, the result is filed under font 0, and font 1 never comes into being.
TEST(FontTables, UnseparatedEntriesRunTogether) {
    OpenRTFReader reader;
    reader.parse("{\\rtf1 {\\fonttbl{\\f0 Arial}{\\f1 Courier;}}x}");
    EXPECT_EQ(reader.lookUpFont(0)->font, "ArialCourier");
    EXPECT_EQ(reader.fonts.count(1), 0u);
}

// A failed lookup hands out a new record and does not store it, so changing one result cannot
// affect another lookup, and the table keeps its size.
TEST(FontTables, MissingFontIsAFreshEmptyRecord) {
    OpenRTFReader reader;
    reader.parse("{\\rtf1 {\\fonttbl{\\f0 Arial;}}x}");
    const auto first = reader.lookUpFont(9);
    const auto second = reader.lookUpFont(9);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->font.isEmpty());
    EXPECT_FALSE(first->hasCharSet());
    EXPECT_EQ(reader.fonts.size(), 2u); // Arial and the preset Symbol
}

TEST(Preamble, ReadsCharacterSetCodePageAndSkipCount) {
    OpenRTFReader reader;
    reader.parse("{\\rtf1\\ansi\\ansicpg1251\\uc2\\deff0{\\fonttbl{\\f0 A;}}x}");
    EXPECT_EQ(reader.encoding, 0);
    EXPECT_EQ(reader.codePage, 1251);
    EXPECT_EQ(reader.getCurrentStyle().unicodeSkipCount, 2);
    OpenRTFReader mac;
    mac.parse("{\\rtf1\\MAC\\pca{\\fonttbl{\\f0 A;}}x}");
    EXPECT_EQ(mac.encoding, 1);
}

// The preset Symbol font is listed with the fonts that were read, and -1 stands for a missing
// \fcharset. Colour 0 comes from the leading semicolon. The style's key is split from its
// definition, and the closing semicolon is gone.
TEST(Dump, ListsTheTables) {
    OpenRTFReader reader;
    reader.parse("{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s1\\qc "
                 "Title;}}x}");
    EXPECT_EQ(reader.dump(),
              "Fonts\n  0: Arial (-1)\n  2147483647: Symbol (77)\n\nColors\n  0: 0 0 0\n  1: 1 2 3\n\n"
              "Styles\n  s1: \\qc Title");
}

// The header stops after the style sheet even when a font table follows, so font 0 is unknown to
// the lookup.
TEST(HeaderSplit, EndsWithTheStyleSheetWhateverTheOrder) {
    OpenRTFReader reader(true);
    RTFEventRecorder recorder(reader);
    reader.parse("{\\rtf1 {\\stylesheet{\\s1\\qc Title;}}{\\fonttbl{\\f0 Arial;}}body}");
    // The font table comes after the style sheet's group: it is read as the body.
    EXPECT_TRUE(reader.lookUpFont(0)->font.isEmpty());
    EXPECT_TRUE(recorder.text().contains("body"));
}

// The leading style word becomes the key and is cut from the definition, together with the final
// semicolon. A definition without such a word is kept under "default", and an unknown key gives an
// empty text.
TEST(StyleSheet, KeepsDefinitionsByKey) {
    OpenRTFReader reader;
    reader.parse(
        "{\\rtf1 {\\stylesheet{\\s0\\ql Normal;}{\\s1\\qc \\b \\fs28 Title;}{\\widctlpar Plain;}}x}");
    EXPECT_EQ(reader.lookUpStyle("s0"), "\\ql Normal");
    EXPECT_EQ(reader.lookUpStyle("s1"), "\\qc \\b \\fs28 Title");
    EXPECT_EQ(reader.lookUpStyle("default"), "\\widctlpar Plain");
    EXPECT_EQ(reader.lookUpStyle("s9"), "");
    // Character styles are ignorable groups, gone before the header is read.
    reader.parse("{\\rtf1 {\\stylesheet{\\s0 Normal;}{\\*\\cs10 \\additive \\i Emphasis;}}x}");
    EXPECT_EQ(reader.lookUpStyle("cs10"), "");
}

TEST(StyleSheet, StyleWordAppliesTheDefinition) {
    OpenRTFReader reader(true);
    RTFEventRecorder recorder(reader, true);
    // The value is captured while the paragraph event runs, when the attributes of that paragraph
    // are current. Starting at -1 makes the test fail if the event never comes. Centred is 1 in
    // these attributes, whereas RTFParagraphStyle::setAlignment takes 2 for \qc.
    qint64 alignment = -1;
    reader.NewParagraph = [&] {
        alignment = reader.getCurrentParagraphAttributes().alignment;
    };
    reader.parse("{\\rtf1 {\\stylesheet{\\s1\\qc\\b\\fs28 Title;}}\\pard\\s1 Head\\par}");
    EXPECT_TRUE(recorder.events.contains("TextSegment(Head) [b size14]"));
    EXPECT_EQ(alignment, 1);
}

TEST(StyleSheet, SelfReferenceAppliesOnceAndEnds) {
    OpenRTFReader reader(true);
    RTFEventRecorder recorder(reader, true);
    reader.parse("{\\rtf1 {\\stylesheet{\\s1 \\s1 \\b Loop;}{\\s2\\s3\\i A;}{\\s3\\s2\\ul B;}}\\s1 x\\s2 y}");
    EXPECT_TRUE(recorder.events.contains("TextSegment(x) [b]"));
    // Mutual references: only the named style's own words apply.
    EXPECT_TRUE(recorder.events.contains("TextSegment(y) [b i]"));
}

} // namespace
