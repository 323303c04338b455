/*
 * Sets a test's starting time, kept in UTC, and registers the object with Clock until destruction.
 */
#include "support/FakeClock.h"

FakeClock::FakeClock(const QDateTime& start) {
    mNow = start.isValid() ? start.toUTC()
                           : QDateTime(QDate(2024, 6, 3), QTime(12, 0, 0), Qt::LocalTime).toUTC();
    Clock::install(this);
}

FakeClock::~FakeClock() {
    Clock::install(nullptr);
}
