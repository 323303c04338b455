#include "platform/LandingPath.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system follows in one path before it gives up.
constexpr int kMostLinks = 40;

QByteArrayList componentsOf(const QByteArray& path) {
    QByteArrayList parts;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    }
    return parts;
}

std::optional<QByteArray> linkTarget(const QByteArray& link, qint64 size) {
    QByteArray target(qMax<qint64>(size, 64) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return std::nullopt;
        if (length < target.size()) {
            target.truncate(length);
            return target;
        }
        // The link changed and grew since lstat: read it again with more room.
        target.resize(target.size() * 2);
    }
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray() : path.left(slash);
}

} // namespace

namespace LandingPath {

std::optional<QString> of(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    // Not cleaned: "link/.." leaves the folder the link leads to, which no text rule can know.
    const QString absolute =
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QByteArrayList pending = componentsOf(QFile::encodeName(absolute));
    // Free of links while `existing` holds; empty stands for the root.
    QByteArray landed;
    bool existing = true;
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        if (part == "..") {
            landed = parentOf(landed);
            continue;
        }
        const QByteArray next = landed + '/' + part;
        struct stat info {};
        if (!existing || ::lstat(next.constData(), &info) != 0) {
            // From here on nothing exists, so no link can lead elsewhere.
            existing = false;
            landed = next;
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            landed = next;
            continue;
        }
        if (++links > kMostLinks)
            return std::nullopt;
        const std::optional<QByteArray> target = linkTarget(next, qint64(info.st_size));
        if (!target) {
            existing = false;
            landed = next;
            continue;
        }
        pending = componentsOf(*target) + pending;
        if (target->startsWith('/'))
            landed.clear();
    }
    return landed.isEmpty() ? QStringLiteral("/") : QFile::decodeName(landed);
}

} // namespace LandingPath
