#include "platform/SingleInstanceLock.h"

#include "platform/DataPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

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
        return Result::Failed;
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
    return lock->error() == QLockFile::LockFailedError ? Result::HeldByOther : Result::Failed;
}

void SingleInstanceLock::unlock() {
    if (mLock)
        mLock->unlock();
    mLock.reset();
}

bool SingleInstanceLock::isLocked() const {
    return mLock && mLock->isLocked();
}
