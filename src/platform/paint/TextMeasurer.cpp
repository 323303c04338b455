#include "platform/paint/TextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <atomic>

namespace {
class FontMetricsMeasurer final : public TextMeasurer {
public:
    double width(const QFont& font, const QString& text) const override {
        return QFontMetricsF(font).horizontalAdvance(text);
    }
};

const FontMetricsMeasurer gPlatformMeasurer;
std::atomic<const TextMeasurer*> gInstalled{nullptr};
std::atomic<unsigned long long> gGeneration{0};
} // namespace

double TextMeasurer::ascent(const QFont& font) const {
    return QFontMetricsF(font).ascent();
}

double TextMeasurer::descent(const QFont& font) const {
    return QFontMetricsF(font).descent();
}

double TextMeasurer::lineSpacing(const QFont& font) const {
    return QFontMetricsF(font).lineSpacing();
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
