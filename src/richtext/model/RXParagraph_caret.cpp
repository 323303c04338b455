// Position questions over the composed lines: the line of a caret offset, the caret's
// place, the offset under an x, and the pages the paragraph's parts lie on.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>

namespace {

constexpr double kCaretPointsPerInch = 72.0;
constexpr qint64 kCaretAlignLeft = 1;
constexpr qint64 kCaretAlignCentre = 2;
constexpr qint64 kCaretAlignRight = 3;

} // namespace

void RXParagraph::findLine(qint64 startLine, qint64 offset, bool bias, qint64& lineIndex,
                           qint64& offsetInLine) const {
    const qint64 last = getLineCount() - 1;
    for (qint64 i = std::max<qint64>(startLine, 0); i <= last; ++i) {
        const RXLine& line = *lines[size_t(i)];
        const qint64 start = line.getParagraphOffset() - 1;
        const qint64 end = start + line.getLength();
        if (offset < start || offset > end)
            continue;
        const qint64 found = offset == end && bias ? std::min(i + 1, last) : i;
        lineIndex = found;
        offsetInLine = offset - (lines[size_t(found)]->getParagraphOffset() - 1);
        return;
    }
    if (last < 0) {
        lineIndex = 0;
        offsetInLine = 0;
        return;
    }
    lineIndex = last;
    offsetInLine = lines[size_t(last)]->getLength();
}

qint64 RXParagraph::getInsertionLine(qint64 offset, bool bias, qint64& offsetInLine) const {
    qint64 lineIndex = 0;
    findLine(0, offset, bias, lineIndex, offsetInLine);
    return lineIndex;
}

qint64 RXParagraph::getCaretOffset(qint64 offset, bool bias) const {
    if (lines.empty())
        return 0;
    qint64 lineIndex = 0;
    qint64 offsetInLine = 0;
    findLine(0, offset, bias, lineIndex, offsetInLine);
    const double width = lines[size_t(lineIndex)]->getOffsetWidth(offsetInLine, control().getDisplayScale());
    return static_cast<qint64>(width);
}

void RXParagraph::getInsertionPoint(qint64 startLine, const RXInsertionPoint& caret, double& x, double& y,
                                    double& ascent, double& descent) {
    if (lines.empty())
        return;
    const double scale = control().getDisplayScale();
    const RXInsertionOffset position = caret.getOffset();
    qint64 lineIndex = 0;
    qint64 offsetInLine = 0;
    findLine(startLine, position.offset, position.bias, lineIndex, offsetInLine);
    RXLine& line = *lines[size_t(lineIndex)];
    if (!caret.getBias())
        x = line.getOffsetWidth(offsetInLine, scale);

    const RXLine& start = *lines[size_t(std::clamp<qint64>(startLine, 0, getLineCount() - 1))];
    y = double(line.getYPos() - start.getYPos());
    // The caret is anchored at the start line's top plus its ascent: the space that line
    // was drawn with above its text puts the caret on the drawn baseline, at every zoom and
    // on a part of the paragraph that starts a page (drawn without it).
    if (start.drawBeforeSpace)
        y += RXUtilities::getScaledLength(start.beforeSpace, scale, kCaretPointsPerInch);

    x += getLineTextStart(lineIndex, scale);
    ascent = line.getOffsetAscent(offsetInLine, scale);
    descent = line.getOffsetDecent(offsetInLine, scale);
}

double RXParagraph::getLineTextStart(qint64 lineIndex, double scale) {
    const auto line = getLine(lineIndex);
    if (!line)
        return 0.0;
    // The lines are drawn, the caret placed and clicks mapped from this one start, so that
    // a caret stands where its character boundary is drawn.
    const bool firstLine = lineIndex == 0;
    switch (getAlignment()) {
    case kCaretAlignLeft:
        return getLineRoomStart(lineIndex, scale);
    case kCaretAlignCentre: {
        const double width = line->getWidth(scale);
        const double start = firstLine ? getFirstIndentWidth(scale) +
                                             double(RXUtilities::roundToNearest((getFirstLineWidth(scale) - width) / 2.0))
                                       : double(RXUtilities::roundToNearest((getWrapWidth() * scale - width) / 2.0));
        // A line that carries blanks past its room starts where the room does: a hanging
        // first line left of the text edge, not pushed past the right one.
        return std::max(start, getLineRoomStart(lineIndex, scale));
    }
    case kCaretAlignRight:
        return double(RXUtilities::roundToNearest(getWrapWidth() * scale)) - line->getWidth(scale);
    default:
        return 0.0;
    }
}

double RXParagraph::getLineRoomStart(qint64 lineIndex, double scale) const {
    // The line draws its first indent in whole pixels.
    return lineIndex == 0 ? double(qint64(getFirstIndentWidth(scale))) : 0.0;
}

qint64 RXParagraph::findOffsetInLine(qint64 lineIndex, qint64 x, double scale) const {
    if (lineIndex < 0 || lineIndex >= getLineCount())
        return 0;
    return lines[size_t(lineIndex)]->findOffset(double(x), scale);
}

void RXParagraph::getIndexOffsetFromPosition(qint64 offset, qint64& itemIndex, qint64& offsetInItem) {
    updatePositions(false);
    const qint64 index = findItem(offset, false);
    if (index < 0 || index >= getItemCount()) {
        itemIndex = -1;
        offsetInItem = -1;
        return;
    }
    itemIndex = index;
    offsetInItem = offset - items[size_t(index)]->getStartPosition() + 1;
}

qint64 RXParagraph::getFirstProxyPage() const {
    if (proxies.empty())
        throw OutOfBoundsException(QStringLiteral("Paragraph %1 has no page part").arg(id));
    return proxies.front()->getPage();
}

qint64 RXParagraph::getLastProxyPage() const {
    if (proxies.empty())
        throw OutOfBoundsException(QStringLiteral("Paragraph %1 has no page part").arg(id));
    return proxies.back()->getPage();
}
