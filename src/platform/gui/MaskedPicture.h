#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// A 32-bit colour picture with a separate mask in which black is opaque, white transparent
// and grey partly transparent. A new picture is white and opaque. Drawing into the mask
// replaces what it covers; drawing a picture onto another shows it through its own mask and
// leaves the target's mask alone.
//
// Sizes and places are logical pixels. A picture made at a device pixel ratio above 1 holds
// that many pixels to a logical one, so that what is drawn into it (text above all) stays
// sharp on a screen of high density; a picture of another ratio drawn into it is scaled to
// its logical size.
class MaskedPicture {
public:
    MaskedPicture() = default; // a null picture: nothing to draw
    MaskedPicture(int width, int height, qreal ratio = 1.0);
    // Colour from the image, mask from its alpha (opaque where the image is opaque); ratio 1.
    static MaskedPicture fromImage(const QImage& image);

    bool isNull() const { return mColour.isNull(); }
    int width() const { return qRound(mColour.width() / mColour.devicePixelRatio()); }
    int height() const { return qRound(mColour.height() / mColour.devicePixelRatio()); }
    qreal devicePixelRatio() const { return mColour.devicePixelRatio(); }

    // The pixels themselves, width() x height() times the ratio.
    QImage& colour() { return mColour; } // RGB32
    const QImage& colour() const { return mColour; }
    QImage& mask() { return mMask; } // Grayscale8, 0 = opaque
    const QImage& mask() const { return mMask; }

    // When set, white colour pixels count as transparent too.
    void setWhiteTransparent(bool on) { mWhiteTransparent = on; }
    bool whiteTransparent() const { return mWhiteTransparent; }

    // Draws `source`'s colour, read as grey levels, into this mask at (x, y), replacing.
    void drawIntoMask(const MaskedPicture& source, int x, int y);
    // Fills the whole mask with one grey level (0 opaque, 255 transparent).
    void fillMask(int grey);
    // Fills the whole colour picture.
    void fillColour(QRgb rgb);
    // Draws `source` through its mask onto this colour at (x, y) at its own size.
    void drawPicture(const MaskedPicture& source, int x, int y);
    // Draws the `from` part of `source` (in its logical pixels) stretched into `to`.
    void drawPicture(const MaskedPicture& source, const QRect& to, const QRect& from);

    // The picture as Qt draws it: alpha = 255 - mask, at the picture's ratio.
    QImage toImage() const;
    // Draws the picture through its mask at (x, y) at its own size.
    void paint(QPainter& painter, int x, int y) const;
    void paint(QPainter& painter, const QRect& to) const;

private:
    QImage mColour;
    QImage mMask;
    bool mWhiteTransparent = false;
};
