/*
 * Checks where the data, log and configuration folders lie and how they are kept private, on a
 * real file system under a TempDataHome. ensurePrivateFolder is tested for creating missing
 * levels, also against other threads, and makeFolderPrivate for tightening a folder that already
 * exists. The helpers in the unnamed namespace set and read raw permission bits for the second
 * group.
 */
#include "platform/DataPaths.h"
#include "support/TempDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(DataPaths, FollowFulgaraDataHome) {
    TempDataHome home;
    EXPECT_EQ(DataPaths::dataFolder(), home.path() + "/ombrel7/fulgara simulator");
    EXPECT_EQ(DataPaths::errorLogFolder(), home.path() + "/Fulgara Simulator");
    EXPECT_TRUE(DataPaths::configFolder().startsWith(home.path()));
}

TEST(DataPaths, EnsurePrivateFolderCreatesEveryLevelPrivate) {
    TempDataHome home;
    ASSERT_TRUE(DataPaths::ensurePrivateFolder(DataPaths::dataFolder()));
    // Both levels are checked, because a private data folder under an open parent would not meet
    // the rule.
    for (const QString& dir : {DataPaths::makerFolder(), DataPaths::dataFolder()}) {
        const QFileInfo info(dir);
        EXPECT_TRUE(info.isDir());
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    }
    // A second call creates nothing and still succeeds.
    EXPECT_TRUE(DataPaths::ensurePrivateFolder(DataPaths::dataFolder()));
}

TEST(DataPaths, EnsurePrivateFolderFailsWhenAFileIsInTheWay) {
    TempDataHome home;
    // A plain file takes the name of the first level above the data folder, so no folder can be
    // made below it.
    QFile blocker(home.path() + "/ombrel7");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(DataPaths::ensurePrivateFolder(DataPaths::dataFolder()));
    EXPECT_FALSE(QFileInfo(DataPaths::dataFolder()).exists());
}

// Two starts at once (the program and a helper thread, or two logins sharing a home)
// each make the missing levels; whichever loses a level to the other goes on below it.
TEST(DataPaths, EnsurePrivateFolderSucceedsWhileOthersMakeTheSameLevels) {
    TempDataHome home;
    constexpr int kRounds = 40;
    constexpr int kThreads = 6;
    for (int round = 0; round < kRounds; ++round) {
        // Each round needs a path of its own: once the levels exist, there is nothing left to race
        // for.
        const QString deep = home.path() + QStringLiteral("/r%1/a/b/c/d").arg(round);
        std::atomic<int> ready{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                ++ready;
                // Each thread spins here until all six have arrived, so that the calls start as
                // close together as possible.
                while (ready.load() < kThreads) {
                }
                if (!DataPaths::ensurePrivateFolder(deep))
                    ++failed;
            });
        for (auto& thread : threads)
            thread.join();
        // The joins come first, so the count is final when it is read.
        ASSERT_EQ(failed.load(), 0) << "round " << round;
        EXPECT_TRUE(QFileInfo(deep).isDir());
    }
}

namespace {
// lstat reports on a link itself and not on its target. The mask keeps the setuid, setgid and
// sticky bits besides the nine rights, and the -1 returned on failure can equal no masked mode.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// chmod follows links, so pass the path of the real file or folder. A failed ASSERT leaves only
// this helper; the calling test runs on.
void SetMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Permission bits in octal, before and after makeFolderPrivate, for the folder and one file in it.
struct Rights {
    mode_t folderBefore;
    mode_t fileBefore;
    mode_t folderAfter;
    mode_t fileAfter;
};

// A folder keeps at most 0700 and a file at most 0600, and neither gains a right it lacked. A file
// at 04755 thus loses setuid, the owner's execute right and all rights of others, and ends at
// 0600, while one at 0400 stays as it is.
TEST(DataPaths, MakeFolderPrivateTakesEveryRightOfOthers) {
    const Rights cases[] = {
        {0755, 0644, 0700, 0600},   {0777, 0666, 0700, 0600},   {0750, 0640, 0700, 0600},
        {0711, 0755, 0700, 0600},   {0700, 0600, 0700, 0600},   {0700, 0400, 0700, 0400}, // never loosens
        {01777, 04755, 0700, 0600}, {02770, 02660, 0700, 0600},
    };
    for (const Rights& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::oct << "folder " << c.folderBefore << ", file " << c.fileBefore);
        // A new home for each case, so no mode carries over from the case before.
        TempDataHome home;
        const QString folder = home.dataFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/Fulgara Data.sqlite";
        Touch(file);
        SetMode(file, c.fileBefore);
        SetMode(folder, c.folderBefore);

        EXPECT_TRUE(DataPaths::makeFolderPrivate(folder));
        EXPECT_EQ(ModeOf(folder), c.folderAfter);
        EXPECT_EQ(ModeOf(file), c.fileAfter);
    }
}

TEST(DataPaths, MakeFolderPrivateFollowsNoLinkAndStaysInTheFolder) {
    TempDataHome home;
    const QString folder = home.dataFolder();
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    const QString outside = home.path() + "/outside.txt";
    Touch(outside);
    // Outside file and subfolder both start with rights for others, so a wrongly followed link or
    // a descent into the subfolder would show as a changed mode.
    SetMode(outside, 0644);
    SetMode(folder + "/sub", 0755);
    ASSERT_TRUE(QFile::link(outside, folder + "/link"));
    SetMode(folder, 0755);

    EXPECT_TRUE(DataPaths::makeFolderPrivate(folder));
    EXPECT_EQ(ModeOf(folder), 0700);
    EXPECT_EQ(ModeOf(outside), 0644) << "a link in the folder was followed";
    EXPECT_EQ(ModeOf(folder + "/sub"), 0755) << "only the folder's own files are its business";

    // The folder itself as a link: its target is someone's choice, left alone.
    const QString target = home.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(target));
    SetMode(target, 0755);
    const QString linked = home.path() + "/linked folder";
    ASSERT_TRUE(QFile::link(target, linked));
    EXPECT_FALSE(DataPaths::makeFolderPrivate(linked));
    EXPECT_EQ(ModeOf(target), 0755);

    EXPECT_FALSE(DataPaths::makeFolderPrivate(home.path() + "/missing"));
    EXPECT_FALSE(DataPaths::makeFolderPrivate(outside)); // a file, not a folder
}
} // namespace
