#include "richtext/model/RXUtilities.h"

#include "app/core/RuntimeException.h"
#include "platform/paint/TextMeasurer.h"
#include "richtext/model/RXStyleRun.h"

#include <QFont>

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

// The font a run or a plain text is set in at `pixelSize`; none below one pixel, which
// measures 0.
std::optional<QFont> fontFor(const QString& family, double pixelSize, bool bold, bool italic) {
    const double rounded = std::round(std::min(pixelSize, kMaxPixelSize));
    if (!(rounded >= 1.0))
        return std::nullopt;
    QFont font(family);
    font.setPixelSize(static_cast<int>(rounded));
    font.setBold(bold);
    font.setItalic(italic);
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
    return std::floor(TextMeasurer::instance().width(*font, run->getText(startPos, endPos)));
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

} // namespace RXUtilities
