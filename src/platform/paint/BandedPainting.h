#pragma once

#include <QtGlobal>

#include <functional>

class QBrush;
class QImage;
class QPainter;
class QPointF;
class QRect;
class QRectF;

// Drawing that always ends on the calling thread. Qt's raster painting hands a blend of 96
// spans or more (a picture stretched, smoothed or with transparency, a see-through colour)
// to its global thread pool and waits for it; a pool thread that cannot be started (the
// address space used up) is waited for without end. Drawn a band of rows at a time, each
// blend stays small enough for Qt to do it itself, and the pixels are those of one draw.
// Painters that do not rasterise in this process (PDF, printers) draw once.
namespace BandedPainting {

// Runs `draw` once per band of device rows that `area` (in the painter's coordinates) covers,
// with the painter clipped to that band as well as to its own clip; once when the area is a
// band or less. The bands are as tall as keeps a picture, a rectangle or a shape whose edges
// are not antialiased below Qt's threshold in each piece of the clip, with an antialiased
// edge on either side; an antialiased curve or text can still pass it.
void inBands(QPainter& g, const QRectF& area, const std::function<void()>& draw);

// QPainter::drawImage, in bands unless Qt copies the picture row by row itself: the
// painter's hints (smoothing) and transform apply.
void drawImage(QPainter& g, const QRectF& target, const QImage& source);
void drawImage(QPainter& g, const QPointF& at, const QImage& source);

// Whether Qt fills with `brush` itself however many rows it covers: one opaque colour, put
// over or in place of what lies below.
bool fillsItself(const QPainter& g, const QBrush& brush);

// QPainter::fillRect, in bands when Qt would not fill it itself.
void fillRect(QPainter& g, const QRectF& area, const QBrush& brush);

// Draws `source` into `area` of `target`, stretched smoothly when the sizes differ.
void drawStretched(QImage& target, const QRect& area, const QImage& source);

} // namespace BandedPainting
