/*
 * Keeps one page's ordered list of paragraph parts and turns heights into parts and back.
 * computePositions walks the list, places each part and records a checkpoint per block; the
 * look-ups by height start from those checkpoints and add part heights only from there on. They
 * hold only while the list and the heights stay as they were at that walk, so it must run again
 * after a change. Removals act at once or, between gatherRemovals and applyRemovals, collect as
 * ids that leave in one pass; RXPageRemovals pairs these two calls over several pages.
 */
#include "richtext/model/RXPage.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {
// Writing and reading the checkpoints must use the same block size: part 60 lies in block 2, which
// starts at part 50.
constexpr qint64 kCheckpointBlock = 25;
// The room a page's lists keep however far they shrink: what a page of text and an edit's
// removals take.
constexpr size_t kRoomKeptForEdits = 1024;
} // namespace

RXPage::RXPage(IRichTextControl* control) : RXBase(control) {
}

RXPage::~RXPage() = default;

void RXPage::addParagraph(RXParagraph* paragraph, double composePosition) {
    checked(paragraph, "paragraph");
    // The line range includes both ends, hence the count less one. The part gets its page number
    // through the constructor here, not through setPage.
    paragraphs.push_back(std::make_shared<RXParagraphProxy>(parentControl, paragraph, getAbsolutePage(), 0,
                                                            paragraph->getLineCount() - 1, composePosition));
}

void RXPage::addParagraph(const std::shared_ptr<RXParagraphProxy>& proxy) {
    // The check runs before the list grows, so a null part throws and leaves the list as it was.
    paragraphs.push_back(checked(proxy.get(), "paragraph part") ? proxy : nullptr);
    proxy->setPage(this);
}

void RXPage::insertParagraphs(qint64 index, const std::vector<std::shared_ptr<RXParagraphProxy>>& parts) {
    // All parts are checked before the list is touched: a null one throws with nothing inserted,
    // though the parts before it already carry this page's number.
    for (const auto& part : parts)
        checked(part.get(), "paragraph part")->setPage(this);
    // An index out of range is moved to the nearest end: on a page of 5 parts, -3 inserts at the
    // front and 99 appends.
    const qint64 at = std::clamp<qint64>(index, 0, getParagraphCount());
    paragraphs.insert(paragraphs.begin() + at, parts.begin(), parts.end());
}

std::shared_ptr<RXParagraphProxy> RXPage::getParagraph(qint64 index) const {
    if (index < 0 || index >= getParagraphCount())
        return nullptr;
    return paragraphs[size_t(index)];
}

void RXPage::removeParagraph(qint64 index) {
    // Held here: clearing takes the part out of this list, which would free it midway.
    // Removing by id rather than by place keeps the part after it when clearing already
    // took it off this page.
    const auto proxy = getParagraph(index);
    if (!proxy)
        return;
    proxy->clear();
    removeProxy(proxy->getProxyId());
}

void RXPage::removeProxy(qint64 id) {
    // A part that is only noted is still in the list, so counts and look-ups go on seeing it until
    // applyRemovals.
    if (gathering) {
        gatheredRemovals.push_back(id);
        return;
    }
    for (auto it = paragraphs.begin(); it != paragraphs.end(); ++it) {
        if ((*it)->getProxyId() == id) {
            paragraphs.erase(it);
            return;
        }
    }
}

void RXPage::applyRemovals() {
    // Cleared ahead of the early return, so a page with nothing noted also goes back to removing
    // at once.
    gathering = false;
    if (gatheredRemovals.empty())
        return;
    // How many times each id was removed: each removal took the first part with the id
    // that the ones before it left.
    std::unordered_map<qint64, qint64> removals;
    // With 7, 7 and 9 noted, a list of 7, 8, 7, 7, 9 keeps 8 and the last 7.
    for (const qint64 id : gatheredRemovals)
        ++removals[id];
    // A long list is let go of, not only emptied: taking a whole document off its page
    // gathers an id for every paragraph it had. A short one stays for the next edit.
    if (gatheredRemovals.capacity() > kRoomKeptForEdits)
        std::vector<qint64>().swap(gatheredRemovals);
    else
        gatheredRemovals.clear();
    // The counts are captured by reference, so they stay shared if the algorithm copies the
    // predicate. The parts that remain keep their order.
    const auto kept = std::remove_if(paragraphs.begin(), paragraphs.end(), [&](const auto& proxy) {
        const auto found = removals.find(proxy->getProxyId());
        if (found == removals.end() || found->second == 0)
            return false;
        --found->second;
        return true;
    });
    paragraphs.erase(kept, paragraphs.end());
    // A page that held a long document (outside page view one page holds every paragraph)
    // would otherwise keep room for all its parts after the document is replaced or cut
    // down. Only a long list, and only when three quarters of it are unused: parts come
    // and go on every edit.
    if (paragraphs.capacity() > kRoomKeptForEdits && paragraphs.size() < paragraphs.capacity() / 4)
        paragraphs.shrink_to_fit();
}

RXPageRemovals::RXPageRemovals(const std::vector<std::shared_ptr<RXPage>>& pages) : pages(pages) {
    // The member is meant here, which holds its own share of each page; the bare name would be the
    // parameter.
    for (const auto& page : this->pages)
        page->gatherRemovals();
}

// Gathering is a single flag on the page, not a count: when two of these cover the same page, the
// first to end also ends gathering for the other.
RXPageRemovals::~RXPageRemovals() {
    for (const auto& page : pages)
        page->applyRemovals();
}

void RXPage::audit() {
    for (const auto& proxy : paragraphs)
        proxy->audit();
}

qint64 RXPage::getPageLineCount() const {
    qint64 count = 0;
    for (const auto& proxy : paragraphs)
        count += proxy->getLineCount();
    return count;
}

qint64 RXPage::getFirstLineId() const {
    if (paragraphs.empty())
        return -1;
    const auto& first = paragraphs.front();
    const RXParagraph* paragraph = first->getParent();
    if (!paragraph || paragraph->getLineCount() < 1)
        return -1;
    const auto line = paragraph->getLine(first->getLineStart());
    return line ? line->getId() : -1;
}

bool RXPage::containsPicture(const RXPicture* picture) const {
    return std::any_of(paragraphs.begin(), paragraphs.end(),
                       [picture](const auto& proxy) { return proxy->containsPicture(picture); });
}

bool RXPage::findPictureCoordinates(const RXPicture* picture, qint64& x, qint64& y) const {
    for (const auto& proxy : paragraphs) {
        if (proxy->containsPicture(picture))
            return proxy->findPictureCoordinates(picture, x, y);
    }
    x = 0;
    y = 0;
    return false;
}

void RXPage::markAllParagraphsDirty() {
    for (const auto& proxy : paragraphs)
        checked(proxy->getParent(), "paragraph")->makeDirty();
}

void RXPage::markVisibleNormalModeParagraphsDirty() {
    // The band dates from the last drawing and may reach past parts removed since. On an empty
    // page the end becomes -1 and the loop does not run.
    const qint64 end = std::min(endParagraphNormalMode, getParagraphCount() - 1);
    for (qint64 j = std::max<qint64>(startParagraphNormalMode, 0); j <= end; ++j)
        checked(paragraphs[size_t(j)]->getParent(), "paragraph")->makeDirty();
}

double RXPage::proxyHeight(size_t index, bool includeBeforeSpace, double scale) const {
    return paragraphs[index]->getHeight(includeBeforeSpace, scale);
}

double RXPage::computePositions() {
    const qint64 last = getParagraphCount() - 1;
    // One entry for each block begun: 60 parts give trunc(59 / 25) + 1 = 3. An empty page still
    // gets one.
    positions.resize(size_t(std::trunc(double(last) / double(kCheckpointBlock))) + 1, 0);
    const double scale = control().getDisplayScale();
    const double top = checked(doc, "document")->getTopMargin() * 72.0 * scale;
    double sum = 0.0;
    double block = 0.0;
    size_t k = 0;
    for (size_t j = 0; j < paragraphs.size(); ++j) {
        if (j % size_t(kCheckpointBlock) == 0) {
            // At part 25 this stores the height of parts 0 to 24 as entry 1; the height of the
            // last block is never stored. Each entry drops its fraction, so a sum of entries can
            // fall short of the exact height by less than one per block.
            positions[k++] = qint64(std::trunc(block));
            block = 0.0;
        }
        // The part's own position includes the top margin; the checkpoints and the returned height
        // do not, so users of those add it themselves.
        paragraphs[j]->setYPosition(top + sum);
        const double h = proxyHeight(j, j != 0, scale);
        sum += h;
        block += h;
    }
    return sum;
}

// With entries 0, 500 and 480, a y of 600 passes 500 but not 980, which gives slot 1 and position
// 500; a y of 2000 passes both and gives slot 2 and position 980.
qint64 RXPage::findPositionSlot(qint64 y, double& position) const {
    position = 0.0;
    const qint64 lastEntry = qint64(positions.size()) - 1;
    for (qint64 k = 1; k <= lastEntry; ++k) {
        position += double(positions[size_t(k)]);
        if (double(y) < position) {
            // Takes back the entry just added, so that position is where the block starts, not
            // where it ends.
            position -= double(positions[size_t(k)]);
            return std::max<qint64>(k - 1, 0);
        }
    }
    return std::max<qint64>(lastEntry, 0);
}

qint64 RXPage::findParagraphIndex(qint64 y) const {
    double position = 0.0;
    qint64 j = findPositionSlot(y, position) * kCheckpointBlock;
    const qint64 last = getParagraphCount() - 1;
    const double scale = control().getDisplayScale();
    for (;;) {
        // Tested before a height is asked for, which keeps the index inside the list. An empty
        // page also answers 0, so the caller must check that there is a part.
        if (j > last)
            return std::max<qint64>(last, 0);
        // Equality already stops the walk: with parts 20 high, y 40 gives part 1 and y 41 gives
        // part 2. At the start of a block this steps back to the last part of the block before.
        if (position >= double(y))
            return std::max<qint64>(j - 1, 0);
        position += proxyHeight(size_t(j), true, scale);
        ++j;
    }
}

qint64 RXPage::findParagraphPosition(qint64 index) const {
    const qint64 blocks = qint64(std::trunc(double(index) / double(kCheckpointBlock)));
    if (index > getParagraphCount() || blocks >= qint64(positions.size()))
        throw OutOfBoundsException(QStringLiteral("Part %1 is not on page %2").arg(index).arg(absolutePage));
    double sum = 0.0;
    for (qint64 k = 1; k <= blocks; ++k)
        sum += double(positions[size_t(k)]);
    const double scale = control().getDisplayScale();
    // For part 60 the entries 1 and 2 cover parts 0 to 49, and this adds parts 50 to 59. The first
    // part goes without its space before, as in computePositions.
    for (qint64 j = blocks * kCheckpointBlock; j < index; ++j)
        sum += proxyHeight(size_t(j), j != 0, scale);
    return qint64(std::trunc(sum));
}

std::shared_ptr<RXParagraphProxy> RXPage::findParagraph(qint64 x, qint64 y, double scale, bool verticalOnly) const {
    if (paragraphs.empty())
        return nullptr;
    const qint64 last = getParagraphCount() - 1;
    qint64 first = 0;
    qint64 end = last;
    if (!control().isPageViewMode()) {
        // The band may be stale: the page can have lost parts since it was drawn.
        first = std::clamp<qint64>(startParagraphNormalMode, 0, last);
        end = std::clamp<qint64>(endParagraphNormalMode, first, last);
    }
    auto holds = [&](qint64 j) {
        return paragraphs[size_t(j)]->isPointInParagraph(j != 0, x, y, verticalOnly, scale);
    };
    for (qint64 j = first; j <= end; ++j) {
        if (holds(j))
            return paragraphs[size_t(j)];
    }
    if (paragraphs[size_t(first)]->isPointBeforeParagraph(y)) {
        // Walks away from the band, so the nearest parts are tried first. A point above the band
        // is not looked for below it.
        for (qint64 j = first - 1; j >= 0; --j) {
            if (holds(j))
                return paragraphs[size_t(j)];
        }
        return nullptr;
    }
    if (paragraphs[size_t(end)]->isPointAfterParagraph(true, y)) {
        for (qint64 j = end + 1; j <= last; ++j) {
            if (holds(j))
                return paragraphs[size_t(j)];
        }
    }
    // Also reached when the point is neither above nor below the band and yet no part holds it.
    return nullptr;
}

bool RXPage::isPointBeforeParagraphs(qint64 y) const {
    return !paragraphs.empty() && paragraphs.front()->isPointBeforeParagraph(y);
}

bool RXPage::isPointAfterParagraphs(qint64 y) const {
    // A single part is also the page's first, which has no space before.
    return !paragraphs.empty() && paragraphs.back()->isPointAfterParagraph(paragraphs.size() > 1, y);
}

void RXPage::setInsertionPointToEnd(bool atStart) {
    if (paragraphs.empty())
        return;
    RXDocument& document = *checked(doc, "document");
    const auto& proxy = atStart ? paragraphs.front() : paragraphs.back();
    RXParagraph& paragraph = *checked(proxy->getParent(), "paragraph");
    qint64 offset = 0;
    if (atStart) {
        offset = paragraph.getLineLength(0, proxy->getLineStart() - 1);
    } else {
        offset = paragraph.getLineLength(0, proxy->getLineEnd());
        // The offset after this part's last line is the same number as the start of the part that
        // follows, so without the step back the caret would belong to the next line.
        if (proxy->getLineEnd() < paragraph.getLineCount() - 1)
            offset -= 1;
    }
    document.setInsertionPoint(document.getParagraph(paragraph.getAbsoluteIndex()), offset, true);
}
