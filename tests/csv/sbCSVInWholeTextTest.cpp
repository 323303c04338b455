// The reader walks the whole text once. These tests hold it to the step-by-step reading
// (pre-pass, cutting into lines, dropping blank lines, splitting each line), done here with
// the pre-pass and line classes themselves.

#include "csv/CSVRecordScanner.h"
#include "csv/CSVSyntax.h"
#include "csv/sbCSVIn.h"
#include "csv/sbCSVLine.h"
#include "csv/sbMassageText.h"

#include "core/RuntimeException.h"

#include "CSVFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

// One reading reduced to plain values, so that two ways of reading the same text can be compared
// as a whole. maxColumnCount stays at -1 when no row was read, and both sides have to agree on
// that too.
struct Reading {
    QString delimiter;
    QStringList header;
    QList<QStringList> rows;
    qint64 maxColumnCount = -1;
    QString error; // the message of an UnsupportedFormatException

    // Every member counts: two readings with equal rows still differ when the delimiter, the
    // maximum or the error message differs.
    bool operator==(const Reading&) const = default;
};

// gtest uses this operator to show a Reading when a comparison fails. Each text stands in
// brackets, and its line ends are spelled out as \r and \n, so empty fields and stray control
// characters stay visible in the log.
std::ostream& operator<<(std::ostream& out, const Reading& r) {
    auto quoted = [](const QStringList& list) {
        QStringList shown;
        // Taken by value because replace() changes the string in place.
        for (QString text : list)
            shown << QLatin1Char('[') +
                         text.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n")) +
                         QLatin1Char(']');
        return shown.join(u' ').toStdString();
    };
    out << "delimiter [" << r.delimiter.toStdString() << "] header " << quoted(r.header) << " max "
        << r.maxColumnCount << " error [" << r.error.toStdString() << "] rows:";
    for (const QStringList& row : r.rows)
        out << " {" << quoted(row) << "}";
    return out;
}

// The pre-pass's lines of a file, or the message of its error.
struct PrePassResult {
    QStringList lines;
    QString error;
};

// Only the format error becomes part of the result; any other exception leaves the function and
// fails the test. On a format error the assignment to lines is never reached, so the list stays
// empty.
PrePassResult prePassOf(const QString& file) {
    PrePassResult result;
    sbMassageText prePass;
    try {
        prePass.setInputFile(file);
        result.lines = prePass.CorrectedLines();
    } catch (const UnsupportedFormatException& e) {
        result.error = e.Message();
    }
    return result;
}

// The reference reading. An empty delimiter means it has to be chosen: from the heading if there
// is one, otherwise from the first row that is not blank. Once chosen it holds for all later rows.
// With a heading, "a;b;c" chooses the semicolon, so the row "1,2;3" gives the two fields "1,2" and
// "3". After a pre-pass error there are no lines, and the result is just the given delimiter and
// the message.
Reading stepByStep(const PrePassResult& prePass, const QString& delimiter, bool hasHeading) {
    Reading r;
    r.delimiter = delimiter;
    r.error = prePass.error;
    const QStringList& lines = prePass.lines;
    qsizetype first = 0;
    if (hasHeading && !lines.isEmpty()) {
        const QString heading = CSVSyntax::trimLine(lines.first(), r.delimiter);
        if (!heading.isEmpty()) {
            if (r.delimiter.isEmpty())
                r.delimiter = QString(CSVSyntax::chooseDelimiter(heading));
            r.header = CSVSyntax::split(heading, r.delimiter);
        }
        first = 1;
    }
    for (qsizetype i = first; i < lines.size(); ++i) {
        // White space alone makes a line blank even when the tab is the delimiter, so "\t\t" gives
        // no row instead of three empty fields.
        if (CSVSyntax::isBlank(lines[i]))
            continue;
        // Reached with an empty delimiter only until the first row is taken; from then on the
        // choice is kept in r.delimiter.
        if (r.delimiter.isEmpty())
            r.delimiter = QString(CSVSyntax::chooseDelimiter(CSVSyntax::trimLine(lines[i], {})));
        sbCSVLine line;
        line.setDelimiter(r.delimiter);
        line.setLineIn(lines[i]);
        r.rows.append(line.Field());
        r.maxColumnCount = std::max(r.maxColumnCount, line.NumberColumns());
    }
    return r;
}

// Delimiter and heading flag are set before setInFile, because that call does the reading. The
// getters are asked after a format error as well, so the comparison also covers the state a failed
// read leaves behind.
Reading byReader(const QString& file, const QString& delimiter, bool hasHeading) {
    sbCSVIn reader;
    reader.setDelimiter(delimiter);
    reader.setHasHeading(hasHeading);
    Reading r;
    try {
        reader.setInFile(file);
    } catch (const UnsupportedFormatException& e) {
        r.error = e.Message();
    }
    r.delimiter = reader.Delimiter();
    r.header = reader.Header();
    for (qint64 row = 0; row < reader.NumberLines(); ++row)
        r.rows.append(reader.LineAsArray(row));
    r.maxColumnCount = reader.MaxColumnCount();
    return r;
}

// One text with its expected header and rows written out by hand. An empty delimiter asks the
// reader to choose one.
struct WholeTextCase {
    const char* name;
    QByteArray bytes;
    bool hasHeading;
    QString delimiter;
    QStringList header;
    QList<QStringList> rows;
};

// gtest calls this to print the parameter, so a case shows up under its name instead of as a dump
// of the struct.
void PrintTo(const WholeTextCase& c, std::ostream* out) {
    *out << c.name;
}

class sbCSVInWholeText : public ::testing::TestWithParam<WholeTextCase> {};

// Two independent checks. The comparison with the reference also covers delimiter, maximum column
// count and error message; the handwritten header and rows catch a mistake that both readings
// share.
TEST_P(sbCSVInWholeText, ReadsAsTheStepByStepReading) {
    const WholeTextCase& c = GetParam();
    CSVFiles files;
    const QString file = files.write(c.bytes);
    const Reading read = byReader(file, c.delimiter, c.hasHeading);
    EXPECT_EQ(read, stepByStep(prePassOf(file), c.delimiter, c.hasHeading));
    EXPECT_EQ(read.header, c.header);
    EXPECT_EQ(read.rows, c.rows);
}

const QString kComma = QStringLiteral(",");

// A lone CR ends a line only in text without an LF outside quotes: "a,1\rb,2\r" gives two rows,
// but in "a\nb\r\nc\rd\n" the last row is "c\rd". That can overturn an early choice:
// "a;b\rc,d,e\n" starts like a line "a;b" with a semicolon, yet the LF makes it one line, where
// the comma wins by two to one. Row fields are trimmed one by one, while the heading is trimmed
// only at its outer ends, so "Na,me " keeps its blank. An unclosed quote discards the header as
// well as the rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbCSVInWholeText,
    ::testing::Values(
        WholeTextCase{"quoted_delimiter", "a,\"b,c\",d\r\n", false, kComma, {}, {{"a", "b,c", "d"}}},
        WholeTextCase{"doubled_quotes_inside_quotes",
                      "\"say \"\"hi\"\"\",x\r\n",
                      false,
                      kComma,
                      {},
                      {{"say \"hi\"", "x"}}},
        WholeTextCase{"quoted_line_ends_become_tokens",
                      "\"1\r\n2\",\"3\r4\",\"5\n6\"\r\n",
                      false,
                      kComma,
                      {},
                      {{"1<crlf>2", "3<cr>4", "5<lf>6"}}},
        WholeTextCase{
            "quote_in_the_middle_of_a_field", "ab\"c,d\"e,f\r\n", false, kComma, {}, {{"abc,de", "f"}}},
        WholeTextCase{
            "white_space_inside_quotes_trimmed", "\" a \" , b \r\n", false, kComma, {}, {{"a", "b"}}},
        WholeTextCase{
            "empty_trailing_fields", "a,,\r\n,,\r\n", false, kComma, {}, {{"a", "", ""}, {"", "", ""}}},
        WholeTextCase{"empty_quoted_field_is_a_row", "\"\"\r\n", false, kComma, {}, {{""}}},
        WholeTextCase{"blank_lines_dropped", "\r\n \t \r\na\r\n\r\n", false, kComma, {}, {{"a"}}},
        WholeTextCase{
            "crlf_and_lf_lines_mixed", "a\nb\r\nc\rd\n", false, kComma, {}, {{"a"}, {"b"}, {"c\rd"}}},
        WholeTextCase{
            "crlf_after_many_lf_lines", "a\nb\nc\r\nd\n", false, kComma, {}, {{"a"}, {"b"}, {"c"}, {"d"}}},
        WholeTextCase{"crlf_heading_then_lf_rows",
                      "A,B\r\n1,2\n3,4\n",
                      true,
                      kComma,
                      {"A", "B"},
                      {{"1", "2"}, {"3", "4"}}},
        WholeTextCase{"cr_lines_then_crlf", "a\rb\r\nc", false, kComma, {}, {{"a\rb"}, {"c"}}},
        WholeTextCase{"lf_lines_keep_lone_cr", "a\rb\nc\n", false, kComma, {}, {{"a\rb"}, {"c"}}},
        WholeTextCase{"cr_lines_then_lf", "a\rb\nc\rd", false, kComma, {}, {{"a\rb"}, {"c\rd"}}},
        WholeTextCase{"cr_lines", "a,1\rb,2\r", false, kComma, {}, {{"a", "1"}, {"b", "2"}}},
        WholeTextCase{"line_end_inside_quotes_does_not_decide_the_cut",
                      "\"x\r\ny\"\na\nb",
                      false,
                      kComma,
                      {},
                      {{"x<crlf>y"}, {"a"}, {"b"}}},
        WholeTextCase{"no_line_end", "a,b", false, kComma, {}, {{"a", "b"}}},
        WholeTextCase{"heading_keeps_its_blanks_and_tokens",
                      " \"Na,me\" , \"x\r\ny\" \r\n1,2\r\n",
                      true,
                      kComma,
                      {"Na,me ", " x<crlf>y"},
                      {{"1", "2"}}},
        WholeTextCase{"heading_only", "A,B\r\n\r\n", true, kComma, {"A", "B"}, {}},
        WholeTextCase{"heading_chooses_the_delimiter",
                      "a;b;c\r\n1,2;3\r\n",
                      true,
                      QString(),
                      {"a", "b", "c"},
                      {{"1,2", "3"}}},
        WholeTextCase{"first_row_chooses_the_delimiter",
                      "\r\n1|2|3\r\na,b|c\r\n",
                      false,
                      QString(),
                      {},
                      {{"1", "2", "3"}, {"a,b", "c"}}},
        WholeTextCase{"chosen_after_a_line_end_kind_proved_wrong",
                      "a;b\rc,d,e\n",
                      false,
                      QString(),
                      {},
                      {{"a;b\rc", "d", "e"}}},
        WholeTextCase{"tab_keeps_empty_outer_fields",
                      "\tb\t\r\n\t\t\r\n",
                      false,
                      QStringLiteral("\t"),
                      {},
                      {{"", "b", ""}}},
        WholeTextCase{
            "byte_order_mark_dropped", "\xEF\xBB\xBFName\r\nAnn\r\n", true, kComma, {"Name"}, {{"Ann"}}},
        WholeTextCase{
            "unicode_white_space_trimmed", "\xC2\xA0x\xC2\xA0,y\r\n", false, kComma, {}, {{"x", "y"}}},
        WholeTextCase{"unclosed_quote_keeps_nothing", "A,B\r\n1,\"2\r\n3,4\r\n", true, kComma, {}, {}},
        WholeTextCase{"unclosed_after_a_doubled_quote", "\"a\n\"\"b\n", false, kComma, {}, {}}),
    CaseName());

// The two characters have to be matched as one unit. The quoted "::" stays inside "x::y", the
// blank before 2 is trimmed, the blank line gives no row, and the line end inside quotes becomes a
// token.
TEST(sbCSVInWholeText, DelimiterOfSeveralCharactersIsReadStepByStep) {
    CSVFiles files;
    const QString file = files.write("A::B\r\n\"x::y\":: 2\r\n\r\n3::\"a\r\nb\"\r\n");
    const Reading read = byReader(file, QStringLiteral("::"), true);
    EXPECT_EQ(read, stepByStep(prePassOf(file), QStringLiteral("::"), true));
    EXPECT_EQ(read.header, (QStringList{"A", "B"}));
    EXPECT_EQ(read.rows, (QList<QStringList>{{"x::y", "2"}, {"3", "a<crlf>b"}}));
}

TEST(sbCSVInWholeText, UnclosedQuoteNamesTheLineWhereItOpened) {
    CSVFiles files;
    const Reading read = byReader(files.write("a\r\nb\n\"c\r\"\"d\r\n"), kComma, false);
    EXPECT_EQ(read.error, CSVSyntax::neverClosedMessage(4)); // the doubled quote reopens it
    EXPECT_TRUE(read.rows.isEmpty());
}

// The first row alone would have chosen the semicolon. The error on the next line has to discard
// that choice along with the rows.
TEST(sbCSVInWholeText, AnErrorLeavesTheDelimiterToBeChosen) {
    CSVFiles files;
    const Reading read = byReader(files.write("a;b\r\n\"x\r\n"), QString(), false);
    EXPECT_FALSE(read.error.isEmpty());
    EXPECT_EQ(read.delimiter, QString());
}

// Runs the scanner directly on a text, without a file or sbCSVIn. When scan throws there are no
// records to copy, so the given delimiter is filled in by hand; that matches what stepByStep
// returns for a failed pre-pass.
Reading scanned(const QString& text, const QString& delimiter, bool hasHeading) {
    Reading r;
    try {
        CSVRecordScanner::Records records = CSVRecordScanner::scan(text, delimiter, hasHeading);
        r.delimiter = records.delimiter;
        r.header = records.header;
        for (const sbCSVLine& line : records.rows)
            r.rows.append(line.Field());
        r.maxColumnCount = records.maxColumnCount;
    } catch (const UnsupportedFormatException& e) {
        r.delimiter = delimiter;
        r.error = e.Message();
    }
    return r;
}

// The characters that steer the reading: a letter, two candidate delimiters, the quote, the
// two line ends and a blank.
const QByteArray kAlphabet("a,;\"\r\n ");

// Every text of up to four of those characters, then a fixed series of longer ones.
QList<QByteArray> steeringTexts() {
    // The list starts with the empty text, and each round extends the texts of the previous length
    // by each of the 7 characters. That makes 1 + 7 + 49 + 343 + 2401 = 2801 texts before the
    // random ones.
    QList<QByteArray> texts{QByteArray()};
    for (qsizetype start = 0, length = 1; length <= 4; ++length) {
        // The end is fixed before the loop appends to the same list; otherwise the round would
        // also extend the texts it has just added.
        const qsizetype end = texts.size();
        for (qsizetype i = start; i < end; ++i) {
            for (char c : kAlphabet)
                texts.append(texts[i] + c);
        }
        start = end;
    }
    // The constant seed repeats the same series on each run with the same standard library, so a
    // failure can be reproduced. The distributions may give other values with another library.
    std::mt19937 random(20241214);
    std::uniform_int_distribution<int> length(5, 12);
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(kAlphabet.size()) - 1);
    for (int n = 0; n < 1000; ++n) {
        QByteArray text;
        // The length is drawn once, when the loop starts; each pass then draws one character.
        for (int k = length(random); k > 0; --k)
            text += kAlphabet[pick(random)];
        texts.append(text);
    }
    return texts;
}

// Compares the scanner with the reference for each text under three delimiters, with and without a
// heading, which is six comparisons per text. The file is rewritten for each text, and its
// pre-pass result serves all six because it depends on neither setting.
TEST(sbCSVInWholeText, EverySteeringTextReadsAsStepByStep) {
    CSVFiles files;
    const QString file = files.path(QStringLiteral("short.csv"));
    int failures = 0;
    for (const QByteArray& text : steeringTexts()) {
        files.write(text, QStringLiteral("short.csv"));
        const PrePassResult prePass = prePassOf(file);
        // The blank is the awkward delimiter here: it is also white space, which trimming removes.
        for (const QString& delimiter : {kComma, QString(), QStringLiteral(" ")}) {
            for (bool hasHeading : {false, true}) {
                const Reading expected = stepByStep(prePass, delimiter, hasHeading);
                const Reading read = scanned(QString::fromLatin1(text), delimiter, hasHeading);
                if (read == expected)
                    continue;
                ADD_FAILURE() << "text " << ::testing::PrintToString(text.toStdString()) << " delimiter ["
                              << delimiter.toStdString() << "] heading " << hasHeading << "\n  read     "
                              << read << "\n  expected " << expected;
                // Stops after ten differences, since one broken rule can fail thousands of texts
                // and flood the log.
                if (++failures == 10)
                    return;
            }
        }
    }
}

} // namespace
