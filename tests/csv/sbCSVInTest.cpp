/*
 * Tests sbCSVIn on real files: how it finds the heading, rows and delimiter, how it converts cells
 * to numbers, flags and dates, and how it sorts. Each test sets the heading flag and delimiter
 * where it needs them, then calls setInFile, which reads the file, and then asks for cells. A cell
 * outside the data gives an empty value, whereas a malformed file or date throws. A reader can be
 * used for several files: a failed read must clear the earlier rows, but a delimiter once chosen
 * stays.
 */
#include "csv/sbCSVIn.h"

#include "core/RuntimeException.h"
#include "platform/Clock.h"

#include "CSVFiles.h"

#include "support/LocalZone.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

class sbCSVInTest : public ::testing::Test {
protected:
    // Sets the options before setInFile, which reads the file, and returns the loaded reader by
    // value. The file has the default name, so a second call in the same test would overwrite it.
    sbCSVIn read(const QByteArray& bytes, bool hasHeading, const QString& delimiter = QStringLiteral(",")) {
        sbCSVIn reader;
        reader.setHasHeading(hasHeading);
        reader.setDelimiter(delimiter);
        reader.setInFile(files.write(bytes));
        return reader;
    }

    CSVFiles files;
};

TEST_F(sbCSVInTest, HeadingRowsAndCells) {
    // The empty line and the line of two spaces are skipped, so Bob is row 1. The line end inside
    // Ann's quotes does not end her row.
    const sbCSVIn reader = read("Name,Note\r\nAnn,\"l1\r\nl2\"\r\n\r\n  \r\nBob,\"a,b\"\r\n", true);
    EXPECT_EQ(reader.Header(), (QStringList{"Name", "Note"}));
    EXPECT_TRUE(reader.HeaderExists());
    ASSERT_EQ(reader.NumberLines(), 2);
    EXPECT_EQ(reader.CellAsString(0, 0), "Ann");
    EXPECT_EQ(reader.CellAsString(0, 1), "l1<crlf>l2");
    EXPECT_EQ(reader.CellAsString(1, 1), "a,b");
    EXPECT_EQ(reader.LineAsArray(1), (QStringList{"Bob", "a,b"}));
    EXPECT_EQ(reader.MaxColumnCount(), 2);
    // A row past the end is no error; it reads as empty text or 0.
    EXPECT_EQ(reader.CellAsString(5, 0), "");
    EXPECT_EQ(reader.CellAsInteger(5, 0), 0);
}

TEST_F(sbCSVInTest, HeadingNamesAreUnquotedButNotTrimmed) {
    // Only the quotes go. The spaces around Note stay, so a lookup by name has to include them.
    const sbCSVIn reader = read("\"Email\", Note ,\"a,b\"\r\n1,2,3\r\n", true);
    EXPECT_EQ(reader.Header(), (QStringList{"Email", " Note ", "a,b"}));
}

TEST_F(sbCSVInTest, WithoutHeadingTheFirstLineIsARow) {
    // The last line counts as a row even without a line end.
    const sbCSVIn reader = read("only,line", false);
    EXPECT_FALSE(reader.HeaderExists());
    EXPECT_EQ(reader.NumberLines(), 1);
    EXPECT_EQ(reader.CellAsString(0, 1), "line");
}

TEST_F(sbCSVInTest, HeadingOnlyGivesNoRow) {
    const sbCSVIn reader = read("A,B\r\n", true);
    EXPECT_TRUE(reader.HeaderExists());
    EXPECT_EQ(reader.NumberLines(), 0);
    // Heading columns are not counted. Without a data row the result is -1, even though the
    // heading has two names.
    EXPECT_EQ(reader.MaxColumnCount(), -1);
}

TEST_F(sbCSVInTest, MaxColumnCountAndShortRows) {
    const sbCSVIn reader = read("a\r\nb,c,d\r\ne,f\r\n", false);
    // The widest row decides: the rows have 1, 3 and 2 fields, so the result is 3. Columns that a
    // shorter row lacks read as empty.
    EXPECT_EQ(reader.MaxColumnCount(), 3);
    EXPECT_EQ(reader.CellAsString(0, 1), "");
    EXPECT_EQ(reader.CellAsInteger(0, 2), 0);
    EXPECT_EQ(reader.CellAsString(1, 2), "d");
}

TEST_F(sbCSVInTest, LineEndTokensComeBackAsThemselves) {
    // Inside quotes a lone CR or LF does not end the row either, and each kind of line end keeps a
    // token of its own.
    const sbCSVIn reader = read("\"a\rb\",\"c\nd\",\"e\r\nf\"\r\n", false);
    EXPECT_EQ(reader.LineAsArray(0), (QStringList{"a<cr>b", "c<lf>d", "e<crlf>f"}));
}

TEST_F(sbCSVInTest, OutsideTheDataEveryCellIsEmpty) {
    const sbCSVIn reader = read("1,2.5,T,2024-03-01\r\n", false);
    // Covers a row past the end, a negative row, a column one past the last (the row has columns 0
    // to 3) and a negative column.
    for (auto [row, column] : {std::pair<qint64, qint64>{5, 0}, {-1, 0}, {0, 4}, {0, -1}}) {
        EXPECT_EQ(reader.CellAsString(row, column), "");
        EXPECT_EQ(reader.CellAsInteger(row, column), 0);
        EXPECT_EQ(reader.CellAsDouble(row, column), 0.0);
        EXPECT_FALSE(reader.CellAsBoolean(row, column));
        // The empty date is the moment for zero total seconds, not an invalid QDateTime.
        EXPECT_EQ(reader.CellAsDate(row, column), TotalSeconds::toDateTime(0));
    }
    EXPECT_TRUE(reader.LineAsArray(1).isEmpty());
}

TEST_F(sbCSVInTest, MissingFileGivesNothing) {
    sbCSVIn reader;
    reader.setHasHeading(true);
    // 0 means that nothing has been read yet, while -1 below means that a read found no rows.
    EXPECT_EQ(reader.MaxColumnCount(), 0);
    reader.setInFile(files.path("missing.csv"));
    EXPECT_FALSE(reader.HeaderExists());
    EXPECT_EQ(reader.NumberLines(), 0);
    EXPECT_EQ(reader.MaxColumnCount(), -1);
}

TEST_F(sbCSVInTest, EmptyFileGivesNothing) {
    const sbCSVIn reader = read("", true);
    EXPECT_FALSE(reader.HeaderExists());
    EXPECT_EQ(reader.NumberLines(), 0);
}

TEST_F(sbCSVInTest, MalformedFileLeavesNothingOfAnEarlierRead) {
    sbCSVIn reader;
    reader.setHasHeading(true);
    reader.setInFile(files.write("A,B\r\n1,2\r\n", "good.csv"));
    ASSERT_EQ(reader.NumberLines(), 1);
    // The quote before the 2 is never closed, so the whole file is refused, and neither its first
    // line nor the earlier file may remain.
    EXPECT_THROW(reader.setInFile(files.write("A,B\r\n1,\"2\r\n3,4\r\n", "bad.csv")),
                 UnsupportedFormatException);
    EXPECT_FALSE(reader.HeaderExists());
    EXPECT_EQ(reader.NumberLines(), 0);
    EXPECT_EQ(reader.MaxColumnCount(), -1);
    // The byte FF cannot occur in UTF-8, so this file is refused for its encoding.
    EXPECT_THROW(reader.setInFile(files.write("A,B\r\n\xFF,2\r\n", "latin.csv")), UnsupportedFormatException);
    EXPECT_EQ(reader.NumberLines(), 0);
}

TEST_F(sbCSVInTest, EmptyPathIsANilFileAfterTheReset) {
    sbCSVIn reader;
    reader.setHasHeading(true);
    reader.setInFile(files.write("A,B\r\n1,2\r\n"));
    // The path is checked after the old data is dropped, so the reader is empty although this call
    // throws.
    EXPECT_THROW(reader.setInFile(QString()), NilObjectException);
    EXPECT_FALSE(reader.HeaderExists());
    EXPECT_EQ(reader.NumberLines(), 0);
    EXPECT_EQ(reader.MaxColumnCount(), -1);
}

struct DelimiterCase {
    const char* name;
    QByteArray bytes;
    bool hasHeading;
    QString chosen;
    // Counts data rows only, so it shows how the chosen delimiter cuts them and can differ from
    // the heading's width.
    qint64 columns;
};

class sbCSVInDelimiter : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(sbCSVInDelimiter, IsChosenFromTheFirstLine) {
    const DelimiterCase& c = GetParam();
    CSVFiles files;
    sbCSVIn reader;
    reader.setHasHeading(c.hasHeading);
    // An empty delimiter asks the reader to choose one from the file.
    reader.setDelimiter(QString());
    reader.setInFile(files.write(c.bytes));
    EXPECT_EQ(reader.Delimiter(), c.chosen);
    EXPECT_EQ(reader.MaxColumnCount(), c.columns);
}

// The most frequent of the four candidates in the first non-blank line wins, and ties go to tab,
// then semicolon, pipe and comma. In the first case eight commas beat three semicolons. Counting
// ignores quotes but splitting does not: in the last case two commas beat one semicolon, yet both
// commas are quoted, so the row is one field. In heading_decides the semicolon leaves the data row
// uncut, hence 1 column.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbCSVInDelimiter,
    ::testing::Values(DelimiterCase{"ten_commas_beat_three_semicolons",
                                    "a,b,c,d;;;e,f,g,h,i,j\r\n1,2,3,4,5,6,7,8,9,10\r\n", true, ",", 10},
                      DelimiterCase{"semicolon_wins_a_tie_with_comma", "a;b,c\r\n1;2,3\r\n", true, ";", 2},
                      DelimiterCase{"pipe_wins_a_tie_with_comma", "a|b,c\r\n", false, "|", 2},
                      DelimiterCase{"semicolon_wins_a_tie_with_pipe", "a|b;c\r\n", false, ";", 2},
                      DelimiterCase{"tab_wins_every_tie", "a\tb;c|d,e\r\n", false, "\t", 2},
                      DelimiterCase{"none_of_the_four_gives_tab", "alone\r\nx y\r\n", true, "\t", 1},
                      DelimiterCase{"heading_decides", "a;b;c\r\n1,2,3,4,5\r\n", true, ";", 1},
                      DelimiterCase{"first_data_line_decides", "\r\n1|2|3\r\na,b,c,d\r\n", false, "|", 3},
                      DelimiterCase{"quotes_not_considered", "\"a,b,c\";d\r\n", false, ",", 1}),
    CaseName());

TEST_F(sbCSVInTest, ChosenDelimiterStaysForTheNextFile) {
    sbCSVIn reader;
    reader.setDelimiter(QString());
    reader.setInFile(files.write("a;b\r\n", "one.csv"));
    // Taken alone, this file would give a comma, by two to one. The semicolon chosen for the first
    // file is still set, so the fields are "a,b,c" and "d".
    reader.setInFile(files.write("a,b,c;d\r\n", "two.csv"));
    EXPECT_EQ(reader.Delimiter(), ";");
    EXPECT_EQ(reader.CellAsString(0, 1), "d");
}

TEST_F(sbCSVInTest, TabFileKeepsEmptyOuterColumns) {
    const sbCSVIn reader = read("A\tB\tC\r\n\tb\t\r\n", true, QStringLiteral("\t"));
    // The outer tabs mark empty columns. If they were trimmed as white space, b would move from
    // column 1 to column 0.
    EXPECT_EQ(reader.LineAsArray(0), (QStringList{"", "b", ""}));
}

struct CellCase {
    // The bytes as they stand in the file, quotes included.
    const char* cell;
    bool asBoolean;
    double asDouble;
    qint64 asInteger;
};

class sbCSVInCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(sbCSVInCells, ReadAsTypes) {
    const CellCase& c = GetParam();
    CSVFiles files;
    sbCSVIn reader;
    // The leading x puts the tested cell in column 1 and keeps the line from being blank when the
    // cell is empty.
    reader.setInFile(files.write(QByteArray("x,") + c.cell + "\r\n"));
    // The text comes back without quotes and outer spaces, so the cell with the quoted 42 reads as
    // "42".
    EXPECT_EQ(reader.CellAsString(0, 1), QString::fromUtf8(c.cell).remove(u'"').trimmed());
    EXPECT_EQ(reader.CellAsBoolean(0, 1), c.asBoolean);
    EXPECT_DOUBLE_EQ(reader.CellAsDouble(0, 1), c.asDouble);
    EXPECT_EQ(reader.CellAsInteger(0, 1), c.asInteger);
}

// True is "true", "T" or "1" in any case; other text is false, "yes" included. Numbers use the
// longest valid start of the text: "12abc" gives 12, "1e3x" gives 1000, and "2e" gives 2 because
// the exponent has no digits. Integers are cut towards zero, so -2.9 gives -2, and a value too
// large for qint64 stops at its maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbCSVInCells,
    ::testing::Values(CellCase{"true", true, 0, 0}, CellCase{"T", true, 0, 0}, CellCase{"tRuE", true, 0, 0},
                      CellCase{"1", true, 1, 1}, CellCase{"yes", false, 0, 0}, CellCase{"0", false, 0, 0},
                      CellCase{"False", false, 0, 0}, CellCase{"2.9", false, 2.9, 2},
                      CellCase{"-2.9", false, -2.9, -2}, CellCase{"12abc", false, 12, 12},
                      CellCase{".5", false, 0.5, 0}, CellCase{"-", false, 0, 0},
                      CellCase{"1e3x", false, 1000, 1000}, CellCase{"2e", false, 2, 2},
                      CellCase{"+7", false, 7, 7}, CellCase{"\" 42 \"", false, 42, 42},
                      CellCase{"1e300", false, 1e300, std::numeric_limits<qint64>::max()},
                      CellCase{"", false, 0, 0}));

TEST_F(sbCSVInTest, DatesInBothForms) {
    const sbCSVIn reader = read("2024-03-01 10:20:30,2024-03-01,01.03.2024\r\n", false);
    EXPECT_EQ(reader.CellAsDate(0, 0), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    // A date without a time means midnight on the local clock.
    EXPECT_EQ(reader.CellAsDate(0, 1), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(reader.CellAsDate(0, 1).timeSpec(), Qt::LocalTime);
    // The form with dots is refused only when the cell is asked for as a date, so reading the file
    // and the other cells still works.
    EXPECT_THROW(reader.CellAsDate(0, 2), UnsupportedFormatException);
}

struct ZoneDateCase {
    const char* name;
    const char* zone;
    const char* cell;
    const char* utc;   // the moment read, as UTC "yyyy-MM-dd HH:mm:ss"
    const char* local; // the same moment on the local clock
};

class sbCSVInZoneDates : public ::testing::TestWithParam<ZoneDateCase> {};

TEST_P(sbCSVInZoneDates, AreReadAsTheMomentTheyName) {
    const ZoneDateCase& c = GetParam();
    // Has to stay in scope to the end of the test, since both CellAsDate and toLocalTime depend on
    // the local zone.
    const LocalZone zone(c.zone);
    CSVFiles files;
    sbCSVIn reader;
    reader.setInFile(files.write(QByteArray(c.cell) + "\r\n"));
    const QDateTime moment = reader.CellAsDate(0, 0);
    ASSERT_TRUE(moment.isValid());
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(moment.toUTC().toString(format), QLatin1String(c.utc));
    EXPECT_EQ(moment.toLocalTime().toString(format), QLatin1String(c.local));
}

// A time that the spring change skips is taken with the offset valid before the gap. Berlin 02:30
// at +1 is 01:30 UTC, which the local clock shows as 03:30, so 02:00 and 03:00 name the same
// moment. In Sao Paulo the gap starts at midnight, so the bare date 2018-11-04 is 03:00 UTC and
// shows as 01:00. A day later the offset is -2 and midnight exists again.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbCSVInZoneDates,
    ::testing::Values(ZoneDateCase{"berlin_in_the_spring_gap", "Europe/Berlin", "2024-03-31 02:30:00",
                                   "2024-03-31 01:30:00", "2024-03-31 03:30:00"},
                      ZoneDateCase{"berlin_gap_begins", "Europe/Berlin", "2024-03-31 02:00:00",
                                   "2024-03-31 01:00:00", "2024-03-31 03:00:00"},
                      ZoneDateCase{"berlin_gap_last_second", "Europe/Berlin", "2024-03-31 02:59:59",
                                   "2024-03-31 01:59:59", "2024-03-31 03:59:59"},
                      ZoneDateCase{"berlin_before_the_gap", "Europe/Berlin", "2024-03-31 01:59:59",
                                   "2024-03-31 00:59:59", "2024-03-31 01:59:59"},
                      ZoneDateCase{"berlin_after_the_gap", "Europe/Berlin", "2024-03-31 03:00:00",
                                   "2024-03-31 01:00:00", "2024-03-31 03:00:00"},
                      ZoneDateCase{"berlin_summer", "Europe/Berlin", "2024-07-01 12:00:00",
                                   "2024-07-01 10:00:00", "2024-07-01 12:00:00"},
                      ZoneDateCase{"sao_paulo_day_without_midnight", "America/Sao_Paulo", "2018-11-04",
                                   "2018-11-04 03:00:00", "2018-11-04 01:00:00"},
                      ZoneDateCase{"sao_paulo_skipped_midnight_with_time", "America/Sao_Paulo",
                                   "2018-11-04 00:00:00", "2018-11-04 03:00:00", "2018-11-04 01:00:00"},
                      ZoneDateCase{"sao_paulo_in_the_gap", "America/Sao_Paulo", "2018-11-04 00:30:00",
                                   "2018-11-04 03:30:00", "2018-11-04 01:30:00"},
                      ZoneDateCase{"sao_paulo_next_day", "America/Sao_Paulo", "2018-11-05",
                                   "2018-11-05 02:00:00", "2018-11-05 00:00:00"}),
    CaseName());

TEST(sbCSVInZoneDate, RepeatedHourAndNoDateAtAll) {
    const LocalZone zone("Europe/Berlin");
    CSVFiles files;
    sbCSVIn reader;
    reader.setInFile(files.write("2024-10-27 02:30:00,2024-02-30 10:00:00,2024-03-31 24:30:00\r\n"));
    // The hour that the autumn change repeats names two moments; either is right.
    const QDateTime repeated = reader.CellAsDate(0, 0);
    ASSERT_TRUE(repeated.isValid());
    // Compares the local reading, which is the same for both moments, and so does not tie the test
    // to one offset.
    EXPECT_EQ(repeated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), "2024-10-27 02:30:00");
    // 30 February is no date and hour 24 with minutes is no time. Unlike a time in the gap, these
    // are refused and not moved.
    EXPECT_THROW(reader.CellAsDate(0, 1), UnsupportedFormatException);
    EXPECT_THROW(reader.CellAsDate(0, 2), UnsupportedFormatException);
}

TEST_F(sbCSVInTest, SortOrdersByOneColumnIgnoringCase) {
    // Read without a heading, so "k,c" is a row and takes part in the sort.
    sbCSVIn reader = read("k,c\r\nb,1\r\nA,2\r\na,3\r\nshort\r\n", false);
    reader.Sort(0);
    QStringList order;
    for (qint64 row = 0; row < reader.NumberLines(); ++row)
        order << reader.CellAsString(row, 0);
    // A and a count as equal when case is ignored, and A, which comes first in the file, is
    // expected first.
    EXPECT_EQ(order, (QStringList{"A", "a", "b", "k", "short"}));

    reader.Sort(1); // the row without column 1 has the empty key
    EXPECT_EQ(reader.CellAsString(0, 0), "short");
    // The keys are now empty, 1, 2, 3 and c, so the row of b follows the short one.
    EXPECT_EQ(reader.CellAsString(1, 1), "1");
}

TEST_F(sbCSVInTest, SortWithoutTheColumnInRowZeroChangesNothing) {
    sbCSVIn reader = read("z\r\nb,1\r\na,2\r\n", false);
    // Row 0 has only column 0, so sorting by column 1 is skipped as a whole. A later row without
    // the column, as in the test above, only gets an empty key.
    reader.Sort(1);
    EXPECT_EQ(reader.CellAsString(0, 0), "z");
    EXPECT_EQ(reader.CellAsString(1, 0), "b");
    sbCSVIn empty;
    empty.Sort(0);
    EXPECT_EQ(empty.NumberLines(), 0);
}

// Equal short cells share their text: many different ones, some of the same length and
// some repeated, must each still read as their own.
TEST_F(sbCSVInTest, ManyDifferentShortCellsKeepTheirOwnText) {
    QByteArray bytes;
    QList<QStringList> expected;
    for (int row = 0; row < 2000; ++row) {
        QStringList cells;
        for (int column = 0; column < 12; ++column) {
            // Numbers run up to 14999 and then start again, so row 1250 (1250 * 12 = 15000) holds
            // the same texts as row 0. The cells are two to six characters long, which gives many
            // different ones of equal length.
            const int n = (row * 12 + column) % 15000;
            cells << (column % 4 == 0 ? QStringLiteral("True") : QStringLiteral("v%1").arg(n));
        }
        bytes += cells.join(u',').toUtf8() + "\r\n";
        expected << cells;
    }
    const sbCSVIn reader = read(bytes, false);
    // Has to hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(reader.NumberLines(), expected.size());
    for (int row = 0; row < expected.size(); ++row)
        ASSERT_EQ(reader.LineAsArray(row), expected[row]) << "row " << row;
}

TEST_F(sbCSVInTest, LongLinesAndFields) {
    const QByteArray longField(2 * 1024 * 1024, 'x');
    QByteArray row;
    // Each number is followed by a comma, and "end" is added below as the last field. That makes
    // 5001 columns, where column i holds the number i up to 4999 and column 5000 holds "end".
    for (int i = 0; i < 5000; ++i)
        row += QByteArray::number(i) + ",";
    const sbCSVIn reader = read("\"" + longField + "\"\r\n" + row + "end\r\n", false);
    ASSERT_EQ(reader.NumberLines(), 2);
    // Compares sizes only, so a failure does not print two million characters.
    EXPECT_EQ(reader.CellAsString(0, 0).size(), longField.size());
    EXPECT_EQ(reader.MaxColumnCount(), 5001);
    EXPECT_EQ(reader.CellAsInteger(1, 4999), 4999);
    EXPECT_EQ(reader.CellAsString(1, 5000), "end");
}

} // namespace
