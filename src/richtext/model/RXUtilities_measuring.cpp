#include "richtext/model/RXUtilities.h"

#include "core/RuntimeException.h"
#include "platform/paint/TextMeasurer.h"
#include "richtext/model/RXStyleRun.h"

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

// Text measuring. Sizes are pixel sizes: one point at scale 1 is one pixel, and painting
// sets the same font, so a run draws as wide as it measured.
namespace RXUtilities {

namespace {

// Larger pixel sizes are not set on a font: no page holds such text, and the font engine
// must not be asked for it.
constexpr double kMaxPixelSize = 100000.0;

// The font last made on this thread: breaking a line measures the same run several times
// over, and making a font costs about as much as measuring a line of fixed metrics.
struct LastFont {
    QString family;
    int pixels = 0;
    bool bold = false;
    bool italic = false;
    std::optional<QFont> font;
};

// What each thread keeps of `T` for itself. Fonts must go before the application object
// that owns their engines: the main thread's go as it ends, a worker's when the worker ends.
template <typename T> T& perThread() {
    thread_local T value;
    thread_local bool registered = false;
    if (!registered) {
        registered = true;
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            qAddPostRoutine([] { perThread<T>() = T(); });
    }
    return value;
}

// The font a run or a plain text is set in at `pixelSize`; none below one pixel, which
// measures 0.
std::optional<QFont> fontFor(const QString& family, double pixelSize, bool bold, bool italic) {
    const double rounded = std::round(std::min(pixelSize, kMaxPixelSize));
    if (!(rounded >= 1.0))
        return std::nullopt;
    const int pixels = static_cast<int>(rounded);
    LastFont& last = perThread<LastFont>();
    if (last.font && last.pixels == pixels && last.bold == bold && last.italic == italic && last.family == family)
        return last.font;
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    last = {family, pixels, bold, italic, font};
    return font;
}

std::optional<QFont> runFont(const RXStyleRun* run, double pixelSize) {
    return fontFor(run->font(), pixelSize, run->bold, run->italic);
}

} // namespace

qint64 getStringAscent(const RXStyleRun* run, double scale) {
    checked(run, "style run");
    requireInitialized();
    const auto font = runFont(run, static_cast<double>(run->fontSize()));
    if (!font)
        return 0;
    return static_cast<qint64>(std::trunc(TextMeasurer::instance().ascent(*font) * scale));
}

double getStringHeight(const RXStyleRun* run, double scale) {
    checked(run, "style run");
    requireInitialized();
    const auto font = runFont(run, static_cast<double>(run->fontSize()));
    if (!font)
        return 0.0;
    return TextMeasurer::instance().lineSpacing(*font) * scale;
}

double getStringWidth(const RXStyleRun* run, qint64 startPos, qint64 endPos, double scale) {
    checked(run, "style run");
    requireInitialized();
    const auto font = runFont(run, static_cast<double>(run->fontSize()) * scale);
    if (!font)
        return 0.0;
    return std::floor(TextMeasurer::instance().width(*font, shownText(run->getText(startPos, endPos))));
}

qint64 getStringAscent(const QString& fontName, double size, double scale) {
    requireInitialized();
    const auto font = fontFor(fontName, size * scale, false, false);
    if (!font)
        return 0;
    return static_cast<qint64>(std::trunc(TextMeasurer::instance().ascent(*font)));
}

qint64 getStringHeight(const QString& fontName, double size, double scale) {
    requireInitialized();
    const auto font = fontFor(fontName, size, false, false);
    if (!font)
        return 0;
    return static_cast<qint64>(std::trunc(TextMeasurer::instance().lineSpacing(*font) * scale));
}

double getStringWidth(const QString& fontName, double size, double scale, const QString& text) {
    requireInitialized();
    const auto font = fontFor(fontName, size * scale, false, false);
    if (!font)
        return 0.0;
    return TextMeasurer::instance().width(*font, text);
}

namespace {

// The width of the run's characters `start` to `last` at scale 1, as the run remembers it.
double widthTo(RXStyleRun& run, qint64 start, qint64 last) {
    return run.getWidth(start, last, 1.0, 0);
}

// Characters measured at first when the estimate below needs a stretch wider than the
// line.
constexpr qint64 kSeekStretch = 1024;

// The line's end sought from an estimate over a stretch of up to 1,024 characters (more
// while that is no wider than the line), then a walk to where the width is reached: for
// a start before the run's first character, whose widths are measured from it.
qint64 estimatedRunEnd(RXStyleRun& run, qint64 start, qint64 width) {
    const qint64 length = run.getLength();
    const double w = static_cast<double>(width);
    qint64 end = length;
    double total = 0.0;
    for (qint64 span = kSeekStretch;; span *= 2) {
        end = length - start > span ? start + span : length;
        total = widthTo(run, start, end);
        if (end == length || total > w)
            break;
    }
    // Text of no width fits whatever the width: the line takes the rest of the run.
    if (total <= 0)
        return std::max(length, start);
    qint64 i = static_cast<qint64>(std::trunc(start + std::round(w / total * double(end - start))));
    i = std::clamp<qint64>(i, start - 1, length + 1);
    const double c = widthTo(run, start, i);
    qint64 candidate = i;
    if (w > c) {
        candidate = length + 1;
        for (++i; i <= length; ++i) {
            if (widthTo(run, start, i) >= w) {
                candidate = i - 1;
                break;
            }
        }
    } else if (w < c) {
        candidate = start - 1;
        for (--i; i >= start; --i) {
            if (widthTo(run, start, i) <= w) {
                candidate = i;
                break;
            }
        }
    }
    return candidate;
}

// The width per character of the last line found, for the next line of the same run. The
// run is known by its address alone, never used: a stale hint costs a probe, nothing else.
struct PaceHint {
    quintptr run = 0;
    double perCharacter = 0.0;
};

// Probes placed by the average width of what was measured so far; past this many the
// search halves its interval instead, so text of very uneven widths stays logarithmic.
constexpr int kGuidedProbes = 8;

// A text one character longer is as wide as the text and that character's advance after
// the one before it, as the pair shaped alone gives it (its kerning and two-letter
// ligature included), but for what a pair cannot see: a ligature of three letters, or
// kerning by a longer context. In the fonts at hand that is at most a tenth of the
// font's size a character, in most nothing; a quarter of it is the margin allowed each
// character when a measured text and the pairs after it settle a line's end.
constexpr double kPairContextEm = 0.25;

// Characters whose widths add up pair by pair: Latin letters, digits, punctuation and
// blanks. Marks, surrogates, controls, the soft hyphen and other scripts are shaped with
// their neighbours in ways a pair does not show, so a line ending among them is measured.
bool addsByPairs(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x20 && u < 0x250 && !(u >= 0x7F && u < 0xA0) && u != 0xAD;
}

// The advances characters add after the ones before them, by pair, in the fonts measured
// lately: the pairs repeat from line to line, and a pair measured by itself costs nearly
// what a line does. Kept for the measurer installed when they were measured.
class PairAdvances {
public:
    double of(const QFont& font, QChar before, QChar after) {
        const unsigned long long generation = TextMeasurer::generation();
        if (generation != mGeneration || mFonts.size() > kMaxFonts) {
            mFonts.clear();
            mLast = nullptr;
            mGeneration = generation;
        }
        if (!mLast || !(mLastFont == font)) {
            mLast = &mFonts[font];
            mLastFont = font;
        }
        const quint32 key = (quint32(before.unicode()) << 16) | after.unicode();
        if (const auto found = mLast->constFind(key); found != mLast->constEnd())
            return *found;
        const TextMeasurer& measurer = TextMeasurer::instance();
        const QChar pair[2] = {before, after};
        const double advance = measurer.width(font, QString(pair, 2)) - measurer.width(font, QString(before));
        mLast->insert(key, advance);
        return advance;
    }

private:
    static constexpr qsizetype kMaxFonts = 64;
    QHash<QFont, QHash<quint32, double>> mFonts;
    QHash<quint32, double>* mLast = nullptr;
    QFont mLastFont;
    unsigned long long mGeneration = 0;
};

bool isBlank(QChar c) {
    return c == QLatin1Char(' ');
}

// Whether the line holds a blank after a character that is not one, from `start` up to
// index `through`: then a line ending in the word after it breaks at that blank (or at
// the blanks after the word before) wherever in the word the width runs out.
bool blankAfterText(const QString& text, qint64 start, qint64 through) {
    qint64 i = std::min<qint64>(through, text.size());
    while (i >= start && text[qsizetype(i - 1)].unicode() > 32)
        --i;
    // i is now a break (or before the start); a character before it must be text.
    for (qint64 k = i - 1; k >= start; --k) {
        if (text[qsizetype(k - 1)].unicode() > 32)
            return true;
    }
    return false;
}

// What the characters after a fitting index `lo` (whose text measured `f`) tell of the
// line's end. `settled`: a character by `end` cannot fit, by the pairs' advances with
// their margin. Else `end` is the index whose measuring settles it: lo + 1, or under
// `Break` the end of the word the width runs out in; -1 when the pairs cannot tell.
struct AfterFit {
    bool settled = false;
    qint64 end = -1;
};

AfterFit afterFit(const RXStyleRun& run, const QFont& font, qint64 start, qint64 lo, double f, double w,
                  SeekPrecision precision) {
    const QString& text = run.text;
    const qint64 length = std::min<qint64>(run.getLength(), text.size());
    if (lo < 1 || lo >= length)
        return {};
    // Under `Break` the search may stop anywhere in the word after lo: the paragraph
    // breaks at the blank before that word (or after the word before) whichever it is.
    // Only the word's end must be known not to fit, or else measured.
    const bool byWord = precision == SeekPrecision::Break && blankAfterText(text, start, lo + 1);
    const double margin = kPairContextEm * static_cast<double>(run.fontSize());
    // The widest the blanks and the word may be allowed; far past a line, measure.
    constexpr qint64 kLongestWord = 64;
    double least = f;
    for (qint64 i = lo + 1; i <= length && i <= lo + kLongestWord; ++i) {
        const QChar before = text[qsizetype(i - 2)];
        const QChar c = text[qsizetype(i - 1)];
        const bool wordEnd = !byWord || (!isBlank(c) && (i == length || isBlank(text[qsizetype(i)])));
        if (!addsByPairs(before) || !addsByPairs(c))
            return {false, byWord ? -1 : i};
        least += perThread<PairAdvances>().of(font, before, c) - margin;
        // Widths grow with the characters: past the width here, past it at the word's end.
        if (least >= w + 1.0)
            return {true, i};
        if (wordEnd)
            return {false, i};
    }
    return {};
}

// The last index from `start` whose width is within `w`, or under `Break` possibly an
// earlier one of the same word (see SeekPrecision). Every probe measures from the line's
// start to about the line's end, so a line costs a few times its own characters whatever
// the run's length. Widths grow with the characters: that is what a line's end relies on
// anyway.
RunFit fitRun(RXStyleRun& run, qint64 start, double w, SeekPrecision precision) {
    const qint64 length = run.getLength();
    qint64 lo = start - 1; // within the width (no characters: 0)
    double loWidth = 0.0;
    qint64 hi = length + 1; // known wider than the width when at most length
    // A first guess from the characters' own advances when the measurer has them, else
    // from the run's line before, else from the font's size: characters are about half as
    // wide as it is high. Only the number of probes depends on it.
    thread_local PaceHint hint;
    double perCharacter = hint.run == quintptr(&run) && hint.perCharacter > 0
                              ? hint.perCharacter
                              : std::max(1.0, 0.5 * static_cast<double>(run.fontSize()));
    qint64 probe = start - 1 + std::max<qint64>(1, static_cast<qint64>(w / perCharacter));
    // A rest well within the width is measured whole at once, which settles it; the guess
    // would cost more than it saves.
    constexpr double kWellWithin = 1.25;
    const auto font = double(length - start + 1) * perCharacter * kWellWithin < w
                          ? std::nullopt
                          : runFont(&run, static_cast<double>(run.fontSize()));
    if (!font)
        probe = std::max(probe, length);
    // Whether the characters' own advances placed the first probe: they put the line's
    // end within a character or so, so the second probe is the character next to it.
    bool guided = false;
    if (font && start - 1 < run.text.size()) {
        // Widths are whole pixels, rounded down: a text fits while its advance is below
        // one pixel more than the width.
        const qsizetype fitting = TextMeasurer::instance().charactersWithin(
            *font, QStringView(run.text).mid(start - 1), std::nextafter(w + 1.0, 0.0));
        if (fitting >= 0) {
            probe = std::max<qint64>(start, start - 1 + fitting);
            guided = true;
        }
    }
    // The end of the word the width runs out in, being measured under `Break`.
    qint64 wordEnd = -1;
    for (int probes = 0; lo + 1 < hi && lo < length; ++probes) {
        if (probes >= kGuidedProbes)
            probe = lo + (std::min(hi, length + 1) - lo) / 2;
        probe = std::clamp<qint64>(probe, lo + 1, std::min(hi - 1, length));
        const double f = widthTo(run, start, probe);
        if (f <= w) {
            lo = probe;
            loWidth = f;
        } else {
            hi = probe;
            // The word's end does not fit: the line breaks before that word.
            if (probe == wordEnd)
                break;
        }
        wordEnd = -1;
        if (f > 0)
            perCharacter = f / static_cast<double>(probe - start + 1);
        // The next probe is where the width should run out; right at the last fitting
        // index it is the one after it, which settles the answer.
        const qint64 expected = start - 1 + static_cast<qint64>(std::floor(w / perCharacter));
        if (guided && probes == 0)
            probe = f <= w ? lo + 1 : hi - 1;
        else if (f <= 0)
            probe = lo + 2 * (lo - start + 2);
        else
            probe = expected <= lo ? lo + 1 : expected;
        // Near a guided line end, the pairs after the fitting text usually settle it
        // without another measuring; else, where the search would try the next
        // character, the index that settles it is measured instead.
        if (guided && f <= w) {
            const AfterFit after = afterFit(run, *font, start, lo, f, w, precision);
            if (after.settled)
                break;
            if (probe == lo + 1 && after.end > lo && after.end < hi) {
                probe = after.end;
                wordEnd = after.end;
            }
        }
    }
    if (lo >= start && loWidth > 0)
        hint = {quintptr(&run), loWidth / static_cast<double>(lo - start + 1)};
    RunFit fit;
    fit.last = lo;
    fit.width = loWidth;
    fit.found = true;
    return fit;
}

// The blanks after a line's end go with it.
qint64 afterBlanks(RXStyleRun& run, qint64 candidate, qint64 start) {
    while (run.getCharacter(candidate + 1) == QLatin1String(" "))
        ++candidate;
    return std::max(candidate, start);
}

} // namespace

qint64 seekRunEnd(RXStyleRun& run, qint64 start, qint64 width, RunFit* fitOut, SeekPrecision precision) {
    if (width <= 0)
        return start;
    const qint64 length = run.getLength();
    qint64 candidate = -1;
    if (start < 1) {
        // Widths from before the first character are measured from it: only the old
        // estimate knows what to make of such a start.
        candidate = estimatedRunEnd(run, start, width);
    } else if (start > length) {
        return start;
    } else {
        const double w = static_cast<double>(width);
        const RunFit fit = fitRun(run, start, w, precision);
        if (fitOut)
            *fitOut = fit;
        if (fit.last == length && fit.width <= 0)
            return std::max(length, start);
        if (fit.last == length && fit.width < w)
            return length + 1;
        // Characters that end exactly at the width go on the line (a character of two
        // units, or one with its marks, whole): the line's end depends on its own text
        // alone, never on the text after it.
        candidate = fit.last;
    }
    return afterBlanks(run, candidate, start);
}

} // namespace RXUtilities
