/*
 * Frames rectangles with four filled bands and answers each request for a shadow with no image.
 */
#include "richtext/model/GraphicsStuff.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace GraphicsStuff {
std::optional<QImage> GetPictureShadow(const QImage&, quint32, double, float) {
    return std::nullopt;
}

void outline(QPainter& g, qint64 x, qint64 y, qint64 w, qint64 h, const QColor& color, qint64 pen) {
    if (w <= 0 || h <= 0)
        return;
    // A pen below 1 counts as 1, and a pen thicker than the box is cut to it: pen 5 on a box 3
    // wide gives side bands 3 wide, so no band leaves the rectangle.
    const double across = double(std::clamp<qint64>(pen, 1, w));
    const double down = double(std::clamp<qint64>(pen, 1, h));
    g.fillRect(QRectF(double(x), double(y), double(w), down), color);
    g.fillRect(QRectF(double(x), double(y + h) - down, double(w), down), color);
    g.fillRect(QRectF(double(x), double(y), across, double(h)), color);
    g.fillRect(QRectF(double(x + w) - across, double(y), across, double(h)), color);
}
} // namespace GraphicsStuff
