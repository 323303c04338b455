/*
 * Works out how far an aligned page is shifted inside the display picture, and turns display
 * points into page points using that shift.
 */
#include "richtext/control/RichText.h"

#include "richtext/model/RXDocument.h"

#include <algorithm>
#include <cmath>

// With a picture 1000 wide and a page 800 wide, alignment 1 gives 100 and alignment 2 gives 200.
qint64 RichText::calculateDisplayAlignmentOffset(int alignment) const {
    if (!doc)
        return 0;
    const double pictureWidth = picDisplay.width();
    const double pageWidth = doc->getPageWidthLength() * getScale();
    // A page wider than the picture is never moved left.
    if (alignment == 1)
        return std::max<qint64>(qint64(std::trunc((pictureWidth - pageWidth) / 2.0)), 0);
    if (alignment == 2)
        return std::max<qint64>(qint64(std::trunc(pictureWidth - pageWidth)), 0);
    return 0;
}

void RichText::convertDisplayToPageCoordinates(int x, int y, int& page, int& pageX, int& pageY) const {
    convertDisplayToPage(*this, xDisplayAlignmentOffset, x, y, page, pageX, pageY);
}
