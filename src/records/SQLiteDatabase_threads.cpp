// Each thread's own connections to the files whose first connection another thread opened.

#include "records/SQLiteDatabase.h"

#include <QThreadStorage>

#include <algorithm>
#include <vector>

namespace {

// The connections this thread opened for other threads' connections. Held in Qt's thread
// storage, so they close when the thread ends, whether it is a std::thread or a QThread: Qt
// clears it before QThread::wait returns, which a plain thread_local does not promise. A
// record set still holding a connection keeps it open until it goes.
class ThreadConnections {
public:
    std::shared_ptr<SQLiteDatabase> For(const std::shared_ptr<SQLiteDatabase>& home) {
        Prune();
        const SQLiteDatabase::Mode mode =
            mReadOnlyScopes > 0 ? SQLiteDatabase::Mode::ReadOnly : home->OpenMode();
        for (const Entry& entry : mEntries)
            if (entry.home.lock() == home && entry.own->OpenMode() == mode)
                return entry.own;
        auto own = SQLiteDatabase::Open(home->Path(), mode, home->BusyTimeout());
        mEntries.push_back(Entry{home, own, mReadOnlyScopes > 0});
        return own;
    }

    void EnterReadOnly() { ++mReadOnlyScopes; }
    bool ReadOnly() const { return mReadOnlyScopes > 0; }
    // The scope's connections go with the last scope, except one that a record set or an
    // open transaction level still holds: that one closes when its holder lets go.
    void LeaveReadOnly() {
        if (--mReadOnlyScopes > 0)
            return;
        std::erase_if(mEntries, [](const Entry& entry) {
            return entry.scoped && entry.own.use_count() == 1 && entry.own->TransactionLevel() == 0;
        });
    }

private:
    struct Entry {
        std::weak_ptr<SQLiteDatabase> home;
        std::shared_ptr<SQLiteDatabase> own;
        bool scoped = false;
    };

    // A data file opened again gets a new first connection; the connections made for the
    // old one go, unless the thread still has a level open on one.
    void Prune() {
        std::erase_if(mEntries, [](const Entry& entry) {
            return entry.home.expired() && entry.own->TransactionLevel() == 0;
        });
    }

    std::vector<Entry> mEntries;
    int mReadOnlyScopes = 0;
};

ThreadConnections& threadConnections() {
    static QThreadStorage<ThreadConnections*> storage;
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    return *storage.localData();
}

} // namespace

std::shared_ptr<SQLiteDatabase>
SQLiteDatabase::ForCurrentThread(const std::shared_ptr<SQLiteDatabase>& home) {
    if (!home || home->OwnedByCurrentThread())
        return home;
    return threadConnections().For(home);
}

SQLiteDatabase::ReadOnlyThreadScope::ReadOnlyThreadScope() {
    threadConnections().EnterReadOnly();
}

bool SQLiteDatabase::ReadOnlyThreadScope::Active() {
    return threadConnections().ReadOnly();
}

SQLiteDatabase::ReadOnlyThreadScope::~ReadOnlyThreadScope() {
    threadConnections().LeaveReadOnly();
}
