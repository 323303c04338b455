#include "support/FileLocks.h"

#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace FileLocks {
namespace {

QByteArray readTable() {
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray table;
    char chunk[65536];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        table.append(chunk, got);
    ::close(fd);
    return table;
}

} // namespace

std::vector<std::string> held(qint64 pid, const QStringList& paths) {
    QSet<QString> inodes;
    for (const QString& path : paths) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            inodes.insert(QString::number(quint64(info.st_ino)));
    }
    const QString owner = QString::number(pid);
    // The kernel lists the table a page at a time, each page from a fresh walk of a list that
    // other processes change meanwhile: an entry can show twice or slip past one reading.
    // The kernel merges one owner's equal locks, so a lock seen in any of a few readings holds.
    std::set<std::string> locks;
    for (int reading = 0; reading < 3; ++reading) {
        // "1: POSIX  ADVISORY  READ 1234 fe:00:11256683 128 128"; a waiting request carries
        // "->" after its number and holds nothing yet.
        for (const QByteArray& line : readTable().split('\n')) {
            const QStringList fields = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.size() != 8 || fields.at(4) != owner)
                continue;
            const QString inode = fields.at(5).section(QLatin1Char(':'), 2);
            if (inodes.contains(inode))
                locks.insert(QStringList{fields.at(1), fields.at(3), inode, fields.at(6), fields.at(7)}
                                 .join(QLatin1Char(' '))
                                 .toStdString());
        }
    }
    return {locks.begin(), locks.end()};
}

QStringList withCompanions(const QString& dataFile) {
    return {dataFile, dataFile + QStringLiteral("-wal"), dataFile + QStringLiteral("-shm")};
}

} // namespace FileLocks
