// The check before every file the program writes for the user: the data folder's files are
// known by device and inode, so no other name of them gets past it.
#include "platform/DataFolderGuard.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include "platform/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A data folder with the live data file and its two companions, and a folder elsewhere.
class DataFolderGuardTest : public ::testing::Test {
protected:
    DataFolderGuardTest() {
        QDir().mkpath(DataPaths::dataFolder());
        for (const QString& name :
             {dataFile(), dataFile() + QStringLiteral("-wal"), dataFile() + QStringLiteral("-shm")})
            write(name, "SQLite format 3");
        write(elsewhere.filePath(QStringLiteral("report.pdf")), "%PDF");
    }

    static QString dataFile() { return DataPaths::dataFolder() + QStringLiteral("/Fulgara Data.sqlite"); }
    QString other(const QString& name) const { return elsewhere.filePath(name); }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static bool hardLink(const QString& from, const QString& to) {
        return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }

    TempDataHome home;
    QTemporaryDir elsewhere;
};

TEST_F(DataFolderGuardTest, KnowsTheDataFolderFilesUnderEveryName) {
    ASSERT_TRUE(hardLink(dataFile(), other(QStringLiteral("linked.sqlite"))));
    ASSERT_TRUE(hardLink(dataFile() + QStringLiteral("-shm"), other(QStringLiteral("index.pdf"))));
    ASSERT_TRUE(QFile::link(dataFile(), other(QStringLiteral("symlinked.pdf"))));
    ASSERT_TRUE(QFile::link(DataPaths::dataFolder(), other(QStringLiteral("folder"))));
    // Two names of one file elsewhere: a hard link alone is no reason to refuse.
    ASSERT_TRUE(hardLink(other(QStringLiteral("report.pdf")), other(QStringLiteral("copy.pdf"))));

    const struct {
        const char* name;
        QString path;
        bool reaches;
    } cases[] = {
        {"the data file", dataFile(), true},
        {"its log", dataFile() + QStringLiteral("-wal"), true},
        {"a new file in the data folder", DataPaths::dataFolder() + QStringLiteral("/new.pdf"), true},
        {"the data folder itself", DataPaths::dataFolder(), true},
        {"a hard link to the data file elsewhere", other(QStringLiteral("linked.sqlite")), true},
        {"a hard link to its index under a report's name", other(QStringLiteral("index.pdf")), true},
        {"a symbolic link to the data file", other(QStringLiteral("symlinked.pdf")), true},
        {"a new file through a linked folder", other(QStringLiteral("folder/new.pdf")), true},
        {"a file elsewhere", other(QStringLiteral("report.pdf")), false},
        {"a file elsewhere with two names", other(QStringLiteral("copy.pdf")), false},
        {"a new file elsewhere", other(QStringLiteral("new.pdf")), false},
        {"a relative new file", QStringLiteral("new-relative.pdf"), false},
        {"no file", QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataFolderGuard::reaches(c.path), c.reaches) << c.name;
}

// With no data folder yet there is nothing to protect, and nothing to refuse.
TEST_F(DataFolderGuardTest, WithoutADataFolderNothingIsRefused) {
    ASSERT_TRUE(QDir(DataPaths::dataFolder()).removeRecursively());
    EXPECT_FALSE(DataFolderGuard::reaches(other(QStringLiteral("report.pdf"))));
    EXPECT_FALSE(DataFolderGuard::reaches(other(QStringLiteral("new.pdf"))));
}

TEST_F(DataFolderGuardTest, TellsTheUserOnlyWhenItRefuses) {
    ASSERT_TRUE(hardLink(dataFile(), other(QStringLiteral("linked.pdf"))));
    RecordingDialogService dialogs;
    EXPECT_FALSE(DataFolderGuard::refused(other(QStringLiteral("report.pdf")), nullptr));
    EXPECT_TRUE(dialogs.asked.isEmpty());

    EXPECT_TRUE(DataFolderGuard::refused(other(QStringLiteral("linked.pdf")), nullptr));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("The data folder cannot be used here."));
    EXPECT_EQ(dialogs.asked[0].explanation,
              QStringLiteral("It holds the station's live data file. Choose a file in another folder."));
    EXPECT_EQ(dialogs.asked[0].icon, DialogService::Icon::Caution);
    QFile data(dataFile());
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), QByteArray("SQLite format 3"));
}

} // namespace
