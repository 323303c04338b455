// Where a write lands is asked of the system itself: each path is opened for writing as the
// program's writers open it, and the file the system made is the one the path resolves to.
#include "platform/LandingPath.h"

#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fresh temporary folder holding real/inner and other, and the helpers take paths
// relative to it. A test asks LandingPath::of for the landing first, then has written open the
// same path, so that two independent answers can be compared.
class LandingPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"real/inner", "other"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(folder)));
    }
    QString at(const QString& relative) const { return QDir(root.path()).filePath(relative); }
    // The target goes into the link as it is written and is not checked: it may name nothing yet,
    // and a relative one is read from the link's own folder, not from the root.
    bool symLink(const char* target, const char* link) const {
        return ::symlink(target, QFile::encodeName(at(QLatin1String(link))).constData()) == 0;
    }
    // The file the system creates or opens for writing at the path.
    static std::optional<FileIdentity> written(const QString& path, int* error) {
        // Without O_EXCL the open follows a dangling link in last place and creates its target;
        // with it, the open would fail on the link itself.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        *error = fd < 0 ? errno : 0;
        if (fd < 0)
            return std::nullopt;
        struct stat info {};
        // Asked of the open descriptor, not of the path, so that the identity is that of the very
        // file opened and does not rest on resolving the path a second time.
        const bool known = ::fstat(fd, &info) == 0;
        ::close(fd);
        if (!known)
            return std::nullopt;
        return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
    }

    QTemporaryDir root;
};

TEST_F(LandingPathTest, LandsWhereTheSystemWrites) {
    ASSERT_TRUE(symLink("real/inner/new.txt", "dangling.txt"));
    ASSERT_TRUE(symLink("dangling.txt", "chain.txt"));
    ASSERT_TRUE(symLink("real/inner", "folder"));
    ASSERT_TRUE(symLink("../real/inner", "other/up"));
    // From other, up leads to real/inner, the two ".." climb to real and then to the root, and the
    // file lands at other/climbed.txt.
    ASSERT_TRUE(symLink("up/../../other/climbed.txt", "other/climb.txt"));
    const char* const cases[] = {
        "real/plain.txt",
        "dangling.txt",
        "chain.txt",
        "folder/through.txt",
        "folder/../after.txt", // the ".." leaves the folder the link leads to, not the link's
        "other/up/../inner/twice.txt",
        "other/climb.txt",
        "./real//inner/./dots.txt",
    };
    for (const char* relative : cases) {
        SCOPED_TRACE(relative);
        const QString path = at(QLatin1String(relative));
        // Resolved before the file is opened, so the landing must be found while most of these
        // files are still missing. chain.txt is the exception: the dangling.txt case has already
        // made its target.
        const std::optional<QString> landing = LandingPath::of(path);
        ASSERT_TRUE(landing.has_value());
        int error = 0;
        const std::optional<FileIdentity> made = written(path, &error);
        ASSERT_TRUE(made.has_value()) << strerror(error);
        EXPECT_EQ(FileIdentity::of(*landing), made) << landing->toStdString();
        // canonicalFilePath is empty for a missing file, so this holds only after the write above.
        EXPECT_EQ(QFileInfo(*landing).canonicalFilePath(), *landing) << "free of links";
    }
}

TEST_F(LandingPathTest, AMissingRestIsKeptAsWrittenAndARelativePathStartsHere) {
    ASSERT_TRUE(symLink("real/missing/new.txt", "deep.txt"));
    // The temporary folder may itself be reached through a link, so the expected paths start from
    // its resolved form.
    const QString real = QFileInfo(root.path()).canonicalFilePath();
    EXPECT_EQ(LandingPath::of(at(QStringLiteral("deep.txt"))),
              real + QStringLiteral("/real/missing/new.txt"));
    EXPECT_EQ(LandingPath::of(at(QStringLiteral("no/such/folder/x.txt"))),
              real + QStringLiteral("/no/such/folder/x.txt"));
    // The working directory belongs to the whole process, so it is put back before the result is
    // compared. From other, "../deep.txt" is the link in the root, which leads to
    // real/missing/new.txt.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(at(QStringLiteral("other"))));
    const std::optional<QString> relative = LandingPath::of(QStringLiteral("../deep.txt"));
    ASSERT_TRUE(QDir::setCurrent(previous));
    EXPECT_EQ(relative, real + QStringLiteral("/real/missing/new.txt"));
    EXPECT_EQ(LandingPath::of(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(LandingPath::of(QString()), std::nullopt);
}

// The system gives up on such a path; so does the resolution, at once.
TEST_F(LandingPathTest, LinksWithoutEndLeadNowhere) {
    ASSERT_TRUE(symLink("loop b", "loop a"));
    ASSERT_TRUE(symLink("loop a", "loop b"));
    ASSERT_TRUE(symLink("self", "self"));
    ASSERT_TRUE(symLink("../loop a", "real/up into loop"));
    // The loop is met as the last part of a path, as a folder in the middle of one, and through a
    // link from another folder.
    for (const char* relative : {"loop a", "self", "loop a/x.txt", "real/up into loop"}) {
        SCOPED_TRACE(relative);
        const QString path = at(QLatin1String(relative));
        EXPECT_EQ(LandingPath::of(path), std::nullopt);
        int error = 0;
        EXPECT_FALSE(written(path, &error).has_value());
        EXPECT_EQ(error, ELOOP);
    }
}

// The system follows as many links in one path as it allows and not one more: the resolution
// stops where it does.
TEST_F(LandingPathTest, FollowsAChainAsLongAsTheSystemDoes) {
    // Linux's limit (MAXSYMLINKS).
    constexpr int kSystemMost = 40;
    // Link 1 leads to the file and each later link to the one before it, so opening link 40
    // follows 40 links and link 41 one too many.
    QByteArray previous = "other/end.txt";
    for (int i = 1; i <= kSystemMost + 1; ++i) {
        const QByteArray link = "link " + QByteArray::number(i);
        ASSERT_TRUE(symLink(previous.constData(), link.constData()));
        previous = link;
    }
    const QString longest = at(QStringLiteral("link %1").arg(kSystemMost));
    const std::optional<QString> landing = LandingPath::of(longest);
    int error = 0;
    const std::optional<FileIdentity> made = written(longest, &error);
    ASSERT_TRUE(made.has_value()) << strerror(error);
    ASSERT_TRUE(landing.has_value());
    EXPECT_EQ(*landing, QFileInfo(at(QStringLiteral("other/end.txt"))).canonicalFilePath());
    EXPECT_EQ(FileIdentity::of(*landing), made);

    const QString tooLong = at(QStringLiteral("link %1").arg(kSystemMost + 1));
    EXPECT_EQ(LandingPath::of(tooLong), std::nullopt);
    EXPECT_FALSE(written(tooLong, &error).has_value());
    EXPECT_EQ(error, ELOOP);
}

} // namespace
