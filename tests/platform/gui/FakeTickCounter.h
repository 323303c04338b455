#pragma once

#include "platform/gui/TickCounter.h"

// A tick counter that advances by one tick on every reading, so a polling wait ends at once
// and a test can count how many readings it took. Installed for the fixture's lifetime.
class FakeTickCounter final : public TickCounter {
public:
    FakeTickCounter() { TickCounter::install(this); }
    ~FakeTickCounter() override { TickCounter::install(nullptr); }
    FakeTickCounter(const FakeTickCounter&) = delete;
    FakeTickCounter& operator=(const FakeTickCounter&) = delete;

    qint64 ticks() const override { return ++mNow; }
    qint64 readings() const { return mNow; }

private:
    mutable qint64 mNow = 0;
};
