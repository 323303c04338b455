#include "platform/paint/TextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <atomic>

namespace {

std::atomic<unsigned long long> gGeneration{0};

// Making a QFontMetricsF resolves the font through the font database every time, and
// layout asks for the same few fonts thousands of times a second. Each thread keeps its
// own metrics, so report builders on a worker never share one with the main thread.
// The key is the font itself, which hashes and compares its whole description: two fonts
// that differ in any property never share metrics.
class MetricsCache {
public:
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

private:
    static constexpr qsizetype kMaxFonts = 256;
    QHash<QFont, QFontMetricsF> mMetrics;
    unsigned long long mGeneration = 0;
};

const QFontMetricsF& metrics(const QFont& font) {
    thread_local MetricsCache cache;
    return cache.of(font);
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
