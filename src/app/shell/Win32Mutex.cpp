#include "app/shell/Win32Mutex.h"

#include "platform/SingleInstanceLock.h"

#include <atomic>

namespace {
// Handles only need to be non-zero and distinct within the process.
qint64 nextHandle() {
    static std::atomic<qint64> counter{0};
    return ++counter;
}
} // namespace

Win32Mutex::Win32Mutex(const QString& name, bool global) : mName(name), mGlobal(global) {
}

Win32Mutex::~Win32Mutex() {
    Release();
    Close();
}

bool Win32Mutex::Obtain() {
    // A handle already open keeps the name taken (by this process or another), so a second
    // Obtain on the same object finds it existing and is refused, as creating an existing
    // mutex is; the earlier lock stays in force.
    if (mLock) {
        mHandle = nextHandle();
        mLastResult = SingleInstanceLock::Result::HeldByOther;
        return false;
    }
    mLock = std::make_unique<SingleInstanceLock>(mName, mGlobal ? SingleInstanceLock::Scope::Machine
                                                                : SingleInstanceLock::Scope::User);
    mLastResult = mLock->tryLock();
    switch (mLastResult) {
    case SingleInstanceLock::Result::Acquired:
        mHandle = nextHandle();
        mOwned = true;
        return true;
    case SingleInstanceLock::Result::HeldByOther:
        // Like a handle to another process's mutex: it exists, but it is not ours.
        mHandle = nextHandle();
        return false;
    case SingleInstanceLock::Result::NoFolder:
    case SingleInstanceLock::Result::NotWritable:
        break;
    }
    mLock.reset();
    mHandle = 0;
    return false;
}

void Win32Mutex::Release() {
    // The name stays taken while the handle is open, as a released but open mutex does:
    // only Close (or the end of the process) lets another start obtain it.
    mOwned = false;
}

void Win32Mutex::Close() {
    mOwned = false;
    mLock.reset();
    mHandle = 0;
}
