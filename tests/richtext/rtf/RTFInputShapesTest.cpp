// Shapes of input that once took time in the square of their length (unmatched braces,
// binary runs one after another, the words of a Symbol field repeated in one result): the
// events and texts they give, small, and the passes compared with their plain first form
// (RTFPlainPasses.h) on many small texts. Correctness only: nothing here is timed; the
// growth of the time is measured by the BM_Growth... benchmarks.
#include "RTFEventRecorder.h"
#include "RTFPlainPasses.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray shapeEvents(const QByteArray& rtf) {
    RTFReader reader;
    RTFEventRecorder recorder(reader, true);
    reader.parse(rtf);
    return recorder.joined();
}

QByteArray repeatedUnit(const QByteArray& unit, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

// A text of pieces drawn from `pool`, up to 40 of them.
QByteArray randomPieces(std::mt19937& random, const std::vector<QByteArray>& pool) {
    QByteArray out;
    const int count = int(random() % 41);
    for (int i = 0; i < count; ++i)
        out += pool[random() % pool.size()];
    return out;
}

// --- Unmatched braces ---

TEST(UnmatchedBraceShape, TopLevelPiecesAreThoseOfThePlainPass) {
    // Without a group at the top level the rest is the whole text.
    EXPECT_EQ(RTFReader::findGroups("x}{x}{x"), (QList<QByteArray>{"x}{x}{x"}));
    EXPECT_EQ(RTFReader::findGroups("a}{b{c}d"), (QList<QByteArray>{"ab", "{c}", "d"}));
    EXPECT_EQ(RTFReader::findGroups("a}{b}{c{d}e}{f{g}"), (QList<QByteArray>{"abc", "{d}", "ef", "{g}", ""}));
    EXPECT_EQ(RTFReader::findGroups("a\\}b}{c{d}"), (QList<QByteArray>{"a\\}bc", "{d}", ""}));
    const QByteArray many = repeatedUnit("x}{", 500) + "{y}";
    EXPECT_EQ(RTFReader::findGroups(many), (QList<QByteArray>{repeatedUnit("x", 500), "{y}", ""}));
    EXPECT_EQ(RTFReader::findGroups(many), RTFPlainPasses::findGroups(many));
}

TEST(UnmatchedBraceShape, EveryShortTextCutsAsThePlainPassCutsIt) {
    std::mt19937 random(20240611);
    const std::vector<QByteArray> pool = {"x",  "y",   "{",   "}",        "}{", "x}{",
                                          "\\", "\\{", "\\}", "{\\*\\k}", " "};
    for (int i = 0; i < 20000; ++i) {
        const QByteArray text = randomPieces(random, pool);
        ASSERT_EQ(RTFReader::findGroups(text), RTFPlainPasses::findGroups(text)) << text.constData();
    }
}

TEST(UnmatchedBraceShape, TheTextBetweenThemIsReadOnce) {
    EXPECT_EQ(shapeEvents("{\\rtf1 x}{x}{x}"), "StartOfParsing\n"
                                               "CommandSegment(\\rtf|1 )\n"
                                               "TextSegment(x)\n"
                                               "SkippedGroup()\n"
                                               "GroupEnd\n"
                                               "GroupStart\n"
                                               "TextSegment(x)\n"
                                               "SkippedGroup()\n"
                                               "GroupEnd\n"
                                               "GroupStart\n"
                                               "TextSegment(x)\n"
                                               "EndOfParsing");
    // Text gathered across unmatched braces, then a group at the top level: the gathered
    // text is a piece of its own, joined to the others.
    EXPECT_EQ(shapeEvents("{\\rtf1 \\info x}{y{z}w}"), "StartOfParsing\n"
                                                       "CommandSegment(\\rtf|1 )\n"
                                                       "CommandSegment(\\info| )\n"
                                                       "TextSegment(xy)\n"
                                                       "GroupStart\n"
                                                       "TextSegment(z)\n"
                                                       "SkippedGroup()\n"
                                                       "GroupEnd\n"
                                                       "TextSegment(w)\n"
                                                       "EndOfParsing");
    // ... and raised as an info group when it starts with the word.
    EXPECT_EQ(shapeEvents("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\info x}{y{z}w}"), "StartOfParsing\n"
                                                                              "InfoGroupSegment(\\info xy)\n"
                                                                              "GroupStart\n"
                                                                              "TextSegment(z)\n"
                                                                              "SkippedGroup()\n"
                                                                              "GroupEnd\n"
                                                                              "TextSegment(w)\n"
                                                                              "EndOfParsing");
}

TEST(UnmatchedBraceShape, ManyOfThemGiveTheSameEventsEach) {
    RTFReader reader;
    RTFEventRecorder recorder(reader);
    reader.parse("{\\rtf1 " + repeatedUnit("x}{", 1000) + "}");
    ASSERT_EQ(recorder.events.size(), 2 + 4 * 1000 + 1);
    EXPECT_EQ(recorder.events[1], "CommandSegment(\\rtf|1 )");
    for (int i = 0; i < 1000; ++i) {
        const qsizetype at = 2 + 4 * i;
        ASSERT_EQ(recorder.events.mid(at, 4),
                  (QList<QByteArray>{"TextSegment(x)", "SkippedGroup()", "GroupEnd", "GroupStart"}))
            << i;
    }
    EXPECT_EQ(recorder.events.last(), "EndOfParsing");
    EXPECT_EQ(recorder.text(), repeatedUnit("x", 1000));
}

// --- Binary runs ---

TEST(BinaryRunShape, EachBecomesItsHexadecimalDigits) {
    EXPECT_EQ(RTFReader::convertBinaryCommands("{\\rtf1 \\bin1 1\\bin1 1\\bin1 1}"), "{\\rtf1 313131}");
    // A blank only where a control word is still open before the digits.
    EXPECT_EQ(RTFReader::convertBinaryCommands("\\pict\\bin1 1\\bin1 1"), "\\pict 3131");
    EXPECT_EQ(RTFReader::convertBinaryCommands("x\\ab-\\bin1 1"), "x\\ab- 31");
    EXPECT_EQ(RTFReader::convertBinaryCommands("x\\ab-12\\bin1 1"), "x\\ab-12 31");
    EXPECT_EQ(RTFReader::convertBinaryCommands("x\\\\ab\\bin1 1"), "x\\\\ab31");
    EXPECT_EQ(RTFReader::convertBinaryCommands("x\\\\\\ab\\bin1 1"), "x\\\\\\ab 31");
    EXPECT_EQ(RTFReader::convertBinaryCommands("x\\ab1-\\bin1 1"), "x\\ab1-31");
    // Letters of the data never make a word with what came before them.
    EXPECT_EQ(RTFReader::convertBinaryCommands("\\pict\\bin1 \xAB\\bin1 \xAB\\bin2 \xCD\xEFz"),
              "\\pict ABABCDEFz");
    const QByteArray many = "{\\rtf1 \\b" + repeatedUnit("\\bin1 1", 1000) + "}";
    EXPECT_EQ(RTFReader::convertBinaryCommands(many), "{\\rtf1 \\b " + repeatedUnit("31", 1000) + "}");
}

TEST(BinaryRunShape, EveryShortTextConvertsAsThePlainPassConvertsIt) {
    std::mt19937 random(7);
    const std::vector<QByteArray> pool = {
        "\\bin1 ", "\\bin2 ", "\\BIN1 ", "\\bin0 ", "\\bin1", "\\bin", "1",  "x", "A", "\xAB",
        "-",       "\\",      "\\\\",    "\\b",     "\\pict", " ",     "\f", "{", "}"};
    for (int i = 0; i < 20000; ++i) {
        const QByteArray text = randomPieces(random, pool);
        ASSERT_EQ(RTFReader::convertBinaryCommands(text), RTFPlainPasses::convertBinaryCommands(text))
            << text.toHex().constData();
    }
}

TEST(BinaryRunShape, ReadAsText) {
    EXPECT_EQ(shapeEvents("{\\rtf1 \\b\\bin1 1\\bin1 1\\bin1 1}"), "StartOfParsing\n"
                                                                   "CommandSegment(\\rtf|1 )\n"
                                                                   "TextSegment(313131) [b]\n"
                                                                   "EndOfParsing");
}

// --- The words of a Symbol field in one result ---

const QByteArray kShapeSymbolWords = "SYMBOL 65 \\\\f \"Symbol\" \\\\s 10 ";

TEST(SymbolWordShape, OnlyTheInstructionMakesASymbol) {
    // A link whose result holds the words: nothing is replaced.
    const QByteArray link = "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt " +
                            repeatedUnit(kShapeSymbolWords, 50) + "}}}";
    EXPECT_EQ(RTFReader::makeSubsitutions(link), link);
    // A Symbol field whose result holds them: the field becomes its result and the character.
    const QByteArray symbol =
        "{\\rtf1 {\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt " +
        repeatedUnit(kShapeSymbolWords, 2) + "}}}";
    EXPECT_EQ(RTFReader::makeSubsitutions(symbol),
              "{\\rtf1 {\\field{ " + repeatedUnit(kShapeSymbolWords, 2) + " \\'B7}}}");
    // An instruction without a size, then the words in the result: nothing is replaced.
    const QByteArray sizeless = "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt " +
                                repeatedUnit(kShapeSymbolWords, 3) + "}}";
    EXPECT_EQ(RTFReader::makeSubsitutions(sizeless), sizeless);
    // The words in the result count once the result word follows them before its brace.
    EXPECT_EQ(RTFReader::makeSubsitutions("{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt " + kShapeSymbolWords +
                                          "fldrslt}}"),
              "{\\field{ " + kShapeSymbolWords + "fldrslt \\'41}}");
}

TEST(SymbolWordShape, EveryShortTextIsReplacedAsThePlainPassReplacesIt) {
    std::mt19937 random(99);
    const std::vector<QByteArray> pool = {"{\\field",
                                          "{\\*\\fldinst ",
                                          "{\\fldrslt ",
                                          "{\\FLDRSLT",
                                          "}",
                                          "} ",
                                          "{",
                                          "SYMBOL",
                                          "symbol",
                                          "65",
                                          "183",
                                          " \\\\f \"Symbol\" ",
                                          "\\\\s",
                                          "10",
                                          " ",
                                          "fldrslt",
                                          kShapeSymbolWords,
                                          "x",
                                          "\r\n",
                                          "HYPERLINK \"u\""};
    for (int i = 0; i < 20000; ++i) {
        const QByteArray text = randomPieces(random, pool);
        ASSERT_EQ(RTFReader::makeSubsitutions(text), RTFPlainPasses::makeSubsitutions(text))
            << text.constData();
    }
}

TEST(SymbolWordShape, ReadAsTextAfterTheCharacter) {
    EXPECT_EQ(shapeEvents("{\\rtf1 {\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt " +
                          repeatedUnit(kShapeSymbolWords, 2) + "}}}"),
              "StartOfParsing\n"
              "CommandSegment(\\rtf|1 )\n"
              "GroupStart\n"
              "GroupStart\n"
              "TextSegment( SYMBOL 65 )\n"
              "EscapedCharacter(\\)\n"
              "TextSegment(f \"Symbol\" )\n"
              "EscapedCharacter(\\)\n"
              "TextSegment(s 10 SYMBOL 65 )\n"
              "EscapedCharacter(\\)\n"
              "TextSegment(f \"Symbol\" )\n"
              "EscapedCharacter(\\)\n"
              "TextSegment(s 10  )\n"
              "EscapedCharacter(\xC2\xB7)\n"
              "SkippedGroup()\n"
              "GroupEnd\n"
              "SkippedGroup()\n"
              "GroupEnd\n"
              "EndOfParsing");
}

} // namespace
