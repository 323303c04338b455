#include "platform/DataPaths.h"
#include "platform/FileDescriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString envPath(const char* name) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString() : QString::fromLocal8Bit(v);
}

// When set, every place of the program's own lies under it (tests, side-by-side installs).
QString fulgaraHome() {
    return envPath("FULGARA_DATA_HOME");
}

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

// Tightens the plain files directly in the open folder. True when none stays open.
bool makeFilesPrivate(int folderFd) {
    // fdopendir takes the descriptor over; a copy keeps `folderFd` usable for the caller.
    const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    bool allPrivate = true;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        constexpr mode_t kTooMuch = kGroupAndOthers | S_IXUSR | S_ISUID | S_ISGID | S_ISVTX;
        if ((info.st_mode & kTooMuch) == 0)
            continue;
        // The folder is private by now, so nobody else can swap the entry for a link between
        // the look and the change.
        if (::fchmodat(folderFd, entry->d_name, info.st_mode & (S_IRUSR | S_IWUSR), 0) != 0)
            allPrivate = false;
    }
    ::closedir(dir);
    return allPrivate;
}
} // namespace

QString DataPaths::dataHome() {
    QString base = fulgaraHome();
    if (base.isEmpty())
        base = envPath("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base);
}

QString DataPaths::makerFolder() {
    return dataHome() + QStringLiteral("/ombrel7");
}

QString DataPaths::dataFolder() {
    return makerFolder() + QStringLiteral("/fulgara simulator");
}

QString DataPaths::errorLogFolder() {
    QString base = fulgaraHome();
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir::cleanPath(base) + QStringLiteral("/Fulgara Simulator");
}

QString DataPaths::configFolder() {
    QString base = fulgaraHome();
    if (!base.isEmpty())
        return QDir::cleanPath(base) + QStringLiteral("/config/ombrel7");
    base = envPath("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/ombrel7");
}

QString DataPaths::runtimeFolder() {
    const QString rt = envPath("XDG_RUNTIME_DIR");
    if (!rt.isEmpty() && fulgaraHome().isEmpty() && QFileInfo(rt).isDir())
        return QDir::cleanPath(rt);
    return dataFolder();
}

QString DataPaths::resourcesFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources");
}

bool DataPaths::ensurePrivateFolder(const QString& path) {
    QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false; // a file is in the way
    // Create level by level so that every folder made here is private.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    QString p = clean;
    while (!p.isEmpty() && !QFileInfo(p).exists()) {
        missing.prepend(p);
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            break;
        p = parent;
    }
    for (const QString& dir : missing) {
        if (QDir().mkdir(dir)) {
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            continue;
        }
        // Another thread or process may have made this level a moment ago: go on with the
        // levels below it.
        if (!QFileInfo(dir).isDir())
            return false;
    }
    return QFileInfo(clean).isDir();
}

bool DataPaths::makeFilePrivate(const QString& path) {
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool DataPaths::makeFolderPrivate(const QString& path) {
    const FileDescriptor folder(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return false;
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & (kGroupAndOthers | S_ISUID | S_ISGID | S_ISVTX)) != 0 &&
        ::fchmod(folder.get(), info.st_mode & S_IRWXU) != 0)
        return false;
    return makeFilesPrivate(folder.get());
}

bool DataPaths::noRoomLeft(const QString& path) {
    // The write-ahead log's index alone takes 32 KiB as the data file opens; the lock, the
    // preferences and the first log rows want blocks of their own. Below this a start cannot go on.
    constexpr qint64 kRoomToStart = 1024 * 1024;
    QFileInfo place(path);
    while (!place.exists() && !place.isRoot() && !place.absolutePath().isEmpty() &&
           place.absoluteFilePath() != place.absolutePath())
        place = QFileInfo(place.absolutePath());
    const QStorageInfo disk(place.absoluteFilePath());
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kRoomToStart;
}
