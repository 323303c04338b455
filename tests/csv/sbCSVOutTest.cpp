/*
 * Drives the CSV writer from its field names to the bytes in the saved file. Values set by field
 * index gather in a pending row, PostRow adds that row to the lines and starts an empty one, and
 * SaveToFile writes the heading followed by the rows. Saving does not use up the rows, so a writer
 * can be saved again. The remaining tests cover refused names, indexes and dates, and the system
 * errors of a failed save.
 */
#include "csv/sbCSVOut.h"

#include "core/RuntimeException.h"
#include "csv/CSVIOException.h"
#include "csv/sbCSVIn.h"
#include "support/RecordingDialogService.h"

#include "CSVFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <functional>

namespace {

// gtest builds a new fixture for each test, so no files or recorded messages carry over. The tests
// look in dialogs.plain for the messages the writer shows.
class sbCSVOutTest : public ::testing::Test {
protected:
    // The name is fixed, so a second call overwrites the first file, and a test can open out.csv
    // itself afterwards.
    QByteArray saved(const sbCSVOut& writer) {
        const QString file = files.path(QStringLiteral("out.csv"));
        writer.SaveToFile(file);
        return CSVFiles::read(file);
    }

    CSVFiles files;
    RecordingDialogService dialogs;
};

// Puts text, integers, doubles and dates through one writer. A date at midnight is written without
// its time, and the null string at the end of the second row leaves an empty field after the last
// delimiter.
TEST_F(sbCSVOutTest, WritesHeadingAndRowsByteForByte) {
    sbCSVOut writer;
    for (const char* name : {"Email", "Count", "Ratio", "Day", "Note"})
        writer.AddField(QString::fromLatin1(name));
    writer.setFieldValue(0, QStringLiteral("a@b.com"));
    writer.setFieldValue(1, qint64(0));
    writer.setFieldValue(2, 2.5);
    writer.setFieldValue(3, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // The token becomes a real CRLF in the file, which puts the field in quotes; reading the file
    // back gives the token again.
    writer.setFieldValue(4, QStringLiteral("x<crlf>y"));
    writer.PostRow();
    writer.setFieldValue(0, QStringLiteral("c,d"));
    writer.setFieldValue(1, -3);
    writer.setFieldValue(2, -0.5);
    writer.setFieldValue(3, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    writer.setFieldValue(4, QString());
    writer.PostRow();
    EXPECT_EQ(saved(writer), QByteArray("Email,Count,Ratio,Day,Note\r\n"
                                        "a@b.com,0,2.50000,2024-03-01,\"x\r\ny\"\r\n"
                                        "\"c,d\",-3,-0.50000,2024-03-01 10:20:30,\r\n"));
    EXPECT_TRUE(dialogs.plain.isEmpty());

    sbCSVIn reader;
    // Set before the file is read; otherwise the heading would count as a row and there would be
    // three lines.
    reader.setHasHeading(true);
    reader.setInFile(files.path(QStringLiteral("out.csv")));
    ASSERT_EQ(reader.NumberLines(), 2);
    EXPECT_EQ(reader.CellAsString(0, 4), "x<crlf>y");
    EXPECT_EQ(reader.CellAsString(1, 0), "c,d");
    EXPECT_EQ(reader.CellAsDate(1, 3), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
}

// Names are compared without regard to case or outer white space, so "  email " clashes with
// "Email". The clash is reported by a message, not an exception, and later fields are still added.
// Accepted names are stored trimmed.
TEST_F(sbCSVOutTest, DuplicateFieldNameIsRefusedWithAMessage) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("Email"));
    writer.AddField(QStringLiteral("  email "));
    writer.AddField(QStringLiteral(" Note "));
    EXPECT_EQ(writer.Fields(), (QStringList{"Email", "Note"}));
    EXPECT_EQ(dialogs.plain, QStringList{"Fieldname already exists.\r\n\r\nThis field will not be added."});
}

struct TextCase {
    const char* name;
    QString value;
    QByteArray written;
};

// Takes the parameter interface instead of TestWithParam, because the fixture already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class sbCSVOutText : public sbCSVOutTest, public ::testing::WithParamInterface<TextCase> {};

// The second field shows that the delimiter still follows the value correctly, whatever quoting
// the value needed.
TEST_P(sbCSVOutText, IsWrittenInItsQuotedForm) {
    const TextCase& c = GetParam();
    sbCSVOut writer;
    writer.AddField(QStringLiteral("A"));
    writer.AddField(QStringLiteral("B"));
    writer.setFieldValue(0, c.value);
    writer.setFieldValue(1, QStringLiteral("z"));
    writer.PostRow();
    EXPECT_EQ(saved(writer), "A,B\r\n" + c.written + ",z\r\n");
}

// Only the delimiter in use calls for quotes, so "a;b|c" stays plain in a comma file. Outer white
// space is trimmed before writing and does not lead to quotes.
INSTANTIATE_TEST_SUITE_P(Cases, sbCSVOutText,
                         ::testing::Values(TextCase{"plain", "plain", "plain"},
                                           TextCase{"delimiter", "a,b", "\"a,b\""},
                                           TextCase{"crlf_token", "x<crlf>y", "\"x\r\ny\""},
                                           TextCase{"cr_token", "x<cr>y", "\"x\ry\""},
                                           TextCase{"lf_token", "x<lf>y", "\"x\ny\""},
                                           TextCase{"double_quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                                           TextCase{"white_space_around", "  padded  ", "padded"},
                                           TextCase{"other_delimiters_plain", "a;b|c", "a;b|c"},
                                           TextCase{"utf8", "Zoë ✓", "Zoë ✓"}),
                         CaseName());

// The assignment is a function so that each case calls the setFieldValue overload of its own type.
struct NumberCase {
    const char* name;
    std::function<void(sbCSVOut&)> assign;
    QString written;
};

class sbCSVOutNumbers : public ::testing::TestWithParam<NumberCase> {};

// Needs no file: after PostRow the last of the writer's lines is the row just posted, and its
// first field holds the formatted number.
TEST_P(sbCSVOutNumbers, UseThePatterns) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("N"));
    writer.AddField(QStringLiteral("X"));
    GetParam().assign(writer);
    writer.PostRow();
    EXPECT_EQ(writer.csvLines().last().Field().first(), GetParam().written);
}

// Doubles get five decimals, rounded: 0.123456 becomes 0.12346. The time is left out only at
// exactly midnight; one second later it is written in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, sbCSVOutNumbers,
    ::testing::Values(
        NumberCase{"double", [](sbCSVOut& w) { w.setFieldValue(0, 2.5); }, "2.50000"},
        NumberCase{"negative_double", [](sbCSVOut& w) { w.setFieldValue(0, -0.5); }, "-0.50000"},
        NumberCase{"no_grouping", [](sbCSVOut& w) { w.setFieldValue(0, 1234.5); }, "1234.50000"},
        NumberCase{"rounded", [](sbCSVOut& w) { w.setFieldValue(0, 0.123456); }, "0.12346"},
        NumberCase{"zero", [](sbCSVOut& w) { w.setFieldValue(0, qint64(0)); }, "0"},
        NumberCase{"negative", [](sbCSVOut& w) { w.setFieldValue(0, qint64(-3)); }, "-3"},
        NumberCase{"large", [](sbCSVOut& w) { w.setFieldValue(0, qint64(9876543210123)); }, "9876543210123"},
        NumberCase{"midnight",
                   [](sbCSVOut& w) { w.setFieldValue(0, QDateTime(QDate(2024, 12, 31), QTime(0, 0))); },
                   "2024-12-31"},
        NumberCase{"one_second_past",
                   [](sbCSVOut& w) { w.setFieldValue(0, QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1))); },
                   "2024-12-31 00:00:01"}),
    CaseName());

// With one field, index 1 is already past the end. Such values vanish silently and do not widen
// the row, as the single empty field at the end shows, whereas a negative index throws.
TEST_F(sbCSVOutTest, FieldIndexBeyondTheLastIsIgnoredNegativeThrows) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("A"));
    writer.setFieldValue(1, QStringLiteral("lost"));
    writer.setFieldValue(7, 1.0);
    EXPECT_THROW(writer.setFieldValue(-1, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(writer.setFieldValue(-1, qint64(1)), OutOfBoundsException);
    writer.PostRow();
    EXPECT_EQ(writer.csvLines().first().Field(), QStringList{""});
}

// A null date is refused with an exception; it does not become an empty field.
TEST_F(sbCSVOutTest, NullDateThrows) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("D"));
    EXPECT_THROW(writer.setFieldValue(0, QDateTime()), NilObjectException);
}

// The second PostRow follows without any new value, so a "b" left over from the first row would
// show up in the last line.
TEST_F(sbCSVOutTest, PostRowStartsTheNextRowEmpty) {
    sbCSVOut writer;
    for (const char* name : {"A", "B", "C"})
        writer.AddField(QString::fromLatin1(name));
    writer.setFieldValue(1, QStringLiteral("b"));
    writer.PostRow();
    writer.PostRow();
    EXPECT_EQ(saved(writer), QByteArray("A,B,C\r\n,b,\r\n,,\r\n"));
}

// One empty field needs no delimiter, so the row is an empty line in the file. sbCSVIn drops blank
// lines, so such a row does not come back when the file is read.
TEST_F(sbCSVOutTest, EmptyRowOfASingleFieldIsAnEmptyLine) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("Only"));
    writer.PostRow();
    writer.setFieldValue(0, QStringLiteral("v"));
    writer.PostRow();
    EXPECT_EQ(saved(writer), QByteArray("Only\r\n\r\nv\r\n"));
}

TEST_F(sbCSVOutTest, HeadingOnlyWithoutRows) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("A"));
    writer.AddField(QStringLiteral("B"));
    EXPECT_EQ(saved(writer), QByteArray("A,B\r\n"));
}

// Quoting follows the chosen delimiter: with the semicolon, "a;b" needs quotes and "c,d" does not.
TEST_F(sbCSVOutTest, OtherDelimiter) {
    sbCSVOut writer;
    writer.setDelimiter(QStringLiteral(";"));
    writer.AddField(QStringLiteral("A"));
    writer.AddField(QStringLiteral("B"));
    writer.setFieldValue(0, QStringLiteral("a;b"));
    writer.setFieldValue(1, QStringLiteral("c,d"));
    writer.PostRow();
    EXPECT_EQ(saved(writer), QByteArray("A;B\r\n\"a;b\";c,d\r\n"));
}

// A writer without fields has to throw before it touches the disk: no new file appears, and an
// existing one keeps its content.
TEST_F(sbCSVOutTest, WriterWithoutFieldsCreatesNoFile) {
    sbCSVOut writer;
    EXPECT_THROW(writer.PostRow(), OutOfBoundsException);
    const QString missing = files.path(QStringLiteral("none.csv"));
    EXPECT_THROW(writer.SaveToFile(missing), OutOfBoundsException);
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString existing = files.write("keep\r\n", QStringLiteral("existing.csv"));
    EXPECT_THROW(writer.SaveToFile(existing), OutOfBoundsException);
    EXPECT_EQ(CSVFiles::read(existing), QByteArray("keep\r\n"));
}

// The old content is far longer than the new, so any bytes left behind would show. The second save
// goes to the same file and must give the same result.
TEST_F(sbCSVOutTest, SavingReplacesTheFileAndKeepsTheRows) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("A"));
    writer.setFieldValue(0, QStringLiteral("1"));
    writer.PostRow();
    const QString file = files.write(QByteArray(1000, 'z'), QStringLiteral("out.csv"));
    writer.SaveToFile(file);
    EXPECT_EQ(CSVFiles::read(file), QByteArray("A\r\n1\r\n"));
    EXPECT_EQ(saved(writer), QByteArray("A\r\n1\r\n"));
}

// The missing folder makes creating the file fail, and the error number of the system is passed
// on. className() gives "IOException", not the name of the C++ class. An empty path counts as no
// file at all and throws a different exception.
TEST_F(sbCSVOutTest, FileThatCannotBeCreatedCarriesTheSystemError) {
    sbCSVOut writer;
    writer.AddField(QStringLiteral("A"));
    try {
        writer.SaveToFile(files.path(QStringLiteral("no/such/folder/out.csv")));
        FAIL() << "no error";
    } catch (const CSVIOException& e) {
        EXPECT_EQ(e.ErrorNumber(), ENOENT);
        EXPECT_EQ(e.className(), "IOException");
    }
    EXPECT_THROW(writer.SaveToFile(QString()), NilObjectException);
}

TEST_F(sbCSVOutTest, FailingWriteCarriesTheSystemError) {
    // A device that accepts the open and refuses every write, as a full disk does.
    const QString full = QStringLiteral("/dev/full");
    // Also false where the device does not exist, so the test is skipped on such systems.
    if (!QFileInfo(full).isWritable())
        GTEST_SKIP() << "no /dev/full";
    sbCSVOut writer;
    writer.AddField(QStringLiteral("A"));
    writer.setFieldValue(0, QStringLiteral("1"));
    writer.PostRow();
    try {
        writer.SaveToFile(full);
        FAIL() << "no error";
    } catch (const CSVIOException& e) {
        EXPECT_EQ(e.ErrorNumber(), ENOSPC);
    }
}

// Adding "A" again without a message shows that Reset also forgot the names used for the duplicate
// check.
TEST_F(sbCSVOutTest, ResetKeepsTheDelimiter) {
    sbCSVOut writer;
    writer.setDelimiter(QStringLiteral("|"));
    writer.AddField(QStringLiteral("A"));
    writer.PostRow();
    writer.Reset();
    EXPECT_TRUE(writer.Fields().isEmpty());
    EXPECT_TRUE(writer.csvLines().isEmpty());
    EXPECT_EQ(writer.Delimiter(), "|");
    writer.AddField(QStringLiteral("A"));
    EXPECT_TRUE(dialogs.plain.isEmpty());
}

} // namespace
