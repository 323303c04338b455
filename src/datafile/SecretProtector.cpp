/*
 * Seals a text with libsodium's secretbox under a key kept in its own file, and opens it again.
 * Protect makes the key file when there is none, while Unprotect only reads it, since a fresh key
 * could open nothing sealed earlier. Both run InitSodium before any other sodium work and hold the
 * key in a Key object. They share one layout, in which the nonce comes first, then the MAC and the
 * ciphertext, so a change to one needs the same change in the other.
 */
#include "datafile/SecretProtector.h"

#include "core/RuntimeException.h"
#include "platform/DataPaths.h"
#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <sodium.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gDataFile {

namespace {

const QString kKeyFileName = QStringLiteral("fulgara-simulator-secret.key");

void InitSodium() {
    static std::once_flag once;
    static int result = -1;
    // sodium_init returns 0 or, when already started, 1; only a negative result is a failure. The
    // result is static, so after a failed first call each later one throws too, without a second
    // try.
    std::call_once(once, [] { result = sodium_init(); });
    if (result < 0)
        throw RuntimeException(QStringLiteral("The cryptography library could not be started."));
}

// The key bytes, wiped when they go out of scope.
class Key {
public:
    Key() = default;
    ~Key() { sodium_memzero(mBytes.data(), mBytes.size()); }
    // No copies: the bytes stay in this one array, which the destructor wipes.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    unsigned char* data() { return mBytes.data(); }
    const unsigned char* data() const { return mBytes.data(); }
    static constexpr std::size_t size() { return crypto_secretbox_KEYBYTES; }

private:
    std::array<unsigned char, crypto_secretbox_KEYBYTES> mBytes{};
};

bool ReadAll(int fd, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // read may deliver fewer bytes than asked for, so the loop goes on from where it stopped.
        // An interrupted call is repeated; end of file (0) before the full size counts as failure.
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Reads the key file; false when it is missing, not ours, not a plain file or of another size.
bool ReadKey(const QString& path, Key& key) {
    // O_NOFOLLOW makes the open fail when the key's name is a symbolic link. The checks below use
    // the open descriptor, so they hold for the very file that is read.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_size != off_t(Key::size()))
        return false;
    // A copy or a loose umask may have opened it up; the key is ours alone.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
    return ReadAll(fd.get(), key.data(), Key::size());
}

// Makes a new key file, never replacing one: the key is written in full to a private temporary
// file (O_EXCL) and then linked under its name, which fails when another process was quicker,
// so nobody ever reads a half-written key.
bool CreateKey(const QString& path, Key& key) {
    QByteArray temporary = QFile::encodeName(path) + QByteArrayLiteral(".XXXXXX");
    // mkostemp replaces the X's in place, so `temporary` then holds the real name for link and
    // unlink. It lies in the key's folder because a hard link cannot cross file systems.
    const FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    crypto_secretbox_keygen(key.data());
    // The fsync comes before the link, so the key's name appears only once its bytes have been
    // flushed.
    const bool written = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 &&
                         WriteAll(fd.get(), key.data(), Key::size()) && ::fsync(fd.get()) == 0;
    const bool published = written && ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(temporary.constData());
    return published;
}

void LoadOrCreateKey(Key& key) {
    const QString folder = DataPaths::configFolder();
    if (!DataPaths::ensurePrivateFolder(folder))
        throw RuntimeException(QStringLiteral("The folder for the key of stored passwords cannot be made: ") +
                               folder);
    const QString path = SecretProtector::KeyFilePath();
    // The second ReadKey serves the case where another process published its key between the first
    // read and our link. It overwrites the unpublished key CreateKey left in `key`, so both
    // processes seal with the same one.
    if (ReadKey(path, key) || CreateKey(path, key) || ReadKey(path, key))
        return;
    throw RuntimeException(QStringLiteral("The key of stored passwords cannot be read or made: ") + path);
}

} // namespace

QString SecretProtector::KeyFilePath() {
    return DataPaths::configFolder() + QLatin1Char('/') + kKeyFileName;
}

bool SecretProtector::IsProtected(const QString& columnText) {
    return columnText.startsWith(QLatin1String(kMarker));
}

QString SecretProtector::Protect(const QString& secret) {
    // Leaves before the key is touched, so an empty secret makes no key file.
    if (secret.isEmpty())
        return QString();
    InitSodium();
    Key key;
    LoadOrCreateKey(key);
    QByteArray plain = secret.toUtf8();
    // Room for nonce (24 bytes), MAC (16) and ciphertext, which is as long as the plain text: a
    // 10-byte secret gives 50 bytes, or 68 Base64 characters.
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under one key, so each call draws a new one; sealing the same secret
    // twice therefore gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          std::size_t(plain.size()), nonce, key.data());
    sodium_memzero(plain.data(), std::size_t(plain.size()));
    return QLatin1String(kMarker) + QString::fromLatin1(sealed.toBase64());
}

namespace {
std::atomic<qint64> gOpenCount{0};
} // namespace

qint64 SecretProtector::OpenCount() {
    return gOpenCount.load();
}

std::optional<QString> SecretProtector::Unprotect(const QString& columnText) {
    if (!IsProtected(columnText))
        return std::nullopt;
    // Counted ahead of the checks, so damaged texts and a missing key count too; a text without
    // the marker does not.
    gOpenCount.fetch_add(1);
    InitSodium();
    // sizeof counts the marker's closing NUL, hence the -1: 9 - 1 skips its 8 characters.
    const auto decoded = QByteArray::fromBase64Encoding(
        columnText.mid(qsizetype(sizeof(kMarker) - 1)).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& sealed = *decoded;
    constexpr qsizetype kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the size of `plain` below from going negative; exactly 40 bytes is a sealed empty text
    // and passes.
    if (sealed.size() < kOverhead)
        return std::nullopt;
    Key key;
    if (!ReadKey(KeyFilePath(), key))
        return std::nullopt;
    QByteArray plain(sealed.size() - kOverhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The MAC is checked first, so another key or a single changed byte ends here.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            std::size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce, key.data()) != 0)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode returns a lazy proxy; the QString type makes it run here. With auto it would run only
    // after `plain` is wiped, and hasError would be asked too early.
    QString secret = utf8.decode(plain);
    sodium_memzero(plain.data(), std::size_t(plain.size()));
    if (utf8.hasError())
        return std::nullopt;
    return secret;
}

} // namespace gDataFile
