// The highlights and decoration lines every item draws.
#include "richtext/model/RXObject.h"

#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/IRichTextControl.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Used while the control lacks the focus, in place of the system highlight.
constexpr quint32 kSelectionWithoutFocus = 0xDADADA;
// Items with a background colour show their selection this much darker.
constexpr int kBackgroundDarkening = 50;

// Cuts towards zero, so -2.5 becomes -2 where rounding down would give -3.
qint64 trunc64(double value) {
    return static_cast<qint64>(std::trunc(value));
}

// Works on each channel apart and drops the top byte: 0xDADADA becomes 0xA8A8A8. The subtraction
// is done in signed int and stopped at 0, since a negative channel would spill into its neighbours
// once shifted.
quint32 darkened(quint32 color) {
    const auto channel = [color](int shift) {
        return quint32(std::max(0, int((color >> shift) & 0xFF) - kBackgroundDarkening)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

quint32 systemValue(const QColor& color) {
    return SystemColors::toSystemValue(color) & 0xFFFFFF;
}

} // namespace

quint32 RXObject::highlightColor() const {
    const quint32 c =
        control().getFocusState() ? systemValue(SystemColors::highlight()) : kSelectionWithoutFocus;
    return useBackgroundColor() ? darkened(c) : c;
}

quint32 RXObject::getObjectColor() const {
    return highlightColor();
}

double RXObject::getObjectScale(bool printing, double scale) const {
    // On screen the caller's scale is ignored in favour of the control's.
    return printing ? scale : control().getDisplayScale();
}

void RXObject::saveSelectDimensions(qint64 x, qint64 y, qint64 width, qint64 height) {
    // Writes without comparing, so an item keeps a block of its own once it has been painted as
    // selected.
    Rare& r = rareForWrite();
    r.selectX = x;
    r.selectY = y;
    r.selectWidth = width;
    r.selectHeight = height;
}

// Gives the rectangle of the last selected painting, or zeros if none was saved. It is not cleared
// when the selection moves away.
void RXObject::getSelectionDimensions(qint64& x, qint64& y, qint64& width, qint64& height) const {
    const Rare& r = rare();
    x = r.selectX;
    y = r.selectY;
    width = r.selectWidth;
    height = r.selectHeight;
}

void RXObject::drawObjectBackground(QPainter* g, qint64 x, qint64 right, double top, double height,
                                    bool printing, double scale) {
    checked(g, "graphics");
    if (!useBackgroundColor())
        return;
    qint64 w = trunc64(getWidth(getObjectScale(printing, scale), 0));
    // Clips to the text area: an item at 100 that is 80 wide, with the right edge at 150, is
    // filled for 50.
    if (right < x + w)
        w = right - x;
    // An item without width still shows a sliver of its background.
    if (w == 0)
        w = 5;
    const QColor color = SystemColors::fromSystemValue(getBackgroundColor());
    g->setPen(color);
    g->fillRect(QRectF(x, trunc64(top), w, trunc64(height)), color);
}

void RXObject::drawSelectedBackground(QPainter* g, qint64 x, qint64 right, double top, double height,
                                      bool printing) {
    checked(g, "graphics");
    // Must come before getSelection(), which answers (-1, -1) for an item the selection misses.
    if (printing || !isSelected())
        return;
    qint64 first = 0;
    qint64 last = 0;
    getSelection(first, last);
    const double ds = control().getDisplayScale();
    // The highlight starts after the unselected characters: with first at 4, the width of
    // characters 1 to 3 is added to x.
    const qint64 xs = trunc64(x + getWidth(1, first - 1, ds, 0));
    qint64 w = 5;
    // An empty selection keeps the fixed width of 5 set above.
    if (!rare().emptySelect) {
        // A fully selected item is measured whole, because kinds that do not override
        // PartialWidth() would answer 0 for a range.
        w = (first == 1 && last == getLength()) ? trunc64(getWidth(ds, 0))
                                                : trunc64(getWidth(first, last, ds, 0));
        w += 1;
        if (xs + w > right)
            w = right - xs;
    }
    const QColor color = SystemColors::fromSystemValue(highlightColor());
    g->setPen(color);
    saveSelectDimensions(xs, trunc64(top), w, trunc64(height));
    // Fetched only after the save, which may have allocated the block; an earlier reference could
    // still point at the shared defaults.
    const Rare& r = rare();
    g->fillRect(QRectF(r.selectX, r.selectY, r.selectWidth, r.selectHeight), color);
}

void RXObject::drawDecorationLine(QPainter& g, qint64 x, qint64 y, qint64 width, qint64 penHeight,
                                  const QColor& color) {
    // A line of pen height h from (x, y) to (x + width, y) covers both end columns and the
    // h rows from y down.
    if (penHeight <= 0 || width < 0)
        return;
    // The extra column takes in the end point: x 10 and width 20 fill columns 10 to 30.
    g.fillRect(QRectF(x, y, width + 1, penHeight), color);
}

// The line takes the painter's current pen colour, so the text's pen must be set before the call.
// In print both thickness and distance follow the scale: at 4 the line is 3 high and starts 8
// below the baseline.
void RXObject::drawUnderline(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale) {
    checked(g, "graphics");
    if (getLength() == 0 || mDecorationsLeftOut || !underline || width < 1)
        return;
    const qint64 pen = printing ? trunc64(0.75 * scale) : 1;
    const qint64 lineY = printing ? trunc64(y + 2 * scale) : y + 1;
    drawDecorationLine(*g, x, lineY, width, pen, g->pen().color());
}

void RXObject::drawStrikethrough(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale) {
    checked(g, "graphics");
    if (getLength() == 0 || mDecorationsLeftOut || !strikeThrough)
        return;
    const qint64 pen = printing ? trunc64(scale) : 1;
    // A third of the ascent above the baseline: with y at 100 and an ascent of 15, the line starts
    // at 95.
    const qint64 lineY = trunc64(y - getAscent(scale) / 3);
    drawDecorationLine(*g, x, lineY, width, pen, g->pen().color());
}

// Unlike the underline, this uses the item's own markColor and not the pen. Printed at scale 4, it
// is 8 high and starts 4 below the baseline.
void RXObject::drawMark(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale) {
    checked(g, "graphics");
    if (getLength() == 0 || mDecorationsLeftOut || !marked)
        return;
    const qint64 pen = printing ? trunc64(2 * scale) : 2;
    const qint64 lineY = printing ? trunc64(y + 1 * scale) : y + 1;
    drawDecorationLine(*g, x, lineY, width, pen, SystemColors::fromSystemValue(markColor));
}

void RXObject::drawHyperLink(QPainter* g, qint64 width, qint64 x, qint64 y, bool printing, double scale) {
    checked(g, "graphics");
    const Rare& r = rare();
    // mDecorationsLeftOut is not consulted, so a link keeps its line in a drawing made without
    // decorations.
    if (getLength() == 0 || r.HyperLink.isEmpty() || r.noHyperlinkUlNormal || width < 1)
        return;
    quint32 color = getHyperLinkColor(0) & 0xFFFFFF;
    if (r.colorOpacity > 0) {
        // Turns the percentage into an alpha byte: 50 gives 127, so 0x0000FF becomes 0x7F0000FF.
        // The clamp keeps values over 100 within the byte.
        const quint32 alpha = quint32(std::clamp<qint64>(trunc64(r.colorOpacity / 100 * 255), 0, 255));
        color |= alpha << 24;
    }
    const qint64 pen = printing ? trunc64(0.75 * scale) : 1;
    // The same offset and thickness as drawUnderline(), so on an item that has both, the two lines
    // cover the same rows.
    const qint64 lineY = printing ? trunc64(y + 2 * scale) : y + 1;
    drawDecorationLine(*g, x, lineY, width, pen, SystemColors::fromSystemValue(color));
}
