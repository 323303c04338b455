#include "platform/SingleInstanceLock.h"

#include "platform/DataPaths.h"
#include "platform/FileDescriptor.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool hasReadableHolder(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application);
}

QString lockFolder(SingleInstanceLock::Scope scope) {
    return scope == SingleInstanceLock::Scope::Machine ? QDir::tempPath() : DataPaths::runtimeFolder();
}

// Whether a live process holds the lock file: every holder keeps the file's kernel lock for as
// long as it runs, and a file a dead one left has none. A lock file of this user's own that it
// may not open is one this start could not take over whoever made it; another user's counts
// as that user's running instance, and a file gone meanwhile as a holder that has just ended.
bool heldByLiveProcess(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const FileDescriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        struct stat info {};
        return errno != EACCES || ::stat(name.constData(), &info) != 0 || info.st_uid != ::geteuid();
    }
    // Shared, so that it meets a holder's exclusive lock and nothing else. On no holder it is
    // dropped again with the descriptor.
    return ::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}
} // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name, Scope scope)
    : mPath(lockFolder(scope) + QLatin1Char('/') + name + QStringLiteral(".lock")) {
}

SingleInstanceLock::~SingleInstanceLock() {
    unlock();
}

SingleInstanceLock::Result SingleInstanceLock::tryLock() {
    if (isLocked())
        return Result::Acquired;
    // Without a per-login runtime folder the lock lives in the data folder, which the first
    // start has to make; a later start finds it and creates nothing.
    if (!DataPaths::ensurePrivateFolder(QFileInfo(mPath).path()))
        return Result::NoFolder;
    auto lock = std::make_unique<QLockFile>(mPath);
    // Only a dead holder makes a lock stale; a running instance keeps it however long it runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError && !hasReadableHolder(*lock)) {
        // A file without a holder's record was left by a start that died between making it
        // and writing it (or lost its content to a power cut); the stale-holder test cannot
        // judge it, and keeping it would refuse every later start. Removing it succeeds only
        // when no live process holds the file's kernel lock.
        lock->removeStaleLockFile();
        lock->tryLock(0);
    }
    if (lock->isLocked()) {
        mLock = std::move(lock);
        return Result::Acquired;
    }
    // A file left by a dead holder that could not be taken over stands for a folder or a file
    // this user cannot write, not for a running instance.
    if (lock->error() == QLockFile::LockFailedError && heldByLiveProcess(mPath))
        return Result::HeldByOther;
    return Result::NotWritable;
}

void SingleInstanceLock::unlock() {
    if (mLock)
        mLock->unlock();
    mLock.reset();
}

bool SingleInstanceLock::isLocked() const {
    return mLock && mLock->isLocked();
}
