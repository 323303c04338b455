#include "platform/paint/TextMeasurer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace {

std::atomic<unsigned long long> gGeneration{0};

// Making a QFontMetricsF resolves the font through the font database every time, and
// layout asks for the same few fonts thousands of times a second. Each thread keeps its
// own metrics, so report builders on a worker never share one with the main thread.
// The key is the font itself, which hashes and compares its whole description: two fonts
// that differ in any property never share metrics.
void clearMainThreadCache();

// A font's raw glyphs, and the advances of its first 256 characters looked up once: a
// guess over ordinary text then costs an addition per character.
struct RawFont {
    QRawFont raw;
    std::array<double, 256> latin;
    bool latinLooked = false;
    bool latinKnown = false;

    // The advances of characters 0 to 255, as the glyph lookup gives them one by one;
    // null when the font has none to give.
    const double* latinAdvances() {
        if (!latinLooked) {
            latinLooked = true;
            QChar characters[256];
            for (int c = 0; c < 256; ++c)
                characters[c] = QChar(char16_t(c));
            quint32 glyphs[256];
            QPointF advances[256];
            int glyphCount = 256;
            latinKnown = raw.glyphIndexesForChars(characters, 256, glyphs, &glyphCount) && glyphCount == 256 &&
                         raw.advancesForGlyphIndexes(glyphs, advances, 256);
            for (int c = 0; latinKnown && c < 256; ++c)
                latin[size_t(c)] = advances[c].x();
        }
        return latinKnown ? latin.data() : nullptr;
    }
};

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
            mRaw.clear();
            mWidths.clear();
            mWidthCharacters = 0;
            mGeneration = now;
            mLast = {};
        }
        auto found = mMetrics.constFind(font);
        if (found == mMetrics.constEnd()) {
            found = mMetrics.insert(font, QFontMetricsF(font));
            mLast = {};
        }
        return *found;
    }

    // The font's own glyphs and advances, for guesses that need no shaping.
    RawFont& rawOf(const QFont& font) {
        of(font);
        auto found = mRaw.find(font);
        if (found == mRaw.end()) {
            if (mRaw.size() >= kMaxFonts)
                mRaw.clear();
            found = mRaw.insert(font, RawFont{QRawFont::fromFont(font), {}, false, false});
        }
        return *found;
    }

    // A text's width, shaped once. Laying a document out again at the same width (a zoom,
    // printing, every drawing of a report item) measures the very same lines: shaping them
    // is nearly all of the work, which the widths kept here save. Only line-sized texts
    // are kept, and only so many characters in all.
    double widthOf(const QFont& font, const QString& text) {
        // The last font's tables are found again without hashing the font: breaking a
        // line measures the same run's texts one after another.
        if (!mLast.metrics || mLast.generation != gGeneration.load(std::memory_order_acquire) ||
            !(*mLast.font == font)) {
            const QFontMetricsF& found = of(font);
            QHash<QString, double>& kept = mWidths[font];
            mLast = {font, &found, &kept, mGeneration};
        }
        const QFontMetricsF& fontMetrics = *mLast.metrics;
        if (text.size() > kMaxKeptText)
            return fontMetrics.horizontalAdvance(text);
        QHash<QString, double>& widths = *mLast.widths;
        if (const auto found = widths.constFind(text); found != widths.constEnd())
            return *found;
        const double width = fontMetrics.horizontalAdvance(text);
        // A text the caller made over its own buffer (QString::fromRawData) would keep
        // pointing into that buffer as a key: the key gets characters of its own.
        QString key(text.constData(), text.size());
        if (mWidthCharacters + text.size() > kMaxKeptCharacters) {
            // The metrics stay where they are; the last font's widths go with the others.
            mWidths.clear();
            mWidthCharacters = 0;
            QHash<QString, double>& fresh = mWidths[font];
            fresh.insert(std::move(key), width);
            mLast.widths = &fresh;
        } else {
            widths.insert(std::move(key), width);
        }
        mWidthCharacters += text.size();
        return width;
    }

    void clear() {
        mMetrics.clear();
        mRaw.clear();
        mWidths.clear();
        mWidthCharacters = 0;
        mLast = {};
    }

private:
    static constexpr qsizetype kMaxFonts = 256;
    static constexpr qsizetype kMaxKeptText = 512;
    // About 12 MB at most with the tables' own cost.
    static constexpr qsizetype kMaxKeptCharacters = qsizetype(2) << 20;
    QHash<QFont, QFontMetricsF> mMetrics;
    QHash<QFont, RawFont> mRaw;
    QHash<QFont, QHash<QString, double>> mWidths;
    qsizetype mWidthCharacters = 0;
    unsigned long long mGeneration = 0;
    // Into the tables above; forgotten whenever they are cleared or grow.
    struct Last {
        std::optional<QFont> font;
        const QFontMetricsF* metrics = nullptr;
        QHash<QString, double>* widths = nullptr;
        unsigned long long generation = 0;
    } mLast;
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
        return threadCache().widthOf(font, text);
    }

    qsizetype charactersWithin(const QFont& font, QStringView text, double width) const override {
        RawFont& rawFont = threadCache().rawOf(font);
        const QRawFont& raw = rawFont.raw;
        if (!raw.isValid())
            return -1;
        double x = 0.0;
        qsizetype done = 0;
        if (const double* latin = rawFont.latinAdvances()) {
            for (; done < text.size() && text[done].unicode() < 256; ++done) {
                x += latin[text[done].unicode()];
                if (x > width)
                    return done;
            }
        }
        // In slices, so that a long text is looked at only about as far as the width.
        constexpr int kSlice = 64;
        quint32 glyphs[kSlice];
        QPointF advances[kSlice];
        while (done < text.size()) {
            int count = int(std::min<qsizetype>(kSlice, text.size() - done));
            // A slice never ends between the halves of a pair, which make one glyph.
            if (done + count < text.size() && text[done + count - 1].isHighSurrogate() && count > 1)
                --count;
            int glyphCount = kSlice;
            if (!raw.glyphIndexesForChars(text.data() + done, count, glyphs, &glyphCount))
                return -1;
            if (!raw.advancesForGlyphIndexes(glyphs, advances, glyphCount))
                return -1;
            if (glyphCount != count) {
                // Pairs in the slice: characters and glyphs no longer match one for one.
                for (int g = 0; g < glyphCount; ++g)
                    x += advances[g].x();
                if (x > width)
                    return done;
                done += count;
                continue;
            }
            for (int g = 0; g < glyphCount; ++g) {
                x += advances[g].x();
                if (x > width)
                    return done + g;
            }
            done += count;
        }
        return done;
    }
};

const FontMetricsMeasurer gPlatformMeasurer;
std::atomic<const TextMeasurer*> gInstalled{nullptr};

} // namespace

qsizetype TextMeasurer::charactersWithin(const QFont&, QStringView, double) const {
    return -1;
}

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
