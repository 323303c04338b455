// The caret keys: arrows, Home, End, Page Up and Page Down, plain, with Shift (the selection
// grows from the anchor), with Ctrl (by words or paragraphs) or with both; and the word and
// paragraph snapping of drag selections.
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "platform/gui/KeyboardState.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>
#include <cmath>

// Asks for the keyboard's present state, not an event. The tests run in the order left, right,
// down, up, so with two arrows held the earlier one wins. False means no arrow was down and
// nothing was done.
bool RichText::handleArrowKeys() {
    const KeyboardState& keys = KeyboardState::instance();
    if (keys.asyncKeyDown(KeyboardState::kLeftArrow))
        handleLeftArrowKey();
    else if (keys.asyncKeyDown(KeyboardState::kRightArrow))
        handleRightArrowKey();
    else if (keys.asyncKeyDown(KeyboardState::kDownArrow))
        handleDownArrowKey();
    else if (keys.asyncKeyDown(KeyboardState::kUpArrow))
        handleUpArrowKey();
    else
        return false;
    return true;
}

// Handles the first key found in the order Home, End, Page Up, Page Down. The inhibit flag is
// passed on only inside a matching branch, so a false return leaves the update state as it was.
bool RichText::handlePageKeys(bool inhibit) {
    const KeyboardState& keys = KeyboardState::instance();
    if (keys.asyncKeyDown(KeyboardState::kHome)) {
        setInhibitUpdates(inhibit);
        handleHomeKey();
    } else if (keys.asyncKeyDown(KeyboardState::kEnd)) {
        setInhibitUpdates(inhibit);
        handleEndKey();
    } else if (keys.asyncKeyDown(KeyboardState::kPageUp)) {
        setInhibitUpdates(inhibit);
        // Without a vertical bar there is nothing to page through; the key is still taken.
        if (vScrollbar)
            vScrollbar->setValue(std::max<qint64>(vScrollbar->Value() - picDisplay.height(), 0));
    } else if (keys.asyncKeyDown(KeyboardState::kPageDown)) {
        setInhibitUpdates(inhibit);
        // The step is one picture height, held at the bar's maximum: from 900 with a height of 500
        // and a maximum of 1200 the bar goes to 1200.
        if (vScrollbar)
            vScrollbar->setValue(
                std::min<qint64>(vScrollbar->Value() + picDisplay.height(), vScrollbar->Maximum()));
    } else {
        return false;
    }
    return true;
}

// Shared end of the arrow handlers, run after the caret or the selection has moved. Plain moves
// pass true, so that the anchor follows the caret; the Shift branches pass false and leave the
// anchor to the call that changed the selection.
void RichText::finishArrowKey(bool deriveAnchor) {
    RXDocument* document = checked(doc.get(), "document");
    if (deriveAnchor)
        document->setAnchor();
    scrollToCaret();
    setStyleBinding(nullptr);
    // A selection that grew or shrank shows at the next tick.
    update();
}

void RichText::handleLeftArrowKey() {
    handleSidewaysArrowKey(false);
}

void RichText::handleRightArrowKey() {
    handleSidewaysArrowKey(true);
}

// Shift is tested first, then an existing selection, then Ctrl. A plain or Ctrl press on a
// selection therefore only collapses it and moves no further.
void RichText::handleSidewaysArrowKey(bool forward) {
    RXDocument* document = checked(doc.get(), "document");
    const qint64 step = forward ? 1 : -1;
    if (KeyboardState::instance().shiftKey()) {
        if (!isOptionKeyPressed())
            document->addToSelection(step);
        else if (forward)
            handleShiftOptionRightArrowKey();
        else
            handleShiftOptionLeftArrowKey();
        finishArrowKey(false);
        return;
    }
    if (document->isSelected()) {
        // The caret goes to the selection's end on the key's side.
        RXInsertionOffset start(document);
        RXInsertionOffset end(document);
        // The range has to be read before deselectAll gives it up. With 4 to 9 selected, Right
        // leaves the caret at 9 and Left at 4.
        document->getSelectionRange(start, end);
        deselectAll();
        document->setInsertionPoint(forward ? &end : &start, forward);
    } else if (isOptionKeyPressed()) {
        const RXInsertionOffset word = document->findWordBoundaryAtInsertion(forward, false);
        setInsertionPoint(&word, false);
    } else {
        document->moveInsertionPoint(step, true);
    }
    finishArrowKey(true);
}

// Unlike the sideways keys, a press on a selection collapses it and then still moves, by a line
// or, with Ctrl, to a paragraph start.
void RichText::handleUpArrowKey() {
    RXDocument* document = checked(doc.get(), "document");
    const bool ctrl = isOptionKeyPressed();
    if (KeyboardState::instance().shiftKey()) {
        if (ctrl)
            handleShiftOptionUpArrowKey();
        else
            document->addToSelectionByLine(-1);
        finishArrowKey(false);
        return;
    }
    if (document->isSelected()) {
        RXInsertionOffset start(document);
        RXInsertionOffset end(document);
        document->getSelectionRange(start, end);
        deselectAll();
        // Just before the selection, so that the move below leaves it.
        if (const auto before = start.operator_subtract(qint64(1)))
            document->setInsertionPoint(&*before, true);
    }
    if (ctrl) {
        // From offset 7 of paragraph 3 the caret goes to offset 0 of the same paragraph, and from
        // there to the start of paragraph 2. At the start of paragraph 0 it stays.
        RXInsertionOffset target = document->getInsertionOffset();
        if (target.offset == 0)
            target.paragraph = std::max<qint64>(target.paragraph - 1, 0);
        target.offset = 0;
        setInsertionPoint(&target, false);
    } else {
        // The column where a run of Up and Down presses began stays the aim.
        const auto x = qint64(std::trunc(document->getInsertionPoint().getCaretOffset(false)));
        document->moveInsertionPointByLine(-1, x, getDisplayScale());
    }
    finishArrowKey(true);
}

// Works like the Up handler in the other direction: Ctrl aims at paragraph ends, not starts, and a
// selection is left from its end.
void RichText::handleDownArrowKey() {
    RXDocument* document = checked(doc.get(), "document");
    const bool ctrl = isOptionKeyPressed();
    if (KeyboardState::instance().shiftKey()) {
        if (ctrl)
            handleShiftOptionDownArrowKey();
        else
            document->addToSelectionByLine(1);
        finishArrowKey(false);
        return;
    }
    if (document->isSelected()) {
        RXInsertionOffset start(document);
        RXInsertionOffset end(document);
        document->getSelectionRange(start, end);
        deselectAll();
        document->setInsertionPoint(&end, true);
    }
    if (ctrl) {
        // In a paragraph of length 10 the caret goes from offset 4 to 10, and from 10 to the end
        // of the next paragraph. At the end of the last one it stays.
        RXInsertionOffset target = document->getInsertionOffset();
        const qint64 last = document->getParagraphCount() - 1;
        if (target.offset ==
            checked(document->getParagraph(target.paragraph).get(), "paragraph")->getLength())
            target.paragraph = std::min(target.paragraph + 1, last);
        target.offset = checked(document->getParagraph(target.paragraph).get(), "paragraph")->getLength();
        target.bias = false;
        setInsertionPoint(&target, true);
    } else {
        const auto x = qint64(std::trunc(document->getInsertionPoint().getCaretOffset(false)));
        document->moveInsertionPointByLine(1, x, getDisplayScale());
    }
    finishArrowKey(true);
}

// Plain and Ctrl drop the selection; Shift keeps its end and moves its start. The anchor is set
// again in all four cases, after the caret and selection are final.
void RichText::handleHomeKey() {
    RXDocument* document = checked(doc.get(), "document");
    const bool shift = KeyboardState::instance().shiftKey();
    const bool ctrl = isOptionKeyPressed();
    if (shift && ctrl) {
        // The caret stays where it was; the selection runs from the document's start.
        RXInsertionOffset start(document);
        RXInsertionOffset end = document->getInsertionOffset();
        if (document->isSelected())
            document->getSelectionRange(start, end);
        RXInsertionOffset beginning(document, 0, 0, false);
        document->selectSegment(&beginning, &end);
        update(true, true);
    } else if (shift) {
        RXInsertionOffset start = document->getInsertionOffset();
        RXInsertionOffset end = start.clone();
        if (document->isSelected())
            document->getSelectionRange(start, end);
        // The caret serves as a probe: it is put at the selection's start, sent to the start of
        // that line and read back. With 14 to 20 selected in a line that begins at 10, the
        // selection becomes 10 to 20.
        document->setInsertionPoint(&start, false);
        document->moveInsertionPointToLineStart(true);
        start.copy(document->getInsertionOffset());
        document->selectSegment(&start, &end);
        update(true, true);
    } else if (ctrl) {
        document->deselectAll();
        document->moveInsertionPointToBeginning(true);
        // Scrolling needs the host's bar; without one the caret move is all.
        if (vScrollbar)
            document->moveToPage(0);
    } else {
        document->deselectAll();
        document->moveInsertionPointToLineStart(true);
    }
    document->setAnchor();
}

void RichText::handleEndKey() {
    RXDocument* document = checked(doc.get(), "document");
    const bool shift = KeyboardState::instance().shiftKey();
    const bool ctrl = isOptionKeyPressed();
    if (shift && ctrl) {
        RXInsertionOffset start = document->getInsertionOffset();
        RXInsertionOffset end(document);
        if (document->isSelected())
            document->getSelectionRange(start, end);
        const qint64 last = document->getParagraphCount() - 1;
        RXInsertionOffset ending(
            document, last, checked(document->getParagraph(last).get(), "paragraph")->getLength(), false);
        document->selectSegment(&start, &ending);
        update(true, true);
    } else if (shift) {
        RXInsertionOffset start = document->getInsertionOffset();
        RXInsertionOffset end = start.clone();
        if (document->isSelected())
            document->getSelectionRange(start, end);
        end.bias = false;
        // The same probing as for Home, from the other end: 14 to 20 in a line that ends at 32
        // becomes 14 to 32.
        document->setInsertionPoint(&end, false);
        document->moveInsertionPointToLineEnd(true);
        end.copy(document->getInsertionOffset());
        document->selectSegment(&start, &end);
        update(true, true);
    } else if (ctrl) {
        document->deselectAll();
        document->moveInsertionPointToEnd(true);
        // A page past the last lies beyond the bar's range, which holds it at the maximum.
        if (vScrollbar)
            document->moveToPage(document->getNumberOfPages());
    } else {
        document->deselectAll();
        document->moveInsertionPointToLineEnd(true);
    }
    document->setAnchor();
}

// Common frame of the Ctrl+Shift arrows: step gets the state before the move and only returns a
// target; the caret move, the new selection and the anchor are done here.
void RichText::extendSelection(const std::function<RXInsertionOffset(const SelectionEnds&)>& step) {
    RXDocument* document = checked(doc.get(), "document");
    // Taken before anything moves, since step and the comparison below need the old caret. Without
    // a selection, start and end are only fresh offsets, so step must test selected before using
    // them.
    SelectionEnds ends{document->getInsertionOffset(), document->isSelected(), RXInsertionOffset(document),
                       RXInsertionOffset(document)};
    if (ends.selected)
        document->getSelectionRange(ends.start, ends.end);
    RXInsertionOffset target = step(ends);
    document->setInsertionPoint(&target, false);
    // The end at which the caret stood gives way to the target. With 5 to 12 selected, caret 5 and
    // target 2 give 2 to 12, while caret 12 and target 20 give 5 to 20.
    if (!ends.selected)
        document->selectSegment(&ends.caret, &target);
    else if (ends.caret.operator_compare(&ends.start) == 0)
        document->selectSegment(&target, &ends.end);
    else
        document->selectSegment(&ends.start, &target);
    document->setAnchor();
}

void RichText::extendSelectionByWord(bool forward) {
    extendSelection([this, forward](const SelectionEnds& ends) {
        RXDocument* document = doc.get();
        if (!ends.selected)
            return document->findWordBoundaryAtInsertion(forward, false);
        // The end the caret stands at moves; the other one stays.
        const RXInsertionOffset& fixed = forward ? ends.start : ends.end;
        // The second argument is true when the caret stands at the end opposite the key's
        // direction, that is, when the step shrinks the selection.
        RXInsertionOffset target =
            document->findWordBoundaryAtInsertion(forward, ends.caret.operator_compare(&fixed) == 0);
        // Shrinking past the other end would flip the selection: the word the caret is in
        // instead.
        const RXInsertionOffset& limit = forward ? ends.end : ends.start;
        // With 5 to 20 selected, the caret at 5 and Right pressed, a target of 22 lies past 20 and
        // is looked up again. A growing selection also passes the limit, but then the second call
        // has the same arguments as the first.
        const int past = target.operator_compare(&limit);
        if (forward ? past > 0 : past < 0)
            target.copy(document->findWordBoundaryAtInsertion(forward, false));
        return target;
    });
}

void RichText::handleShiftOptionLeftArrowKey() {
    extendSelectionByWord(false);
}

void RichText::handleShiftOptionRightArrowKey() {
    extendSelectionByWord(true);
}

void RichText::handleShiftOptionUpArrowKey() {
    extendSelection([](const SelectionEnds& ends) {
        RXInsertionOffset target = ends.caret.clone();
        if (target.offset == 0)
            target.paragraph = std::max<qint64>(target.paragraph - 1, 0);
        target.offset = 0;
        return target;
    });
}

void RichText::handleShiftOptionDownArrowKey() {
    extendSelection([this](const SelectionEnds& ends) {
        RXDocument* document = doc.get();
        const auto lengthOf = [document](qint64 paragraph) {
            return checked(document->getParagraph(paragraph).get(), "paragraph")->getLength();
        };
        RXInsertionOffset target = ends.caret.clone();
        // The offset is compared with the old paragraph's length before the index moves, then set
        // to the new one's: with lengths 10 and 6, offset 10 leads to offset 6 of the next
        // paragraph.
        if (target.offset == lengthOf(target.paragraph))
            target.paragraph = std::min(target.paragraph + 1, document->getParagraphCount() - 1);
        target.offset = lengthOf(target.paragraph);
        return target;
    });
}

// Snaps a position to the edge of its word (type 2) or paragraph (type 3), the end if forward and
// the start if not; other types keep the position. A paragraph that does not exist gives an empty
// result.
std::optional<RXInsertionOffset> RichText::findAnchorPosition(int type, const RXInsertionOffset& position,
                                                              bool forward) {
    RXDocument* document = checked(doc.get(), "document");
    const std::shared_ptr<RXParagraph> paragraph = document->getParagraph(position.paragraph);
    if (!paragraph)
        return std::nullopt;
    if (type == 2) {
        // A picture reads as a blank here, so a drag by words stops at it. Forward from offset
        // 0 the scan starts at the first character, as if the place before it were a letter.
        const qint64 k = RXUtilities::findEndOfWord(paragraph->getText(false), position.offset, forward);
        // Backwards the scan's result is lowered by one and held at 0: 6 gives offset 5, and 0
        // stays 0.
        return document->newInsertionOffset(position.paragraph, forward ? k : std::max<qint64>(k - 1, 0));
    }
    if (type == 3)
        return document->newInsertionOffset(position.paragraph, forward ? paragraph->getLength() : 0);
    return document->newInsertionOffset(position);
}
