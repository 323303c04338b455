#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A named lock that marks the one running instance of the program. The lock file lives in
// the per-user runtime folder, so the name is private to the user's login; a machine-wide
// lock lives in the system's temporary folder instead. The file records its holder; a lock
// whose holder has died (even killed, leaving the file behind) is taken over by the next start.
class SingleInstanceLock {
public:
    enum class Scope { User, Machine };
    enum class Result {
        Acquired,    // this object holds the lock
        HeldByOther, // another live process holds it
        NoFolder,    // the lock's folder is missing and cannot be made
        NotWritable  // the lock file cannot be made or written there (a folder or file system
                     // this user may not write, a full disk, a lock file this user may not open)
    };

    explicit SingleInstanceLock(const QString& name, Scope scope = Scope::User);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Tries once, without waiting.
    Result tryLock();
    // Gives the lock up when this object holds it; otherwise does nothing.
    void unlock();
    bool isLocked() const;
    // Full path of the lock file.
    QString filePath() const { return mPath; }

private:
    QString mPath;
    std::unique_ptr<QLockFile> mLock;
};
