/*
 * Writes CSV files with sbCSVOut and reads them back with sbCSVIn, to show that the two agree on
 * quoting, line ends and headings. A writer gets its fields first, then the values of a row by
 * column index, then PostRow, and SaveToFile at the end. The recipients and heading tests also
 * compare the raw bytes in between, so a mistake that writer and reader share would still show up.
 * Line ends inside a heading are the exception to an exact round trip: they come back as tokens
 * such as <crlf>.
 */
#include "csv/sbCSVIn.h"
#include "csv/sbCSVOut.h"

#include "support/RecordingDialogService.h"

#include "CSVFiles.h"

namespace {

// The recipients' exchange file: an address, flags as "True"/"False", whole numbers.
const QStringList kRecipientColumns{
    "Email",       "UseShortVersion", "UseHTML",      "AlarmEnter",    "AlarmExit",   "WarningEnter",
    "WarningExit", "CautionEnter",    "CautionExit",  "FailureEnter",  "FailureExit", "AlarmStatusFrequency",
    "Sunday",      "Monday",          "Tuesday",      "Wednesday",     "Thursday",    "Friday",
    "Saturday",    "SundayBegin",     "SundayEnd",    "MondayBegin",   "MondayEnd",   "TuesdayBegin",
    "TuesdayEnd",  "WednesdayBegin",  "WednesdayEnd", "ThursdayBegin", "ThursdayEnd", "FridayBegin",
    "FridayEnd",   "SaturdayBegin",   "SaturdayEnd",  "TestEmail"};

// Builds the same row for the same n each time, so the test can call it again for the expected
// values instead of storing them.
QStringList recipientRow(int n) {
    QStringList row{QStringLiteral("person%1@example.com").arg(n)};
    for (int column = 1; column < kRecipientColumns.size(); ++column) {
        // Column 11 is AlarmStatusFrequency and 19 to 32 are the Begin and End columns; the rest
        // after the address are flags. These indexes depend on the order of kRecipientColumns.
        const bool isNumber = column == 11 || (column >= 19 && column <= 32);
        // Begin and End values stay within 0 to 23. Column 11 is lowered by 5 to get a negative
        // number too: n = 0 gives 11 - 5 = 6, n = 1 gives 18 - 5 = 13, and n = 2 gives 25 % 24 - 5
        // = -4. Flags alternate, so column 1 is True, False, True for the three rows.
        row << (isNumber ? QString::number((n * 7 + column) % 24 - (column == 11 ? 5 : 0))
                         : QString::fromLatin1((n + column) % 2 ? "True" : "False"));
    }
    return row;
}

TEST(CSVRoundTrip, RecipientsFileWrittenAndReadBack) {
    RecordingDialogService dialogs;
    CSVFiles files;
    sbCSVOut writer;
    for (const QString& name : kRecipientColumns)
        writer.AddField(name);
    // Stops here if a column was lost, since the loops below address the fields by index.
    ASSERT_EQ(writer.Fields().size(), 34);
    for (int n = 0; n < 3; ++n) {
        const QStringList row = recipientRow(n);
        for (int column = 0; column < row.size(); ++column)
            writer.setFieldValue(column, row[column]);
        writer.PostRow();
    }
    const QString file = files.path(QStringLiteral("recipients.csv"));
    writer.SaveToFile(file);

    const QByteArray bytes = CSVFiles::read(file);
    // None of these names and values needs quotes, so a plain join gives the exact bytes. Every
    // line, the last one included, ends with CR LF.
    QByteArray expected = kRecipientColumns.join(u',').toUtf8() + "\r\n";
    for (int n = 0; n < 3; ++n)
        expected += recipientRow(n).join(u',').toUtf8() + "\r\n";
    EXPECT_EQ(bytes, expected);

    sbCSVIn reader;
    reader.setHasHeading(true);
    reader.setInFile(file);
    EXPECT_EQ(reader.Header(), kRecipientColumns);
    ASSERT_EQ(reader.NumberLines(), 3);
    EXPECT_EQ(reader.MaxColumnCount(), 34);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(reader.LineAsArray(n), recipientRow(n));
        // Column 1 is a flag and column 11 a signed number, so both typed reads are checked
        // against the text that was written.
        EXPECT_EQ(reader.CellAsBoolean(n, 1), recipientRow(n)[1] == "True");
        EXPECT_EQ(reader.CellAsInteger(n, 11), recipientRow(n)[11].toLongLong());
    }
    // Neither writing nor reading may have shown a plain dialog.
    EXPECT_TRUE(dialogs.plain.isEmpty());
}

class CSVRoundTripValue : public ::testing::TestWithParam<QString> {};

// The value sits between two known neighbours, so a delimiter or quote that is not protected shows
// up as a shifted or extra field. Neither side sets a delimiter here, so the defaults of writer
// and reader must match.
TEST_P(CSVRoundTripValue, ComesBackAsWritten) {
    CSVFiles files;
    sbCSVOut writer;
    writer.AddField(QStringLiteral("Before"));
    writer.AddField(QStringLiteral("Value"));
    writer.AddField(QStringLiteral("After"));
    writer.setFieldValue(0, QStringLiteral("b"));
    writer.setFieldValue(1, GetParam());
    writer.setFieldValue(2, QStringLiteral("a"));
    writer.PostRow();
    const QString file = files.path(QStringLiteral("values.csv"));
    writer.SaveToFile(file);

    sbCSVIn reader;
    reader.setHasHeading(true);
    reader.setInFile(file);
    ASSERT_EQ(reader.NumberLines(), 1);
    EXPECT_EQ(reader.LineAsArray(0), (QStringList{"b", GetParam(), "a"}));
}

// The <cr>, <lf> and <crlf> tokens are plain text here and must return unchanged. The last value
// is a null QString, which compares equal to an empty one, so an empty cell satisfies it.
INSTANTIATE_TEST_SUITE_P(Values, CSVRoundTripValue,
                         ::testing::Values(QStringLiteral("plain"), QStringLiteral("a,b"),
                                           QStringLiteral("say \"hi\""), QStringLiteral("\""),
                                           QStringLiteral("\"\"\""), QStringLiteral("\"a,b\""),
                                           QStringLiteral("x<crlf>y"), QStringLiteral("x<cr>y"),
                                           QStringLiteral("x<lf>y"), QStringLiteral("1<cr>2<lf>3<crlf>4"),
                                           QStringLiteral("__txt__00000"), QStringLiteral("a;b|c\td"),
                                           QString::fromUtf8("Zoë – ✓ 😀"), QString()));

struct HeadingCase {
    const char* name;
    QString delimiter;
    QStringList fields;
    // The bytes expected in the file, with the quotes but without the CR LF that ends the heading.
    QByteArray headingLine;
    // Differs from fields only where a name holds a line end, which the reader returns as a token.
    QStringList readBack;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeadingCase. Without it, a failure would print the struct as raw bytes.
void PrintTo(const HeadingCase& c, std::ostream* out) {
    *out << c.name;
}

class CSVRoundTripHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(CSVRoundTripHeading, IsQuotedLikeACellAndReadBack) {
    const HeadingCase& c = GetParam();
    RecordingDialogService dialogs;
    CSVFiles files;
    sbCSVOut writer;
    writer.setDelimiter(c.delimiter);
    for (const QString& field : c.fields)
        writer.AddField(field);
    for (int column = 0; column < c.fields.size(); ++column)
        writer.setFieldValue(column, QStringLiteral("v%1").arg(column));
    writer.PostRow();
    const QString file = files.path(QStringLiteral("heading.csv"));
    writer.SaveToFile(file);

    const QByteArray bytes = CSVFiles::read(file);
    // Cuts at the line end in front of the first data cell, v0. Searching for CR LF alone would
    // stop too early in the crlf case, whose heading holds one inside quotes.
    EXPECT_EQ(bytes.first(bytes.indexOf("\r\nv0")), c.headingLine);

    sbCSVIn reader;
    reader.setHasHeading(true);
    // The reader has to be given the writer's delimiter before setInFile, the call that reads the
    // file.
    reader.setDelimiter(c.delimiter);
    reader.setInFile(file);
    EXPECT_EQ(reader.Header(), c.readBack);
    ASSERT_EQ(reader.NumberLines(), 1);
    EXPECT_EQ(reader.LineAsArray(0).size(), c.fields.size());
    EXPECT_EQ(reader.CellAsString(0, 0), "v0");
}

const QString kRoundTripComma = QStringLiteral(",");

// A name is quoted when it holds the delimiter in use, a double quote, CR or LF, and inner quotes
// are doubled, so a name of one quote becomes four. With a semicolon as delimiter, "a;b" is quoted
// and "c,d" stays plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSVRoundTripHeading,
    ::testing::Values(
        HeadingCase{"plain_names_stay_plain", kRoundTripComma, {"Email", "Note"}, "Email,Note", {"Email", "Note"}},
        HeadingCase{
            "delimiter", kRoundTripComma, {"Last, first", "Note"}, "\"Last, first\",Note", {"Last, first", "Note"}},
        HeadingCase{"double_quotes",
                    kRoundTripComma,
                    {"say \"hi\"", "\""},
                    "\"say \"\"hi\"\"\",\"\"\"\"",
                    {"say \"hi\"", "\""}},
        HeadingCase{"crlf", kRoundTripComma, {"A", "two\r\nlines"}, "A,\"two\r\nlines\"", {"A", "two<crlf>lines"}},
        HeadingCase{"lone_cr", kRoundTripComma, {"a\rb", "C"}, "\"a\rb\",C", {"a<cr>b", "C"}},
        HeadingCase{"lone_lf", kRoundTripComma, {"a\nb", "C"}, "\"a\nb\",C", {"a<lf>b", "C"}},
        HeadingCase{"other_delimiter_only_quotes_its_own",
                    QStringLiteral(";"),
                    {"a;b", "c,d"},
                    "\"a;b\";c,d",
                    {"a;b", "c,d"}},
        HeadingCase{"tab", QStringLiteral("\t"), {"a\tb", "c d"}, "\"a\tb\"\tc d", {"a\tb", "c d"}}),
    CaseName());

} // namespace
