// Editing at caret offsets and character positions: typed text, tabs, objects and
// deletions. Nothing here joins runs: the paragraph's tidying does that before it is
// composed.
#include "richtext/model/RXParagraph.h"

#include "app/core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <algorithm>

namespace {

bool isPictureOrTab(const RXObject* item) {
    return dynamic_cast<const RXPicture*>(item) || dynamic_cast<const RXTab*>(item);
}

} // namespace

void RXParagraph::insertString(qint64 offset, const QString& text) {
    const InsertionScope inserting(*this);
    length = -1;
    qint64 i = findItem(offset, true);
    if (i < 0) {
        // A paragraph emptied by its caller: the text makes its only run.
        placeItem(0, std::make_shared<RXStyleRun>(parentControl, text, true, -1));
        makeDirty();
        return;
    }
    std::shared_ptr<RXObject> target;
    std::shared_ptr<RXObject> next;
    if (i > getItemCount() - 1) {
        target = items.back();
    } else {
        if (items[size_t(i)]->isMonolithic()) {
            ++i;
            if (i > getItemCount() - 1) {
                placeItem(i, std::make_shared<RXStyleRun>(parentControl, QString(), true, -1));
                i = getItemCount() - 1;
            }
        }
        target = items[size_t(i)];
        next = getItem(i + 1);
    }

    if (isPictureOrTab(target.get())) {
        placeItem(i, std::make_shared<RXStyleRun>(parentControl, text, true, -1));
        makeDirty();
        return;
    }

    auto* run = dynamic_cast<RXStyleRun*>(target.get());
    if (run && run->isHyperlink()) {
        if (offset >= run->getEndPosition()) {
            // Text typed at a link's end does not join the link: it takes the look of the
            // run that follows, or the link's own without the link.
            std::shared_ptr<RXStyleRun> pattern = std::dynamic_pointer_cast<RXStyleRun>(next);
            if (!pattern) {
                pattern = std::static_pointer_cast<RXStyleRun>(run->clone());
                pattern->HyperLink.clear();
            }
            if (!pattern->isHyperlink()) {
                auto typed = std::static_pointer_cast<RXStyleRun>(pattern->clone());
                typed->setText(text, -1);
                placeItem(i + 1, typed);
            } else {
                run->insertText(offset, text);
            }
        } else if (offset >= run->getStartPosition()) {
            run->insertText(offset, text);
        } else {
            // The caret stands right before the link: the text goes in front of it, looking
            // like the link but without it.
            auto typed = std::static_pointer_cast<RXStyleRun>(run->clone());
            typed->HyperLink.clear();
            typed->setText(text, -1);
            placeItem(i, typed);
        }
        makeDirty();
        return;
    }

    target->insertText(offset, text);
    makeDirty();
}

void RXParagraph::insertTabCharacter(qint64 offset) {
    length = -1;
    qint64 i = std::max<qint64>(findItem(offset, false), 0);
    std::shared_ptr<RXObject> target;
    if (!items.empty() && i > getItemCount() - 1) {
        i = getItemCount() - 1;
        target = items[size_t(i)];
    } else if (!items.empty()) {
        if (items[size_t(i)]->isMonolithic())
            ++i;
        target = getItem(i);
    }

    if (dynamic_cast<RXPicture*>(target.get())) {
        placeItem(i, newParagraphStyleRun(control().getDoc()));
    } else if (dynamic_cast<RXStyleRun*>(target.get())) {
        splitItem(i, offset + 1 - target->getStartPosition() + 1);
        ++i;
    }
    placeItem(i, std::make_shared<RXTab>(parentControl, true));

    // The empty run after the tab carries the look of the text before it, for typing.
    std::shared_ptr<RXStyleRun> typing = newParagraphStyleRun(control().getDoc());
    for (qint64 k = i; k >= 0; --k) {
        if (auto* before = dynamic_cast<RXStyleRun*>(items[size_t(k)].get())) {
            before->copyStyleData(typing.get());
            break;
        }
    }
    placeItem(i + 1, typing);
    makeDirty();
    makeSpellingDirty();
}

void RXParagraph::insertObject(qint64 index, const std::shared_ptr<RXObject>& item, bool renumber) {
    checked(item.get(), "item");
    if (dynamic_cast<RXPicture*>(item.get()) && !control().AllowPictures())
        return;
    placeItem(index, item);
    if (renumber)
        updatePositions(false);
    makeDirty();
    makeSpellingDirty();
}

void RXParagraph::insertObjects(qint64 offset, const ItemList& list) {
    const InsertionScope inserting(*this);
    length = -1;
    qint64 i = findItem(offset, true);
    if (i < 0) {
        i = 0;
    } else {
        std::shared_ptr<RXObject> target;
        if (i > getItemCount() - 1) {
            target = items.back();
            i = getItemCount();
        } else {
            if (items[size_t(i)]->isMonolithic())
                ++i;
            if (i > getItemCount() - 1) {
                target = items.back();
                i = getItemCount();
            } else {
                target = items[size_t(i)];
            }
        }
        if (isPictureOrTab(target.get())) {
            placeItem(i, newParagraphStyleRun(control().getDoc()));
        } else if (i < getItemCount()) {
            splitItem(i, offset + 1 - target->getStartPosition() + 1);
            ++i;
        }
    }
    const bool picturesAllowed = control().AllowPictures();
    // The items go in with one insertion: placed one by one at the same index, each would
    // move all the items behind it again (a paste of many items took time in the square of
    // their count). They are taken from the last, as placing each in front of the one
    // before did; a missing one stops the taking, with those taken placed.
    ItemList taken;
    taken.reserve(list.size());
    const auto placeTaken = [&] {
        placeItems(i, ItemList(taken.rbegin(), taken.rend()));
    };
    try {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            checked(it->get(), "item");
            if (dynamic_cast<RXPicture*>(it->get()) && !picturesAllowed)
                continue;
            taken.push_back(*it);
        }
    } catch (...) {
        placeTaken();
        throw;
    }
    placeTaken();
    if (items.empty())
        placeItem(i, std::make_shared<RXStyleRun>(parentControl, true));
    makeDirty();
}

void RXParagraph::deleteCharacter(qint64 position) {
    position = std::min(position, getLength());
    length = -1;
    // Position 0 holds no character: nothing before the paragraph's first is deleted here.
    if (position < 1 || items.empty())
        return;
    qint64 i = findItem(position, false);
    if (i > getItemCount() - 1)
        --i;
    if (auto* run = dynamic_cast<RXStyleRun*>(items[size_t(i)].get()))
        run->deleteText(position);
    else
        removeItem(i);
    makeDirty();
    makeSpellingDirty();
}

void RXParagraph::deleteSegment(qint64 first, qint64 last) {
    updatePositions(false);
    first = std::max<qint64>(first, 0);
    last = std::min(last, getLength());
    qint64 firstIndex = -1;
    qint64 firstInside = -1;
    qint64 lastIndex = -1;
    qint64 lastInside = -1;
    findRunItem(first, firstIndex, firstInside);
    findRunItem(last, lastIndex, lastInside);
    if (firstIndex == -1 || lastIndex == -1 || firstIndex >= getItemCount() || lastIndex >= getItemCount())
        return;

    if (first <= last) {
        if (firstIndex == lastIndex) {
            RXObject* item = items[size_t(firstIndex)].get();
            if (isPictureOrTab(item))
                removeItem(firstIndex);
            else
                item->deleteMid(firstInside, lastInside);
        } else {
            if (auto* run = dynamic_cast<RXStyleRun*>(items[size_t(firstIndex)].get())) {
                run->deleteRight(std::max<qint64>(firstInside - 1, 0));
            } else {
                removeItem(firstIndex);
                placeItem(firstIndex, std::make_shared<RXStyleRun>(parentControl, true));
            }
            if (auto* run = dynamic_cast<RXStyleRun*>(items[size_t(lastIndex)].get())) {
                run->deleteLeft(lastInside + 1);
            } else {
                removeItem(lastIndex);
                placeItem(lastIndex, std::make_shared<RXStyleRun>(parentControl, true));
            }
            for (qint64 k = lastIndex - 1; k > firstIndex; --k)
                removeItem(k);
        }
    }

    reset();
    if (getLength() == 0)
        spellingDirty = false;
    else
        makeSpellingDirty();
}

void RXParagraph::copyStyleAtOffset(qint64 position, RXStyleRun* run) {
    checked(run, "style run");
    qint64 index = -1;
    qint64 inside = -1;
    findRunItem(position, index, inside);
    if (auto* source = dynamic_cast<RXStyleRun*>(getItem(index).get()))
        source->copyStyleData(run);
}
