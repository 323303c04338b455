// Tidying the item list after edits: idle empty runs go, neighbouring runs of one style
// join, and a run stays beside a picture at either end so the caret has a place to type.
#include "richtext/model/RXParagraph.h"

#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

#include <algorithm>

namespace {

RXStyleRun* asRun(const std::shared_ptr<RXObject>& item) {
    return item ? dynamic_cast<RXStyleRun*>(item.get()) : nullptr;
}

bool isPicture(const std::shared_ptr<RXObject>& item) {
    return item && dynamic_cast<RXPicture*>(item.get()) != nullptr;
}

// A run kept for nothing: no text, and not holding a format for text yet to be typed.
bool isIdleEmptyRun(const std::shared_ptr<RXObject>& item) {
    const RXStyleRun* run = asRun(item);
    return run && run->getLength() == 0 && !run->isSaved();
}

// Whether the empty run between `prev` and `next` can go; `atEnd` says it was the last
// item when the pass began.
bool emptyRunCanGo(RXStyleRun& run, const std::shared_ptr<RXObject>& prev,
                   const std::shared_ptr<RXObject>& next, bool atStart, bool atEnd) {
    RXStyleRun* prevRun = asRun(prev);
    RXStyleRun* nextRun = asRun(next);
    if (prevRun && nextRun)
        return true;
    if (prevRun && prevRun->isSameStyle(&run))
        return true;
    if (nextRun && nextRun->isSameStyle(&run))
        return true;
    if (isPicture(prev) && nextRun)
        return true;
    if (prevRun && isPicture(next))
        return true;
    return (atStart && nextRun) || (atEnd && prevRun);
}

} // namespace

void RXParagraph::optimizeParagraph() {
    std::shared_ptr<RXStyleRun> keeper;
    for (const auto& item : items) {
        if (asRun(item)) {
            keeper = std::static_pointer_cast<RXStyleRun>(item);
            break;
        }
    }
    if (!keeper)
        keeper = newParagraphStyleRun(doc);
    dropIdleEmptyRuns();
    joinRunsOfOneStyle();
    guardEnds(keeper);
    if (items.size() >= 2 && isIdleEmptyRun(items.back()) && asRun(items[items.size() - 2]))
        removeItem(getItemCount() - 1);
    if (items.size() >= 2 && isIdleEmptyRun(items.front()) && asRun(items[1]))
        removeItem(0);
    updatePositions(true);
    length = -1;
    getLength();
}

void RXParagraph::dropIdleEmptyRuns() {
    // Walked from the end as the rules read, but rebuilt in one pass: an item's right
    // neighbour is the nearest item kept to its right.
    const qint64 last = getItemCount() - 1;
    ItemList keptReversed;
    keptReversed.reserve(items.size());
    for (qint64 i = last; i >= 0; --i) {
        const std::shared_ptr<RXObject>& item = items[size_t(i)];
        if (isIdleEmptyRun(item)) {
            const std::shared_ptr<RXObject> prev = i > 0 ? items[size_t(i - 1)] : nullptr;
            const std::shared_ptr<RXObject> next = keptReversed.empty() ? nullptr : keptReversed.back();
            if (emptyRunCanGo(*asRun(item), prev, next, i == 0, i == last))
                continue;
        }
        keptReversed.push_back(item);
    }
    std::reverse(keptReversed.begin(), keptReversed.end());
    items = std::move(keptReversed);
}

void RXParagraph::joinRunsOfOneStyle() {
    // A chain of runs of one style collapses into its first run. Its texts are joined
    // with one append, so a long chain costs its characters once, not once per run.
    ItemList kept;
    kept.reserve(items.size());
    std::shared_ptr<RXStyleRun> head;
    QString tail;
    bool joined = false;
    auto closeChain = [&]() {
        if (head && joined)
            head->appendText(tail);
        tail.clear();
        joined = false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const std::shared_ptr<RXObject>& item = items[i];
        RXStyleRun* run = asRun(item);
        RXStyleRun* left = i > 0 ? asRun(items[i - 1]) : nullptr;
        if (run && left && head && run->isSameStyle(left)) {
            tail += run->getText(false);
            joined = true;
            continue;
        }
        closeChain();
        head = run ? std::static_pointer_cast<RXStyleRun>(item) : nullptr;
        kept.push_back(item);
    }
    closeChain();
    items = std::move(kept);
}

void RXParagraph::guardEnds(const std::shared_ptr<RXStyleRun>& keeper) {
    if (items.empty()) {
        keeper->setText(QString(), 0);
        placeItem(0, keeper);
        return;
    }
    if (isPicture(items.front()))
        placeItem(0, newParagraphStyleRun(doc));
    if (isPicture(items.back()))
        placeItem(getItemCount(), newParagraphStyleRun(doc));
}

void RXParagraph::removeEmptyStyleRuns() {
    erase_if(items, isIdleEmptyRun);
    optimizeParagraph();
}
