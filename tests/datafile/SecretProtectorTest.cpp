/*
 * Checks sealing and opening of secrets against a real key file, each test in its own temporary
 * data home. Sealing makes the key in the config folder on first use and takes the same one
 * afterwards; opening gives no value when the key, the marker or the text does not fit. The key
 * file is the state that calls share, so the order of sealing, opening and removing the key
 * decides what a test proves.
 */
#include "datafile/SecretProtector.h"

#include "core/RuntimeException.h"

#include "platform/DataPaths.h"
#include "support/TempDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <sys/stat.h>

using gDataFile::SecretProtector;

namespace {

// The result of stat is not looked at: info starts zeroed, so a path that cannot be examined gives
// mode 0, which matches neither 0600 nor 0700.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

TEST(SecretProtectorTest, SealedTextsOpenAgainAndHideTheSecret) {
    TempDataHome home;
    const QString secrets[] = {QStringLiteral("s3cr'et"), QStringLiteral("x"),
                               QStringLiteral("päss wörd ✓ 😀"), QString(500, QLatin1Char('z'))};
    for (const QString& secret : secrets) {
        const QString sealed = SecretProtector::Protect(secret);
        EXPECT_TRUE(SecretProtector::IsProtected(sealed));
        // A one-letter secret may turn up in any Base64 text by chance.
        if (secret.size() > 3) {
            EXPECT_FALSE(sealed.contains(secret));
        }
        EXPECT_NE(SecretProtector::Protect(secret), sealed) << "a fresh nonce each time";
        EXPECT_EQ(SecretProtector::Unprotect(sealed), secret);
    }
    EXPECT_EQ(SecretProtector::Protect(QString()), QString());
    EXPECT_FALSE(SecretProtector::IsProtected(QStringLiteral("legacy")));
    EXPECT_EQ(SecretProtector::Unprotect(QStringLiteral("legacy")), std::nullopt);
}

TEST(SecretProtectorTest, TheKeyIsAPrivateFileInAPrivateConfigFolder) {
    TempDataHome home;
    SecretProtector::Protect(QStringLiteral("pw"));
    const QString key = SecretProtector::KeyFilePath();
    EXPECT_TRUE(key.startsWith(DataPaths::configFolder()));
    EXPECT_FALSE(key.startsWith(DataPaths::dataFolder()));
    EXPECT_EQ(QFileInfo(key).size(), 32);
    EXPECT_EQ(ModeOf(key), mode_t(0600));
    EXPECT_EQ(ModeOf(DataPaths::configFolder()), mode_t(0700));
    // Hidden is in the filter so that a leftover dotfile would be counted too.
    EXPECT_EQ(QDir(DataPaths::configFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left behind";
    // A second use takes the same key: earlier sealed texts still open.
    const QString sealed = SecretProtector::Protect(QStringLiteral("pw"));
    QFile file(key);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    SecretProtector::Protect(QStringLiteral("other"));
    // The first readAll left the position at the end, so without the seek the second would return
    // nothing. This handle shows a rewrite in place; a key file swapped for a new one would show
    // in the Unprotect below instead.
    file.seek(0);
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(SecretProtector::Unprotect(sealed), QStringLiteral("pw"));
}

TEST(SecretProtectorTest, FirstUsesAtOnceAllSealWithTheOneKeyThatIsKept) {
    TempDataHome home;
    constexpr int kUsers = 8;
    // Sized before the threads start: each thread writes its own element and no growth moves the
    // elements, so no lock is needed.
    std::vector<QString> sealed(kUsers);
    std::vector<std::thread> users;
    for (int i = 0; i < kUsers; ++i)
        users.emplace_back([&sealed, i] {
            // A throw must fail the test, not end the program.
            try {
                sealed[i] = SecretProtector::Protect(QStringLiteral("pw%1").arg(i));
            } catch (const RuntimeException& error) {
                // The message does not open to this user's secret, so the comparison after the
                // joins fails for this index.
                sealed[i] = error.Message();
            }
        });
    for (std::thread& user : users)
        user.join();
    for (int i = 0; i < kUsers; ++i)
        EXPECT_EQ(SecretProtector::Unprotect(sealed[i]), QStringLiteral("pw%1").arg(i));
}

TEST(SecretProtectorTest, ALostOrForeignKeyOrADamagedTextOpensNothing) {
    TempDataHome home;
    const QString sealed = SecretProtector::Protect(QStringLiteral("pw"));
    QString damaged = sealed;
    // An 'A' becomes 'B' and any other character becomes 'A', so the text is sure to differ from
    // the sealed one.
    damaged[damaged.size() - 3] =
        damaged[damaged.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(SecretProtector::Unprotect(damaged), std::nullopt);
    EXPECT_EQ(
        SecretProtector::Unprotect(QLatin1String(SecretProtector::kMarker) + QStringLiteral("!!notbase64")),
        std::nullopt);
    // Four valid Base64 letters, thus three bytes: decoding succeeds and the refusal has to come
    // from a later check.
    EXPECT_EQ(SecretProtector::Unprotect(QLatin1String(SecretProtector::kMarker) + QStringLiteral("QUJD")),
              std::nullopt);

    ASSERT_TRUE(QFile::remove(SecretProtector::KeyFilePath()));
    EXPECT_EQ(SecretProtector::Unprotect(sealed), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(SecretProtector::KeyFilePath())) << "reading never makes a key";
    SecretProtector::Protect(QStringLiteral("new")); // a new key
    EXPECT_EQ(SecretProtector::Unprotect(sealed), std::nullopt);
}

TEST(SecretProtectorTest, AKeyFileOfAnotherSizeIsRefusedAndNotReplaced) {
    TempDataHome home;
    ASSERT_TRUE(DataPaths::ensurePrivateFolder(DataPaths::configFolder()));
    QFile file(SecretProtector::KeyFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();
    EXPECT_THROW(SecretProtector::Protect(QStringLiteral("pw")), RuntimeException);
    try {
        SecretProtector::Protect(QStringLiteral("pw-not-in-message"));
    } catch (const RuntimeException& error) {
        EXPECT_FALSE(error.Message().contains(QStringLiteral("pw-not-in-message")));
    }
    // Still the five bytes of "short", where a key made by Protect has 32.
    EXPECT_EQ(QFileInfo(SecretProtector::KeyFilePath()).size(), 5);
}

} // namespace
