/*
 * Gives the tabs their shared drawing help: end pieces composed from named strip pictures,
 * pictures fitted into a box, and fonts, widths and shortening for captions. The end pieces live
 * in two file-level arrays, and the getters hand out pointers into these, not copies. Caption
 * widths come from the one TextMeasurer instance, and stringWidth builds its font through fontFor,
 * whereas elided measures with the font its caller passes.
 */
#include "ui/tabstrip/CustomTabGlobals.h"

#include "platform/gui/TextMeasurer.h"
#include "ui/tabstrip/TabStripPictures.h"

#include <QApplication>
#include <QPainter>

#include <array>
#include <cmath>

namespace {
// Indexed by the result of slotFor. Emptying the caches keeps earlier pointers valid, but they
// then point at null pictures until the next request.
std::array<MaskedPicture, 2> gLeftTabPic;
std::array<MaskedPicture, 2> gRightTabPic;

int slotFor(qint64 facing) {
    if (facing == 0 || facing == 2 || facing == 3)
        return 0;
    if (facing == 1)
        return 1;
    return -1;
}

const MaskedPicture* endPiece(std::array<MaskedPicture, 2>& cache, qint64 facing, const char* outline,
                              const char* outlineMask) {
    const int slot = slotFor(facing);
    if (slot < 0)
        return nullptr;
    // Slot 1 uses pictures of its own: facing 1 asks for "leftTabOutlineS" and
    // "leftTabOutlineMaskS", the other facings for the names without the S.
    const QString suffix = slot == 1 ? QStringLiteral("S") : QString();
    const auto colour = TabStripPictures::picture(QLatin1String(outline) + suffix);
    const auto mask = TabStripPictures::picture(QLatin1String(outlineMask) + suffix);
    MaskedPicture& cached = cache[size_t(slot)];
    // The size is taken from the colour picture only when the entry is first made, so pictures of
    // another size need forgetCaches first.
    if (cached.isNull())
        cached = MaskedPicture(colour->width(), colour->height());
    // Drawn again on every request, as the end pieces always have been.
    cached.drawIntoMask(*mask, 0, 0);
    cached.drawPicture(*colour, 0, 0);
    return &cached;
}
} // namespace

const MaskedPicture* CustomTabGlobals::leftTabImg(qint64 facing) {
    return endPiece(gLeftTabPic, facing, "leftTabOutline", "leftTabOutlineMask");
}

const MaskedPicture* CustomTabGlobals::rightTabImg(qint64 facing) {
    return endPiece(gRightTabPic, facing, "rightTabOutline", "rightTabOutlineMask");
}

MaskedPicture CustomTabGlobals::scaleToFit(const MaskedPicture& picture, int width, int height, int mode,
                                           QRgb colour) {
    if (picture.isNull())
        return {};
    MaskedPicture result(width, height);
    // A picture that fits is centred and never enlarged. An odd remainder goes to the right and
    // bottom: 11 x 11 in 16 x 16 is drawn at (2, 2).
    if (picture.width() <= width && picture.height() <= height) {
        result.drawPicture(picture, (width - picture.width()) / 2, (height - picture.height()) / 2);
    } else {
        // The factor is held in single precision: 25 x 25 into 16 x 16 gives 15 x 15.
        const float factor =
            float(std::min(double(width) / picture.width(), double(height) / picture.height()));
        // 32 x 16 into 16 x 16 gives the factor 0.5, so 16 x 8 drawn at (0, 4).
        const int newWidth = int(std::trunc(picture.width() * double(factor)));
        const int newHeight = int(std::trunc(picture.height() * double(factor)));
        if (mode == 0)
            result.fillColour(colour);
        result.drawPicture(picture,
                           QRect((width - newWidth) / 2, (height - newHeight) / 2, newWidth, newHeight),
                           QRect(0, 0, picture.width(), picture.height()));
    }
    result.setWhiteTransparent(mode == 1);
    return result;
}

QFont CustomTabGlobals::fontFor(const QString& font, int size) {
    QFont f = QApplication::font();
    if (font != QLatin1String("System"))
        f.setFamily(font);
    // Qt rejects a pixel size of zero or less, so 1 is the smallest passed on.
    f.setPixelSize(qMax(size, 1));
    return f;
}

int CustomTabGlobals::stringWidth(const QString& text, int size, const QString& font) {
    if (text.isEmpty())
        return 0;
    // Adding 1 before truncating keeps the result above the measured width: 40.0 and 40.6 both
    // give 41.
    return int(std::trunc(TextMeasurer::instance().width(fontFor(font, size), text) + 1));
}

QString CustomTabGlobals::elided(const QFont& font, const QString& text, int width) {
    const TextMeasurer& m = TextMeasurer::instance();
    if (m.width(font, text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The longest prefix that fits with the ellipsis; widths grow with the prefix.
    qsizetype low = 0;
    qsizetype high = text.size();
    // Binary search in which `low` characters are known to fit, or `low` is still 0. Rounding
    // `mid` up is what ends it: with low 3 and high 4, rounding down would try 3 for ever.
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (m.width(font, text.left(mid) + ellipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    if (low > 0 && text.at(low - 1).isHighSurrogate())
        --low; // never half a character
    // The loop starts at one character or more, so the ellipsis alone has not been measured yet.
    // When even that is too wide, the result is empty.
    if (low == 0 && m.width(font, ellipsis) > width)
        return {};
    return text.left(low) + ellipsis;
}

void CustomTabGlobals::forgetCaches() {
    gLeftTabPic = {};
    gRightTabPic = {};
}
