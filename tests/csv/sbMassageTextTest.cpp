/*
 * Checks the pass that reads a CSV file and turns the line ends inside quotes into tokens, so that
 * each record fits on one line. setInputFile does all the reading and checking; CorrectedText and
 * CorrectedLines then return what it kept. A path to a missing file leaves the earlier result in
 * place, while an unreadable or malformed file clears it and throws.
 */
#include "csv/sbMassageText.h"

#include "core/RuntimeException.h"
#include "csv/CSVIOException.h"

#include "CSVFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct PrePassCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class sbMassageTextLines : public ::testing::TestWithParam<PrePassCase> {
protected:
    CSVFiles files;
};

TEST_P(sbMassageTextLines, GivesTheRecordsOfTheFile) {
    const PrePassCase& c = GetParam();
    sbMassageText prePass;
    prePass.setInputFile(files.write(c.bytes));
    EXPECT_EQ(prePass.CorrectedLines(), c.lines);
}

// A doubled quote closes and reopens the field, so a line end right after it is still inside
// quotes and becomes a token. Outside quotes, a lone CR separates records only if no LF does:
// "a\rb\rc" gives three lines, "a\rb\nc\r\n" gives two. Lines of white space are dropped, but the
// others keep their outer blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbMassageTextLines,
    ::testing::Values(
        PrePassCase{"crlf_records", "a,b\r\nc,d\r\n", {"a,b", "c,d"}},
        PrePassCase{"quoted_crlf_stays_in_its_record", "x,\"l1\r\nl2\"\r\ny\r\n", {"x,\"l1<crlf>l2\"", "y"}},
        PrePassCase{"quoted_lone_cr_and_lf", "\"a\rb\nc\"\n", {"\"a<cr>b<lf>c\""}},
        PrePassCase{"quoted_delimiter_untouched", "\"a,b\",c\r\n", {"\"a,b\",c"}},
        PrePassCase{"lf_records_with_one_crlf", "a\nb\r\nc\nd", {"a", "b", "c", "d"}},
        PrePassCase{"crlf_heading_then_lf_records", "A,B\r\n1,2\n3,4\n", {"A,B", "1,2", "3,4"}},
        PrePassCase{"lf_records_keep_a_lone_cr", "a\rb\nc\r\n", {"a\rb", "c"}},
        PrePassCase{"lf_records", "a\nb\n", {"a", "b"}},
        PrePassCase{"cr_records", "a\rb\rc", {"a", "b", "c"}},
        PrePassCase{"no_line_end_is_one_line", "a,b", {"a,b"}},
        PrePassCase{"doubled_quote_unchanged", "\"a\"\"b\",c\r\n", {"\"a\"\"b\",c"}},
        PrePassCase{"doubled_quote_around_a_line_end", "\"a\"\"\r\nb\"\r\n", {"\"a\"\"<crlf>b\""}},
        PrePassCase{
            "blank_lines_dropped_content_kept_untrimmed", "\r\n  a \r\n \t \r\nb\r\n\r\n   ", {"  a ", "b"}},
        PrePassCase{"byte_order_mark_dropped",
                    "\xEF\xBB\xBF"
                    "Name\r\nAnn\r\n",
                    {"Name", "Ann"}},
        PrePassCase{"placeholder_shaped_text_is_plain_text",
                    "__txt__00000,\"q\"\r\n__txt__1\r\n",
                    {"__txt__00000,\"q\"", "__txt__1"}},
        PrePassCase{"token_shaped_text_outside_quotes_kept", "<crlf>,<cr>\r\n", {"<crlf>,<cr>"}},
        PrePassCase{"empty_file", "", {}}, PrePassCase{"white_space_only", " \r\n\t\r\n", {}},
        PrePassCase{"utf8_text", "Zoë,\"München\r\nStraße\"\r\n", {"Zoë,\"München<crlf>Straße\""}}),
    CaseName());

// The text keeps its blank line and the line ends between records; only the list of lines leaves
// them out.
TEST(sbMassageText, CorrectedTextIsTheFileWithLineEndsInsideQuotesReplaced) {
    CSVFiles files;
    sbMassageText prePass;
    prePass.setInputFile(files.write("a,\"1\r\n2\"\r\n\r\nb\r\n"));
    EXPECT_EQ(prePass.CorrectedText(), "a,\"1<crlf>2\"\r\n\r\nb\r\n");
}

TEST(sbMassageText, AVeryLongQuotedFieldStaysOneRecord) {
    CSVFiles files;
    QByteArray field;
    for (int i = 0; i < 50000; ++i)
        field += "word, word\r\n";
    sbMassageText prePass;
    prePass.setInputFile(files.write("id,\"" + field + "\"\r\nnext\r\n"));
    ASSERT_EQ(prePass.CorrectedLines().size(), 2);
    // Each "word, word" has 10 characters, and its line end becomes the 6 characters of <crlf>,
    // which makes 16 per repeat. The other 5 are id, the comma and the two quotes.
    EXPECT_EQ(prePass.CorrectedLines()[0].size(), 5 + 50000 * 16);
    EXPECT_TRUE(prePass.CorrectedLines()[0].endsWith("word<crlf>\""));
    EXPECT_EQ(prePass.CorrectedLines()[1], "next");
}

// A missing file is passed over without an exception, so a caller cannot tell from the result that
// nothing new was read.
TEST(sbMassageText, MissingFileLeavesThePreviousResult) {
    CSVFiles files;
    sbMassageText prePass;
    prePass.setInputFile(files.write("a\r\n"));
    prePass.setInputFile(files.path("missing.csv"));
    EXPECT_EQ(prePass.CorrectedLines(), QStringList{"a"});
}

TEST(sbMassageText, EmptyPathIsANilFile) {
    sbMassageText prePass;
    EXPECT_THROW(prePass.setInputFile(QString()), NilObjectException);
}

// Unlike a missing file, one that exists but fails to be read clears the earlier result before the
// exception leaves setInputFile.
TEST(sbMassageText, UnreadableFileThrowsAfterDroppingThePreviousResult) {
    CSVFiles files;
    sbMassageText prePass;
    prePass.setInputFile(files.write("a\r\n"));
    // A folder exists but cannot be read as a file.
    try {
        prePass.setInputFile(files.path("."));
        FAIL() << "no error";
    } catch (const CSVIOException& e) {
        EXPECT_EQ(e.ErrorNumber(), EISDIR);
    }
    EXPECT_TRUE(prePass.CorrectedLines().isEmpty());
}

struct MalformedCase {
    const char* name;
    QByteArray bytes;
    const char* messagePart;
};

class sbMassageTextMalformed : public ::testing::TestWithParam<MalformedCase> {};

// A good file is read first, so the empty results at the end prove that the old ones were cleared
// and not merely never filled.
TEST_P(sbMassageTextMalformed, ThrowsAClearErrorAndKeepsNothing) {
    const MalformedCase& c = GetParam();
    CSVFiles files;
    sbMassageText prePass;
    prePass.setInputFile(files.write("old\r\n", "old.csv"));
    try {
        prePass.setInputFile(files.write(c.bytes));
        FAIL() << "no error";
    } catch (const UnsupportedFormatException& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.messagePart))) << e.Message().toStdString();
    }
    EXPECT_TRUE(prePass.CorrectedLines().isEmpty());
    EXPECT_TRUE(prePass.CorrectedText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, sbMassageTextMalformed,
    ::testing::Values(
        MalformedCase{"unterminated_quote", "a,b\r\nc,\"d\r\ne,f\r\n", "opened on line 2 is never closed"},
        MalformedCase{"odd_quote_in_the_middle", "a\nb\"c\nd\n", "opened on line 2 is never closed"},
        MalformedCase{"latin1_byte", "a\r\nb\r\nM\xFCnchen\r\n", "line 3 holds an invalid byte sequence"},
        MalformedCase{"sequence_cut_at_the_end", "a\r\n\xC3", "line 2 holds an invalid byte sequence"},
        MalformedCase{"overlong_form", "\xC0\xAF\r\n", "line 1 holds an invalid byte sequence"},
        MalformedCase{"encoded_surrogate", "a\r\r\xED\xA0\x80", "line 3 holds an invalid byte sequence"}),
    CaseName());

} // namespace
