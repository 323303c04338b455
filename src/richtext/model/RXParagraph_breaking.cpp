// Line breaking: where the next line of a paragraph ends, its tabs' stops, the copies of
// items it holds, and the hint from which composition restarts.
#include "richtext/model/RXParagraph.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kBreakingPointsPerInch = 72.0;
constexpr qint64 kBreakRight = 3;
constexpr qint64 kBreakLeft = 1;
constexpr ushort kTabCode = 9;
constexpr ushort kBlankLimit = 32;

// Codes 0 to 32 offer a break: blanks, tabs, control characters and the character of a
// picture or marker.
bool offersBreak(QChar c) {
    return c.unicode() <= kBlankLimit;
}

// The blanks a following line's start passes over: never a tab, picture or marker.
bool skippedAtLineStart(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= kBlankLimit && c.unicode() != kTabCode;
}

qint64 truncBreak64(double value) {
    return static_cast<qint64>(std::trunc(value));
}

// The width of an item from `offset` to its end, where only its comparison with `limit`
// matters once it is wider: a run is measured in stretches of about a line, doubled while
// they are no wider than the limit, and whole only when every stretch fits. Measuring the
// rest of a long run for every one of its lines would make it quadratic.
double restWidthWithin(RXObject& item, qint64 offset, double limit) {
    const auto* run = dynamic_cast<const RXStyleRun*>(&item);
    const qint64 length = item.getLength();
    if (!run || offset < 1 || !(limit < std::numeric_limits<double>::infinity()))
        return item.getWidth(offset, length, 1.0, 0.0);
    // Characters are about half as wide as the font is high; a quarter leaves room for
    // narrow text and blanks, so one stretch usually settles it.
    const double perCharacter = std::max(1.0, 0.25 * static_cast<double>(run->fontSize()));
    qint64 span = std::max<qint64>(16, static_cast<qint64>(std::max(limit, 0.0) / perCharacter) + 1);
    for (;; span *= 2) {
        if (length - offset < span)
            return item.getWidth(offset, length, 1.0, 0.0);
        const double stretch = item.getWidth(offset, offset + span, 1.0, 0.0);
        if (stretch > limit)
            return stretch;
    }
}

// Whether a tab after `startItem` can be reached before the items between reach `width`:
// only such a tab needs the line's first item measured. The items' widths are each one's
// whole width, which the items remember.
bool tabWithin(const RXParagraph::ItemList& items, qint64 startItem, double width) {
    double x = 0.0;
    for (size_t i = size_t(startItem) + 1; i < items.size(); ++i) {
        if (dynamic_cast<RXTab*>(items[i].get()))
            return true;
        const double w = items[i]->getWidth(1.0, 0.0);
        // A negative width could bring a tab back within the line: measure as always.
        if (w < 0)
            return true;
        x += w;
        if (x >= width)
            return false;
    }
    return false;
}

// A copy of `item` holding only its characters from `first` (with `cutLeft`) up to `last`
// (with `cutRight`), as deleteRight(last) and then deleteLeft(first) leave it. A run's
// copy takes only those characters: cutting a copy of the whole run would copy everything
// up to the line's end for every line of a long run.
std::shared_ptr<RXObject> cutCopy(std::shared_ptr<RXObject> copy, bool cutLeft, qint64 first, bool cutRight,
                                  qint64 last) {
    auto* run = dynamic_cast<RXStyleRun*>(copy.get());
    if (!run) {
        if (cutRight)
            copy->deleteRight(last);
        if (cutLeft)
            copy->deleteLeft(first);
        return copy;
    }
    QStringView kept(run->text);
    qint64 length = run->length;
    const bool rightCut = cutRight && length > 0 && last >= 0 && last <= length;
    if (rightCut) {
        kept = kept.left(qsizetype(last));
        length = last;
    }
    if (cutLeft && first > 0 && length > 0)
        run->setText(first > kept.size() ? QString() : kept.mid(qsizetype(first - 1)).toString(), -1);
    else if (rightCut)
        run->setText(kept.toString(), last);
    return copy;
}

// The line's end past its first item, which is `x` wide and narrower than `width`.
void endPositionAfter(const RXParagraph::ItemList& items, qint64 startItem, double x,
                      qint64& endItem, qint64& endOffset, double width) {
    const auto getItemCount = [&items] { return qint64(items.size()); };
    for (qint64 i = startItem + 1; i < getItemCount(); ++i) {
        RXObject& item = *items[size_t(i)];
        const double next = x + item.getWidth(1.0, x);
        if (next < width) {
            x = next;
            continue;
        }
        endItem = i;
        if (next == width) {
            endOffset = item.getLength();
            return;
        }
        auto* run = dynamic_cast<RXStyleRun*>(&item);
        endOffset = run ? RXUtilities::seekRunEnd(*run, 1, truncBreak64(width - x), nullptr,
                                                  RXUtilities::SeekPrecision::Break)
                        : item.seekEndPosition(1, truncBreak64(width - x));
        if (endOffset <= 0) {
            endItem = i - 1;
            endOffset = items[size_t(i - 1)]->getLength();
        }
        return;
    }
    endItem = getItemCount() - 1;
    endOffset = items.back()->getLength();
}

} // namespace

void RXParagraph::measureItemsForBreaking() {
    for (const auto& item : items) {
        if (auto* run = dynamic_cast<RXStyleRun*>(item.get()))
            run->checkScale(1.0);
    }
}

void RXParagraph::notifyChangeScale() {
    for (const auto& item : items)
        item->callScaleChanged();
}

std::shared_ptr<RXLine> RXParagraph::parseLine(qint64& position, double width, bool firstLine) {
    if (control().isSingleViewMode()) {
        if (items.empty())
            return nullptr;
        return getSubRun(1, 0, 1, getItemCount() - 1, items.back()->getLength());
    }
    if (width <= 0.0)
        return nullptr;
    qint64 startItem = -1;
    qint64 startOffset = -1;
    findNumberedRunItem(position, startItem, startOffset);
    if (startItem < 0 || startItem >= getItemCount())
        return nullptr;
    // composeLines has asked every run for its widths at scale 1 before the first line.
    populateTabs(startItem, startOffset, width);
    qint64 endItem = startItem;
    qint64 endOffset = startOffset;
    findEndPosition(startItem, startOffset, endItem, endOffset, width);
    if (!firstLine) {
        trimStartPosition(startItem, startOffset);
        if (startItem < 0)
            return nullptr;
    }
    trimEndPosition(startItem, startOffset, endItem, endOffset);
    if (pa.alignment != kBreakRight)
        takeFollowingBlanks(endItem, endOffset);
    auto line = getSubRun(position, startItem, startOffset, endItem, endOffset);
    position += line->getLength();
    return line;
}

void RXParagraph::findNumberedRunItem(qint64 position, qint64& index, qint64& offsetInItem) const {
    if (position < 1 || (items.size() == 1 && items.front()->getLength() == 0)) {
        findRunItem(position, index, offsetInItem);
        return;
    }
    // The first item ending at the position or later holds it: an empty item ends where
    // the one before it ends, so it is never the first.
    const auto found = std::partition_point(items.begin(), items.end(), [position](const auto& item) {
        return item->getEndPosition() < position;
    });
    if (found == items.end() || (*found)->getStartPosition() > position ||
        (found != items.begin() && (*(found - 1))->getEndPosition() >= position)) {
        // Numbers left by an edit that did not renumber: the plain search.
        findRunItem(position, index, offsetInItem);
        return;
    }
    index = qint64(found - items.begin());
    offsetInItem = position - (*found)->getStartPosition() + 1;
}

void RXParagraph::populateTabs(qint64 startItem, qint64 startOffset, double width) {
    if (startItem < 0 || startItem >= getItemCount())
        return;
    const qint64 last = getItemCount() - 1;
    double x = 0.0;
    RXObject& first = *items[size_t(startItem)];
    if (auto* tab = dynamic_cast<RXTab*>(&first)) {
        const double stop = findTabStop(0.0);
        tab->setTabPosition(stop);
        x = RXUtilities::getScaledLength(stop, 1.0, kBreakingPointsPerInch);
    } else if (tabWithin(items, startItem, width)) {
        x = restWidthWithin(first, startOffset, width);
    } else {
        return;
    }
    // Tabs past the item that crosses the width lie on later lines, whose own breaking
    // places them again; going on to the paragraph's end would make a paragraph of many
    // tabs quadratic.
    for (qint64 i = startItem + 1; i <= last && x < width; ++i) {
        RXObject& item = *items[size_t(i)];
        if (auto* tab = dynamic_cast<RXTab*>(&item)) {
            const double stop = findTabStop(x);
            tab->setTabPosition(stop);
            x = RXUtilities::getScaledLength(stop, 1.0, kBreakingPointsPerInch);
        } else {
            x += item.getWidth(1.0, 0.0);
        }
    }
}

void RXParagraph::findEndPosition(qint64 startItem, qint64 startOffset, qint64& endItem, qint64& endOffset,
                                  double width) {
    RXObject& start = *items[size_t(startItem)];
    auto* run = dynamic_cast<RXStyleRun*>(&start);
    if (run && startOffset >= 1 && truncBreak64(width) > 0) {
        // One search both tells whether the rest of the run reaches the width and where
        // the line ends in it. Widths are whole pixels: a width past trunc(width) is past
        // the width itself.
        RXUtilities::RunFit fit;
        const qint64 end = RXUtilities::seekRunEnd(*run, startOffset, truncBreak64(width), &fit,
                                                   RXUtilities::SeekPrecision::Break);
        if (fit.found) {
            if (fit.last < start.getLength() || fit.width >= width) {
                endItem = startItem;
                endOffset = std::max(end, startOffset);
            } else {
                endPositionAfter(items, startItem, fit.width, endItem, endOffset, width);
            }
            return;
        }
    }
    const double w = restWidthWithin(start, startOffset, width);
    if (w >= width) {
        endItem = startItem;
        if (dynamic_cast<RXPicture*>(&start))
            endOffset = start.getLength();
        else
            endOffset = std::max(start.seekEndPosition(startOffset, truncBreak64(width)), startOffset);
        return;
    }
    endPositionAfter(items, startItem, w, endItem, endOffset, width);
}

void RXParagraph::trimEndPosition(qint64 startItem, qint64 startOffset, qint64& endItem, qint64& endOffset) {
    const QString text = getText(true);
    const qint64 n = std::min<qint64>(getLength(), text.size());
    const qint64 o = items[size_t(startItem)]->getStartPosition() + std::max<qint64>(startOffset, 1) - 1;
    const qint64 j = items[size_t(endItem)]->getStartPosition() + endOffset - 1;
    if (j >= n || j < 1)
        return;
    qint64 end = j;
    const QChar atEnd = text[j - 1];
    if (text[j].unicode() == 0) {
        // A line may end right before a picture or marker, even inside a word.
    } else if (offersBreak(atEnd) && pa.alignment == kBreakLeft) {
        qint64 i = j + 1;
        while (atEnd.unicode() != kTabCode && i <= n && skippedAtLineStart(text[i - 1]))
            ++i;
        if (atEnd.unicode() != kTabCode && i <= n)
            end = i - 1;
    } else {
        qint64 blank = j;
        while (blank >= o && !offersBreak(text[blank - 1]))
            --blank;
        // Without a blank the word is longer than the line and is cut where it stands.
        if (blank >= o) {
            end = blank;
            if (pa.alignment == kBreakRight) {
                qint64 visible = blank;
                while (visible >= o && offersBreak(text[visible - 1]))
                    --visible;
                if (visible >= o)
                    end = visible;
            }
        }
    }
    // A line never ends between the two halves of a surrogate pair.
    if (end < n && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
        ++end;
    if (end != j)
        getIndexOffsetFromPosition(end, endItem, endOffset);
}

void RXParagraph::takeFollowingBlanks(qint64& endItem, qint64& endOffset) {
    if (endItem < 0 || endItem >= getItemCount())
        return;
    const QString text = getText(true);
    const qint64 n = getLength();
    const qint64 j = items[size_t(endItem)]->getStartPosition() + endOffset - 1;
    qint64 i = j + 1;
    while (i <= n && i <= text.size() && skippedAtLineStart(text[i - 1]))
        ++i;
    // Only blanks left: they make the last line.
    if (i == j + 1 || i > n)
        return;
    getIndexOffsetFromPosition(i - 1, endItem, endOffset);
}

void RXParagraph::trimStartPosition(qint64& startItem, qint64& startOffset) {
    if (startItem == 0 && startOffset == 0)
        return;
    // A right-aligned line's leading blanks stay on it: moving its start back would put
    // them on the line before as well. Elsewhere the line before took them already.
    if (pa.alignment == kBreakRight)
        return;
    const QString text = getText(true);
    const qint64 n = getLength();
    qint64 i = items[size_t(startItem)]->getStartPosition() + startOffset - 1;
    const qint64 from = i;
    while (i <= n && i <= text.size() && skippedAtLineStart(text[i - 1]))
        ++i;
    if (i == from || i > n)
        return;
    getIndexOffsetFromPosition(i, startItem, startOffset);
}

std::shared_ptr<RXLine> RXParagraph::getSubRun(qint64 position, qint64 startItem, qint64 startOffset,
                                               qint64 endItem, qint64 endOffset) {
    auto line = std::make_shared<RXLine>(parentControl, this, position, getLineSpacing());
    if (startItem == endItem) {
        line->addObject(cutCopy(cloneItem(items[size_t(startItem)]), true, startOffset, true, endOffset));
        return line;
    }
    const auto& first = items[size_t(startItem)];
    if (startOffset < 1)
        line->addObject(first->clone());
    else
        line->addObject(cutCopy(cloneItem(first), true, startOffset, false, 0));
    for (qint64 i = startItem + 1; i < endItem; ++i)
        line->addObject(cloneItem(items[size_t(i)]));
    if (endOffset >= 1)
        line->addObject(cutCopy(cloneItem(items[size_t(endItem)]), false, 0, true, endOffset));
    return line;
}

void RXParagraph::trimLines() {
    for (const auto& line : lines)
        line->trim(pa.alignment);
}

void RXParagraph::setComposeLinesHint(qint64 offset) {
    // Several insertions before one composition: lines above the first of them may
    // already hold old text.
    characterInsertionPoint =
        qint32(characterInsertionPoint < 0 ? offset : std::min<qint64>(characterInsertionPoint, offset));
}

bool RXParagraph::hasTabs() const {
    return std::any_of(items.cbegin(), items.cend(),
                       [](const auto& item) { return dynamic_cast<const RXTab*>(item.get()) != nullptr; });
}
