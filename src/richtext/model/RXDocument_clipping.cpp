// The clipping page: the off-screen picture pages are drawn into on screen.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kClippingSideLimit = 32767.0;
constexpr double kClippingByteLimit = 256.0 * 1024.0 * 1024.0;
constexpr double kClippingBytesPerPixel = 4.0;

// At least one pixel; NaN counts as none.
double clippingSide(double pixels) {
    return pixels == pixels ? std::max(pixels, 1.0) : 1.0;
}

} // namespace

void RXDocument::adjustClippingPage() {
    const IRichTextControl& owner = control();
    double width = 0.0;
    double height = 0.0;
    if (owner.isPageViewMode()) {
        const double ds = owner.getDisplayScale();
        width = std::floor(ds * getPageWidthLength());
        height = std::floor(ds * double(getPageHeightLength()));
    } else {
        const double m = owner.getScale() < 1.0 ? owner.getScale() : 1.0;
        width = std::trunc(double(owner.getDisplayWidth()) / m);
        height = std::trunc(double(owner.getDisplayHeight()) / m);
    }
    width = clippingSide(width);
    height = clippingSide(height);
    // A page from a crafted document could ask for gigabytes: such a page is left undrawn.
    if (width > kClippingSideLimit || height > kClippingSideLimit ||
        width * height * kClippingBytesPerPixel > kClippingByteLimit) {
        clippingPage = std::make_unique<QImage>();
        return;
    }
    if (clippingPage && clippingPage->width() == int(width) && clippingPage->height() == int(height))
        return;
    clippingPage = std::make_unique<QImage>(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
}
