#include "app/shell/Win32Mutex.h"
#include "platform/SingleInstanceLock.h"
#include "support/TempDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <memory>

#include <gtest/gtest.h>

namespace {
const QString kName = QStringLiteral("com.ombrel.test.instance");

class SingleInstanceTest : public ::testing::Test {
protected:
    TempDataHome home;
};

TEST_F(SingleInstanceTest, FirstObtainsSecondIsRefusedWithAHandle) {
    Win32Mutex first(kName, false);
    ASSERT_TRUE(first.Obtain());
    EXPECT_NE(first.Handle(), 0);

    {
        Win32Mutex second(kName, false);
        EXPECT_FALSE(second.Obtain());
        EXPECT_NE(second.Handle(), 0);
        second.Release();
    }
    // Dropping the refused guard leaves the first one holding the name.
    Win32Mutex third(kName, false);
    EXPECT_FALSE(third.Obtain());
}

TEST_F(SingleInstanceTest, SecondObtainOnTheSameGuardIsRefusedAndTheNameStaysHeld) {
    Win32Mutex guard(kName, false);
    ASSERT_TRUE(guard.Obtain());

    EXPECT_FALSE(guard.Obtain());
    EXPECT_NE(guard.Handle(), 0);
    EXPECT_FALSE(Win32Mutex(kName, false).Obtain());
}

TEST_F(SingleInstanceTest, NameIsFreeAgainOnceTheHolderIsGone) {
    {
        Win32Mutex first(kName, false);
        ASSERT_TRUE(first.Obtain());
    }
    Win32Mutex next(kName, false);
    EXPECT_TRUE(next.Obtain());
}

TEST_F(SingleInstanceTest, ReleaseKeepsTheHandleAndCloseDropsItOnce) {
    Win32Mutex guard(kName, false);
    guard.Release();
    guard.Close();
    EXPECT_EQ(guard.Handle(), 0);

    ASSERT_TRUE(guard.Obtain());
    guard.Release();
    EXPECT_NE(guard.Handle(), 0);
    EXPECT_FALSE(guard.isOwned());
    // Released but open: the name is still taken.
    EXPECT_FALSE(Win32Mutex(kName, false).Obtain());

    guard.Close();
    guard.Close();
    EXPECT_EQ(guard.Handle(), 0);
    EXPECT_TRUE(Win32Mutex(kName, false).Obtain());
}

TEST_F(SingleInstanceTest, LockThatCannotBeMadeIsRefusedWithoutHandle) {
    // Without a per-login runtime folder the lock lives in the data folder; a file in the
    // way of that folder means the lock cannot be made.
    QFile blocker(home.path() + "/ombrel7");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Win32Mutex guard(kName, false);
    EXPECT_FALSE(guard.Obtain());
    EXPECT_EQ(guard.Handle(), 0);
}

// A lock file without a holder's record (a start that died before writing it) is taken over
// when nobody holds it, and never while its holder lives.
TEST_F(SingleInstanceTest, LockFileWithoutHolderRecordIsTakenOverOnlyWhenNobodyHoldsIt) {
    const struct {
        QByteArray content;
        bool liveHolder;
        bool obtained;
    } cases[] = {
        {"", false, true},
        {"not a lock record", false, true},
        {"", true, false},
        {"not a lock record", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.content.constData() << "\" live holder " << c.liveHolder);
        const QString path = SingleInstanceLock(kName).filePath();
        auto holder = std::make_unique<SingleInstanceLock>(kName);
        ASSERT_EQ(holder->tryLock(), SingleInstanceLock::Result::Acquired);
        // The holder's record is overwritten in place: its kernel lock stays on the file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        if (!c.liveHolder) {
            // Leaves the file behind, as a dead process does.
            const QString kept = path + QStringLiteral(".kept");
            ASSERT_TRUE(QFile::copy(path, kept));
            holder.reset();
            ASSERT_TRUE(QFile::rename(kept, path));
        }

        Win32Mutex guard(kName, false);
        EXPECT_EQ(guard.Obtain(), c.obtained);
        guard.Close();
        holder.reset();
        QFile::remove(path);
    }
}

TEST_F(SingleInstanceTest, FirstLockMakesAPrivateFolder) {
    SingleInstanceLock lock(kName);
    ASSERT_EQ(lock.tryLock(), SingleInstanceLock::Result::Acquired);
    const QFileInfo folder(QFileInfo(lock.filePath()).path());
    EXPECT_TRUE(folder.isDir());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST_F(SingleInstanceTest, MachineWideAndPerUserNamesDoNotMeet) {
    const QString name =
        QStringLiteral("com.ombrel.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Win32Mutex user(name, false);
    Win32Mutex machine(name, true);
    ASSERT_TRUE(user.Obtain());
    ASSERT_TRUE(machine.Obtain());

    Win32Mutex secondMachine(name, true);
    EXPECT_FALSE(secondMachine.Obtain());
}
} // namespace
