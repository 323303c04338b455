/*
 * Keeps a button's press and hover state and draws it through the matching mask. The mouse methods
 * set two flags from one hit test, and paint() picks the mask from them. Null pictures become
 * empty ones on construction, so later code can dereference all four.
 */
#include "ui/tabstrip/LittleMiscButton.h"

#include <QPainter>

namespace {
TabStripPictures::Picture orEmpty(TabStripPictures::Picture p) {
    return p ? std::move(p) : std::make_shared<const MaskedPicture>();
}
} // namespace

LittleMiscButton::LittleMiscButton(TabStripPictures::Picture data_, TabStripPictures::Picture mask_,
                                   TabStripPictures::Picture over_, TabStripPictures::Picture down_)
    : data(orEmpty(std::move(data_))), mask(orEmpty(std::move(mask_))), over(orEmpty(std::move(over_))),
      down(orEmpty(std::move(down_))) {
    if (!data->isNull()) {
        // A private copy, because paint() writes into its mask while the source picture is shared
        // and const.
        pic = MaskedPicture(data->width(), data->height());
        pic.drawPicture(*data, 0, 0);
    }
}

bool LittleMiscButton::hit(int px, int py) const {
    // Both ends inclusive: a 12-pixel button answers on 13 columns.
    return visible && !pic.isNull() && x <= px && px <= x + width() && y <= py && py <= y + height();
}

bool LittleMiscButton::mouseDown(int px, int py) {
    if (!visible)
        return false;
    clicked = hit(px, py);
    return clicked;
}

bool LittleMiscButton::mouseDrag(int px, int py) {
    return mouseDown(px, py);
}

bool LittleMiscButton::mouseMove(int px, int py) {
    if (!visible)
        return false;
    const bool was = toggle;
    toggle = hit(px, py);
    // Leaving the button cancels the press, and coming back by mouseMove() alone does not restore
    // it; mouseDrag() tests the press afresh.
    clicked = clicked && toggle;
    return toggle != was;
}

bool LittleMiscButton::mouseUp(int px, int py) {
    clicked = false;
    if (!visible)
        return false;
    return mouseMove(px, py);
}

void LittleMiscButton::paint(QPainter& g, int dx, int dy) {
    if (!visible || pic.isNull())
        return;
    const QPen pen = g.pen();
    const QBrush brush = g.brush();
    // Pressed wins over hovered when both flags are set.
    const MaskedPicture& state = clicked ? *down : toggle ? *over : *mask;
    pic.drawIntoMask(state, 0, 0);
    const QRect box(dx + x, dy + y, width(), height());
    g.setPen(Qt::NoPen);
    g.setBrush(QColor::fromRgb(kDiscColour));
    g.drawEllipse(box);
    g.setPen(QColor::fromRgb(kDiscOutlineColour));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(box);
    pic.paint(g, box.x(), box.y());
    g.setPen(pen);
    g.setBrush(brush);
}
