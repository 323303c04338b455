// The page geometry the host sets: paper, margins, page colour and the print offsets.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"

#include <cmath>

// Drops the fraction of the margin width, so 6.9 gives 6. NaN is the one value that differs from
// itself, and it becomes 0 because turning NaN into an integer has no defined result.
qint64 RXDocument::getDocumentWidth() const {
    const double width = getMarginWidth();
    return width == width ? qint64(std::trunc(width)) : 0;
}

// Takes only the two paper sizes from the argument. The clipping page is adjusted after both are
// stored.
void RXDocument::setDocumentMargins(const RXUtilities::DocumentMargins& paper) {
    docMargins.pageWidth = paper.pageWidth;
    docMargins.pageHeight = paper.pageHeight;
    adjustClippingPage();
}

void RXDocument::setPageSize(double width, double height) {
    setPageWidth(width);
    setPageHeight(height);
    adjustClippingPage();
}

// Every side goes through its own setter, and the paragraphs are marked once, after all four.
void RXDocument::setMargins(double left, double right, double top, double bottom) {
    setLeftMargin(left);
    setRightMargin(right);
    setTopMargin(top);
    setBottomMargin(bottom);
    markAllParagraphsDirty();
}

void RXDocument::setMargins(const RXUtilities::DisplayMargins& inches) {
    setMargins(inches.left, inches.right, inches.top, inches.bottom);
}

// Only stores the offsets and marks no paragraph dirty, unlike setMargins.
void RXDocument::setPrintMarginOffsets(double left, double right, double top, double bottom) {
    printOffset.left = left;
    printOffset.right = right;
    printOffset.top = top;
    printOffset.bottom = bottom;
}

quint32 RXDocument::getMarginGuideColor() const {
    return control().MarginGuideColor();
}

bool RXDocument::showMarginGuides() const {
    return control().ShowMarginGuides();
}
