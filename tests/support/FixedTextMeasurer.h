#pragma once

#include "platform/paint/TextMeasurer.h"

#include <QFont>
#include <QString>
#include <QStringView>

// Fixed metrics, proportional to the font's size in points: every character (a surrogate
// pair is one) advances `advance` × size, except combining marks, which take no room; the
// line metrics are fractions of the size. With the defaults a 10-point font gives
// characters 5 wide and lines 10 high.
class FixedTextMeasurer final : public TextMeasurer {
public:
    struct Metrics {
        double advance = 0.5;
        double ascent = 0.8;
        double descent = 0.2;
        double lineSpacing = 1.0;
    };

    FixedTextMeasurer() = default;
    explicit FixedTextMeasurer(Metrics metrics) : mMetrics(metrics) {}

    double width(const QFont& font, const QString& text) const override {
        int characters = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            if (!QChar::isMark(c))
                ++characters;
        }
        return characters * mMetrics.advance * size(font);
    }
    // Exactly the characters whose advances fit, as `width` adds them up.
    qsizetype charactersWithin(const QFont& font, QStringView text, double width) const override {
        double x = 0.0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (pair)
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            if (!QChar::isMark(c))
                x += mMetrics.advance * size(font);
            if (x > width)
                return i;
            if (pair)
                ++i;
        }
        return text.size();
    }
    double ascent(const QFont& font) const override { return mMetrics.ascent * size(font); }
    double descent(const QFont& font) const override { return mMetrics.descent * size(font); }
    double lineSpacing(const QFont& font) const override { return mMetrics.lineSpacing * size(font); }

    static double size(const QFont& font) {
        return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    }

private:
    Metrics mMetrics;
};

// Installs a measurer for the life of the object, then puts the platform's back.
class InstalledTextMeasurer {
public:
    explicit InstalledTextMeasurer(const TextMeasurer& measurer) { TextMeasurer::install(&measurer); }
    ~InstalledTextMeasurer() { TextMeasurer::install(nullptr); }
    InstalledTextMeasurer(const InstalledTextMeasurer&) = delete;
    InstalledTextMeasurer& operator=(const InstalledTextMeasurer&) = delete;
};
