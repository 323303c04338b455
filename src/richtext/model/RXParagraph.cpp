// The paragraph's item list: construction, look-ups by position, splitting, appending,
// clearing and the dirty marks.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTabStop.h"

#include <algorithm>

// Keeps a paragraph's ordered items and finds, splits, appends and clears them by 1-based
// character position. Items enter the list through placeItem or placeItems, which point them back
// at this paragraph. Position look-ups read the numbers stored in the items, so a due
// updatePositions must run before them. Appending goes through addObject, which may merge runs,
// and then through markAppended, which empties caches and marks the paragraph for composing,
// renumbering and spell checking. A cached value of -1 means it has to be worked out again.
RXParagraph::RXParagraph(IRichTextControl* parent, qint64 index, qint64 paragraphStyle) : RXBase(parent) {
    construct(parent, index);
    setParagraphStyle(paragraphStyle, true);
    makeDirty();
}

RXParagraph::RXParagraph(IRichTextControl* parent, qint64 index, const RXParagraph* source) : RXBase(parent) {
    construct(parent, index);
    checked(source, "source paragraph");
    // construct has already placed the empty run, so the style reaches that run as well as the
    // paragraph.
    setParagraphStyle(source->getParagraphStyle(), true);
    copyParagraphStyle(source, true);
    makeDirty();
}

RXParagraph::~RXParagraph() {
    // Items shared with another paragraph or a line must not point at a dead one.
    for (const auto& item : items) {
        // An item that has since joined another paragraph points there, and that reference must
        // survive.
        if (item->getParagraph() == this)
            item->setParagraph(nullptr);
    }
}

void RXParagraph::construct(IRichTextControl* parent, qint64 index) {
    pa = RXUtilities::ParagraphAttributes();
    // Set before the constructors reach makeDirty, which reports the paragraph to the document by
    // this index.
    setAbsoluteIndex(index);
    id = RXUtilities::getNewID();
    placeItem(0, std::make_shared<RXStyleRun>(parent, true));
}

void RXParagraph::setParent(IRichTextControl* parent) {
    RXBase::setParent(parent);
    for (const auto& item : items)
        item->setParent(parent);
}

void RXParagraph::changeParent(IRichTextControl* parent) {
    parentControl = checked(parent, "control");
    doc = parent->getDoc();
    for (const auto& item : items) {
        item->parentControl = parentControl;
        item->doc = doc;
    }
}

std::shared_ptr<RXObject> RXParagraph::getItem(qint64 index) const {
    if (index < 0 || index >= getItemCount())
        return nullptr;
    return items[size_t(index)];
}

qint64 RXParagraph::getLength() {
    // -1 means not counted yet, while 0 is a valid length, so an empty paragraph is not summed
    // again on each call.
    if (length == -1) {
        qint64 sum = 0;
        for (const auto& item : items)
            sum += item->getLength();
        length = sum;
    }
    return length;
}

// Walks from the back, so an empty item is met before the text it follows. With runs on 1..2 and
// 3..4 and an empty run ending at 2 between them, position 2 gives index 1 with preferEmpty and
// index 0 without.
qint64 RXParagraph::findItem(qint64 position, bool preferEmpty) const {
    const qint64 last = getItemCount() - 1;
    if (last < 0)
        return -1;
    if (items[size_t(last)]->getEndPosition() < position)
        return last + 1;
    for (qint64 n = last; n >= 0; --n) {
        const RXObject& item = *items[size_t(n)];
        if (preferEmpty && item.getLength() == 0 && item.getEndPosition() == position)
            return n;
        if (item.getStartPosition() <= position && position <= item.getEndPosition())
            return n;
    }
    // Reached for a position in front of the first item, such as 0.
    return 0;
}

qint64 RXParagraph::findItemReverse(qint64 position, bool preferEmpty) const {
    if (items.empty())
        return -1;
    // Settled ahead of the loop, so preferEmpty has no say for a position before the first item.
    if (position < items.front()->getStartPosition())
        return 0;
    for (qint64 n = getItemCount() - 1; n >= 0; --n) {
        const RXObject& item = *items[size_t(n)];
        if (preferEmpty && item.getLength() == 0 && item.getEndPosition() == position)
            return n;
        if (item.getStartPosition() <= position && position <= item.getEndPosition())
            return n;
    }
    return 0;
}

void RXParagraph::findRunItem(qint64 position, qint64& index, qint64& offsetInItem) const {
    if (position < 1) {
        index = 0;
        offsetInItem = 0;
        return;
    }
    index = -1;
    offsetInItem = -1;
    // A lone empty run holds no character, so both results stay -1 and findAndSplitSegment answers
    // the item count.
    if (items.size() == 1 && items.front()->getLength() == 0)
        return;
    for (qint64 i = 0; i < getItemCount(); ++i) {
        const RXObject& item = *items[size_t(i)];
        if (item.getStartPosition() <= position && position <= item.getEndPosition()) {
            index = i;
            // For an item on 4..8, position 6 gives 6 - 4 + 1 = 3, its third character.
            offsetInItem = position - item.getStartPosition() + 1;
            return;
        }
    }
}

qint64 RXParagraph::findAndSplitSegment(qint64 position) {
    qint64 index = -1;
    qint64 offsetInItem = -1;
    findRunItem(position, index, offsetInItem);
    if (index == -1)
        return getItemCount();
    // With a run on 4..8 and position 6 the offset is 3: the run keeps 4..5, its copy takes 6..8,
    // and index + 1 is the copy. At offset 1 the old run stays in front, emptied, so index + 1
    // still holds.
    splitItem(index, offsetInItem);
    return index + 1;
}

void RXParagraph::splitItem(qint64 index, qint64 offset) {
    const std::shared_ptr<RXObject> item = getItem(index);
    // A tab, a picture or an object cannot lose characters: a copy of it would double it.
    if (!item || item->isMonolithic())
        return;
    // Cloned while the text is whole; then each half drops the other's characters.
    const std::shared_ptr<RXObject> copy = item->clone();
    copy->deleteLeft(offset);
    // An empty copy means nothing lies right of the cut, so the run is left untouched and no empty
    // run is added.
    if (copy->getLength() != 0) {
        // A cut at or before the first character leaves the run empty.
        item->deleteRight(std::max<qint64>(offset - 1, 0));
        placeItem(index + 1, copy);
    }
    updatePositions(false);
}

void RXParagraph::addObjectFast(const std::shared_ptr<RXObject>& item) {
    checked(item.get(), "item");
    placeItem(getItemCount(), item);
}

void RXParagraph::addObject(const std::shared_ptr<RXObject>& item) {
    checked(item.get(), "item");
    // Counts the items already there: the first two may be empty, and from the third on an empty
    // one is dropped unless it is a marker.
    if (items.size() >= 2 && item->getLength() <= 0 && !dynamic_cast<RXMarker*>(item.get()))
        return;
    if (dynamic_cast<RXPicture*>(item.get()) && !control().AllowPictures())
        return;
    length = -1;
    auto* run = dynamic_cast<RXStyleRun*>(item.get());
    if (run)
        run->removeLineEndings();
    auto* last = items.empty() ? nullptr : dynamic_cast<RXStyleRun*>(items.back().get());
    // On a merge only the text is taken over: the object passed in never enters the list and its
    // paragraph reference is not changed here.
    if (run && last && run->isSameStyle(last)) {
        const qint64 lastLength = last->getLength();
        last->appendText(run->getText(false));
        // The last run's text changed: the paragraph is composed and checked again.
        markAppended(nullptr, last->getLength() - lastLength);
        return;
    }
    addObjectFast(item);
    markAppended(item.get(), item->getLength());
}

void RXParagraph::markAppended(RXObject* added, qint64 grown) {
    // The count the list must have if nothing but this append happened since the last marking: 5
    // items before and one added make 6, while merged text leaves 5. Any other count falls back to
    // the full marking.
    const size_t expectedCount = mAppending ? mAppending->itemCount + (added ? 1 : 0) : 0;
    if (!mAppending || !mAppending->primed || items.size() != expectedCount) {
        makeDirty();
        makeSpellingDirty();
        if (mAppending) {
            mAppending->primed = true;
            mAppending->itemCount = items.size();
            mAppending->length = 0;
            // Counted item by item just this once; later appends add only their growth to the
            // total.
            for (const auto& item : items)
                mAppending->length += item->getLength();
        }
        return;
    }
    // makeDirty and makeSpellingDirty, in the steps that can give another result than the
    // call before gave: every item but the one added was reset then and has not changed
    // since (a run given more text resets itself), and the length is that call's plus what
    // was added.
    if (RXDocument* document = control().getDoc())
        document->setDirtyParagraph(absoluteIndex);
    if (added)
        added->reset();
    // Sets length to -1, so it has to come before length is filled from the running total below.
    resetCaches();
    dirty = true;
    positionsChanged = true;
    mAppending->itemCount = items.size();
    mAppending->length += grown;
    if (control().SpellCheckWhileTyping()) {
        // Stands in for the getLength call in makeSpellingDirty, which would sum every item on
        // each append. With live checking off, length stays -1 until someone asks.
        length = mAppending->length;
        spellingDirty = length > 0;
    }
}

RXParagraph::AppendingItems::AppendingItems(RXParagraph& paragraph) : mParagraph(paragraph) {
    mParagraph.mAppending = &mState;
}

// Clears the pointer instead of restoring an earlier one, so scopes on one paragraph do not nest:
// once an inner one ends, appends are marked in full again.
RXParagraph::AppendingItems::~AppendingItems() {
    mParagraph.mAppending = nullptr;
}

void RXParagraph::addObjects(const ItemList& list) {
    length = -1;
    for (const auto& item : list)
        addObject(item);
    // Comes before updatePositions because it sets positionsChanged, without which the unforced
    // call would return at once. This happens for an empty list too.
    makeDirty();
    updatePositions(false);
}

void RXParagraph::addParagraph(RXParagraph* other) {
    checked(other, "paragraph");
    // Counted once: appending a paragraph to itself must not chase its own growth.
    const qint64 count = other->getItemCount();
    for (qint64 i = 0; i < count; ++i)
        addObject(other->getItem(i));
    // The appends have made renumbering due, so this numbers the items; makeDirty then sets the
    // flag again and the next unforced call repeats the pass.
    updatePositions(false);
    makeDirty();
}

void RXParagraph::addText(const QString& text, qint64 count) {
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    plain.remove(QLatin1Char('\n'));
    auto run = std::make_shared<RXStyleRun>(parentControl, plain, true, count);
    // The style goes on before addObject compares the run with the last one, since only runs of
    // the same style are joined.
    if (RXDocument* document = control().getDoc())
        run->updateWithStyle(document->getParagraphStyle(pa.paragraphStyle).get());
    for (const auto& segment : run->splitOnTabs())
        addObject(segment);
}

// Leaves no item at all, unlike a new paragraph with its empty run, so findItem answers -1 until
// something is added. Nothing is marked dirty.
void RXParagraph::clear() {
    clearItems(-1);
    clearProxies(-1);
    clearLines(-1);
}

void RXParagraph::clearItems(qint64 lastKept) {
    currentText.clear();
    currentTextWithPictures.clear();
    const qint64 keep = std::max<qint64>(lastKept, -1) + 1;
    // Lets the list only shrink: resizing to a larger count would not keep items but pad the list.
    // A lastKept of 2 keeps three items, and anything below -1 counts as -1.
    if (keep < getItemCount()) {
        for (qint64 i = keep; i < getItemCount(); ++i) {
            if (items[size_t(i)]->getParagraph() == this)
                items[size_t(i)]->setParagraph(nullptr);
        }
        items.resize(size_t(keep));
    }
}

void RXParagraph::clearLines(qint64 upperIndex) {
    const qint64 keep = std::max<qint64>(upperIndex, -1) + 1;
    if (keep < getLineCount())
        lines.resize(size_t(keep));
}

void RXParagraph::clearProxies(qint64 fromPage) {
    size_t i = 0;
    // The index moves on only past parts that stay; after a removal the next part has slid into
    // the same place.
    while (i < proxies.size()) {
        // Held here: clearing takes the proxy out of `proxies`, which would free it midway.
        const std::shared_ptr<RXParagraphProxy> proxy = proxies[i];
        if (proxy->getAbsolutePage() < fromPage) {
            ++i;
            continue;
        }
        proxy->clear();
        // A proxy that no longer pointed here did not take itself out.
        if (i < proxies.size() && proxies[i] == proxy)
            proxies.erase(proxies.begin() + qsizetype(i));
    }
}

void RXParagraph::reset() {
    for (const auto& item : items)
        item->reset();
    resetCaches();
}

// The composed lines and the height are not touched here; they stay until the paragraph is
// composed again.
void RXParagraph::resetCaches() {
    wrapWidthCache = -1.0;
    beforeParagraphSpaceCache = -1.0;
    afterParagraphSpaceCache = -1.0;
    singleLineWidth = -1.0;
    wordCountCache = -1;
    length = -1;
    currentText.clear();
    currentTextWithPictures.clear();
}

void RXParagraph::makeDirty() {
    // A paragraph being built for a document not yet shown has no document to tell.
    if (RXDocument* document = control().getDoc())
        document->setDirtyParagraph(absoluteIndex);
    reset();
    dirty = true;
    positionsChanged = true;
    // Lines kept above an edit would still show the old text: only an insertion, whose
    // caller names its offset, lets composition keep any.
    if (mInsertionDepth == 0)
        characterInsertionPoint = 0;
}

void RXParagraph::makeSpellingDirty() {
    // With live checking off the flag keeps its former value; it is not cleared.
    if (control().SpellCheckWhileTyping())
        spellingDirty = getLength() > 0;
}

void RXParagraph::updatePositions(bool force) {
    if (!force && !positionsChanged)
        return;
    qint64 counter = 1;
    for (const auto& item : items) {
        item->setPosition(counter);
        // An empty item uses up no number: lengths 3, 0 and 2 start at 1, 4 and 4.
        counter = item->getEndPosition() + 1;
    }
    positionsChanged = false;
}

std::shared_ptr<RXParagraphProxy> RXParagraph::getProxyItem(qint64 index) const {
    if (index < 0 || index >= getProxyItemCount())
        return nullptr;
    return proxies[size_t(index)];
}

// Erasing gives up only this list's share of the part, so a caller holding its own, as
// clearProxies does, can go on using it.
void RXParagraph::removeProxy(qint64 proxyId) {
    const auto found = std::find_if(proxies.begin(), proxies.end(),
                                    [proxyId](const auto& proxy) { return proxy->getProxyId() == proxyId; });
    if (found != proxies.end())
        proxies.erase(found);
}

void RXParagraph::placeItem(qint64 index, const std::shared_ptr<RXObject>& item) {
    item->setParagraph(this);
    // An index outside the list is pulled to its nearer end: with 3 items, 9 appends and -2 puts
    // the item first. Neither positions nor caches are marked, which is left to the caller.
    const qint64 at = std::clamp<qint64>(index, 0, getItemCount());
    items.insert(items.begin() + qsizetype(at), item);
}

void RXParagraph::placeItems(qint64 index, const ItemList& run) {
    for (const auto& item : run)
        item->setParagraph(this);
    const qint64 at = std::clamp<qint64>(index, 0, getItemCount());
    // One range insertion shifts the items behind it once, not once for each new item.
    items.insert(items.begin() + qsizetype(at), run.begin(), run.end());
}

void RXParagraph::removeItem(qint64 index) {
    if (index < 0 || index >= getItemCount())
        return;
    // The item keeps its back reference to this paragraph, unlike in clearItems, and nothing is
    // marked for renumbering.
    items.erase(items.begin() + qsizetype(index));
}

// The run is only handed back: it is not in the list and has no paragraph until placeItem takes
// it.
std::shared_ptr<RXStyleRun> RXParagraph::newParagraphStyleRun(RXDocument* document) const {
    auto run = std::make_shared<RXStyleRun>(parentControl, true);
    if (document) {
        if (const auto style = document->getParagraphStyle(pa.paragraphStyle))
            run->updateWithStyle(style.get());
    }
    return run;
}

RXDocument& RXParagraph::document() const {
    // For callers that cannot work without a document; where one may be absent, as in makeDirty,
    // getDoc is tested instead.
    return *checked(control().getDoc(), "document");
}
