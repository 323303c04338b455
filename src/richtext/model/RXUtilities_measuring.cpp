#include "richtext/model/RXUtilities.h"

#include "core/RuntimeException.h"
#include "platform/paint/TextMeasurer.h"
#include "richtext/model/RXStyleRun.h"

#include <QCoreApplication>
#include <QFont>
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

void forgetMainThreadFont();

LastFont& lastFont() {
    thread_local LastFont last;
    thread_local bool registered = false;
    if (!registered) {
        registered = true;
        // Fonts must go before the application object that owns their engines; a
        // worker's goes when the worker ends.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            qAddPostRoutine(forgetMainThreadFont);
    }
    return last;
}

void forgetMainThreadFont() {
    lastFont() = LastFont();
}

// The font a run or a plain text is set in at `pixelSize`; none below one pixel, which
// measures 0.
std::optional<QFont> fontFor(const QString& family, double pixelSize, bool bold, bool italic) {
    const double rounded = std::round(std::min(pixelSize, kMaxPixelSize));
    if (!(rounded >= 1.0))
        return std::nullopt;
    const int pixels = static_cast<int>(rounded);
    LastFont& last = lastFont();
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

// The last index from `start` whose width is within `w`. Every probe measures from the
// line's start to about the line's end, so a line costs a few times its own characters
// whatever the run's length. Widths grow with the characters: that is what a line's end
// relies on anyway.
RunFit fitRun(RXStyleRun& run, qint64 start, double w) {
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
        }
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

qint64 seekRunEnd(RXStyleRun& run, qint64 start, qint64 width, RunFit* fitOut) {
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
        const RunFit fit = fitRun(run, start, w);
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
