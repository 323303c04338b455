/*
 * Builds, draws and hit-tests one tab of a strip, with an optional icon and close box. Changes of
 * caption, icon, close box or length go through buildTab, which picks the horizontal or vertical
 * builder by facing; paint then tints the finished picture and draws it at locX, locY. Mouse
 * positions share the coordinates of locX and locY and are made relative to the tab for the close
 * box. A press sets closing, which routes the drags and the release that follow to the close box
 * instead of the tab.
 */
#include "ui/tabstrip/CustomTab.h"

#include "ui/tabstrip/CustomTabGlobals.h"

#include <QPainter>

namespace {
std::unique_ptr<LittleMiscButton> newCloseBox() {
    return std::make_unique<LittleMiscButton>(
        TabStripPictures::picture(QStringLiteral("closeBoxData")),
        TabStripPictures::picture(QStringLiteral("closeBoxMask")),
        TabStripPictures::picture(QStringLiteral("closeBoxMaskOver")),
        TabStripPictures::picture(QStringLiteral("closeBoxMaskClicked")));
}
} // namespace

CustomTab::CustomTab(const QString& caption, const MaskedPicture& icon, bool closeBox, const QVariant& tag_,
                     qint64 facing, qreal pixelRatio)
    : tag(tag_), captionStr(caption), tabFacing(facing), tabRatio(pixelRatio), iconPic(icon) {
    if (closeBox)
        closeBoxButton = newCloseBox();
    buildTab();
}

// A caption that differs only in case counts as unchanged: going from "Files" to "FILES" keeps the
// old text.
void CustomTab::setCaption(const QString& text) {
    if (text.compare(captionStr, Qt::CaseInsensitive) == 0)
        return;
    captionStr = text;
    buildTab(true);
}

void CustomTab::setCloseBox(bool on) {
    if (on == closeBox())
        return;
    if (on)
        closeBoxButton = newCloseBox();
    else
        closeBoxButton.reset();
    // Ends a press begun on the former box, so that its release is not passed to a new one.
    closing = false;
    buildTab();
}

void CustomTab::setIcon(const MaskedPicture& picture) {
    iconPic = picture;
    buildTab(true);
}

void CustomTab::setPixelRatio(qreal ratio) {
    if (ratio == tabRatio)
        return;
    tabRatio = ratio;
    // Before a first picture exists, only the ratio is kept. Afterwards the tab is redrawn at its
    // present length.
    if (tabPicture.isNull())
        return;
    if (tabFacing == 0 || tabFacing == 1)
        drawTabHorizontal(width());
    else
        drawTabVertical(height());
}

void CustomTab::setWidth(qint64 value) {
    if (value != width())
        buildTab(value);
}

void CustomTab::setHeight(qint64 value) {
    if (value != height())
        buildTab(value);
}

void CustomTab::buildTab(qint64 length, bool force) {
    if (tabFacing == 0 || tabFacing == 1)
        buildTabHorizontal(length, force);
    else if (tabFacing == 2 || tabFacing == 3)
        buildTabVertical(length, force);
}

qint64 CustomTab::optimumSize() {
    qint64 iconAllowance = 0;
    if (!iconPic.isNull()) {
        // The scaled icon replaces the original, so later calls find it small enough. A smaller
        // icon still takes the full kIconSize.
        if (iconPic.width() > kIconSize || iconPic.height() > kIconSize)
            iconPic = CustomTabGlobals::scaleToFit(iconPic, kIconSize, kIconSize, 1, 0xFFFFFF);
        iconAllowance = kIconSize;
    }
    const qint64 closeAllowance =
        closeBox() ? TabStripPictures::picture(QStringLiteral("closeBoxData"))->width() : 0;
    const qint64 ends = TabStripPictures::picture(QStringLiteral("leftTabOutline"))->width() +
                        TabStripPictures::picture(QStringLiteral("rightTabOutline"))->width();
    const qint64 captionWidth =
        CustomTabGlobals::stringWidth(captionStr, kCaptionSize, QStringLiteral("System"));
    return iconAllowance + closeAllowance + ends + captionWidth + kCaptionPadding;
}

// With locX 10 and a width of 50, px from 10 to 60 hits, which is 51 columns.
bool CustomTab::hit(qint64 px, qint64 py) const {
    // Both bounds inclusive: one column and one row beyond the picture still hit.
    return visible && enabled && !tabPicture.isNull() && locX <= px && px <= locX + width() && locY <= py &&
           py <= locY + height();
}

bool CustomTab::mouseDown(qint64 px, qint64 py) {
    if (tabPicture.isNull()) {
        closing = false; // a tab without pictures is never hit, not even on its unplaced close box
        return false;
    }
    closing = closeBoxButton ? closeBoxButton->mouseDown(int(px - locX), int(py - locY)) : false;
    return hit(px, py) || closing;
}

// While a press on the close box lasts, only the box reacts. Otherwise true is returned just when
// the pointer enters or leaves the tab, not for each movement within it.
bool CustomTab::mouseDrag(qint64 px, qint64 py) {
    if (!visible || !enabled)
        return false;
    if (closeBoxButton && closing) {
        const int rx = int(px - locX);
        const int ry = int(py - locY);
        if (closeBoxButton->mouseMove(rx, ry)) {
            closeBoxButton->mouseDrag(rx, ry);
            return true;
        }
        return false;
    }
    const bool was = mouseHit;
    mouseHit = hit(px, py);
    return mouseHit != was;
}

bool CustomTab::mouseMove(qint64 px, qint64 py) {
    if (visible && enabled && closeBoxButton)
        return closeBoxButton->mouseMove(int(px - locX), int(py - locY));
    return false;
}

bool CustomTab::mouseUp(qint64 px, qint64 py) {
    mouseHit = false;
    if (closeBoxButton && closing) {
        closing = false;
        // The box gets -1, -1 in place of the release point, so its answer does not depend on px
        // and py.
        return closeBoxButton->mouseUp(-1, -1);
    }
    return hit(px, py);
}

// overlayColour records what hitOverlay is filled with, letting paint skip a needless refill;
// change the two together.
void CustomTab::fillOverlay(QRgb colour) {
    overlayColour = colour;
    hitOverlay.fillColour(colour);
}

void CustomTab::paint(QPainter& g, bool front) {
    if (!visible || tabPicture.isNull())
        return;
    // Overlays are drawn into tabPicture itself, so its colours are first restored from tabData.
    // Otherwise the tints would pile up with each paint.
    tabPicture.colour() = tabData.colour();
    if (!front) {
        if (!mouseHit)
            fillOverlay(kBehindTint);
        tabPicture.drawPicture(hitOverlay, 0, 0);
    }
    if (enabled) {
        // Leaves the pressed tint ready for a later paint: when mouseHit is set, the branch above
        // draws the overlay as it finds it.
        if (overlayColour != kPressedTint)
            fillOverlay(kPressedTint);
    } else {
        fillOverlay(kDisabledWash);
        // On a tab that is not in front, this wash comes on top of the tint already drawn.
        tabPicture.drawPicture(hitOverlay, 0, 0);
    }
    tabPicture.paint(g, int(locX), int(locY));
    if (closeBoxButton)
        closeBoxButton->paint(g, int(locX), int(locY));
    if (front)
        paintSeparatorPiece(g);
}

void CustomTab::paintSeparatorPiece(QPainter& g) {
    static const char* const kPieces[] = {"tabTopMostSeparator", "tabTopMostSeparatorS",
                                          "tabTopMostSeparatorE", "tabTopMostSeparatorW"};
    // tabFacing is used directly as an index and must be 0 to 3.
    const auto piece = TabStripPictures::picture(QLatin1String(kPieces[tabFacing]));
    // The device's logical size: it may hold more than one pixel to a logical one.
    const QPaintDevice* device = g.device();
    // A device 1200 pixels wide with a ratio of 2 counts as 600 here.
    const int gw = device ? qRound(device->width() / device->devicePixelRatio()) : 0;
    const int gh = device ? qRound(device->height() / device->devicePixelRatio()) : 0;
    QRect to;
    // The piece lies along the device's bottom, top, left or right edge for facings 0 to 3, one
    // unit short of the tab at both ends: locX 100 and width 80 give 101 to 178.
    switch (tabFacing) {
    case 0:
        to = QRect(int(locX) + 1, gh - piece->height(), int(width()) - 2, piece->height());
        break;
    case 1:
        to = QRect(int(locX) + 1, 0, int(width()) - 2, piece->height());
        break;
    case 2:
        to = QRect(0, int(locY) + 1, piece->width(), int(height()) - 2);
        break;
    default:
        to = QRect(gw - piece->width(), int(locY) + 1, piece->width(), int(height()) - 2);
        break;
    }
    piece->paint(g, to);
}
