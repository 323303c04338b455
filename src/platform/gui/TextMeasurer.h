#pragma once

class QFont;
class QString;

// Text widths go through the installed measurer, so that layout code can be tested with
// fixed metrics instead of whatever fonts the machine has.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width in pixels of `text` set in `font` on one line.
    virtual double width(const QFont& font, const QString& text) const = 0;

    // The installed measurer; the font metrics of the platform until another is installed.
    static const TextMeasurer& instance();
    // Installs a measurer (not owned); nullptr puts the platform's back.
    static void install(const TextMeasurer* measurer);
};
