// The paragraph's attributes as layout lengths: margins, first indent, spaces, the
// widths lines are broken against, baseline distances and tab stop search.
#include "richtext/model/RXParagraph.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/RXUtilities.h"

namespace {

// Layout lengths are points: inches times this at scale 1.
constexpr double kGeometryPointsPerInch = 72.0;

double geometryPoints(double inches, double scale) {
    return RXUtilities::getScaledLength(inches, scale, kGeometryPointsPerInch);
}

} // namespace

double RXParagraph::getLeftMarginWidth() const {
    return geometryPoints(pa.leftMargin, 1.0);
}

double RXParagraph::getRightMarginWidth() const {
    return geometryPoints(pa.rightMargin, 1.0);
}

double RXParagraph::getFirstIndentWidth(double scale) const {
    return geometryPoints(pa.firstIndent, scale);
}

double RXParagraph::getFirstLineWidth(double scale) const {
    // Not clamped: composition itself decides what a width of 0 or less means.
    const double inches = document().getMarginWidth() - pa.leftMargin - pa.rightMargin - pa.firstIndent;
    return geometryPoints(inches, scale);
}

double RXParagraph::getWrapWidth() {
    if (wrapWidthCache != -1.0)
        return wrapWidthCache;
    wrapWidthCache = geometryPoints(document().getMarginWidth() - pa.leftMargin - pa.rightMargin, 1.0);
    return wrapWidthCache;
}

double RXParagraph::getSingleLineWidth() {
    if (singleLineWidth >= 0.0)
        return singleLineWidth;
    // Widths at 1.0 are only asked of runs that were put at 1.0 first.
    measureItemsForBreaking();
    singleLineWidth = 0.0;
    for (const auto& item : items)
        singleLineWidth += item->getWidth(1.0, 0.0);
    return singleLineWidth;
}

double RXParagraph::getBeforeParagraphSpaceLength() {
    if (beforeParagraphSpaceCache == -1.0)
        beforeParagraphSpaceCache = geometryPoints(pa.beforeSpace, 1.0);
    return beforeParagraphSpaceCache;
}

double RXParagraph::getAfterParagraphSpaceLength() {
    if (afterParagraphSpaceCache == -1.0)
        afterParagraphSpaceCache = geometryPoints(pa.afterSpace, 1.0);
    return afterParagraphSpaceCache;
}

double RXParagraph::getBaseLineOffset(qint64 firstLine, qint64 lastLine) const {
    const double scale = control().getDisplayScale();
    double sum = 0.0;
    for (qint64 i = firstLine; i <= lastLine; ++i) {
        // Outside the lines there is nothing to add; callers keep to 1 .. last line.
        if (i < 1 || i >= getLineCount())
            continue;
        sum += lines[size_t(i - 1)]->getDescent(1.0) + lines[size_t(i)]->getAscent(1.0);
    }
    return sum * scale;
}

double RXParagraph::findTabStop(double x) {
    for (const auto& stop : getTabStops()) {
        // A stop right at x does not count: a tab starting on a stop goes to the next one.
        if (stop && stop->getTabStop() * kGeometryPointsPerInch > x)
            return stop->getTabStop();
    }
    return document().getMarginWidth();
}
