// The passes over the whole text before it is tokenized.
#include "richtext/rtf/RTFReader.h"

#include <gtest/gtest.h>

namespace {

// QByteArray rather than const char*, because some inputs contain zero bytes and must be built
// with an explicit length.
struct TextCase {
    QByteArray input;
    QByteArray output;
};

// CR LF counts as one line end, but LF CR as two. An odd number of backslashes before the line end
// makes it \par, the last one being used up by that word. An even number is escaped backslashes,
// so the result is \null. Zero bytes are dropped, and a CR and LF parted only by one still count
// as a single line end.
TEST(RemoveReturns, TurnsLineEndsIntoWords) {
    const TextCase cases[] = {
        {"a\r\nb", "a\\null b"},       {"a\nb", "a\\null b"},
        {"a\rb", "a\\null b"},         {"a\\\nb", "a\\par b"},
        {"a\\\\\nb", "a\\\\\\null b"}, {"a\\\\\\\r\nb", "a\\\\\\par b"},
        {QByteArray("a\0b", 3), "ab"}, {QByteArray("a\r\0\nb", 5), "a\\null b"},
        {"\n\r", "\\null \\null "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTFReader::removeReturns(c.input), c.output) << c.input.constData();
}

// A group goes together with the groups nested in it, and one that is never closed stays as it is.
// Field instructions survive in either case, since makeSubsitutions reads the SYMBOL codes from
// them.
TEST(StripCommentGroups, RemovesIgnorableGroupsButFieldInstructions) {
    const TextCase cases[] = {
        {"a{\\*\\x b{c}d}e", "ae"},
        {"a{\\*\\fldinst x}b", "a{\\*\\fldinst x}b"},
        {"a{\\*\\FLDINST x}b", "a{\\*\\FLDINST x}b"},
        {"a{\\*\\x {\\*\\y}}b{\\*\\z}c", "abc"},
        {"a{\\*\\x b", "a{\\*\\x b"},
        {"a{\\*\\x \\}b}c", "ab}c"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTFReader::stripCommentGroups(c.input), c.output) << c.input.constData();
}

TEST(StripGroup, UnwrapsOneGroup) {
    EXPECT_EQ(RTFReader::stripGroup("  {\\fonttbl x}  "), "\\fonttbl x");
    EXPECT_EQ(RTFReader::stripGroup("{\\upr{\\fonttbl a}}"), "\\fonttbl a");
    EXPECT_EQ(RTFReader::stripGroup(" text "), "text");
    EXPECT_EQ(RTFReader::stripGroup("{"), "{");
}

TEST(StartsWith, IgnoresLeadingBlanksAndCase) {
    EXPECT_TRUE(RTFReader::startsWith("  \\FONTTBL x", "\\fonttbl"));
    EXPECT_FALSE(RTFReader::startsWith("x\\fonttbl", "\\fonttbl"));
    EXPECT_FALSE(RTFReader::startsWith("\\font", "\\fonttbl"));
}

// An empty or blank parameter means the word stood alone and switches the property on. Zero
// switches it off, and any other number counts as on: scriptValue returns its first argument, not
// the number. Trailing blanks have to be tolerated because parseCommand leaves them in the
// parameter.
TEST(Values, ScriptAndBoolean) {
    EXPECT_EQ(RTFReader::scriptValue(1, ""), 1);
    EXPECT_EQ(RTFReader::scriptValue(1, " "), 1);
    EXPECT_EQ(RTFReader::scriptValue(1, "0"), 0);
    EXPECT_EQ(RTFReader::scriptValue(-1, "3"), -1);
    EXPECT_TRUE(RTFReader::booleanValue(""));
    EXPECT_TRUE(RTFReader::booleanValue("2"));
    EXPECT_FALSE(RTFReader::booleanValue("0 "));
}

// The result is a length in bytes: \'e9 is one fallback character but takes 4, and \b takes 2. A
// count of zero or less skips nothing. The result may go past the end of the text, as 3 does for
// "ab", so callers must limit it themselves.
TEST(CalculateSkip, CountsBytesOfFallbacks) {
    EXPECT_EQ(RTFReader::calculateSkip("\\'e9x", 1, 1), 4);
    EXPECT_EQ(RTFReader::calculateSkip("\\b x", 1, 1), 2);
    EXPECT_EQ(RTFReader::calculateSkip("ab", 1, 3), 3);
    EXPECT_EQ(RTFReader::calculateSkip("ab", 1, 0), 0);
    EXPECT_EQ(RTFReader::calculateSkip("ab", 1, -5), 0);
    EXPECT_EQ(RTFReader::calculateSkip("ab", 1, 2000000000), 2000000000);
}

// The parameter starts at the first digit, minus sign or blank and keeps its trailing blank. \'e9
// stays whole although it ends in a digit, and \* is joined to the word after it.
TEST(ParseCommand, SplitsWordAndParameter) {
    struct Case {
        QByteArray token, command, parameter;
    };
    const Case cases[] = {
        {"\\fs24 ", "\\fs", "24 "},
        {"\\b ", "\\b", " "},
        {"\\b0", "\\b", "0"},
        {"\\par", "\\par", ""},
        {"\\*\\fldinst ", "\\*\\fldinst", " "},
        {"\\u-3913", "\\u", "-3913"},
        {"\\\\", "\\\\", ""},
        {"\\'e9", "\\'e9", ""},
        {"{", "{", ""},
    };
    for (const auto& c : cases) {
        QByteArray command, parameter;
        RTFReader::parseCommand(c.token, command, parameter);
        EXPECT_EQ(command, c.command) << c.token.constData();
        EXPECT_EQ(parameter, c.parameter) << c.token.constData();
    }
}

// The result is the offset of the first byte after the last header group: 24 is the index of x in
// the first text. Without a table it is 0. A group that is never closed runs to the end of the
// text, here 13.
TEST(HeaderEnd, FollowsTheWordOrder) {
    EXPECT_EQ(RTFReader::findheaderEnd("\\rtf1 {\\fonttbl{\\f0 A;}}x"), 24);
    EXPECT_EQ(RTFReader::findheaderEnd("{\\stylesheet a}{\\fonttbl b}x"), 15);
    EXPECT_EQ(RTFReader::findheaderEnd("\\rtf1 x"), 0);
    EXPECT_EQ(RTFReader::findheaderEnd("{\\colortbl {a"), 13);
}

// Empty input still yields one empty piece, an escaped brace opens no group, and ignorable groups
// are left out of the list.
TEST(FindGroups, AlternatesTextAndGroups) {
    EXPECT_EQ(RTFReader::findGroups("a{b}c{d}e"), (QList<QByteArray>{"a", "{b}", "c", "{d}", "e"}));
    EXPECT_EQ(RTFReader::findGroups(""), (QList<QByteArray>{""}));
    EXPECT_EQ(RTFReader::findGroups("a\\{b"), (QList<QByteArray>{"a\\{b"}));
    EXPECT_EQ(RTFReader::findGroups("{\\*\\x}y"), (QList<QByteArray>{"y"}));
    EXPECT_EQ(RTFReader::findGroups("}a{b}"), (QList<QByteArray>{"}a{b}"}));
}

// The count covers the bytes after the one blank that ends the word. Those bytes are not searched
// again, so a \bin2 within the data is turned into digits like the rest, and a count beyond the
// end takes what is left. A blank remains before the digits, or \wmetafile8 would absorb them into
// its number. Raw data could not go through removeReturns, which drops zero bytes.
TEST(BinaryRuns, BecomeHexadecimalText) {
    const TextCase cases[] = {
        {"no runs", "no runs"},
        {"\\bin4 abcd", "\\bin4 abcd"},
        {QByteArray("{\\pict\\wmetafile8\\bin4 \x01\x00\x09\x00}", 28), "{\\pict\\wmetafile8 01000900}"},
        {"x \\BIN3 abcz", "x 616263z"},
        {"x \\bin0 a", "x \\bin0 a"},
        {"x \\bin a", "x \\bin a"},
        {"x \\binfsxn1 a", "x \\binfsxn1 a"},
        {"x\\\\bin3 abc", "x\\\\bin3 abc"},
        {"x \\bin8 \\bin2 ab", "x 5C62696E32206162"},
        {"x \\bin9 ab", "x 6162"},
        {"{\\pict \\bin2 ab}", "{\\pict 6162}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTFReader::convertBinaryCommands(c.input), c.output) << c.input.constData();
}

// The decimal code becomes a hexadecimal escape, 183 giving \'B7 and 9 the padded \'09. It is
// placed after the contents of the result group, so the font and size words there apply to it.
// Only the Symbol font is replaced; Wingdings and other fields stay untouched, and line breaks may
// stand where blanks do.
TEST(SymbolFields, BecomeEscapes) {
    const TextCase cases[] = {
        {"{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt\\f3\\fs20 }}",
         "{\\field{\\f3\\fs20  \\'B7}}"},
        {"{\\field{\\*\\fldinst SYMBOL 9 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}}", "{\\field{ x \\'09}}"},
        {"{\\field{\\*\\fldinst SYMBOL 8226 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}}",
         "{\\field{ x \\'2022}}"},
        {"{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Wingdings\" \\\\s 10}{\\fldrslt x}}",
         "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Wingdings\" \\\\s 10}{\\fldrslt x}}"},
        {"{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt x}}",
         "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt x}}"},
        {"{\\field{\\*\\fldinst SYMBOL\r\n183 \\\\f \"Symbol\" \\\\s 10}\n{\\fldrslt x}}",
         "{\\field{ x \\'B7}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTFReader::makeSubsitutions(c.input), c.output) << c.input.constData();
}

} // namespace
