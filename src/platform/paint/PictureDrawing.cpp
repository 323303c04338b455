/*
 * Stretches one picture into a rectangle of another with a short-lived painter; an area partly
 * outside the target is still drawn, clipped.
 */
#include "platform/paint/PictureDrawing.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace PictureDrawing {

void drawStretched(QImage& target, const QRect& area, const QImage& source) {
    if (source.isNull() || area.intersected(target.rect()).isEmpty())
        return;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(area), source);
}

} // namespace PictureDrawing
