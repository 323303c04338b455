// Resizing a picture with its handles, and the limits of its size.
#include "richtext/model/RXPicture.h"

#include "core/RuntimeException.h"
#include "platform/paint/PictureDrawing.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/GraphicsStuff.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Turns handle drags and requested sizes into the scaled picture that is shown in place of the
// display picture. A drag step converts the mouse to page coordinates, derives a new size, holds
// it first to the page limits and then to the picture budget, and creates a white picture of that
// size; callResize or callResized then draws the display picture into it. A size set directly is
// given at scale 1, kept as two factors and drawn at once. Both paths share the slope, height over
// width, which proportional resizing multiplies and divides by, so it must not be zero.
constexpr qint64 kResizeMinimumSide = 3;
constexpr quint32 kHandleFill = 0xCACACA;

// Truncation toward zero, held where a 64-bit integer can take it.
qint64 truncResize64(double value) {
    // Only NaN differs from itself; it gives 0, because clamp would let it through to the cast.
    if (!(value == value))
        return 0;
    // Clamped before the cast, since converting a double outside the range of the integer type is
    // undefined.
    return static_cast<qint64>(std::trunc(std::clamp(value, -1e15, 1e15)));
}

// Stretches the whole display picture over the whole scaled one, so its proportions follow the
// scaled picture. Without a scaled picture there is nothing to draw into.
void redrawScaled(const QImage& display, QImage& scaled) {
    if (scaled.isNull())
        return;
    PictureDrawing::drawStretched(scaled, scaled.rect(), display);
}

} // namespace

// Asking for the mode already set returns early, so the focus hooks run only on a real change.
void RXPicture::setResizeMode(bool on) {
    if (on == resizeMode)
        return;
    setDrawHandles(true);
    resizeMode = on;
    if (on)
        callGotFocus();
    else
        callLostFocus();
}

// Here `top` is the upper edge and `y` the lower one. For x = 0 and w = 100 the bottom middle
// square starts at 45 and the corner square at 90.
void RXPicture::drawHandlesAndBorder(QPainter& g, qint64 x, qint64 top, qint64 y, qint64 w, qint64 h) {
    if (drawHandles && isResizable()) {
        const qint64 midX = truncResize64(double(x) + double(w - kHandleSize) / 2);
        const qint64 midY = truncResize64(double(top) + double(h - kHandleSize) / 2);
        const qint64 right = x + w - kHandleSize;
        const qint64 bottom = y - kHandleSize;
        const QColor fill = SystemColors::fromSystemValue(kHandleFill);
        const QColor black = SystemColors::fromSystemValue(0x000000);
        // Two passes: all squares are filled first, then outlined, so no fill covers a neighbour's
        // outline where squares meet.
        for (const QColor& color : {fill, black}) {
            const auto square = [&](qint64 sx, qint64 sy) {
                if (color == fill)
                    g.fillRect(QRectF(double(sx), double(sy), kHandleSize, kHandleSize), color);
                else
                    GraphicsStuff::outline(g, sx, sy, kHandleSize, kHandleSize, color);
            };
            // A middle handle appears only on a side longer than two squares, 20 pixels; the
            // corner handle is always drawn.
            if (w > 2 * kHandleSize)
                square(midX, bottom);
            square(right, bottom);
            if (h > 2 * kHandleSize)
                square(right, midY);
        }
    }
    if (drawBorder)
        GraphicsStuff::outline(g, x, top, w, h, SystemColors::fromSystemValue(borderColor));
}

// Takes x and y relative to the picture's upper left corner, edges included. On a 100 × 60
// picture, x 90 to 100 with y 50 to 60 gives 8, the same x with y 25 to 35 gives 5, and x 45 to 55
// with y 50 to 60 gives 7. The corner is tested first, so it wins where handles overlap on a small
// picture.
qint64 RXPicture::isPointInHandle(qint64 x, qint64 y) const {
    if (!isResizable())
        return 0;
    const QImage& picture = getPicture();
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    const qint64 midX = truncResize64((w - kHandleSize) / 2.0);
    const qint64 midY = truncResize64((h - kHandleSize) / 2.0);
    if (w - kHandleSize <= x && x <= w) {
        if (h - kHandleSize <= y && y <= h)
            return 8;
        if (midY <= y && y <= midY + kHandleSize)
            return 5;
        return 0;
    }
    if (midX <= x && x <= midX + kHandleSize && h - kHandleSize <= y && y <= h)
        return 7;
    return 0;
}

bool RXPicture::isPointWithin(qint64 x, qint64 y) const {
    const QImage& picture = getPicture();
    return 0 <= x && x <= picture.width() && 0 <= y && y <= picture.height();
}

void RXPicture::setCursor(std::optional<Qt::CursorShape> cursor) {
    IRichTextControl& c = control();
    if (c.MouseCursor() != cursor) {
        c.setMouseCursor(cursor);
        currentCursor = cursor;
    }
}

void RXPicture::resizePictureMouseDrag(qint64 handle, qint64 left, qint64 top, qint64 x, qint64 y,
                                       bool keepProportions) {
    int page = 0;
    int pageX = 0;
    int pageY = 0;
    control().convertDisplayToPageCoordinates(int(x), int(y), page, pageX, pageY);
    x = pageX;
    y = pageY;
    const QImage& shown = getPicture();
    const qint64 w = shown.width();
    const qint64 h = shown.height();
    qint64 dW = 0;
    qint64 dH = 0;
    if (keepProportions) {
        // The side a middle handle does not move enters at its present length. At slope 1, a 100 ×
        // 100 picture dragged to 140 at the right gives (140 + 100) / 2 = 120, so a step goes
        // halfway to the mouse.
        if (handle == 5)
            findDeltas(x - left, h, dW, dH);
        else if (handle == 7)
            findDeltas(w, y - top, dW, dH);
        else
            findDeltas(x - left, y - top, dW, dH);
    } else {
        if (handle != 5 && handle != 7 && handle != 8)
            return;
        if (handle == 5 || handle == 8)
            dW = x - (left + w);
        if (handle == 7 || handle == 8)
            dH = y - (top + h);
    }
    qint64 maxW = 0;
    qint64 maxH = 0;
    pageLimits(control().getDisplayScale(), maxW, maxH);
    qint64 newW = w + dW;
    qint64 newH = h + dH;
    checkDimensions(newW, newH, maxW, maxH, keepProportions);
    // Comes after the page limits because it only shrinks a size above the minimum side.
    holdWithinBudget(newW, newH);
    // A size equal to the display picture's needs no picture of its own. Otherwise the new picture
    // stays white until callResize or callResized draws into it.
    if (newW == display.width() && newH == display.height())
        resetSize();
    else
        scaledPicture = createNewPicture(newW, newH);
    calculateScaleFactor();
    // A free drag changes the proportions, and later proportional steps keep the new ones.
    if (!keepProportions && !scaledPicture.isNull())
        slope = double(scaledPicture.height()) / double(scaledPicture.width());
}

void RXPicture::holdWithinBudget(qint64& width, qint64& height) const {
    if (!doc || display.isNull() || width <= 0 || height <= 0)
        return;
    // What the picture would hold shown at that size, counted as getHeldPixels counts it.
    const auto shownPixels = [&](qint64 w, qint64 h) {
        // The size at scale 1 counts too, so zooming out does not make a large picture look cheap.
        const double atScaleOne = std::trunc(double(currentWidth) * double(w) / double(display.width())) *
                                  std::trunc(double(currentHeight) * double(h) / double(display.height()));
        return std::max(atScaleOne, double(w) * double(h));
    };
    const double source = double(originalPicture.width()) * double(originalPicture.height());
    // A shown size up to the source's costs nothing beside it.
    if (shownPixels(width, height) <= source)
        return;
    const double others = std::max<double>(double(doc->getPicturePixels() - getHeldPixels()), 0.0);
    // Never below the source's own pixels, since a shown size up to those is free. With a 1000 ×
    // 1000 source and 60,000,000 pixels in other pictures, 6,108,864 remain.
    const double allowed = std::max(source, double(RXPictureBudget::kPixels) - others - source);
    const double wanted = shownPixels(width, height);
    if (wanted <= allowed)
        return;
    // The root spreads the cut over both sides. In that example, at scale 1, 4000 × 4000 gets a
    // factor of about 0.618 and becomes 2471 × 2471, or 6,105,841 pixels.
    const double factor = std::sqrt(allowed / wanted);
    width = std::max(kResizeMinimumSide, truncResize64(double(width) * factor));
    height = std::max(kResizeMinimumSide, truncResize64(double(height) * factor));
    // Whole pixels may leave it a row or a column over.
    while (shownPixels(width, height) > allowed && (width > kResizeMinimumSide || height > kResizeMinimumSide)) {
        // Taking from the longer side keeps both at 3 or more and lets the loop end.
        if (width >= height && width > kResizeMinimumSide)
            --width;
        else
            --height;
    }
}

void RXPicture::findDeltas(qint64 width, qint64 height, qint64& deltaWidth, qint64& deltaHeight) {
    const double s = control().getDisplayScale();
    // The mean of the width asked for and the width that the height implies. With slope 0.5, 200 ×
    // 80 gives (100 + 80) / 1 = 180, and the height follows as 90.
    const qint64 newWidth = truncResize64((slope * double(width) + double(height)) / (2 * slope));
    const qint64 newHeight = truncResize64(double(newWidth) * slope);
    qint64 cw = 0;
    qint64 ch = 0;
    getCurrentSize(cw, ch);
    deltaWidth = truncResize64(double(newWidth) - double(cw) * s);
    deltaHeight = truncResize64(double(newHeight) - double(ch) * s);
}

void RXPicture::checkDimensions(qint64& width, qint64& height, qint64 maxWidth, qint64 maxHeight,
                                bool keepProportions) const {
    if (maxWidth <= 0 || maxHeight <= 0)
        return;
    if (!keepProportions) {
        width = width < kResizeMinimumSide ? kResizeMinimumSide : std::min(width, maxWidth);
        height = height < kResizeMinimumSide ? kResizeMinimumSide : std::min(height, maxHeight);
        return;
    }
    // A null source counts as square, which avoids dividing by zero.
    const double sourceWidth = originalPicture.isNull() ? 1.0 : double(originalPicture.width());
    const double sourceHeight = originalPicture.isNull() ? 1.0 : double(originalPicture.height());
    if (width < kResizeMinimumSide || height < kResizeMinimumSide) {
        if (height < width) {
            width = kResizeMinimumSide;
            height = truncResize64(kResizeMinimumSide * sourceHeight / sourceWidth);
        } else {
            height = kResizeMinimumSide;
            width = truncResize64(kResizeMinimumSide * sourceWidth / sourceHeight);
        }
        return;
    }
    // With slope 2 and limits of 600 × 800, 700 × 1400 first becomes 600 × 1200; the second
    // fitting below makes it 400 × 800.
    if (maxWidth <= width) {
        width = maxWidth;
        height = std::llround(double(maxWidth) * slope);
    } else if (maxHeight <= height) {
        height = maxHeight;
        width = std::llround(double(maxHeight) / slope);
    }
    // Fitting one side may leave the other beyond its limit: fit that one too, so that a
    // picture always ends within the page.
    if (height > maxHeight) {
        height = maxHeight;
        width = std::llround(double(maxHeight) / slope);
    } else if (width > maxWidth) {
        width = maxWidth;
        height = std::llround(double(maxWidth) * slope);
    }
}

void RXPicture::setPictureSize(qint64 width, qint64 height) {
    // Compared and kept in points, so that a size set at any zoom is the same size at all.
    // The saved forms hold the size shown: a copy taken before the background refresh writes
    // the new one.
    if (width == currentWidth && height == currentHeight) {
        resetScaled();
        adjustDisplay(&originalPicture);
        markForUpdate();
        return;
    }
    const double s = control().getDisplayScale();
    scaledWidthFactor = shownFactor(double(width), currentWidth);
    scaledHeightFactor = shownFactor(double(height), currentHeight);
    scaledPicture = createNewPicture(truncResize64(double(currentWidth) * scaledWidthFactor * s),
                                     truncResize64(double(currentHeight) * scaledHeightFactor * s));
    // The new picture starts white, so the display picture is drawn in before it is shown.
    redrawScaled(display, scaledPicture);
    // A side of zero or less would leave a slope that findDeltas and checkDimensions cannot divide
    // by.
    if (width > 0 && height > 0)
        slope = double(height) / double(width);
    markForUpdate();
}

void RXPicture::resetSize() {
    setPictureSize(originalPicture.width(), originalPicture.height());
}

// Redraws without marking the saved forms stale; callResized does both.
void RXPicture::callResize() {
    redrawScaled(display, scaledPicture);
}

void RXPicture::callResized() {
    redrawScaled(display, scaledPicture);
    markForUpdate();
}
