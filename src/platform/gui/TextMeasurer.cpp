/*
 * Gives callers the installed text measurer, or one built on Qt's font metrics while none is set.
 */
#include "platform/gui/TextMeasurer.h"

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
} // namespace

const TextMeasurer& TextMeasurer::instance() {
    const TextMeasurer* m = gInstalled.load(std::memory_order_acquire);
    return m ? *m : gPlatformMeasurer;
}

// Only the pointer is kept, so the measurer must outlive its use; release pairs with the acquire
// in instance().
void TextMeasurer::install(const TextMeasurer* measurer) {
    gInstalled.store(measurer, std::memory_order_release);
}
