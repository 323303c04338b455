/*
 * Tests the text rules beneath the CSV reader on single strings, without files: cutting a line
 * into fields, trimming a line, and telling a blank one. Splitting drops the quotes and keeps
 * white space and line ends, while trimming must not remove anything that could be a column.
 */
#include "csv/CSVSyntax.h"

#include "CSVFiles.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    QString line;
    QString delimiter;
    QStringList fields;
};

class CSVSyntaxSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CSVSyntaxSplit, CutsOnlyAtDelimitersOutsideQuotes) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(CSVSyntax::split(c.line, c.delimiter), c.fields);
}

// A quote switches protection on or off anywhere in a field and is dropped. In the mid-field case
// it opens after 5 and closes after 10, so the comma between them stays and the result is "5
// screen,10 pad" and "z".
INSTANTIATE_TEST_SUITE_P(
    Cases, CSVSyntaxSplit,
    ::testing::Values(
        SplitCase{"plain", "a,b,c", ",", {"a", "b", "c"}},
        SplitCase{"empty_line_is_one_empty_field", "", ",", {""}},
        SplitCase{"trailing_empty_field_kept", "a,", ",", {"a", ""}},
        SplitCase{"only_delimiters", ",,", ",", {"", "", ""}},
        SplitCase{"quoted_delimiter", "x,\"a,b\"", ",", {"x", "a,b"}},
        SplitCase{"doubled_quote_inside_quotes", "\"say \"\"hi\"\"\",z", ",", {"say \"hi\"", "z"}},
        SplitCase{"only_a_doubled_quote", "\"\"\"\"", ",", {"\""}},
        SplitCase{"empty_quoted_field", "\"\",x", ",", {"", "x"}},
        SplitCase{
            "quote_mid_field_protects_delimiter", "5\" screen,10\" pad,z", ",", {"5 screen,10 pad", "z"}},
        SplitCase{"white_space_kept", " a , b ", ",", {" a ", " b "}},
        SplitCase{"line_ends_kept", "a\r\nb,c", ",", {"a\r\nb", "c"}},
        SplitCase{"unclosed_quote_runs_to_the_end", "a,\"b,c", ",", {"a", "b,c"}},
        SplitCase{"multi_character_delimiter", "a::b:c", "::", {"a", "b:c"}},
        SplitCase{"empty_delimiter_gives_one_field", "a,b", "", {"a,b"}},
        SplitCase{"tab", "\ta\t", "\t", {"", "a", ""}}),
    CaseName());

TEST(CSVSyntax, TrimLineKeepsTabsAndTheDelimiter) {
    EXPECT_EQ(CSVSyntax::trimLine(QStringLiteral("  a,b \r"), u","), "a,b");
    EXPECT_EQ(CSVSyntax::trimLine(QStringLiteral("\ta\t"), u","), "\ta\t");
    // With a space as delimiter the outer spaces mark empty columns, so nothing is cut.
    EXPECT_EQ(CSVSyntax::trimLine(QStringLiteral("  a b  "), u" "), "  a b  ");
    EXPECT_EQ(CSVSyntax::trimLine(QStringLiteral("   "), u","), "");
}

TEST(CSVSyntax, BlankMeansWhiteSpaceOnly) {
    EXPECT_TRUE(CSVSyntax::isBlank(u""));
    // The last character is a no-break space, which counts as white space too.
    EXPECT_TRUE(CSVSyntax::isBlank(u" \t \x00A0"));
    EXPECT_FALSE(CSVSyntax::isBlank(u" x "));
    EXPECT_FALSE(CSVSyntax::isBlank(u","));
}

} // namespace
