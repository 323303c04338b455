#pragma once

#include "platform/paint/TextMeasurer.h"

#include <QFont>
#include <QString>

class QPaintDevice;

#include <limits>
#include <vector>

// Lays text out into lines, in points (one point of font size is one unit). Plain text is one
// run; rich text is several, each in its own font, and both break alike:
// - CR LF, CR and LF end a line; a text ending in one has an empty last line;
// - lines break at Unicode's line-break opportunities, blanks at a line's end hanging past
//   the width;
// - a word wider than the width breaks between graphemes (never inside a surrogate pair);
// - a line holds at least one grapheme, so any width ends (below 1, one grapheme a line);
// - a line is as high as its tallest run's line spacing; its baseline lies one ascent (its
//   largest) below its top;
// - the empty text has no lines and measures 0; the height is the lines' total rounded up to
//   a whole point.
// Uses only what Qt allows off the main thread, so builders measure on their worker.
namespace TextLineLayout {

// A wrap width that never breaks: lines end only at line ends.
inline constexpr double kNoWrap = std::numeric_limits<double>::infinity();

struct Run {
    QString text;
    QFont font;
};

// The part of one run that is drawn on a line.
struct Fragment {
    int run = 0;         // index into the runs
    qsizetype start = 0; // in that run's text
    qsizetype length = 0;
    double x = 0; // from the line's left end
    double width = 0;
};

struct Line {
    qsizetype start = 0;             // in the runs' texts joined
    qsizetype length = 0;            // the line's characters, hanging blanks included, line end not
    qsizetype visibleLength = 0;     // without the hanging blanks
    std::vector<Fragment> fragments; // the visible characters, run by run
    double width = 0;                // of the visible characters
    double top = 0;                  // from the top of the text
    double baseline = 0;             // from the top of the text
    double ascent = 0;
    double descent = 0;
    double height = 0; // the line spacing of its tallest run
};

struct Layout {
    std::vector<Line> lines;
    double height = 0; // rounded up to a whole point
};

// The lines of `runs` broken at `wrapWidth` (kNoWrap for none; NaN counts as 0).
Layout layout(const std::vector<Run>& runs, double wrapWidth,
              const TextMeasurer& measurer = TextMeasurer::instance());
Layout layout(const QString& text, const QFont& font, double wrapWidth,
              const TextMeasurer& measurer = TextMeasurer::instance());

// The height alone, rounded up to a whole point; keeps no lines.
double height(const std::vector<Run>& runs, double wrapWidth,
              const TextMeasurer& measurer = TextMeasurer::instance());
double height(const QString& text, const QFont& font, double wrapWidth,
              const TextMeasurer& measurer = TextMeasurer::instance());

// A font whose size in points is its size in units: resolved at 72 dots per inch. A size
// that is not a positive number becomes 1, and one above kMaxFontSize that size.
inline constexpr double kMaxFontSize = 10000;
QFont pointFont(const QString& family, double size, bool bold = false, bool italic = false,
                bool underline = false);

// The font to hand a painter on `device` so that the text drawn there is as wide, in the
// painter's units, as the measure of `font` said: a painter sets its font at the device's own
// resolution, which is 72 dots per inch only by chance.
QFont drawingFont(const QFont& font, const QPaintDevice& device);

} // namespace TextLineLayout
