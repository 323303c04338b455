/*
 * Keeps colour and transparency in two images of equal pixel size and joins them into one ARGB
 * image only when the picture is drawn. Both painting and drawing one picture onto another go
 * through toImage, which rebuilds that image on each call. Drawing into the mask instead takes
 * just the source's colours as grey levels. The drawing and filling methods do nothing on a null
 * picture.
 */
#include "platform/gui/MaskedPicture.h"

#include <QPainter>

// Negative sizes become 0, which leaves both images null. The pixel size is rounded: width 3 at
// ratio 1.5 gives 5 pixels, and width() still returns 3.
MaskedPicture::MaskedPicture(int width, int height, qreal ratio)
    : mColour((QSizeF(qMax(width, 0), qMax(height, 0)) * ratio).toSize(), QImage::Format_RGB32),
      mMask(mColour.size(), QImage::Format_Grayscale8) {
    mColour.setDevicePixelRatio(ratio);
    mMask.setDevicePixelRatio(ratio);
    mColour.fill(Qt::white);
    mMask.fill(0);
}

MaskedPicture MaskedPicture::fromImage(const QImage& image) {
    if (image.isNull())
        return {};
    MaskedPicture pic(image.width(), image.height());
    // ARGB32 is not premultiplied, so the colours copied below are the full ones.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* colour = reinterpret_cast<QRgb*>(pic.mColour.scanLine(y));
        uchar* mask = pic.mMask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            colour[x] = qRgb(qRed(src[x]), qGreen(src[x]), qBlue(src[x]));
            mask[x] = uchar(255 - qAlpha(src[x]));
        }
    }
    return pic;
}

void MaskedPicture::drawIntoMask(const MaskedPicture& source, int x, int y) {
    if (isNull() || source.isNull())
        return;
    const QImage grey = source.mColour.convertToFormat(QImage::Format_Grayscale8);
    QPainter p(&mMask);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, grey);
}

void MaskedPicture::fillMask(int grey) {
    // An 8-bit fill uses only the low byte, so an unclamped 256 would turn into 0, opaque.
    if (!isNull())
        mMask.fill(qBound(0, grey, 255));
}

void MaskedPicture::fillColour(QRgb rgb) {
    if (!isNull())
        mColour.fill(QColor::fromRgb(rgb));
}

void MaskedPicture::drawPicture(const MaskedPicture& source, int x, int y) {
    if (isNull() || source.isNull())
        return;
    QPainter p(&mColour);
    p.drawImage(x, y, source.toImage());
}

void MaskedPicture::drawPicture(const MaskedPicture& source, const QRect& to, const QRect& from) {
    if (isNull() || source.isNull() || to.isEmpty())
        return;
    const qreal ratio = source.devicePixelRatio();
    QPainter p(&mColour);
    // The source rectangle counts image pixels: at ratio 2, a `from` of 20 x 10 at (5, 5) reads 40
    // x 20 at (10, 10).
    p.drawImage(QRectF(to), source.toImage(),
                QRectF(from.x() * ratio, from.y() * ratio, from.width() * ratio, from.height() * ratio));
}

QImage MaskedPicture::toImage() const {
    if (isNull())
        return {};
    QImage out(mColour.size(), QImage::Format_ARGB32);
    out.setDevicePixelRatio(mColour.devicePixelRatio());
    for (int y = 0; y < out.height(); ++y) {
        const auto* colour = reinterpret_cast<const QRgb*>(mColour.constScanLine(y));
        const uchar* mask = mMask.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = colour[x];
            int alpha = 255 - mask[x];
            // The top byte of an RGB32 pixel is no colour, so it is left out of the comparison.
            if (mWhiteTransparent && (c & 0xFFFFFF) == 0xFFFFFF)
                alpha = 0;
            dst[x] = qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
        }
    }
    return out;
}

void MaskedPicture::paint(QPainter& painter, int x, int y) const {
    if (!isNull())
        painter.drawImage(x, y, toImage());
}

void MaskedPicture::paint(QPainter& painter, const QRect& to) const {
    if (!isNull() && !to.isEmpty())
        painter.drawImage(to, toImage());
}
