/*
 * Breaks text into lines for a given width and reports where each line and each piece of a run
 * lies, or just the total height. A Breaker joins the runs' texts, splits them at line ends into
 * paragraphs, fills lines word by word and hands each finished line to a callback. layout() turns
 * those calls into Line and Fragment records, while height() only adds up line spacings, so both
 * agree on the breaks. The font helpers tie sizes to 72 dots per inch, so that measured and drawn
 * text share one unit.
 */
#include "reports/engine/text/TextLineLayout.h"

#include <QImage>
#include <QPaintDevice>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace TextLineLayout {

namespace {

// Sums of measured widths may come out a hair above a width they match exactly.
constexpr double kSlack = 1e-9;

struct Metrics {
    double ascent = 0;
    double descent = 0;
    double lineSpacing = 0;
};

// One pass over the runs: finds the lines and hands each to `sink` as (start, end of the
// visible characters, end with the hanging blanks).
class Breaker {
public:
    // Keeps references to the runs and the measurer, so both must outlive the breaker. mRunStart
    // gets one entry per run plus the total length: runs "ab" and "cde" give 0, 2, 5.
    Breaker(const std::vector<Run>& runs, double wrapWidth, const TextMeasurer& measurer)
        : mRuns(runs), mMeasurer(measurer) {
        mWrap = std::isnan(wrapWidth) ? 0.0 : wrapWidth;
        qsizetype at = 0;
        for (const Run& run : runs) {
            mRunStart.push_back(at);
            mText += run.text;
            at += run.text.size();
            mMetrics.push_back(
                {measurer.ascent(run.font), measurer.descent(run.font), measurer.lineSpacing(run.font)});
        }
        mRunStart.push_back(at);
    }

    const QString& text() const { return mText; }
    const std::vector<qsizetype>& runStarts() const { return mRunStart; }

    // Width of the joined text's [from, to), run by run.
    double width(qsizetype from, qsizetype to) const {
        double w = 0;
        for (size_t r = 0; r < mRuns.size() && from < to; ++r) {
            const qsizetype a = std::max(from, mRunStart[r]);
            const qsizetype b = std::min(to, mRunStart[r + 1]);
            if (a < b)
                w += mMeasurer.width(mRuns[r].font, mText.mid(a, b - a));
        }
        return w;
    }

    // The tallest metrics of the runs with characters in [from, to); for an empty line,
    // those of the run it sits in.
    Metrics metrics(qsizetype from, qsizetype to) const {
        Metrics m;
        bool any = false;
        for (size_t r = 0; r < mRuns.size(); ++r) {
            // An empty run never overlaps, so its font adds no height to a line that has
            // characters.
            const bool overlaps = std::max(from, mRunStart[r]) < std::min(to, mRunStart[r + 1]);
            if (!overlaps)
                continue;
            m.ascent = any ? std::max(m.ascent, mMetrics[r].ascent) : mMetrics[r].ascent;
            m.descent = any ? std::max(m.descent, mMetrics[r].descent) : mMetrics[r].descent;
            m.lineSpacing = any ? std::max(m.lineSpacing, mMetrics[r].lineSpacing) : mMetrics[r].lineSpacing;
            any = true;
        }
        if (!any && !mRuns.empty())
            m = mMetrics[runAt(from)];
        return m;
    }

    // The loop leaves only after a paragraph that reaches the end, so "a\n" gives [0, 1) and then
    // the empty [2, 2).
    template <typename Emit> void run(Emit&& sink) {
        const qsizetype n = mText.size();
        if (n == 0)
            return;
        qsizetype p = 0;
        while (true) {
            qsizetype end = p;
            while (end < n && mText[end] != u'\r' && mText[end] != u'\n')
                ++end;
            paragraph(p, end, sink);
            if (end >= n)
                break;
            // CR LF counts as one line end: in "a\r\nb" the first paragraph stops at 1 and the
            // next starts at 3.
            p = end + ((mText[end] == u'\r' && end + 1 < n && mText[end + 1] == u'\n') ? 2 : 1);
        }
    }

private:
    // An empty line after a final line end lies at the text's length, past every run, and takes
    // the last one. Needs at least one run, or size() - 1 wraps around.
    size_t runAt(qsizetype pos) const {
        for (size_t r = 0; r < mRuns.size(); ++r)
            if (pos < mRunStart[r + 1])
                return r;
        return mRuns.size() - 1;
    }

    bool fits(double w) const { return w <= mWrap + kSlack; }

    template <typename Emit> void paragraph(qsizetype from, qsizetype to, Emit& sink) {
        // With no wrap width the paragraph is one line and nothing is measured to break it. Minus
        // infinity takes the path below, as a width under 1.
        if (std::isinf(mWrap) && mWrap > 0) {
            qsizetype visEnd = to;
            while (visEnd > from && mText[visEnd - 1].isSpace())
                --visEnd;
            sink(from, visEnd, to);
            return;
        }
        // The current line: its start, the end of its visible characters and its end with
        // the hanging blanks; the width up to that end, and whether anything is on it.
        qsizetype lineStart = from;
        qsizetype visEnd = from;
        qsizetype lineEnd = from;
        double lineWidth = 0;
        bool hasContent = false;

        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, mText.constData() + from, to - from);
        qsizetype segStart = from;
        while (segStart < to) {
            const qsizetype next = finder.toNextBoundary();
            // The finder counts from the paragraph's start, hence the added `from`; -1 means no
            // further boundary and closes the last segment.
            const qsizetype segEnd = next < 0 ? to : std::min(to, from + next);
            if (segEnd <= segStart)
                continue;
            qsizetype wordEnd = segEnd;
            while (wordEnd > segStart && mText[wordEnd - 1].isSpace())
                --wordEnd;
            const double wordWidth = width(segStart, wordEnd);
            const double blankWidth = wordEnd < segEnd ? width(wordEnd, segEnd) : 0.0;

            // Only a segment with visible characters can push out the current line, and its own
            // trailing blanks are not counted. With wrap 50 and 10 per character, "aaa bbb" has 40
            // on the line after "aaa "; 40 + 30 exceeds 50, so (0, 3, 4) is emitted and the next
            // line starts at 4.
            if (hasContent && (mWrap < 1 || !fits(lineWidth + wordWidth)) && wordEnd > segStart) {
                sink(lineStart, visEnd, lineEnd);
                lineStart = visEnd = lineEnd = segStart;
                lineWidth = 0;
                hasContent = false;
            }
            // The line is empty here and lineStart equals segStart, which splitWord() relies on.
            if (!hasContent && wordEnd > segStart && (mWrap < 1 || !fits(wordWidth))) {
                lineWidth = splitWord(segStart, wordEnd, lineStart, sink);
            } else {
                lineWidth += wordWidth;
            }
            // Blanks alone stay invisible until a word follows them on the line.
            if (wordEnd > segStart)
                visEnd = wordEnd;
            // Blanks may hang past the width, but they count against the next word tested on this
            // line.
            lineWidth += blankWidth;
            lineEnd = segEnd;
            hasContent = true;
            segStart = segEnd;
        }
        sink(lineStart, visEnd, lineEnd);
    }

    // Breaks a word that does not fit an empty line between its graphemes, emitting every
    // full line; the rest stays on the current line, whose start it sets. Returns that
    // rest's width.
    template <typename Emit>
    double splitWord(qsizetype from, qsizetype to, qsizetype& lineStart, Emit& sink) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, mText.constData() + from, to - from);
        double acc = 0;
        bool any = false;
        qsizetype a = from;
        while (a < to) {
            const qsizetype next = graphemes.toNextBoundary();
            const qsizetype b = next < 0 ? to : std::min(to, from + next);
            if (b <= a)
                continue;
            const double w = width(a, b);
            // `any` lets the first grapheme through however wide it is, and after a break the
            // current one opens the new line untested. Seven graphemes of width 10 at wrap 30 emit
            // two lines of 3 and return 10.
            if (any && (mWrap < 1 || !fits(acc + w))) {
                sink(lineStart, a, a);
                lineStart = a;
                acc = 0;
            }
            acc += w;
            any = true;
            a = b;
        }
        return acc;
    }

    const std::vector<Run>& mRuns;
    const TextMeasurer& mMeasurer;
    double mWrap = 0;
    QString mText;
    std::vector<qsizetype> mRunStart;
    std::vector<Metrics> mMetrics;
};

// The slack comes off before rounding, so a sum of 24.0000000001 gives 24, while 24.2 gives 25.
double roundedUp(double total) {
    return total <= 0 ? 0.0 : std::ceil(total - kSlack);
}

const QImage& seventyTwoDpi() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // An image stores whole dots per metre: 72 / 0.0254 rounds to 2835, which converts back to
        // 72.009 and reads as 72.
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

Layout layout(const std::vector<Run>& runs, double wrapWidth, const TextMeasurer& measurer) {
    Breaker breaker(runs, wrapWidth, measurer);
    Layout result;
    double top = 0;
    const std::vector<qsizetype>& starts = breaker.runStarts();
    breaker.run([&](qsizetype start, qsizetype visEnd, qsizetype end) {
        // Measured to `end`, so a hanging blank in a taller font still raises the line, though the
        // fragments stop at visEnd.
        const Metrics m = breaker.metrics(start, end);
        Line line;
        line.start = start;
        line.length = end - start;
        line.visibleLength = visEnd - start;
        line.top = top;
        line.ascent = m.ascent;
        line.descent = m.descent;
        line.height = m.lineSpacing;
        line.baseline = top + m.ascent;
        double x = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            const qsizetype a = std::max(start, starts[r]);
            const qsizetype b = std::min(visEnd, starts[r + 1]);
            if (a >= b)
                continue;
            Fragment f;
            f.run = int(r);
            // Turns joined positions into the run's own: with runs "ab" and "cde", a line over [1,
            // 4) gives start 1, length 1 in run 0 and start 0, length 2 in run 1.
            f.start = a - starts[r];
            f.length = b - a;
            f.x = x;
            f.width = measurer.width(runs[r].font, runs[r].text.mid(f.start, f.length));
            x += f.width;
            line.fragments.push_back(f);
        }
        line.width = x;
        top += m.lineSpacing;
        result.lines.push_back(std::move(line));
    });
    result.height = roundedUp(top);
    return result;
}

Layout layout(const QString& text, const QFont& font, double wrapWidth, const TextMeasurer& measurer) {
    return layout(std::vector<Run>{Run{text, font}}, wrapWidth, measurer);
}

double height(const std::vector<Run>& runs, double wrapWidth, const TextMeasurer& measurer) {
    Breaker breaker(runs, wrapWidth, measurer);
    double total = 0;
    breaker.run(
        [&](qsizetype start, qsizetype, qsizetype end) { total += breaker.metrics(start, end).lineSpacing; });
    return roundedUp(total);
}

double height(const QString& text, const QFont& font, double wrapWidth, const TextMeasurer& measurer) {
    return height(std::vector<Run>{Run{text, font}}, wrapWidth, measurer);
}

QFont pointFont(const QString& family, double size, bool bold, bool italic, bool underline) {
    // The negated test also catches NaN, which `size <= 0` would let through.
    if (!(size > 0))
        size = 1;
    size = std::min(size, kMaxFontSize);
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return QFont(font, &seventyTwoDpi());
}

// Needs a font sized in points, because pointSizeF() is -1 for one sized in pixels. A painter
// multiplies points by dpi / 72, so the size is scaled by the inverse: 12 on a 96 dpi device
// becomes 9, which draws as 12 pixels.
QFont drawingFont(const QFont& font, const QPaintDevice& device) {
    const int dpi = device.logicalDpiY();
    QFont drawn(font);
    if (dpi > 0)
        drawn.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
    return QFont(drawn, &device);
}

} // namespace TextLineLayout
