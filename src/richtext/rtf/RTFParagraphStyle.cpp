/*
 * Turns a paragraph style into the RTF control words that express it. The setters store a value
 * together with its defined flag; getAttributes reads them through the virtual getters, appends
 * the paragraph words and then the base class's character words. Lengths are held in inches and
 * become twips on output.
 */
#include "richtext/rtf/RTFParagraphStyle.h"

#include "richtext/rtf/RTFContext.h"

namespace {

QByteArray twips(double inches) {
    return QByteArray::number(RTFUtilities::inchesToTWIPS(inches));
}

} // namespace

QByteArray RTFParagraphStyle::getAttributes(const RTFWriter* writer) const {
    QByteArray out;
    if (isAlignmentDefined()) {
        switch (getAlignment()) {
        case kAlignCentre:
            out += "\\qc ";
            break;
        case kAlignRight:
            out += "\\qr ";
            break;
        // Codes other than 2 and 3 are written as left, including a defined 0.
        default:
            out += "\\ql ";
            break;
        }
    }
    if (isFirstIndentDefined())
        out += "\\fi" + twips(getFirstIndent()) + ' ';
    // Spacing goes by value, not by its defined flag: an explicit 0 writes no word, while an
    // indent set to 0 still writes \fi0.
    if (getBeforeSpace() != 0)
        out += "\\sb" + twips(getBeforeSpace()) + ' ';
    if (getAfterSpace() != 0)
        out += "\\sa" + twips(getAfterSpace()) + ' ';
    if (isLeftMarginDefined())
        out += "\\li" + twips(getLeftMargin()) + ' ';
    if (isRightMarginDefined())
        out += "\\ri" + twips(getRightMargin()) + ' ';
    // A spacing of 1.5 gives \sl360 \slmult1: a multiple of single spacing (240), not a fixed
    // height.
    if (getLineSpacing() != 0)
        out += "\\sl" + RTFContext::lineSpacingParameter(getLineSpacing()) + " \\slmult1 ";
    out += RTFCharacterStyle::getAttributes(writer);
    return out;
}

void RTFParagraphStyle::setAfterSpace(double value) {
    afterSpace = value;
    afterSpaceDefined = true;
}

void RTFParagraphStyle::setAlignment(qint64 value) {
    alignment = value;
    alignmentDefined = true;
}

void RTFParagraphStyle::setBeforeSpace(double value) {
    beforeSpace = value;
    beforeSpaceDefined = true;
}

void RTFParagraphStyle::setFirstIndent(double value) {
    firstIndent = value;
    firstIndentDefined = true;
}

void RTFParagraphStyle::setLeftMargin(double value) {
    leftMargin = value;
    leftMarginDefined = true;
}

void RTFParagraphStyle::setLineSpacing(double value) {
    lineSpacing = value;
    lineSpacingDefined = true;
}

void RTFParagraphStyle::setParagraphBackgroundColor(RTFColor value) {
    paragraphBackgroundColor = value;
    paragraphBackgroundColorDefined = true;
}

void RTFParagraphStyle::setRightMargin(double value) {
    rightMargin = value;
    rightMarginDefined = true;
}
