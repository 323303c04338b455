/*
 * Keeps one queue of writers per file name. Take claims a free turn or waits on a condition
 * variable of its own; Give passes the held turn to the front waiter or marks it free. One mutex
 * per queue guards the flag, the queue and the waiters.
 */
#include "records/SQLiteWriteTurns.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <iterator>

std::shared_ptr<SQLiteWriteTurns> SQLiteWriteTurns::ForFile(const QString& fileName) {
    static std::mutex registryMutex;
    static QHash<QString, std::weak_ptr<SQLiteWriteTurns>> registry;
    std::lock_guard lock(registryMutex);
    std::shared_ptr<SQLiteWriteTurns> turns = registry.value(fileName).lock();
    if (!turns) {
        // Files no connection holds any more go as new ones come.
        for (auto it = registry.begin(); it != registry.end();)
            it = it.value().expired() ? registry.erase(it) : std::next(it);
        turns = std::make_shared<SQLiteWriteTurns>();
        registry.insert(fileName, turns);
    }
    return turns;
}

bool SQLiteWriteTurns::Take(int timeoutMs) {
    std::unique_lock lock(mMutex);
    if (!mHeld && mWaiting.empty()) {
        mHeld = true;
        return true;
    }
    Waiter waiter;
    mWaiting.push_back(&waiter);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    if (waiter.turnGiven.wait_until(lock, deadline, [&waiter] { return waiter.mine; }))
        return true;
    // The waiter lives on this stack, so its pointer must leave the queue before returning.
    mWaiting.erase(std::find(mWaiting.begin(), mWaiting.end(), &waiter));
    return false;
}

void SQLiteWriteTurns::Give() {
    std::lock_guard lock(mMutex);
    if (mWaiting.empty()) {
        mHeld = false;
        return;
    }
    // Handed on directly: the turn stays held, so no caller arriving meanwhile takes it.
    Waiter* next = mWaiting.front();
    mWaiting.pop_front();
    next->mine = true;
    // Notified under the lock: the waiter cannot return from Take and destroy its condition
    // variable meanwhile.
    next->turnGiven.notify_one();
}
