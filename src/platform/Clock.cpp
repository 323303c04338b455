/*
 * Reads the present moment from the installed clock, or from the system clock while the pointer is
 * null, and converts moments to and from total seconds.
 */
#include "platform/Clock.h"

#include <atomic>

namespace {
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

const SystemClock gSystemClock;
std::atomic<const Clock*> gInstalledClock{nullptr};
} // namespace

const Clock& Clock::instance() {
    const Clock* c = gInstalledClock.load(std::memory_order_acquire);
    return c ? *c : gSystemClock;
}

void Clock::install(const Clock* clock) {
    // Pairs with the acquire load in instance(): a thread that sees the new pointer also sees the
    // finished clock object.
    gInstalledClock.store(clock, std::memory_order_release);
}

double Clock::totalSecondsNow() {
    return TotalSeconds::fromDateTime(instance().now());
}

double TotalSeconds::fromDateTime(const QDateTime& moment) {
    // 1970-01-01 00:00:00 UTC gives 2082844800.0; milliseconds stay as the fraction.
    return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0 + static_cast<double>(kEpochOffset);
}

QDateTime TotalSeconds::toDateTime(double totalSeconds) {
    const double msecs = (totalSeconds - static_cast<double>(kEpochOffset)) * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::LocalTime);
}
