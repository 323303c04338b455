/*
 * Puts the paragraph record back to its defaults in place, so references to it stay valid.
 */
#include "richtext/rtf/RTFParagraphAttributes.h"

void RTFParagraphAttributes::reset() {
    afterspace = 0;
    alignment = RTFUtilities::kNoAlignment;
    backgroundColor = RTFUtilities::kWhite;
    beforeSpace = 0;
    firstIndent = 0;
    leftMargin = 0;
    lineSpacing = 0;
    pageBreak = false;
    rightMargin = 0;
    tabStops.clear();
}
