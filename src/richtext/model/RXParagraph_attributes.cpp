// The paragraph's attributes, its paragraph style and its tab stops.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXTabStop.h"

#include <algorithm>

namespace {
// The absence of a background has no flag of its own: a colour given explicitly as this value is
// stored identically.
constexpr quint32 kNoBackground = 0xFFFFFF;
constexpr qint64 kLeft = 1;
constexpr qint64 kCentred = 2;
constexpr qint64 kRight = 3;
} // namespace

void RXParagraph::setAfterSpace(double value) {
    pa.afterSpace = value;
    makeDirty();
}

void RXParagraph::setAlignment(qint64 value) {
    // Codes outside 1 to 3 become left, including the -1 of a style that was never given an
    // alignment.
    pa.alignment = value >= kLeft && value <= kRight ? value : kLeft;
    makeDirty();
}

void RXParagraph::setBackgroundColor() {
    // Colours do not affect where lines break, so neither colour setter marks the paragraph dirty.
    pa.backgroundColor = kNoBackground;
}

void RXParagraph::setBackgroundColor(quint32 color) {
    pa.backgroundColor = color;
}

void RXParagraph::setBeforeSpace(double value) {
    pa.beforeSpace = value;
    makeDirty();
}

void RXParagraph::setFirstIndent(double value) {
    pa.firstIndent = value;
    makeDirty();
}

void RXParagraph::setLeftMargin(double value) {
    pa.leftMargin = std::max(value, 0.0);
    // The wrap width depends on the margins, so the cached one is dropped in every view mode, even
    // where the lines themselves need no new composition.
    wrapWidthCache = -1.0;
    // In single view every paragraph is one line whatever its margins.
    if (!control().isSingleViewMode())
        makeDirty();
}

void RXParagraph::setLineSpacing(double value) {
    // Zero, negative and NaN spacings all fail the comparison and become single spacing.
    pa.lineSpacing = value > 0 ? value : 1.0;
    makeDirty();
}

void RXParagraph::setPageBreak(bool value) {
    pa.pageBreak = value;
}

void RXParagraph::setParagraphAttributes(const RXUtilities::ParagraphAttributes& attributes) {
    pa = attributes;
}

void RXParagraph::setRightMargin(double value) {
    pa.rightMargin = std::max(value, 0.0);
    wrapWidthCache = -1.0;
    if (!control().isSingleViewMode())
        makeDirty();
}

// The id is recorded even when the document has no such style; the other attributes and the items
// then stay as they were. With a style found, an undefined indent, side margin or alignment is
// reset to 0 or left rather than kept, while the three spacings are taken whatever their flags
// say.
void RXParagraph::setParagraphStyle(qint64 styleId, bool applyToItems) {
    const std::shared_ptr<RXParagraphStyle> style = document().getParagraphStyle(styleId);
    pa.paragraphStyle = styleId;
    if (!style)
        return;
    if (applyToItems) {
        for (const auto& item : items)
            item->updateWithStyle(style.get());
    }
    setFirstIndent(style->isFirstIndentDefined() ? style->getFirstIndent() : 0.0);
    setLeftMargin(style->isLeftMarginDefined() ? style->getLeftMargin() : 0.0);
    setRightMargin(style->isRightMarginDefined() ? style->getRightMargin() : 0.0);
    // A style's alignment is taken as it is, without the setter's range.
    pa.alignment = style->isAlignmentDefined() ? style->getAlignment() : kLeft;
    setBeforeSpace(style->getBeforeSpace());
    setAfterSpace(style->getAfterSpace());
    setLineSpacing(style->getLineSpacing());
    makeDirty();
}

// Copies the style's values whatever their flags, except the background, which must be defined.
// Neither the recorded style id nor the items change, unlike in setParagraphStyle.
void RXParagraph::updateSettings(const RXParagraphStyle* style) {
    checked(style, "paragraph style");
    setAfterSpace(style->getAfterSpace());
    setFirstIndent(style->getFirstIndent());
    setAlignment(style->getAlignment());
    setBeforeSpace(style->getBeforeSpace());
    setLeftMargin(style->getLeftMargin());
    setLineSpacing(style->getLineSpacing());
    setRightMargin(style->getRightMargin());
    if (style->isBackgroundColorDefined())
        setBackgroundColor(style->getBackgroundColor());
}

void RXParagraph::copyParagraphStyle(const RXParagraph* source, bool takeStyle) {
    checked(source, "source paragraph");
    if (takeStyle)
        setParagraphStyle(source->pa.paragraphStyle, false);
    // Must follow the style call: the source's own attributes then win over the values the style
    // has just set. The style id is among them, so it is copied even without takeStyle.
    pa = source->pa;
    TabStopList copies;
    copies.reserve(source->tabStops.size());
    // Clones keep the two paragraphs from sharing stop objects. They are gathered in a separate
    // list first, so copying a paragraph onto itself also works.
    for (const auto& stop : source->tabStops)
        copies.push_back(stop->clone());
    tabStops = std::move(copies);
}

void RXParagraph::verifyAttibutes() {
    double width = document().getMarginWidth();
    // Margins that use up the whole width leave no room for text. The margin on the aligned side
    // is kept if it fits alone: with width 6, left 4 and right 3, a left-aligned paragraph keeps 4
    // and loses the right one. With left 7 the second test still fails and both become 0.
    if (pa.leftMargin + pa.rightMargin >= width) {
        switch (pa.alignment) {
        case kLeft:
            pa.rightMargin = 0;
            break;
        case kCentred:
            pa.leftMargin = 0;
            pa.rightMargin = 0;
            break;
        case kRight:
            pa.leftMargin = 0;
            break;
        default:
            break;
        }
        width = document().getMarginWidth();
        if (pa.leftMargin + pa.rightMargin >= width) {
            pa.leftMargin = 0;
            pa.rightMargin = 0;
        }
    }
    reset();
}

void RXParagraph::stripDefaultTabStops() {
    // Default stops are only ever merged behind the last own stop, so they form the tail.
    while (!tabStops.empty() && tabStops.back()->isDefault())
        tabStops.pop_back();
}

void RXParagraph::addTabStop(qint64 tabType, double position) {
    // Defaults must go before the search, or the new stop could land among them. Setting the flag
    // makes getTabStops merge them again behind the new last stop.
    stripDefaultTabStops();
    addDefaultTabStops = true;
    auto stop = std::make_shared<RXTabStop>(parentControl, tabType, position, false);
    // Right after the first stop at or below the position whose successor is at or above
    // it; equal positions stay in the order they came. Found by bisection so that reading
    // many stops stays linear.
    size_t at = 0;
    if (!tabStops.empty() && position >= tabStops.front()->getTabStop()) {
        const auto firstNotBelow = std::lower_bound(
            tabStops.begin(), tabStops.end(), position,
            [](const std::shared_ptr<RXTabStop>& s, double p) { return s->getTabStop() < p; });
        // With stops at 1, 2 and 4, position 3 gets index 2. The minimum of 1 matters when the
        // position equals the first stop: the search gives 0, but the new stop goes behind it.
        at = std::max<size_t>(size_t(firstNotBelow - tabStops.begin()), 1);
    }
    tabStops.insert(tabStops.begin() + qsizetype(at), std::move(stop));
}

void RXParagraph::clearTabStops() {
    if (tabStops.empty())
        return;
    tabStops.clear();
    addDefaultTabStops = true;
    makeDirty();
}

// Merges the document's default stops on first use and keeps the result until the flag is set
// again. The reference is to the live list, so adding or clearing stops while walking it would
// invalidate the walk.
const RXParagraph::TabStopList& RXParagraph::getTabStops() {
    if (!addDefaultTabStops)
        return tabStops;
    stripDefaultTabStops();
    const double last = tabStops.empty() ? 0.0 : tabStops.back()->getTabStop();
    for (const auto& stop : document().getDefaultTabStops()) {
        // Only defaults beyond the last own stop are added: with an own stop at 1.2 and defaults
        // every 0.5, those at 0.5 and 1.0 are left out and 1.5 is the first taken. They are the
        // document's own objects, not clones.
        if (stop->getTabStop() > last)
            tabStops.push_back(stop);
    }
    addDefaultTabStops = false;
    return tabStops;
}
