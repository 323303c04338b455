#pragma once

#include <QtGlobal>

// The system tick counter in sixtieths of a second, for short animations that wait by
// polling. Monotonic and separate from the program clock: a stopped fake clock in tests
// must never hang such a wait.
class TickCounter {
public:
    virtual ~TickCounter() = default;
    virtual qint64 ticks() const = 0;

    // The installed counter; a monotonic one until another is installed.
    static const TickCounter& instance();
    // Installs a counter (not owned); nullptr puts the monotonic one back.
    static void install(const TickCounter* counter);
};
