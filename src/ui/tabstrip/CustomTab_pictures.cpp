// The tab's pictures: its outline, its tint overlay and its finished drawing.
#include "ui/tabstrip/CustomTab.h"

#include "ui/tabstrip/CustomTabGlobals.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
TabStripPictures::Picture shared(const char* name) {
    return TabStripPictures::picture(QLatin1String(name));
}

// The height of one background picture is the thickness for each facing; on a vertical tab it
// becomes the width, so both orientations depend on the same file.
int thickness() {
    return shared("tabBackground")->height();
}
} // namespace

// Only facing 1 has its own background. Vertical tabs take the plain one because content() lays
// them out horizontally and drawTabVertical() turns the result. Another facing value gives null,
// which content() must check before drawing.
TabStripPictures::Picture CustomTab::backPattern() const {
    if (tabFacing == 1)
        return shared("tabBackgroundS");
    if (tabFacing == 0 || tabFacing == 2 || tabFacing == 3)
        return shared("tabBackground");
    return nullptr;
}

// A request below 1 means "natural size" and skips the 80 floor. Otherwise the request is capped
// at the natural length first and raised to 80 last, so the floor wins: with a natural length of
// 150, 200 gives 150 and 60 gives 80; with a natural length of 70, a request of 75 gives 80 but 0
// gives 70.
qint64 CustomTab::chosenLength(qint64 requested) {
    const qint64 natural = optimumSize();
    if (requested < 1)
        return natural;
    return qint64(std::trunc(std::max(80.0, std::min(double(requested), double(natural)))));
}

// Lays the tab out as if horizontal, whatever its facing. The drawing order matters: the pattern
// covers the whole area, so the end pieces, icon and caption must follow it.
MaskedPicture CustomTab::content(qint64 length, int thick) {
    const qint64 l = shared("leftTabOutline")->width();
    const qint64 r = shared("rightTabOutline")->width();
    MaskedPicture data(int(length), thick, tabRatio);
    if (const auto pattern = backPattern(); pattern && !pattern->isNull())
        data.drawPicture(*pattern, QRect(0, 0, int(length), thick),
                         QRect(0, 0, pattern->width(), pattern->height()));
    if (const MaskedPicture* left = CustomTabGlobals::leftTabImg(tabFacing))
        data.drawPicture(*left, 0, 0);
    if (const MaskedPicture* right = CustomTabGlobals::rightTabImg(tabFacing))
        data.drawPicture(*right, int(length) - right->width(), thick - right->height());

    qint64 captionX = l + 3;
    qint64 iconAllowance = 0;
    if (!iconPic.isNull()) {
        // Centred, then one pixel lower, with the fraction cut last: thickness 24 and icon height
        // 16 give 5, thickness 23 gives 4.
        data.drawPicture(iconPic, int(l), int(std::trunc((thick - iconPic.height()) / 2.0 + 1)));
        captionX = l + iconPic.width() + 3;
        iconAllowance = kIconSize;
    }
    qint64 closeAllowance = 0;
    if (closeBoxButton)
        closeAllowance = shared("closeBoxData")->width();

    const QFont font = CustomTabGlobals::fontFor(QStringLiteral("System"), kCaptionSize);
    // What remains after both ends, the icon, the padding and the close box. It goes negative on a
    // short tab, so each use below limits it to 0.
    const qint64 available = length - (r + l + iconAllowance + kCaptionPadding + closeAllowance);
    const QString shown = CustomTabGlobals::elided(font, captionStr, int(std::max<qint64>(available, 0)));
    if (!shown.isEmpty()) {
        // The painter ends with this block, before the picture it draws on is returned.
        QPainter p(&data.colour());
        p.setFont(font);
        p.setPen(Qt::black);
        const int baseline = int(std::trunc((thick + QFontMetrics(font).ascent()) / 2.0));
        // Clipped to the caption area, as measured widths and drawn widths may differ.
        p.setClipRect(QRect(int(captionX), 0, int(std::max<qint64>(available, 0)), thick));
        p.drawText(int(captionX), baseline, shown);
    }
    return data;
}

// An unchanged length skips the drawing, so a change that keeps the length, such as another
// caption of equal width, shows only with force.
void CustomTab::buildTabHorizontal(qint64 length, bool force) {
    const qint64 chosen = chosenLength(length);
    if (!tabPicture.isNull() && tabPicture.width() == chosen && !force)
        return;
    drawTabHorizontal(chosen);
}

// Rebuilds outline, overlay and drawing together, so that all three have the same size, then
// places the close box in the room content() kept free for it.
void CustomTab::drawTabHorizontal(qint64 length) {
    const int thick = thickness();
    const int w = int(length);
    ++builds;
    tabPicture = MaskedPicture(w, thick, tabRatio);
    if (tabFacing == 0) {
        tabPicture.drawIntoMask(*shared("leftTabMask"), 0, 0);
        const auto right = shared("rightTabMask");
        tabPicture.drawIntoMask(*right, w - right->width(), 0);
    } else {
        tabPicture.drawIntoMask(*shared("leftTabMaskS"), 0, 0);
        const auto right = shared("rightTabMaskS");
        tabPicture.drawIntoMask(*right, w - right->width(), 0);
    }
    hitOverlay = MaskedPicture(w, thick, tabRatio);
    hitOverlay.fillMask(0x88);
    fillOverlay(kPressedTint);
    tabData = content(length, thick);
    if (closeBoxButton) {
        const qint64 r = shared("rightTabOutline")->width();
        const auto box = shared("closeBoxData");
        // The box ends where the right outline begins: width 150, outline 10 and box 12 give x =
        // 128.
        closeBoxButton->x = int(w - r - box->width());
        closeBoxButton->y = int(std::trunc((thick - box->height()) / 2.0 + 1));
    }
}

// Same rule as for the horizontal tab, but the length runs downwards, so the picture's height is
// compared.
void CustomTab::buildTabVertical(qint64 length, bool force) {
    const qint64 chosen = chosenLength(length);
    if (!tabPicture.isNull() && tabPicture.height() == chosen && !force)
        return;
    drawTabVertical(chosen);
}

void CustomTab::drawTabVertical(qint64 length) {
    const int thick = thickness();
    const int h = int(length);
    ++builds;
    tabPicture = MaskedPicture(thick, h, tabRatio);
    // Facing 2 has the tab's left end at the top, the other vertical facing its right end. The
    // masks must agree with the rotation further down, or outline and drawing would be reversed
    // against each other.
    if (tabFacing == 2) {
        tabPicture.drawIntoMask(*shared("leftTabMaskE"), 0, 0);
        const auto bottom = shared("rightTabMaskE");
        tabPicture.drawIntoMask(*bottom, 0, h - bottom->height());
    } else {
        tabPicture.drawIntoMask(*shared("rightTabMaskW"), 0, 0);
        const auto bottom = shared("leftTabMaskW");
        tabPicture.drawIntoMask(*bottom, 0, h - bottom->height());
    }
    hitOverlay = MaskedPicture(thick, h, tabRatio);
    hitOverlay.fillMask(0x88);
    fillOverlay(kPressedTint);
    const MaskedPicture laidOut = content(length, thick);
    if (closeBoxButton) {
        const qint64 r = shared("rightTabOutline")->width();
        const qint64 c = shared("closeBoxData")->width();
        // The button is not turned with the picture, so its place is worked out in upright
        // coordinates. With height 150, outline 10 and box 12, y is 128 for facing 2, where the
        // right end is at the bottom, and 10 otherwise.
        closeBoxButton->x = int((thick - c) / 2 + (tabFacing == 2 ? 0 : 1));
        closeBoxButton->y = int(tabFacing == 2 ? h - r - c : r);
    }
    tabData = MaskedPicture(thick, h, tabRatio);
    const double w = tabData.width();
    const double hh = tabData.height();
    QPainter p(&tabData.colour());
    // Moving the origin near the middle before rotating lets the horizontal layout be drawn
    // centred on it. A positive angle turns clockwise, which brings the layout's right end to the
    // bottom.
    if (tabFacing == 2) {
        p.translate(w / 2 - 1, hh / 2);
        p.rotate(90);
    } else {
        p.translate(w / 2, hh / 2 - 2);
        p.rotate(-90);
    }
    const QPointF at(-laidOut.width() / 2.0, -laidOut.height() / 2.0);
    // At a ratio that is no whole number the turned picture may land between device pixels,
    // and every pixel of it would be taken from a neighbour's place: it starts on a device
    // pixel instead. At ratio 1 it always does, and the shift is none.
    const QPointF corner = p.transform().map(at) * tabRatio;
    // For facing 2, thickness 24, length 150 and ratio 1.5, the corner maps to (23, 0), or 34.5
    // device pixels across; rounding to 35 gives a shift of a third of a unit.
    const QPointF shift = (QPointF(std::round(corner.x()), std::round(corner.y())) - corner) / tabRatio;
    // Multiplied on the right, the shift applies after the rotation, along the upright axes.
    // p.translate() would move along the turned ones.
    p.setTransform(p.transform() * QTransform::fromTranslate(shift.x(), shift.y()));
    p.drawImage(at, laidOut.toImage());
}
