#include "platform/DataPaths.h"
#include "support/TempDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(DataPaths, FollowFulgaraDataHome) {
    TempDataHome home;
    EXPECT_EQ(DataPaths::dataFolder(), home.path() + "/ombrel7/fulgara simulator");
    EXPECT_EQ(DataPaths::errorLogFolder(), home.path() + "/Fulgara Simulator");
    EXPECT_TRUE(DataPaths::configFolder().startsWith(home.path()));
}

TEST(DataPaths, EnsurePrivateFolderCreatesEveryLevelPrivate) {
    TempDataHome home;
    ASSERT_TRUE(DataPaths::ensurePrivateFolder(DataPaths::dataFolder()));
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
    QFile blocker(home.path() + "/ombrel7");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(DataPaths::ensurePrivateFolder(DataPaths::dataFolder()));
    EXPECT_FALSE(QFileInfo(DataPaths::dataFolder()).exists());
}
