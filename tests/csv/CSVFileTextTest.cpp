/*
 * Checks which files the CSV reader and its pre-pass accept, judged by file type and size. The
 * refusal cases load a good file first, then point the same object at a folder, a pipe, a device
 * or an oversized file, and expect a CSVIOException with a given error number and nothing left of
 * the good file. The size cases call CSVFileText::read directly with a small limit of their own. A
 * missing file is tested apart, because it counts as an empty read and not as an error.
 */
#include "csv/CSVFileText.h"
#include "csv/CSVIOException.h"
#include "csv/sbCSVIn.h"
#include "csv/sbMassageText.h"

#include "CSVFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace {

// Each case makes something at a path of a temporary folder (or names a system path) that
// the reader must refuse before reading anything. A FIFO that the reader opened would
// block it for good, so the FIFO cases fail by the test's time-out if the refusal breaks.
struct RefusedCase {
    const char* name;
    // Runs inside the test body, because it needs that test's own temporary folder, and returns
    // the path to hand to the reader.
    std::function<QString(const CSVFiles&)> make;
    int errorNumber;
    const char* why;
};

QString makeFolder(const CSVFiles& files) {
    const QString path = files.path(QStringLiteral("folder.csv"));
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

QString makeFifo(const CSVFiles& files) {
    const QString path = files.path(QStringLiteral("fifo.csv"));
    // Mode 0600 lets the owner open the pipe, so the refusal must come from the file type and not
    // from a missing permission.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

QString makeLinkToFifo(const CSVFiles& files) {
    const QString link = files.path(QStringLiteral("link.csv"));
    // The first argument is the target and the second the new link, so the type check has to look
    // at what the link points to.
    EXPECT_TRUE(QFile::link(makeFifo(files), link));
    return link;
}

// Sparse: it takes no room on the disk, and nothing of it may be read.
QString makeFileAboveTheLimit(const CSVFiles& files) {
    const QString path = files.path(QStringLiteral("large.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte past the limit is the smallest size that must be refused.
    EXPECT_TRUE(file.resize(CSVFileText::kMaxFileBytes + 1));
    return path;
}

class CSVFileTextRefused : public ::testing::TestWithParam<RefusedCase> {
protected:
    CSVFiles files;
};

TEST_P(CSVFileTextRefused, ReaderRefusesItWithAClearMessageAndKeepsNothing) {
    const RefusedCase& c = GetParam();
    sbCSVIn reader;
    reader.setHasHeading(true);
    // Fills the reader with one row, so that the checks at the end show a reset and not just a
    // reader that never held data.
    reader.setInFile(files.write("A,B\r\n1,2\r\n", QStringLiteral("good.csv")));
    ASSERT_EQ(reader.NumberLines(), 1);

    const QString path = c.make(files);
    try {
        reader.setInFile(path);
        // FAIL returns from the test, so the checks after the catch run only when the exception
        // was thrown.
        FAIL() << "no error";
    } catch (const CSVIOException& e) {
        EXPECT_EQ(e.ErrorNumber(), c.errorNumber);
        // A single arg call fills both places at once, so a percent sign followed by a digit in
        // the path is not taken for a place marker.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, QLatin1String(c.why)));
    }
    EXPECT_FALSE(reader.HeaderExists());
    EXPECT_EQ(reader.NumberLines(), 0);
    EXPECT_EQ(reader.MaxColumnCount(), -1);
}

TEST_P(CSVFileTextRefused, PrePassRefusesItToo) {
    const RefusedCase& c = GetParam();
    sbMassageText prePass;
    prePass.setInputFile(files.write("a\r\n", QStringLiteral("good.csv")));
    try {
        prePass.setInputFile(c.make(files));
        FAIL() << "no error";
    } catch (const CSVIOException& e) {
        EXPECT_EQ(e.ErrorNumber(), c.errorNumber);
    }
    EXPECT_TRUE(prePass.CorrectedLines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSVFileTextRefused,
    ::testing::Values(
        RefusedCase{"folder", makeFolder, EISDIR, "it is a folder, not a file."},
        RefusedCase{"fifo", makeFifo, EINVAL, "it is not a regular file (a device, a pipe or a socket)."},
        RefusedCase{"link_to_a_fifo", makeLinkToFifo, EINVAL,
                    "it is not a regular file (a device, a pipe or a socket)."},
        RefusedCase{"endless_device", [](const CSVFiles&) { return QStringLiteral("/dev/zero"); }, EINVAL,
                    "it is not a regular file (a device, a pipe or a socket)."},
        RefusedCase{"file_above_64_MB", makeFileAboveTheLimit, EFBIG, "it is larger than 64 MB."}),
    CaseName());

struct SizeCase {
    const char* name;
    qsizetype bytes;
    bool read;
};

class CSVFileTextSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CSVFileTextSize, UpToTheLimitIsRead) {
    const SizeCase& c = GetParam();
    CSVFiles files;
    const QString path = files.write(QByteArray(c.bytes, 'x'));
    if (c.read) {
        // The limit is inclusive: with 1000 allowed, 1000 bytes are read in full and 1001 are
        // refused. A file of 0 bytes gives an empty result.
        EXPECT_EQ(CSVFileText::read(path, 1000).size(), c.bytes);
        return;
    }
    try {
        CSVFileText::read(path, 1000);
        FAIL() << "no error";
    } catch (const CSVIOException& e) {
        EXPECT_EQ(e.ErrorNumber(), EFBIG);
        // The limit of 1000 is named in bytes, while the refusal of the large file above names its
        // limit in MB.
        EXPECT_TRUE(e.Message().endsWith(QLatin1String("it is larger than 1000 bytes.")))
            << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CSVFileTextSize,
                         ::testing::Values(SizeCase{"empty", 0, true}, SizeCase{"at_the_limit", 1000, true},
                                           SizeCase{"one_byte_above", 1001, false}),
                         CaseName());

TEST(CSVFileText, MissingFileIsStillAnEmptyRead) {
    CSVFiles files;
    sbCSVIn reader;
    reader.setInFile(files.path(QStringLiteral("missing.csv")));
    EXPECT_EQ(reader.NumberLines(), 0);
    EXPECT_EQ(reader.MaxColumnCount(), -1);
}

} // namespace
