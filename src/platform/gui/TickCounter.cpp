/*
 * Serves ticks from a timer started by the first instance() call, unless another counter is
 * installed.
 */
#include "platform/gui/TickCounter.h"

#include <QElapsedTimer>

#include <atomic>

namespace {
class MonotonicTickCounter final : public TickCounter {
public:
    MonotonicTickCounter() { mTimer.start(); }
    // Multiplies before dividing to keep fractions of a second: 50 ms gives 3000 / 1000 = 3 ticks,
    // not 0.
    qint64 ticks() const override { return mTimer.elapsed() * 60 / 1000; }

private:
    QElapsedTimer mTimer;
};

std::atomic<const TickCounter*> gInstalledCounter{nullptr};
} // namespace

const TickCounter& TickCounter::instance() {
    static const MonotonicTickCounter monotonic;
    const TickCounter* c = gInstalledCounter.load(std::memory_order_acquire);
    return c ? *c : monotonic;
}

void TickCounter::install(const TickCounter* counter) {
    gInstalledCounter.store(counter, std::memory_order_release);
}
