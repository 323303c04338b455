// Character formatting of a paragraph: every item, or the items of a range of characters
// once the style runs are cut at the range's ends.
#include "richtext/model/RXParagraph.h"

#include "richtext/model/RXMarker.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXStyleRun.h"

#include <algorithm>

// The range is 1-based and takes in both ends. It is turned into item numbers by cutting the runs
// at its two ends, so that the items from firstItem to lastItem hold exactly its characters. One
// run "abcdef" with the range 2 to 4 becomes "a", "bcd", "ef", and both results are 1. On false
// the two results mean nothing and the caller must change no item.
bool RXParagraph::setupChange(qint64 first, qint64 last, qint64& firstItem, qint64& lastItem) {
    // An empty selection inside a paragraph arrives as first = last + 1: it holds no
    // character, so nothing is cut or marked.
    if (first > last)
        return false;
    updatePositions(false);
    const qint64 paragraphLength = getLength();
    // A paragraph without characters still answers with item 0, whatever the range, so that its
    // empty run takes the new format. There may be no item at all, which is why changeItemsInRange
    // tests what getItem gives it.
    if (paragraphLength < 1) {
        firstItem = 0;
        lastItem = 0;
        makeDirty();
        return true;
    }
    // Ends outside the paragraph are drawn in: with a length of 10, the range -3 to 50 becomes 1
    // to 10. A range that ends before character 1 touches nothing and fails.
    first = std::max<qint64>(first, 1);
    last = std::min(last, paragraphLength);
    if (last < 1)
        return false;

    qint64 startIndex = -1;
    qint64 startCharacter = -1;
    qint64 endIndex = -1;
    qint64 endCharacter = -1;
    findRunItem(first, startIndex, startCharacter);
    findRunItem(last, endIndex, endCharacter);
    // An index still at -1 means that no item holds that character. This has to be known before
    // the first cut, so that a failed call leaves the runs whole.
    if (startIndex < 0 || endIndex < 0)
        return false;

    // With both ends in one item, only a style run covered in part is cut. A run covered whole, or
    // an item of another kind, is taken as it stands.
    if (startIndex == endIndex) {
        const auto* run = dynamic_cast<RXStyleRun*>(getItem(startIndex).get());
        if (run && run->getLength() >= 1 && endCharacter - startCharacter + 1 != run->getLength()) {
            // The end first: the start's character number still counts from the same run.
            splitItem(startIndex, endCharacter + 1);
            splitItem(startIndex, startCharacter);
            // The characters before the cut keep the number startIndex, so the covered piece is
            // the next item, even when the piece in front is empty.
            firstItem = startIndex + 1;
            lastItem = startIndex + 1;
        } else {
            firstItem = startIndex;
            lastItem = startIndex;
        }
    } else {
        // The end is cut before the start because a cut only moves the items behind it: startIndex
        // stays valid, and the covered piece keeps the number endIndex. A run that ends with the
        // range needs no cut.
        const auto* endRun = dynamic_cast<RXStyleRun*>(getItem(endIndex).get());
        if (endRun && endCharacter < endRun->getLength())
            splitItem(endIndex, endCharacter + 1);
        lastItem = endIndex;
        const bool startIsRun = dynamic_cast<RXStyleRun*>(getItem(startIndex).get()) != nullptr;
        // The cut at the start adds an item in front of the range, so both results move up by one.
        // The runs "abc" and "def" with the range 2 to 5 become "a", "bc", "de", "f", with the
        // results 1 and 2. A range from the paragraph's very first character has nothing in front
        // of it and needs no cut.
        if (startIsRun && !(startIndex == 0 && startCharacter == 1)) {
            // A run cut at its first character stays as an empty run in front of the range.
            splitItem(startIndex, startCharacter);
            firstItem = startIndex + 1;
            lastItem = endIndex + 1;
        } else {
            firstItem = startIndex;
        }
    }
    // The mark is set here, before the caller changes anything; changeItemsInRange relies on it
    // and sets none of its own.
    makeDirty();
    return true;
}

void RXParagraph::changeEveryItem(const std::function<void(RXObject&)>& change) {
    // A copy of the list: a host's item may reach back into the paragraph.
    const auto current = items;
    // An item removed during the walk is still changed, since the copied shared pointer keeps it
    // alive, and an item added during the walk is not visited.
    for (const auto& item : current)
        change(*item);
    makeDirty();
}

// Unlike changeEveryItem this walks the live list by number, with the bounds that setupChange
// found, so a change must not add or remove items in front of the range. The pieces cut for the
// range are not joined again here.
void RXParagraph::changeItemsInRange(qint64 first, qint64 last,
                                     const std::function<void(RXObject&)>& change) {
    qint64 firstItem = 0;
    qint64 lastItem = -1;
    if (!setupChange(first, last, firstItem, lastItem))
        return;
    for (qint64 index = firstItem; index <= lastItem; ++index) {
        if (const auto item = getItem(index))
            change(*item);
    }
}

namespace {
// The change for style runs only; other items are passed over.
std::function<void(RXObject&)> onRuns(const std::function<void(RXStyleRun&)>& change) {
    // The function is captured by value: the parameter is gone by the time the returned function
    // is called.
    return [change](RXObject& item) {
        if (auto* run = dynamic_cast<RXStyleRun*>(&item))
            change(*run);
    };
}
} // namespace

void RXParagraph::changeBackgroundColor() {
    changeEveryItem([](RXObject& item) { item.changeBackgroundColor(); });
}

// Background colours go to items of every kind, not through onRuns, because a picture paints one
// too (see RXPicture::PaintBackground).
void RXParagraph::changeBackgroundColor(quint32 color) {
    changeEveryItem([color](RXObject& item) { item.changeBackgroundColor(color); });
}

// Two numbers are a range here and not a colour; the number of arguments alone tells the whole
// paragraph from a part of it.
void RXParagraph::changeBackgroundColor(qint64 first, qint64 last) {
    changeItemsInRange(first, last, [](RXObject& item) { item.changeBackgroundColor(); });
}

void RXParagraph::changeBackgroundColor(qint64 first, qint64 last, quint32 color) {
    changeItemsInRange(first, last, [color](RXObject& item) { item.changeBackgroundColor(color); });
}

// Going through onRuns leaves tabs, pictures and other items as they were, while the cuts of the
// range form are made all the same.
void RXParagraph::changeCharacterStyle(qint64 styleId) {
    changeEveryItem(onRuns([styleId](RXStyleRun& run) { run.changeCharacterStyle(styleId); }));
}

void RXParagraph::changeCharacterStyle(qint64 first, qint64 last, qint64 styleId) {
    changeItemsInRange(first, last,
                       onRuns([styleId](RXStyleRun& run) { run.changeCharacterStyle(styleId); }));
}

void RXParagraph::changeColor(quint32 color) {
    changeEveryItem(onRuns([color](RXStyleRun& run) { run.changeColor(color); }));
}

void RXParagraph::changeColor(qint64 first, qint64 last, quint32 color) {
    changeItemsInRange(first, last, onRuns([color](RXStyleRun& run) { run.changeColor(color); }));
}

void RXParagraph::changeFont(qint64 first, qint64 last, const QString& fontName) {
    // Capturing the name by reference is enough, because every call of the change ends before this
    // method returns. A change kept for later would need its own copy.
    changeItemsInRange(first, last, onRuns([&fontName](RXStyleRun& run) { run.changeFont(fontName); }));
}

void RXParagraph::changeFont(const QString& fontName) {
    changeEveryItem(onRuns([&fontName](RXStyleRun& run) { run.changeFont(fontName); }));
}

void RXParagraph::ChangeHyperLink(qint64 first, qint64 last, const QString& link, bool inNewWindow) {
    changeItemsInRange(first, last,
                       [&link, inNewWindow](RXObject& item) { item.ChangeHyperLink(link, inNewWindow); });
}

void RXParagraph::ChangeHyperLink(const QString& link, bool inNewWindow) {
    changeEveryItem([&link, inNewWindow](RXObject& item) { item.ChangeHyperLink(link, inNewWindow); });
}

void RXParagraph::ChangeHyperLinkColor(quint32 normal, quint32 rollover, quint32 visited, quint32 disabled,
                                       bool ulNormal, bool ulRollover, bool ulVisited, bool ulDisabled) {
    changeEveryItem([=](RXObject& item) {
        item.ChangeHyperLinkColor(normal, rollover, visited, disabled, ulNormal, ulRollover, ulVisited,
                                  ulDisabled);
    });
}

void RXParagraph::ChangeHyperLinkColor(qint64 first, qint64 last, quint32 normal, quint32 rollover,
                                       quint32 visited, quint32 disabled, bool ulNormal, bool ulRollover,
                                       bool ulVisited, bool ulDisabled) {
    changeItemsInRange(first, last, [=](RXObject& item) {
        item.ChangeHyperLinkColor(normal, rollover, visited, disabled, ulNormal, ulRollover, ulVisited,
                                  ulDisabled);
    });
}

void RXParagraph::changeMark() {
    changeEveryItem([](RXObject& item) { item.changeMark(); });
}

void RXParagraph::changeMark(quint32 color) {
    changeEveryItem([color](RXObject& item) { item.changeMark(color); });
}

void RXParagraph::changeMark(qint64 first, qint64 last) {
    changeItemsInRange(first, last, [](RXObject& item) { item.changeMark(); });
}

void RXParagraph::changeMark(qint64 first, qint64 last, quint32 color) {
    changeItemsInRange(first, last, [color](RXObject& item) { item.changeMark(color); });
}

void RXParagraph::ChangeOpacity(double opacity) {
    changeEveryItem([opacity](RXObject& item) { item.ChangeOpacity(opacity); });
}

void RXParagraph::ChangeOpacity(qint64 first, qint64 last, double opacity) {
    changeItemsInRange(first, last, [opacity](RXObject& item) { item.ChangeOpacity(opacity); });
}

void RXParagraph::ChangeShadow(bool hasShadow, quint32 color, double offset, double blur, double opacity,
                               double angle) {
    changeEveryItem(
        [=](RXObject& item) { item.ChangeShadow(hasShadow, color, offset, blur, opacity, angle); });
}

void RXParagraph::ChangeShadow(qint64 first, qint64 last, bool hasShadow, quint32 color, double offset,
                               double blur, double opacity, double angle) {
    changeItemsInRange(first, last, [=](RXObject& item) {
        item.ChangeShadow(hasShadow, color, offset, blur, opacity, angle);
    });
}

void RXParagraph::changeSize(qint64 size) {
    changeEveryItem(onRuns([size](RXStyleRun& run) { run.changeSize(size); }));
}

void RXParagraph::changeSize(qint64 first, qint64 last, qint64 size) {
    changeItemsInRange(first, last, onRuns([size](RXStyleRun& run) { run.changeSize(size); }));
}

// The item's form with a value is called, so that all items end alike; the one-argument
// RXPicture::changeStyle toggles instead and would leave a mixed selection mixed.
void RXParagraph::changeStyle(qint64 code, bool value) {
    changeEveryItem([code, value](RXObject& item) { item.changeStyle(code, value); });
}

void RXParagraph::changeStyle(qint64 first, qint64 last, qint64 code, bool value) {
    changeItemsInRange(first, last, [code, value](RXObject& item) { item.changeStyle(code, value); });
}

// Each run is asked by itself and no common size is passed on.
void RXParagraph::makeFontBigger() {
    changeEveryItem(onRuns([](RXStyleRun& run) { run.makeFontBigger(); }));
}

void RXParagraph::makeFontBigger(qint64 first, qint64 last) {
    changeItemsInRange(first, last, onRuns([](RXStyleRun& run) { run.makeFontBigger(); }));
}

void RXParagraph::makeFontSmaller() {
    changeEveryItem(onRuns([](RXStyleRun& run) { run.makeFontSmaller(); }));
}

void RXParagraph::makeFontSmaller(qint64 first, qint64 last) {
    changeItemsInRange(first, last, onRuns([](RXStyleRun& run) { run.makeFontSmaller(); }));
}

void RXParagraph::removeHyperlinks() {
    changeEveryItem([](RXObject& item) { item.removeHyperlinks(); });
}

void RXParagraph::removeHyperlinks(qint64 first, qint64 last) {
    changeItemsInRange(first, last, [](RXObject& item) { item.removeHyperlinks(); });
}

// This takes items out of the list itself, so it cannot go through changeEveryItem, which walks a
// copy. Runs that a marker kept apart may now be neighbours when optimizeParagraph goes over the
// list.
void RXParagraph::removeMarkers() {
    erase_if(items, [](const auto& item) { return dynamic_cast<const RXMarker*>(item.get()) != nullptr; });
    optimizeParagraph();
}

void RXParagraph::updateWithStyle(const RXCharacterStyle* characterStyle) {
    changeEveryItem(onRuns([characterStyle](RXStyleRun& run) { run.updateWithStyle(characterStyle); }));
}

void RXParagraph::updateWithStyle(qint64 first, qint64 last, const RXCharacterStyle* characterStyle) {
    changeItemsInRange(first, last,
                       onRuns([characterStyle](RXStyleRun& run) { run.updateWithStyle(characterStyle); }));
}
