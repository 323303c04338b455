// Deleting characters, ranges, the selection and everything; deletions across a paragraph
// end join the two paragraphs.
#include "richtext/model/RXDocument.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>

namespace {

// Whether characters `first` and `first` + 1 (from 1) of the paragraph form a surrogate pair.
bool isSurrogatePairAt(RXParagraph& paragraph, qint64 first) {
    const QString text = paragraph.getText(true);
    // The characters are counted from 1 but the string from 0, so number `first` sits at `first` -
    // 1 and its partner at `first`. The bounds make sure both exist: in a text of one letter and
    // one pair (size 3), `first` = 2 reads places 1 and 2 and gives true, while 3 fails the size
    // test.
    return first >= 1 && first < text.size() && text.at(first - 1).isHighSurrogate() &&
           text.at(first).isLowSurrogate();
}

} // namespace

// Returns true only when two paragraphs were joined, with `detached` then holding a paragraph
// built from the one that went. A deletion inside a paragraph, the removal of a resize picture and
// a key with nothing to delete all return false and leave `detached` empty.
bool RXDocument::deleteCharacter(bool forward, std::shared_ptr<RXParagraph>& detached) {
    detached.reset();
    RXParagraph* paragraph = insertionPoint->getCurrentParagraph();
    if (!paragraph)
        return false;

    // The picture in resize mode goes from its own paragraph, wherever the caret stands:
    // the paragraph's old lines still show it until the next composition, so leaving
    // resize mode here keeps a second key from deleting at its old place.
    if (isInResizeMode()) {
        const auto picture = getResizePicture();
        const auto holder = getResizeParagraph();
        holder->updatePositions(false);
        // Read after the renumbering and before the deletion, since the caret's new place comes
        // from it. A picture at position 5 leaves the caret at offset 4, where the picture began.
        const qint64 position = picture->getStartPosition();
        holder->deleteCharacter(position);
        insertionPoint->setInsertionPoint(holder, position - 1, true, false);
        setResizePicture();
        return false;
    }

    // The paragraph's deletion finds the character by the items' numbers, which an edit
    // since the last numbering left stale.
    paragraph->updatePositions(false);
    const qint64 offset = insertionPoint->io.offset;
    const qint64 length = paragraph->getLength();
    if (forward) {
        if (offset >= length) {
            const auto next = getNextParagraph(paragraph->getAbsoluteIndex());
            if (!next)
                return false;
            // Built while the next paragraph is still whole and in the document, as the following
            // lines merge it and remove it. The caret needs no move here: the text is added behind
            // it.
            detached = std::make_shared<RXParagraph>(parentControl, -1, next.get());
            paragraph->addParagraph(next.get());
            deleteParagraph(next->getId());
            return true;
        }
        // The character after the caret has number offset + 1. Both halves of a pair must go
        // together, or a lone surrogate would stay in the text.
        if (isSurrogatePairAt(*paragraph, offset + 1)) {
            paragraph->deleteSegment(offset + 1, offset + 2);
            paragraph->makeDirty();
        } else {
            paragraph->deleteCharacter(offset + 1);
        }
        return false;
    }

    if (offset == 0) {
        const auto previous = getPreviousParagraph(paragraph->getAbsoluteIndex());
        if (!previous)
            return false;
        // Taken before the join, as afterwards the length would count the added text too. If the
        // previous paragraph had 5 characters, the caret lands at offset 5, on the seam.
        const qint64 previousLength = previous->getLength();
        detached = std::make_shared<RXParagraph>(parentControl, -1, paragraph);
        previous->addParagraph(paragraph);
        deleteParagraph(paragraph->getId());
        insertionPoint->setInsertionPoint(previous, previousLength, true, false);
        return true;
    }
    // The offset may exceed the length, so the look-up for a pair uses the smaller of the two.
    // With the caret at 3 behind a pair numbered 2 and 3, the test starts at 2, both go and the
    // caret moves to 1.
    const qint64 before = std::min(offset, length);
    if (isSurrogatePairAt(*paragraph, before - 1)) {
        paragraph->deleteSegment(before - 1, before);
        paragraph->makeDirty();
        insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), std::max<qint64>(offset - 2, 0), true, false);
    } else {
        paragraph->deleteCharacter(offset);
        insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), std::max<qint64>(offset - 1, 0), true, false);
    }
    return false;
}

// Offsets are caret places counted from 0, characters are numbered from 1: offsets 2 and 5 delete
// characters 3 to 5. The start must not lie behind the end. A null end or an index outside the
// document changes nothing.
void RXDocument::deleteSegment(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    if (!start || !end)
        return;
    const auto first = getParagraph(start->paragraph);
    const auto last = getParagraph(end->paragraph);
    if (!first || !last)
        return;
    if (first->getId() == last->getId()) {
        first->deleteSegment(start->offset + 1, end->offset);
    } else {
        // Walking backwards keeps the indexes still to be visited valid while paragraphs are
        // removed above them.
        for (qint64 index = last->getAbsoluteIndex() - 1; index >= 0; --index) {
            if (paragraphs[size_t(index)]->getId() == first->getId())
                break;
            removeParagraph(index);
        }
        first->deleteSegment(start->offset + 1, first->getLength());
        last->deleteSegment(1, end->offset);
        if (last->getLength() > 0)
            first->addParagraph(last.get());
        // Removed by id, because the loop above has moved its index. What was left of its text
        // already stands at the end of the first paragraph.
        deleteParagraph(last->getId());
    }
    first->makeDirty();
    first->optimizeParagraph();
    // Removals shift the indexes in the dirty set, so it is rebuilt from the paragraphs' own
    // flags. The first paragraph has to be flagged before this.
    scanForDirtyParagraphs();
    markAllPagesDirty();
}

void RXDocument::deleteSelected() {
    if (!isSelected())
        return;
    RXInsertionOffset start(this);
    RXInsertionOffset end(this);
    getSelectionRange(start, end);
    // The caret's later place is fixed before the text goes. It stays valid because the deletion
    // takes characters behind it.
    RXInsertionOffset target = start.clone();
    // A start beyond the last character is drawn back by one: length 4 with offset 5 gives 4. Zero
    // is the lower limit.
    if (const auto paragraph = start.getParagraph(); paragraph && paragraph->getLength() < start.offset)
        target.offset = std::max<qint64>(target.offset - 1, 0);
    deleteSegment(&start, &end);
    deselectAll();
    setResizePicture();
    setInsertionPoint(&target, false);
    compose();
    markAllPagesDirty();
}

// Selection, dirty indexes and resize picture are dropped before the paragraphs they relate to. A
// new page and paragraph follow, so composing has something to work on, and the caret is reset
// last.
void RXDocument::deleteAll() {
    deselectAll();
    clearDirtyParagraphs();
    clearResizePicture();
    clearParagraphs();
    clearPages();
    addNewPage(0, false);
    addNewParagraph();
    compose();
    resetInsertionCaret();
}
