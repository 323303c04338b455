// How a style run measures and paints its text.
#include "richtext/model/RXStyleRun.h"

#include "platform/paint/SystemColors.h"
#include "richtext/model/GraphicsStuff.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXUtilities.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Both are fractions of the original size's measures: the superscript shift applies to the ascent,
// the subscript shift to the descent.
constexpr double kSuperscriptShift = 0.3;
constexpr double kSubscriptShift = 0.7;

// Cuts toward zero, so -2.7 becomes -2.
qint64 truncPaint64(double value) {
    return static_cast<qint64>(std::trunc(value));
}

// The system colour of `rgb` faded by an opacity percentage (alpha 0 is opaque).
quint32 withOpacity(quint32 rgb, double colorOpacity) {
    // An opacity of 50 gives 127.5, rounded to alpha 128; values above 100 stop at 255.
    const auto alpha = quint32(std::clamp<qint64>(std::llround(colorOpacity / 100 * 255), 0, 255));
    return (rgb & 0xFFFFFF) | (alpha << 24);
}

} // namespace

// The cached widths, height and ascent belong to one scale, textCacheScale; any other value,
// however close, discards them.
void RXStyleRun::checkScale(double scale) {
    if (scale != textCacheScale) {
        reset();
        textCacheScale = scale;
    }
}

double RXStyleRun::Ascent(double scale) {
    checkScale(scale);
    // The unmeasured mark is -1, so a measured ascent of 0 still counts as cached.
    if (textAscent > -1)
        return textAscent;
    textAscent = static_cast<double>(RXUtilities::getStringAscent(this, scale));
    return textAscent;
}

double RXStyleRun::Height(double scale) {
    checkScale(scale);
    if (textHeight > -1)
        return textHeight;
    textHeight = RXUtilities::getStringHeight(this, scale);
    return textHeight;
}

double RXStyleRun::Width(double scale, double) {
    return lookupWidth(1, length, scale);
}

double RXStyleRun::PartialWidth(qint64 first, qint64 last, double scale, double) {
    return lookupWidth(first, last, scale);
}

void RXStyleRun::ScaleChanged() {
    reset();
}

double RXStyleRun::lookupWidth(qint64 first, qint64 last, double scale) {
    // First fills the upper 32 bits and last the lower, so the range 1 to 5 gives 4294967301. The
    // scale is not part of the key; checkScale and ScaleChanged empty the cache instead.
    const quint64 key = (quint64(first) << 32) + quint64(last);
    const auto found = widthCache.constFind(key);
    if (found != widthCache.constEnd())
        return found.value();
    const double width = RXUtilities::getStringWidth(this, first, last, scale);
    // Once the cache is full, further ranges are measured anew at each call.
    if (widthCache.size() < kWidthCacheLimit)
        widthCache.insert(key, width);
    return width;
}

// The helper measures the run at its current size, so the original size is put in for the call and
// then taken out. Both setFontSize calls reset the run, so its cached widths, height and ascent
// are gone afterwards. The result is not cached.
double RXStyleRun::getOriginalAscent(double scale) {
    const qint64 saved = fontSize();
    setFontSize(truncPaint64(originalFontSize));
    const double ascent = static_cast<double>(RXUtilities::getStringAscent(this, scale));
    setFontSize(saved);
    return ascent;
}

double RXStyleRun::getOriginalDescent(double scale) {
    const qint64 saved = fontSize();
    setFontSize(truncPaint64(originalFontSize));
    // The descent is what the height leaves below the ascent, cut to a whole number: 14.6 less 11
    // gives 3.
    const double descent = std::trunc(RXUtilities::getStringHeight(this, scale) -
                                      static_cast<double>(RXUtilities::getStringAscent(this, scale)));
    setFontSize(saved);
    return descent;
}

void RXStyleRun::PaintBackground(QPainter& g, qint64 x, qint64, qint64, qint64 right, double top,
                                 double lineHeight, bool printing, double scale) {
    // The selection comes second so that it covers the run's own background.
    drawObjectBackground(&g, x, right, top, lineHeight, printing, scale);
    drawSelectedBackground(&g, x, right, top, lineHeight, printing);
}

void RXStyleRun::drawMispelledIndicator(QPainter& g, qint64 x, qint64 y, bool printing, double) {
    if (!misspelled || printing || length <= 0)
        return;
    g.setPen(SystemColors::fromSystemValue(kMisspellingColor));
    // The width is taken at the display scale whatever scale was passed, and the line runs level,
    // one unit below the given baseline.
    const double d = control().getDisplayScale();
    const qint64 w = std::llround(getWidth(d, 0));
    control().drawMisspelledIndicator(g, int(x), int(y + 1), int(x + w), int(y + 1));
}

void RXStyleRun::PaintForeground(QPainter& g, qint64 x, qint64 y, qint64, qint64, double, double,
                                 bool printing, double scale) {
    // On screen the run always draws at the display scale.
    const double s = printing ? scale : control().getDisplayScale();
    // The baseline for all that follows. With y 100, an original ascent of 10 raises superscript
    // to 97, and an original descent of 4 lowers subscript to 102.
    qint64 b = y;
    if (scriptLevel > 0)
        b = truncPaint64(double(y) - getOriginalAscent(s) * kSuperscriptShift);
    else if (scriptLevel < 0)
        b = truncPaint64(double(y) + getOriginalDescent(s) * kSubscriptShift);

    const Rare& r = rare();
    // Plain runs skip measuring here; their width stays 0.
    const bool decorated = underline || marked || strikeThrough || !r.HyperLink.isEmpty() || r.hasShadow;
    const double w = decorated ? getWidth(s, 0) : 0.0;
    const qint64 wi = truncPaint64(w);
    // The mark goes below the text, so it must be drawn before it.
    drawMark(&g, wi, x, b, printing, s);
    drawMispelledIndicator(g, x, b, printing, s);

    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    // A faded link uses hyperLinkColor directly; only an unfaded one asks getHyperLinkColor.
    quint32 color = textColor;
    if (r.colorOpacity > 0)
        color = withOpacity(r.HyperLink.isEmpty() ? textColor : hyperLinkColor, r.colorOpacity);
    else if (!r.HyperLink.isEmpty())
        color = getHyperLinkColor(0);
    g.setPen(SystemColors::fromSystemValue(color));

    // The same font as measuring: the pixel size is the size at this scale.
    const double pixelSize = std::round(double(fontSize()) * s);
    // A font of 0 pixels can't be set: 12 points at scale 0.04 round to 0, and the text is left
    // out while the lines below are still drawn.
    if (pixelSize >= 1.0 && pixelSize <= 100000.0) {
        QFont f(font());
        f.setPixelSize(int(pixelSize));
        f.setBold(bold);
        f.setItalic(italic);
        g.setFont(f);
        if (r.hasShadow && w > 0) {
            // Converts degrees to radians. Since dy is subtracted, angle 90 with offset 4 moves
            // the shadow up by 4, and angle 0 moves it right.
            const double angle = 0.01745329252 * r.shadowAngle;
            const double dx = std::cos(angle) * r.shadowOffset;
            const double dy = std::sin(angle) * r.shadowOffset;
            const auto shadow = GraphicsStuff::GetPictureShadow(
                QImage(), r.shadowColor, r.shadowBlur, float((1 - r.colorOpacity / 100) * r.shadowOpacity));
            if (shadow) {
                // An image is placed by its top left corner but text by its baseline, so the
                // ascent is taken off.
                const qreal ascent = g.fontMetrics().ascent();
                g.drawImage(QPointF(truncPaint64(x + dx), truncPaint64(double(b) - ascent - dy)), *shadow);
            }
        }
        g.drawText(QPointF(double(x), double(b)), RXUtilities::shownText(text));
    }
    drawUnderline(&g, wi, x, b, printing, s);
    drawStrikethrough(&g, wi, x, b, printing, s);
    drawHyperLink(&g, wi, x, b, printing, s);
}
