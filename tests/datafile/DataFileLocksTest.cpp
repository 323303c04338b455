// Opening the data file again while it is open (the start-up step that confirming the system
// settings or the preferences runs) leaves SQLite's locks standing: another program's read
// can then never take the live write-ahead log away from the station.
#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

#include "records/PXR_Database.h"
#include "support/FileLocks.h"

#include <QFile>

#include <unistd.h>

namespace {

class DataFileLocksTest : public DataFileFixture {
protected:
    std::vector<std::string> ownLocks() const {
        return FileLocks::held(::getpid(), FileLocks::withCompanions(dataFilePath()));
    }
};

TEST_F(DataFileLocksTest, OpeningAgainKeepsEveryLockOnTheFileAndItsCompanions) {
    gDataFile::dbLog_Insert(QStringLiteral("before"), QString());
    const std::vector<std::string> before = ownLocks();
    // The live file in its write-ahead-log form: a lock on the file and one on its index.
    ASSERT_GE(before.size(), 2u);

    ASSERT_TRUE(gDataFile::dbOpen());
    EXPECT_EQ(ownLocks(), before);
    ASSERT_TRUE(gDataFile::dbOpen());
    EXPECT_EQ(ownLocks(), before);

    gDataFile::dbLog_Insert(QStringLiteral("after"), QString());
    EXPECT_EQ(rowCount(QStringLiteral("t_log")), 2);
}

// Only the file the connection holds is taken on its word: another file put in its place is
// read and refused before SQLite opens it, as at the first start.
TEST_F(DataFileLocksTest, AnotherFilePutInPlaceOfTheOpenOneIsStillCheckedByItsBytes) {
    const QString notesPath = dataFilePath() + QStringLiteral(".notes");
    const QByteArray notes = QByteArrayLiteral("Station notes, not a database.\n").repeated(200);
    {
        QFile file(notesPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes);
    }
    ASSERT_TRUE(QFile::remove(dataFilePath()));
    ASSERT_TRUE(QFile::rename(notesPath, dataFilePath()));

    EXPECT_THROW(gDataFile::dbOpen(), PXR_Database::DatabaseException);

    QFile file(dataFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notes);
}

// The open file cut short behind the station's back is refused all the same, though its
// bytes are no longer read: its size against the page size the connection knows.
TEST_F(DataFileLocksTest, OpenFileCutMidPageIsRefused) {
    gDataFile::dbLog_Insert(QStringLiteral("row"), QString());
    const qint64 size = QFile(dataFilePath()).size();
    ASSERT_GT(size, 1000);
    ASSERT_TRUE(QFile::resize(dataFilePath(), size - 1000));

    try {
        gDataFile::dbOpen();
        FAIL() << "the cut file was opened";
    } catch (const PXR_Database::DatabaseException& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("truncated"))) << error.what();
    }
}

} // namespace
