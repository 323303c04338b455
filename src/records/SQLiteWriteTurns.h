#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// The writers of one data file within this process take turns, first come first served.
// SQLite's own busy wait polls at growing intervals, up to a tenth of a second, while a
// writer that has just committed asks again at once: a waiting thread can miss every moment
// the file is free for its whole busy timeout while two or three others keep writing. A
// connection takes its turn before it opens a write transaction and gives it back once the
// transaction has ended, so SQLite's wait is left only for other processes.
class SQLiteWriteTurns {
public:
    // The turns of the file of that name, shared by every connection of the process to it;
    // they last while one of them holds them.
    static std::shared_ptr<SQLiteWriteTurns> ForFile(const QString& fileName);

    // Waits for the caller's turn, at most `timeoutMs` (none: only a free turn is taken);
    // false when it did not come. A turn taken must be given back.
    bool Take(int timeoutMs);
    void Give();

private:
    // A caller waiting for its turn; woken alone when the turn is its own.
    struct Waiter {
        std::condition_variable turnGiven;
        bool mine = false;
    };

    std::mutex mMutex;
    // The waiting callers in the order they came: a turn given back goes to the first of
    // them, never to a newcomer.
    std::deque<Waiter*> mWaiting;
    bool mHeld = false;
};
