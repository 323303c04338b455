#include "platform/paint/TextMeasurer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QThread>

#include <atomic>

namespace {

std::atomic<unsigned long long> gGeneration{0};

// Making a QFontMetricsF resolves the font through the font database every time, and
// layout asks for the same few fonts thousands of times a second. Each thread keeps its
// own metrics, so report builders on a worker never share one with the main thread.
// The key is the font itself, which hashes and compares its whole description: two fonts
// that differ in any property never share metrics.
void clearMainThreadCache();

class MetricsCache {
public:
    MetricsCache() {
        // The main thread's metrics would otherwise outlive the application object and
        // its fonts; they go as it ends. A worker's go when the worker ends.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            qAddPostRoutine(clearMainThreadCache);
    }

    const QFontMetricsF& of(const QFont& font) {
        const unsigned long long now = gGeneration.load(std::memory_order_acquire);
        if (now != mGeneration || mMetrics.size() >= kMaxFonts) {
            // A new generation may come with fonts added to the database; and a program
            // that sets ever new sizes must not grow the cache without end.
            mMetrics.clear();
            mGeneration = now;
        }
        auto found = mMetrics.constFind(font);
        if (found == mMetrics.constEnd())
            found = mMetrics.insert(font, QFontMetricsF(font));
        return *found;
    }

    void clear() { mMetrics.clear(); }

private:
    static constexpr qsizetype kMaxFonts = 256;
    QHash<QFont, QFontMetricsF> mMetrics;
    unsigned long long mGeneration = 0;
};

MetricsCache& threadCache() {
    thread_local MetricsCache cache;
    return cache;
}

void clearMainThreadCache() {
    threadCache().clear();
}

const QFontMetricsF& metrics(const QFont& font) {
    return threadCache().of(font);
}

class FontMetricsMeasurer final : public TextMeasurer {
public:
    double width(const QFont& font, const QString& text) const override {
        return metrics(font).horizontalAdvance(text);
    }
};

const FontMetricsMeasurer gPlatformMeasurer;
std::atomic<const TextMeasurer*> gInstalled{nullptr};

} // namespace

double TextMeasurer::ascent(const QFont& font) const {
    return metrics(font).ascent();
}

double TextMeasurer::descent(const QFont& font) const {
    return metrics(font).descent();
}

double TextMeasurer::lineSpacing(const QFont& font) const {
    return metrics(font).lineSpacing();
}

const TextMeasurer& TextMeasurer::instance() {
    const TextMeasurer* m = gInstalled.load(std::memory_order_acquire);
    return m ? *m : gPlatformMeasurer;
}

void TextMeasurer::install(const TextMeasurer* measurer) {
    gInstalled.store(measurer, std::memory_order_release);
    gGeneration.fetch_add(1, std::memory_order_acq_rel);
}

unsigned long long TextMeasurer::generation() {
    return gGeneration.load(std::memory_order_acquire);
}
