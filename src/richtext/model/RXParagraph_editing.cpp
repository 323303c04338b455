// Editing at caret offsets and character positions: typed text, tabs, objects and
// deletions. Nothing here joins runs: the paragraph's tidying does that before it is
// composed.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <algorithm>

namespace {

bool isPictureOrTab(const RXObject* item) {
    return dynamic_cast<const RXPicture*>(item) || dynamic_cast<const RXTab*>(item);
}

// Whether an offset lies in front of a tab, picture or object that begins the paragraph
// with no run before it (a split just before such an item leaves one there): what goes in
// at the offset goes in front of the item, where the caret is drawn.
bool isBeforeLeadingItem(const RXObject& found, qint64 offset) {
    return found.isMonolithic() && found.getLength() > 0 && offset < found.getStartPosition();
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
        const auto& found = items[size_t(i)];
        if (isBeforeLeadingItem(*found, offset)) {
            // It looks like the text that follows, as it did when it went in after the item.
            std::shared_ptr<RXStyleRun> typed;
            for (qint64 k = i + 1; k < getItemCount() && !typed; ++k) {
                if (auto* pattern = dynamic_cast<RXStyleRun*>(items[size_t(k)].get())) {
                    typed = std::static_pointer_cast<RXStyleRun>(pattern->clone());
                    typed->ChangeHyperLink(QString(), typed->rare().inNewWindow);
                    typed->setText(text, -1);
                }
            }
            placeItem(i, typed ? typed : std::make_shared<RXStyleRun>(parentControl, text, true, -1));
            makeDirty();
            return;
        }
        if (found->isMonolithic()) {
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
                pattern->ChangeHyperLink(QString(), pattern->rare().inNewWindow);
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
            typed->ChangeHyperLink(QString(), typed->rare().inNewWindow);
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
    placeTabCharacter(offset);
}

qint64 RXParagraph::placeTabCharacter(qint64 offset) {
    length = -1;
    qint64 i = std::max<qint64>(findItem(offset, false), 0);
    std::shared_ptr<RXObject> target;
    bool leading = false;
    if (!items.empty() && i > getItemCount() - 1) {
        i = getItemCount() - 1;
        target = items[size_t(i)];
    } else if (!items.empty()) {
        // In front of a leading item the tab goes in at i with nothing to split or guard.
        leading = isBeforeLeadingItem(*items[size_t(i)], offset);
        if (!leading && items[size_t(i)]->isMonolithic())
            ++i;
        if (!leading)
            target = getItem(i);
    }

    if (dynamic_cast<RXPicture*>(target.get())) {
        placeItem(i, newParagraphStyleRun(control().getDoc()));
    } else if (dynamic_cast<RXStyleRun*>(target.get())) {
        splitItem(i, offset + 1 - target->getStartPosition() + 1);
        ++i;
    }
    placeItem(i, std::make_shared<RXTab>(parentControl, true));

    // The empty run after the tab carries the look of the text before it, for typing; in
    // front of a leading item there is none, and it takes the look of the text after it,
    // as text typed there does.
    std::shared_ptr<RXStyleRun> typing = newParagraphStyleRun(control().getDoc());
    bool styled = false;
    for (qint64 k = i; k >= 0 && !styled; --k) {
        if (auto* before = dynamic_cast<RXStyleRun*>(items[size_t(k)].get())) {
            before->copyStyleData(typing.get());
            styled = true;
        }
    }
    for (qint64 k = i + 1; leading && k < getItemCount() && !styled; ++k) {
        if (auto* after = dynamic_cast<RXStyleRun*>(items[size_t(k)].get())) {
            after->copyStyleData(typing.get());
            typing->ChangeHyperLink(QString(), typing->rare().inNewWindow);
            styled = true;
        }
    }
    placeItem(i + 1, typing);
    makeDirty();
    makeSpellingDirty();
    return i;
}

void RXParagraph::insertPieces(qint64 offset, const QStringList& pieces) {
    // Each piece on its own would renumber and reset the whole paragraph, so a paste of
    // many tabs took time in the square of their count. After a tab the items at the
    // caret have a known shape, though: the tab, its empty typing run, then the items
    // that followed the caret. What the single insertions do there is done directly, on
    // the run before the caret, and the new items wait in `waiting` to go in together in
    // front of the item that followed the caret. Anywhere else a piece goes in the slow
    // way, with the items numbered first.
    ItemList waiting;
    // Where the waiting items go; -1 while the shape at the caret is not known.
    qint64 waitingAt = -1;
    // The style run just before the caret, and whether it is the empty run after a tab.
    std::shared_ptr<RXStyleRun> current;
    bool afterTab = false;
    bool marksOwed = false;
    const auto settle = [&] {
        if (!waiting.empty())
            placeItems(waitingAt, waiting);
        waiting.clear();
        if (marksOwed) {
            // As the insertions marked the paragraph after each piece; the compose hint
            // stays as the pieces set it.
            const InsertionScope inserting(*this);
            makeDirty();
            marksOwed = false;
        }
    };
    const QString tab(QChar(9));
    qint64 at = offset;
    try {
        for (const QString& piece : pieces) {
            const bool isTab = piece == tab;
            const std::shared_ptr<RXObject> following = waitingAt >= 0 ? getItem(waitingAt) : nullptr;
            // Text lands in the typing run after a tab unless an empty item at the caret
            // (a marker, an empty run) comes after that run and takes it.
            const bool known =
                waitingAt >= 0 && (isTab || (afterTab && (!following || following->getLength() > 0)));
            if (!known) {
                settle();
                updatePositions(false);
                if (isTab) {
                    const qint64 placed = placeTabCharacter(at);
                    updatePositions(false);
                    // The shape is known only with the tab at the caret.
                    const bool atCaret = items[size_t(placed)]->getEndPosition() == at + 1;
                    current = std::static_pointer_cast<RXStyleRun>(items[size_t(placed + 1)]);
                    waitingAt = atCaret ? placed + 2 : -1;
                    afterTab = true;
                } else {
                    insertString(at, piece);
                    waitingAt = -1;
                }
            } else if (isTab) {
                // The run before the caret ends there, so splitting it leaves it whole.
                waiting.push_back(std::make_shared<RXTab>(parentControl, true));
                std::shared_ptr<RXStyleRun> typing = newParagraphStyleRun(control().getDoc());
                current->copyStyleData(typing.get());
                waiting.push_back(typing);
                current = typing;
                afterTab = true;
                length = -1;
                // makeSpellingDirty: with the tab the paragraph has characters.
                if (control().SpellCheckWhileTyping())
                    spellingDirty = true;
                marksOwed = true;
            } else {
                // insertString at the end of the empty typing run.
                std::shared_ptr<RXStyleRun> pattern;
                if (current->isHyperlink()) {
                    pattern = std::dynamic_pointer_cast<RXStyleRun>(following);
                    if (!pattern) {
                        pattern = std::static_pointer_cast<RXStyleRun>(current->clone());
                        pattern->ChangeHyperLink(QString(), pattern->rare().inNewWindow);
                    }
                }
                if (pattern && !pattern->isHyperlink()) {
                    auto typed = std::static_pointer_cast<RXStyleRun>(pattern->clone());
                    typed->setText(piece, -1);
                    waiting.push_back(typed);
                    current = typed;
                } else {
                    current->insertText(at, piece);
                }
                afterTab = false;
                length = -1;
                marksOwed = true;
            }
            setComposeLinesHint(at);
            at += piece.size();
        }
    } catch (...) {
        // What went in before stays in, as it would have one piece at a time.
        settle();
        throw;
    }
    settle();
    updatePositions(false);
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
    } else if (i < getItemCount() && isBeforeLeadingItem(*items[size_t(i)], offset)) {
        // The items go in at i, in front of the leading item.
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
