#include "platform/paint/BandedPainting.h"

#include <QBrush>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace BandedPainting {

namespace {

// Qt blends up to 95 spans itself; a band holds 64 at most.
constexpr int kSpansABand = 64;
constexpr int kMostBandRows = 32;

bool rasterisedHere(const QPainter& g) {
    const QPaintEngine* engine = g.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster;
}

// The rows of the device that `area` touches, with a row of margin for smoothing and
// rounding; an empty rectangle when it misses the device.
QRect deviceRows(const QPainter& g, const QTransform& toDevice, const QRectF& area) {
    const QPaintDevice* device = g.device();
    if (!device)
        return {};
    const QRectF mapped = toDevice.mapRect(area.normalized());
    if (!std::isfinite(mapped.top()) || !std::isfinite(mapped.bottom()))
        return {};
    const QRectF margined = mapped.adjusted(-1.0, -1.0, 1.0, 1.0);
    const QRectF within = margined & QRectF(0.0, 0.0, double(device->width()), double(device->height()));
    return within.toAlignedRect();
}

// The rectangles that clip the painter: the window system's (a widget's region to repaint)
// and its own. Each can cut a row into one more span.
int clipRectangles(const QPainter& g) {
    const QPaintEngine* engine = g.paintEngine();
    int rectangles = engine ? int(engine->systemClip().rectCount()) : 0;
    if (g.hasClipping())
        rectangles += std::max(1, int(g.clipRegion().rectCount()));
    return rectangles;
}

// A picture, a rectangle or a shape not antialiased gives a row one span in each piece of
// the clip; an antialiased edge adds a span of its own on either side.
int bandRows(const QPainter& g) {
    const int spansARow = (g.testRenderHint(QPainter::Antialiasing) ? 3 : 1) * std::max(1, clipRectangles(g));
    const int rows = std::clamp(kSpansABand / spansARow, 1, kMostBandRows);
    // On a device of a high pixel ratio each logical row is several rows of pixels.
    const double ratio = g.device() ? g.device()->devicePixelRatio() : 1.0;
    return std::max(1, int(double(rows) / std::max(1.0, std::ceil(ratio))));
}

bool puttingOver(const QPainter& g) {
    const QPainter::CompositionMode mode = g.compositionMode();
    return g.opacity() >= 1.0 &&
           (mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_Source);
}

// Qt copies a picture without transparency, at its size and on whole pixels, into a picture
// of 32-bit pixels row by row itself, when at most one rectangle clips it.
bool copiedItself(const QPainter& g, const QRectF& target, const QImage& source) {
    if (source.format() != QImage::Format_RGB32 || source.devicePixelRatio() != 1.0 ||
        target.size() != QSizeF(source.size()) || !puttingOver(g))
        return false;
    const QPaintEngine* engine = g.paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1.0)
        return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform toDevice = g.combinedTransform();
    const QPointF at = toDevice.map(target.topLeft());
    return toDevice.type() <= QTransform::TxTranslate && at.x() == std::round(at.x()) &&
           at.y() == std::round(at.y()) && clipRectangles(g) <= 1;
}

} // namespace

void inBands(QPainter& g, const QRectF& area, const std::function<void()>& draw) {
    if (!g.isActive() || !rasterisedHere(g)) {
        draw();
        return;
    }
    const QTransform toDevice = g.combinedTransform();
    const QRect rows = deviceRows(g, toDevice, area);
    const int band = bandRows(g);
    if (rows.height() <= band) {
        draw();
        return;
    }
    for (int top = rows.top(); top <= rows.bottom(); top += band) {
        g.save();
        // The clip is set in device pixels, so bands meet without a gap or an overlap
        // whatever the transform; the same transform is then put back as the world's.
        g.resetTransform();
        g.setClipRect(QRect(rows.left(), top, rows.width(), std::min(band, rows.bottom() - top + 1)),
                      Qt::IntersectClip);
        g.setTransform(toDevice);
        draw();
        g.restore();
    }
}

void drawImage(QPainter& g, const QRectF& target, const QImage& source) {
    if (source.isNull())
        return;
    if (copiedItself(g, target, source))
        g.drawImage(target, source);
    else
        inBands(g, target, [&] { g.drawImage(target, source); });
}

void drawImage(QPainter& g, const QPointF& at, const QImage& source) {
    if (source.isNull())
        return;
    const QRectF target(at, source.deviceIndependentSize());
    if (copiedItself(g, target, source))
        g.drawImage(at, source);
    else
        inBands(g, target, [&] { g.drawImage(at, source); });
}

bool fillsItself(const QPainter& g, const QBrush& brush) {
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255 && puttingOver(g);
}

void fillRect(QPainter& g, const QRectF& area, const QBrush& brush) {
    if (fillsItself(g, brush)) {
        g.fillRect(area, brush);
        return;
    }
    inBands(g, area, [&] { g.fillRect(area, brush); });
}

void drawStretched(QImage& target, const QRect& area, const QImage& source) {
    if (source.isNull() || area.intersected(target.rect()).isEmpty())
        return;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawImage(painter, QRectF(area), source);
}

} // namespace BandedPainting
