/*
 * Checks how a single CSV line is turned into fields and back. Text goes in through setLineIn and
 * comes out as unquoted, trimmed fields; fields go in through setField and come out of CSVText
 * with quotes where they are needed. The two helpers build a line for each direction, with the
 * delimiter set first, and the last test joins both directions.
 */
#include "csv/sbCSVLine.h"

#include "CSVFiles.h"

#include <gtest/gtest.h>

namespace {

sbCSVLine lineOf(const QString& text, const QString& delimiter = QStringLiteral(",")) {
    sbCSVLine line;
    line.setDelimiter(delimiter);
    line.setLineIn(text);
    return line;
}

sbCSVLine lineWithFields(const QStringList& fields, const QString& delimiter = QStringLiteral(",")) {
    sbCSVLine line;
    line.setDelimiter(delimiter);
    line.setField(fields);
    return line;
}

// A line that was never filled has no field at all, unlike one given an empty text, which has a
// single empty field.
TEST(sbCSVLine, NewLineHasNoColumns) {
    sbCSVLine line;
    EXPECT_EQ(line.NumberColumns(), 0);
    EXPECT_TRUE(line.Field().isEmpty());
}

struct LineInCase {
    const char* name;
    QString text;
    QString delimiter;
    QStringList fields;
};

class sbCSVLineIn : public ::testing::TestWithParam<LineInCase> {};

TEST_P(sbCSVLineIn, SplitsUnquotesAndTrims) {
    const LineInCase& c = GetParam();
    const sbCSVLine line = lineOf(c.text, c.delimiter);
    EXPECT_EQ(line.Field(), c.fields);
    EXPECT_EQ(line.NumberColumns(), c.fields.size());
}

// Quotes are dropped wherever they stand, so ab"c"d becomes abcd. Tokens such as <crlf> stay as
// they are; this class does not turn them into line ends when reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbCSVLineIn,
    ::testing::Values(
        LineInCase{"quoted_delimiter", "x,\"a,b\"", ",", {"x", "a,b"}},
        LineInCase{"white_space_around_fields", "  a ,\t b\t, \"  c \"  ", ",", {"a", "b", "c"}},
        LineInCase{"doubled_quotes_become_one", "\"He said \"\"no\"\"\",1", ",", {"He said \"no\"", "1"}},
        LineInCase{"stray_quotes_dropped", "ab\"c\"d,e", ",", {"abcd", "e"}},
        LineInCase{"tokens_are_plain_text", "\"l1<crlf>l2\",<cr>", ",", {"l1<crlf>l2", "<cr>"}},
        LineInCase{"empty_leading_tab_field_kept", "\tb\tc\t", "\t", {"", "b", "c", ""}},
        LineInCase{"semicolon", "a;b;\"c;d\"", ";", {"a", "b", "c;d"}},
        LineInCase{"empty_line", "", ",", {""}}),
    CaseName());

TEST(sbCSVLine, LineInKeepsTheTrimmedLine) {
    EXPECT_EQ(lineOf("  a,b  ").LineIn(), "a,b");
}

struct CSVTextCase {
    const char* name;
    QStringList fields;
    QString text;
};

class sbCSVLineText : public ::testing::TestWithParam<CSVTextCase> {};

TEST_P(sbCSVLineText, QuotesOnlyWhatNeedsIt) {
    const CSVTextCase& c = GetParam();
    EXPECT_EQ(lineWithFields(c.fields).CSVText(), c.text);
}

// Empty fields are written without quotes, so three of them give just two delimiters. A CR or LF
// alone is enough to put a field in quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbCSVLineText,
    ::testing::Values(CSVTextCase{"plain", {"a", "b"}, "a,b"},
                      CSVTextCase{"delimiter", {"x", "a,b"}, "x,\"a,b\""},
                      CSVTextCase{"crlf_first_and_last", {"1\r\n2", "3\r\n4"}, "\"1\r\n2\",\"3\r\n4\""},
                      CSVTextCase{"lone_cr_and_lf", {"a\rb", "c\nd"}, "\"a\rb\",\"c\nd\""},
                      CSVTextCase{"quote_doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
                      CSVTextCase{"empty_fields", {"", "", ""}, ",,"},
                      CSVTextCase{"no_field_is_an_empty_line", {}, ""}),
    CaseName());

// The field holding a single quote is written as four quotes: one pair encloses it and the inner
// pair stands for it. The raw CRLF survives because setLineIn takes the whole text as one line.
TEST(sbCSVLine, CSVTextReadsBackAsTheSameFields) {
    const QStringList fields{"a,b", "say \"hi\"", "x\r\ny", "\"", "plain", ""};
    const sbCSVLine written = lineWithFields(fields);
    EXPECT_EQ(lineOf(written.CSVText()).Field(), fields);
}

} // namespace
