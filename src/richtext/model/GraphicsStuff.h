#pragma once

#include <QtGlobal>

#include <optional>

class QColor;
class QImage;
class QPainter;

namespace GraphicsStuff {
// A run's drop shadow. Shadows are kept and saved with the text but never drawn: there
// is none to give.
std::optional<QImage> GetPictureShadow(const QImage& source, quint32 color, double blur, float opacity);
// Frames a w × h rectangle with a pen `pen` pixels thick, inside its outermost pixels (a
// frame never reaches the pixel past w or h, as QPainter::drawRect does). Nothing for an
// empty rectangle.
void outline(QPainter& g, qint64 x, qint64 y, qint64 w, qint64 h, const QColor& color, qint64 pen = 1);
} // namespace GraphicsStuff
