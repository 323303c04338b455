#pragma once

#include "platform/SingleInstanceLock.h"

#include <QString>

#include <memory>

// The named lock that marks the running instance, with the shape of the program's
// single-instance guard: construct, Obtain once, keep the object for the life of the
// process. Refused both when another process holds the name and when the lock cannot be made.
class Win32Mutex {
public:
    // `global`: one holder per machine instead of one per user login.
    Win32Mutex(const QString& name, bool global);
    ~Win32Mutex();
    Win32Mutex(const Win32Mutex&) = delete;
    Win32Mutex& operator=(const Win32Mutex&) = delete;

    // True only when this call made the lock this process's own. Handle() is not 0 afterwards
    // unless the lock could not be made at all.
    bool Obtain();
    // Gives up ownership; keeps the handle, so the name stays taken until Close.
    void Release();
    // Drops the handle; Handle() is 0 afterwards.
    void Close();
    qint64 Handle() const { return mHandle; }
    // True between a successful Obtain and Release or Close.
    bool isOwned() const { return mOwned; }
    // What the last Obtain found: why it was refused, when it was.
    SingleInstanceLock::Result LastResult() const { return mLastResult; }

    const QString& name() const { return mName; }
    bool isGlobal() const { return mGlobal; }

private:
    QString mName;
    bool mGlobal = false;
    qint64 mHandle = 0;
    bool mOwned = false;
    SingleInstanceLock::Result mLastResult = SingleInstanceLock::Result::Acquired;
    std::unique_ptr<SingleInstanceLock> mLock;
};
