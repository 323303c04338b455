#pragma once

#include "ui/tabstrip/TabStripPictures.h"

class QPainter;

// A small round picture button without a window of its own: its owner draws it and passes
// the mouse on, and repaints when a mouse call answers True.
class LittleMiscButton {
public:
    // The image, then the masks at rest, under the pointer and pressed. Built without an
    // image the button is 0 x 0 and takes no press.
    LittleMiscButton(TabStripPictures::Picture data, TabStripPictures::Picture mask,
                     TabStripPictures::Picture over, TabStripPictures::Picture down);
    virtual ~LittleMiscButton() = default;

    virtual bool mouseDown(int px, int py);
    virtual bool mouseDrag(int px, int py);
    virtual bool mouseMove(int px, int py);
    virtual bool mouseUp(int px, int py);
    virtual void paint(QPainter& g, int dx, int dy);

    int width() const { return pic.width(); }
    int height() const { return pic.height(); }

    bool visible = true;
    int x = 0;
    int y = 0;

    // For tests and for the owner's look: which mask the next paint shows.
    bool isPressed() const { return clicked; }
    bool isHovered() const { return toggle; }

    static constexpr QRgb kDiscColour = 0xEEEEEE;
    static constexpr QRgb kDiscOutlineColour = 0xBBBBBB;

private:
    bool hit(int px, int py) const;

    TabStripPictures::Picture data;
    TabStripPictures::Picture mask;
    TabStripPictures::Picture over;
    TabStripPictures::Picture down;
    MaskedPicture pic;
    bool clicked = false;
    bool toggle = false;
};
