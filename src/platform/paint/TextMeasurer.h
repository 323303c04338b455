#pragma once

#include <QtGlobal>

class QFont;
class QString;
class QStringView;

// Text widths and line metrics go through the installed measurer, so that layout code can be
// tested with fixed metrics instead of whatever fonts the machine has. Safe to use from any
// thread: Qt's fonts and font metrics may be used off the main thread.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width in pixels of `text` set in `font` on one line.
    virtual double width(const QFont& font, const QString& text) const = 0;
    // Height above and below the baseline, and the distance from one baseline to the next.
    // The platform's font metrics unless a measurer gives its own.
    virtual double ascent(const QFont& font) const;
    virtual double descent(const QFont& font) const;
    virtual double lineSpacing(const QFont& font) const;
    // About how many characters from the start of `text` fit in `width`, from each one's
    // own advance (no shaping, kerning or fallback fonts): a guess of where a line will
    // end, cheaper than measuring, never a measure. -1 when the measurer makes no guess.
    virtual qsizetype charactersWithin(const QFont& font, QStringView text, double width) const;

    // The installed measurer; the font metrics of the platform until another is installed.
    static const TextMeasurer& instance();
    // Installs a measurer (not owned); nullptr puts the platform's back.
    static void install(const TextMeasurer* measurer);
    // Changes with every install, so that results remembered for one measurer are not taken
    // for another that happens to live at the same address.
    static unsigned long long generation();
};
