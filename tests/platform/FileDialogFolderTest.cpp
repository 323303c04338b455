/*
 * Checks which folder a file dialog opens in, with the data folder ruled out as a starting point.
 * inDataFolder decides what counts as inside, start picks the last remembered folder, then
 * Documents, then home, and startFor puts a requested folder or the working directory before that
 * choice where it may be used. The remembered folder, the environment and the working directory
 * outlive a single call, so the tests undo what they change.
 */
#include "platform/FileDialogFolder.h"
#include "support/TempDataHome.h"

#include "platform/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    // Whether the variable existed is kept apart from its value, because qgetenv returns an empty
    // array for an unset variable as well as for an empty one.
    ScopedEnv(const char* name, const QByteArray& value)
        : mName(name), mHad(qEnvironmentVariableIsSet(name)), mPrevious(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (mHad)
            qputenv(mName, mPrevious);
        else
            qunsetenv(mName);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* mName;
    bool mHad;
    QByteArray mPrevious;
};

// A data home with its data folder, and a home folder of the test's own.
class FileDialogFolderTest : public ::testing::Test {
protected:
    FileDialogFolderTest() { QDir().mkpath(DataPaths::dataFolder()); }

    QString inHome(const QString& name) const { return QDir(user.path()).filePath(name); }

    // The order of these members matters. The variables take their values from user, so it must
    // exist first, and since members are destroyed in reverse, the environment is restored before
    // the folders are removed.
    TempDataHome home;
    QTemporaryDir user;
    ScopedEnv homeVariable{"HOME", user.path().toLocal8Bit()};
    ScopedEnv configVariable{"XDG_CONFIG_HOME", (user.path() + QStringLiteral("/.config")).toLocal8Bit()};
};

TEST_F(FileDialogFolderTest, TheDataFolderAndAllInsideItAreKnownLinkOrNot) {
    const QString data = DataPaths::dataFolder();
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(data, inHome(QStringLiteral("link to data"))));
    // A neighbour whose path begins with the data folder's whole path: comparing the text alone
    // would take it for a part of the folder.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral(" 2")));
    const struct {
        QString path;
        bool inside;
    } cases[] = {
        {data, true},
        {data + QStringLiteral("/"), true},
        {data + QStringLiteral("/Fulgara Data.sqlite-shm"), true},
        {data + QStringLiteral("/sub"), true},
        {data + QStringLiteral("/sub/.."), true},
        {inHome(QStringLiteral("link to data")), true},
        {inHome(QStringLiteral("link to data/Fulgara Data.sqlite")), true},
        {data + QStringLiteral(" 2"), false},
        {DataPaths::makerFolder(), false},
        {data + QStringLiteral("/.."), false},
        {user.path(), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDialogFolder::inDataFolder(c.path), c.inside) << c.path.toStdString();
}

TEST_F(FileDialogFolderTest, StartsInTheDocumentsFolderElseTheHomeFolder) {
    // Documents does not exist yet in the test's home, so the home folder itself is the answer.
    EXPECT_EQ(FileDialogFolder::start(), user.path());
    ASSERT_TRUE(QDir().mkpath(inHome(QStringLiteral("Documents"))));
    EXPECT_EQ(FileDialogFolder::start(), inHome(QStringLiteral("Documents")));
}

TEST_F(FileDialogFolderTest, AHomeInsideTheDataFolderIsNeverTheStart) {
    // Being local, this is undone before the fixture restores the real HOME.
    const ScopedEnv inside("HOME", DataPaths::dataFolder().toLocal8Bit());
    EXPECT_FALSE(FileDialogFolder::inDataFolder(FileDialogFolder::start()));
}

TEST_F(FileDialogFolderTest, TheFolderOfAChosenFileComesNextButNeverTheDataFolder) {
    {
        QTemporaryDir chosen;
        FileDialogFolder::remember(chosen.filePath(QStringLiteral("recipients.csv")));
        EXPECT_EQ(FileDialogFolder::start(), chosen.path());

        // Neither a file in the data folder nor an empty path replaces the folder remembered
        // before.
        FileDialogFolder::remember(DataPaths::dataFolder() + QStringLiteral("/Fulgara Data.sqlite"));
        EXPECT_EQ(FileDialogFolder::start(), chosen.path());
        FileDialogFolder::remember(QString());
        EXPECT_EQ(FileDialogFolder::start(), chosen.path());
    }
    // Gone since: the usual start again.
    EXPECT_EQ(FileDialogFolder::start(), user.path());
}

TEST_F(FileDialogFolderTest, ARequestedFolderIsKeptUnlessMissingOrInTheDataFolder) {
    // The folder above the data folder is allowed, since only the data folder and what lies in it
    // are ruled out.
    EXPECT_EQ(FileDialogFolder::startFor(DataPaths::makerFolder()), DataPaths::makerFolder());
    EXPECT_EQ(FileDialogFolder::startFor(DataPaths::dataFolder()), user.path());
    EXPECT_EQ(FileDialogFolder::startFor(DataPaths::dataFolder() + QStringLiteral("/sub")), user.path());
    EXPECT_EQ(FileDialogFolder::startFor(inHome(QStringLiteral("missing"))), user.path());
}

// No folder asked for: the working directory, as Qt's own dialog, unless it is the data
// folder; a folder the user chose a file in comes first.
TEST_F(FileDialogFolderTest, NoFolderRequestedOpensInTheWorkingDirectoryOutsideTheDataFolder) {
    const QString previous = QDir::currentPath();
    QTemporaryDir working;
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    // Compared with currentPath and not working.path(), as the two can differ in spelling when the
    // temporary folder is reached through a link.
    EXPECT_EQ(FileDialogFolder::startFor(QString()), QDir::currentPath());
    ASSERT_TRUE(QDir::setCurrent(DataPaths::dataFolder()));
    EXPECT_EQ(FileDialogFolder::startFor(QString()), user.path());
    {
        QTemporaryDir chosen;
        FileDialogFolder::remember(chosen.filePath(QStringLiteral("report.pdf")));
        EXPECT_EQ(FileDialogFolder::startFor(QString()), chosen.path());
    }
    // The working directory belongs to the whole process and still points into the data folder,
    // which goes away with the fixture.
    ASSERT_TRUE(QDir::setCurrent(previous));
}

} // namespace
