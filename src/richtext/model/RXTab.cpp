/*
 * Measures and paints a tab as room whose width depends on where it starts. Ascent and height come
 * from the control's default font, while the width is the distance left to the stop. Both
 * tabPosition and lineOffset must be set before painting, because the two paint handlers measure
 * the tab again from them and then cut the result at the right edge.
 */
#include "richtext/model/RXTab.h"

#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXUtilities.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace {

// Pixel size of the dot at scale 1.
constexpr double kInvisibleDotSize = 24.0;

qint64 truncTab64(double value) {
    return static_cast<qint64>(std::trunc(value));
}

} // namespace

RXTab::RXTab(IRichTextControl* parent, bool newId) : RXObject(parent, newId) {
    reset();
}

QString RXTab::getText(bool) const {
    return QStringLiteral("\t");
}

double RXTab::Ascent(double scale) {
    const IRichTextControl& c = control();
    return double(RXUtilities::getStringAscent(c.DefaultFont(), double(c.DefaultFontSize()), scale));
}

double RXTab::Height(double scale) {
    const IRichTextControl& c = control();
    return double(RXUtilities::getStringHeight(c.DefaultFont(), double(c.DefaultFontSize()), scale));
}

// Rounding up keeps the following text from starting short of the stop. A stop at 1.5 inches,
// resolution 96 and scale 2 lies at 288; from x = 100.4 that leaves 187.6, so the width is 188.
double RXTab::Width(double scale, double x) {
    const double resolution = checked(doc, "document")->getResolution();
    return std::ceil(resolution * tabPosition * scale - x);
}

// A tab is a single character, so a part of it is as wide as the whole and the range is ignored.
double RXTab::PartialWidth(qint64, qint64, double scale, double x) {
    return Width(scale, x);
}

void RXTab::PaintBackground(QPainter& g, qint64 x, qint64, qint64, qint64 right, double top, double lineHeight,
                            bool printing, double scale) {
    const double s = getObjectScale(printing, scale);
    quint32 color = 0;
    qint64 w = 0;
    // The selection colour takes precedence over the tab's own background, but a printed page
    // shows only the latter.
    if (!printing && isSelected()) {
        w = truncTab64(getWidth(s, lineOffset));
        color = getObjectColor();
        // The width is saved before it is cut at the right edge below.
        saveSelectDimensions(x, truncTab64(top), w, truncTab64(lineHeight));
    } else if (useBackgroundColor()) {
        w = truncTab64(getWidth(s, lineOffset));
        color = getBackgroundColor();
    } else {
        return;
    }
    // With x = 90, a width of 40 and right = 120, 30 pixels are filled. A tab starting at or
    // beyond the edge gets 0 or less and is not filled.
    if (right < x + w)
        w = right - x;
    const QColor qcolor = SystemColors::fromSystemValue(color);
    g.setPen(qcolor);
    if (w > 0)
        g.fillRect(QRectF(double(x), double(truncTab64(top)), double(w), double(truncTab64(lineHeight))),
                   qcolor);
}

void RXTab::PaintForeground(QPainter& g, qint64 x, qint64 y, qint64, qint64 right, double, double, bool printing,
                            double scale) {
    qint64 w = truncTab64(getWidth(getObjectScale(printing, scale), lineOffset));
    if (x + w > right)
        w = right - x;
    drawUnderline(&g, w, x, y, printing, scale);
    drawMark(&g, w, x, y, printing, scale);
    drawStrikethrough(&g, w, x, y, printing, scale);
    if (control().ShowInvisibles() && !printing) {
        // At scale 0.02 the size is 0.48, which rounds to 0; QFont accepts only pixel sizes above
        // 0, so no dot is drawn.
        const double pixelSize = std::round(kInvisibleDotSize * scale);
        if (pixelSize < 1.0)
            return;
        g.setPen(SystemColors::fromSystemValue(control().InvisiblesColor()));
        QFont f(QStringLiteral("Arial"));
        // The limit applies before the conversion, since a double beyond the range of int has no
        // defined result.
        f.setPixelSize(int(std::min(pixelSize, 100000.0)));
        f.setUnderline(false);
        f.setBold(false);
        f.setItalic(false);
        g.setFont(f);
        g.drawText(QPointF(double(x), double(y)), QStringLiteral("."));
    }
}
