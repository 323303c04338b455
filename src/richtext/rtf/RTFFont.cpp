/*
 * Copies a font entry into an independent record, or empties one in place.
 */
#include "richtext/rtf/RTFFont.h"

std::shared_ptr<RTFFont> RTFFont::clone() const {
    auto copy = std::make_shared<RTFFont>();
    copy->characterSet = characterSet;
    copy->font = font;
    return copy;
}

void RTFFont::reset() {
    font.clear();
    characterSet = -1;
}
