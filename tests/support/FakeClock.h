#pragma once

#include "platform/Clock.h"

// A clock that stands still until the test moves it. Installed for its lifetime.
class FakeClock final : public Clock {
public:
    // Starts at the given local date-time (default: 2024-06-03 12:00:00 local).
    explicit FakeClock(const QDateTime& start = {});
    ~FakeClock() override;

    QDateTime now() const override { return mNow; }
    void set(const QDateTime& moment) { mNow = moment.toUTC(); }
    void advance(double seconds) { mNow = mNow.addMSecs(static_cast<qint64>(seconds * 1000.0)); }

private:
    QDateTime mNow;
};
