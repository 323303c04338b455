// The document's selection: its two ends and how they are stored and handed out, and the
// picture in resize mode, which stands for the selection while it lasts.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"

#include <utility>

// Raises the change event even when nothing was selected before.
void RXDocument::setSelectionRange() {
    selectStart.clear();
    selectEnd.clear();
    control().callSelectionChangedEvent();
}

// In resize mode the range is worked out from the picture, and the stored ends only supply the
// document. If either weak reference has expired, the stored ends are copied out.
void RXDocument::getSelectionRange(RXInsertionOffset& start, RXInsertionOffset& end) const {
    const auto picture = resizePicture.lock();
    const auto paragraph = resizeParagraph.lock();
    if (picture && paragraph) {
        // Item positions count from 1, so the picture's start position less one is the
        // caret place in front of it; the picture is one character wide.
        const qint64 index = paragraph->getAbsoluteIndex();
        // A picture at start position 5 gives the range 4 to 5.
        start = RXInsertionOffset(selectStart.getDocument(), index, picture->getStartPosition() - 1, false);
        end = start.clone();
        end.set(index, start.offset + 1);
        return;
    }
    start = selectStart.clone();
    end = selectEnd.clone();
}

// The paragraph is told to deselect its pictures while it can still be reached; after the resets
// it could not be. The handle ends at -1 here, but at 0 in clearResizePicture.
void RXDocument::setResizePicture() {
    if (const auto paragraph = resizeParagraph.lock())
        paragraph->deselectResizePictures();
    resizePicture.reset();
    resizeParagraph.reset();
    resizeHandle = -1;
}

// Only forgets the references; the paragraph is not asked to deselect its pictures, as
// setResizePicture does.
void RXDocument::clearResizePicture() {
    resizePicture.reset();
    resizeParagraph.reset();
    resizeHandle = 0;
}

void RXDocument::deselectResizePictures() {
    if (isInResizeMode()) {
        for (const auto& paragraph : paragraphs)
            paragraph->deselectResizePictures();
    }
    setResizePicture();
}

// The anchor names the side of the selection on which the caret stands, and
// updateSelectionAndAnchor uses it to put the caret back there. With a selection from 3 to 8, a
// caret at 3 gives Left and one at 8 gives Right. A caret between the ends also gives Right.
void RXDocument::setAnchor() {
    if (!isSelected()) {
        anchor = AnchorTag::None;
        return;
    }
    RXInsertionOffset start(this);
    RXInsertionOffset end(this);
    getSelectionRange(start, end);
    const RXInsertionOffset caret = getInsertionOffset();
    anchor = caret.operator_compare(&start) <= 0 ? AnchorTag::Left : AnchorTag::Right;
}

// Ends may come in either order. When selections are inhibited or an end is missing or unset, the
// present selection stays as it is.
void RXDocument::selectSegment(RXInsertionOffset* start, RXInsertionOffset* end) {
    if (control().InhibitSelections() || !start || !end || !start->isSet() || !end->isSet())
        return;
    // Swaps only the local pointers; the caller's keep their order. The bias call below works on
    // the caller's own offsets, not on copies.
    if (start->operator_compare(end) > 0)
        std::swap(start, end);
    RXInsertionOffset::setRelativeEndBias(*start, *end);
    // Removing the old selection raises its own change event, so replacing one selection with
    // another raises two.
    if (isSelected())
        deselectAll();
    setSelectionRange(start, end);
    insertionPoint->setCaretState(false);
}

void RXDocument::selectSegment(qint64 startParagraph, qint64 startOffset, qint64 endParagraph, qint64 endOffset) {
    RXInsertionOffset start = newInsertionOffset(startParagraph, startOffset);
    RXInsertionOffset end = newInsertionOffset(endParagraph, endOffset);
    selectSegment(&start, &end);
}

void RXDocument::selectAll() {
    if (control().InhibitSelections() || paragraphs.empty())
        return;
    // Resize mode has to end first, or getSelectionRange would go on answering with the picture's
    // range.
    setResizePicture();
    const qint64 last = getParagraphCount() - 1;
    // With three paragraphs, the last 12 long, the range runs from paragraph 0, offset 0 to
    // paragraph 2, offset 12.
    setSelectionRange(0, 0, last, paragraphs.back()->getLength());
    insertionPoint->setCaretState(false);
}

void RXDocument::deselectAll() {
    if (!isSelected())
        return;
    // The caret place is read before the selection is cleared and set again afterwards.
    const RXInsertionOffset position = getInsertionOffset();
    setSelectionRange();
    setInsertionPoint(&position, false);
}

// Any old selection goes in both cases. Without select the anchor is dropped too; with it the
// caret lands on the anchor's side, so setAnchor must have run before the selection changed.
void RXDocument::updateSelectionAndAnchor(bool select, RXInsertionOffset* start, RXInsertionOffset* end) {
    deselectAll();
    if (!select) {
        anchor = AnchorTag::None;
        return;
    }
    selectSegment(start, end);
    setInsertionPoint(anchor == AnchorTag::Right ? end : start, false);
}

// Reads the range and stores it anew through selectSegment, which fits the biases again. In resize
// mode this stores the picture's range.
void RXDocument::reselect() {
    if (!isSelected())
        return;
    RXInsertionOffset start(this);
    RXInsertionOffset end(this);
    getSelectionRange(start, end);
    selectSegment(&start, &end);
}

qint64 RXDocument::getSelectionLength() const {
    if (!isSelected())
        return 0;
    RXInsertionOffset start(selectStart.getDocument());
    RXInsertionOffset end(selectStart.getDocument());
    getSelectionRange(start, end);
    // Ends that compare equal still count as 1 when the start has its bias set and the end has
    // not.
    if (start.operator_compare(&end) == 0)
        return start.bias && !end.bias ? 1 : 0;
    qint64 length = end.operator_subtract(start);
    // An end in an empty paragraph adds one, because that paragraph has no character to count.
    const auto endParagraph = end.getParagraph();
    if (endParagraph && endParagraph->getLength() == 0 && end.isEndOfParagraph())
        length += 1;
    return length;
}

// Both ends belong to the range: for 3 to 8 within a paragraph, positions 3 and 8 count as
// selected.
bool RXDocument::isPositionSelected(const RXInsertionOffset& position) const {
    if (!isSelected())
        return false;
    RXInsertionOffset start(selectStart.getDocument());
    RXInsertionOffset end(selectStart.getDocument());
    getSelectionRange(start, end);
    if (position.operator_compare(&start) < 0)
        return false;
    return position.operator_compare(&end) <= 0;
}

// Without a selection both indexes are the caret's paragraph, so a loop from first to last still
// visits it.
void RXDocument::getSelectedParagraphIndexes(qint64& first, qint64& last) const {
    if (isSelected()) {
        RXInsertionOffset start(selectStart.getDocument());
        RXInsertionOffset end(selectStart.getDocument());
        getSelectionRange(start, end);
        first = start.paragraph;
        last = end.paragraph;
        return;
    }
    first = last = getInsertionOffset().paragraph;
}

std::vector<std::shared_ptr<RXParagraph>> RXDocument::getSelectedParagraphs() const {
    std::vector<std::shared_ptr<RXParagraph>> result;
    // Without a selection the cleared ends would read as paragraph 0.
    if (isSelected()) {
        // Selected paragraphs lie side by side, so the first unselected one after them ends the
        // search.
        for (const auto& paragraph : paragraphs) {
            if (paragraph->hasSelection())
                result.push_back(paragraph);
            else if (!result.empty())
                break;
        }
    }
    // Falls back to the caret's paragraph, also when a selection exists but no paragraph reports a
    // part of it.
    if (result.empty()) {
        if (const auto caretParagraph = getParagraph(getInsertionOffset().paragraph); caretParagraph)
            result.push_back(caretParagraph);
    }
    return result;
}

void RXDocument::markDirtySelectedParagraphs() {
    qint64 first = 0;
    qint64 last = 0;
    getSelectedParagraphIndexes(first, last);
    for (qint64 i = first; i <= last; ++i) {
        if (const auto paragraph = getParagraph(i))
            paragraph->makeDirty();
    }
}

void RXDocument::findSelectionLines(qint64& startParagraph, qint64& startLine, qint64& endParagraph,
                                    qint64& endLine) const {
    if (!isSelected()) {
        const RXInsertionOffset caret = getInsertionOffset();
        const auto paragraph = caret.getParagraph();
        qint64 line = 0;
        qint64 offsetInLine = 0;
        if (paragraph)
            paragraph->findLine(0, caret.offset, caret.bias, line, offsetInLine);
        startParagraph = endParagraph = paragraph ? paragraph->getAbsoluteIndex() : caret.paragraph;
        startLine = endLine = line;
        return;
    }
    RXInsertionOffset start(selectStart.getDocument());
    RXInsertionOffset end(selectStart.getDocument());
    getSelectionRange(start, end);
    startParagraph = start.paragraph;
    endParagraph = end.paragraph;

    const auto first = start.getParagraph();
    // The last line stands as the default when no line reports a selected part: 4 lines give 3.
    startLine = first ? first->getLineCount() - 1 : 0;
    if (first) {
        for (qint64 i = 0; i < first->getLineCount(); ++i) {
            if (first->getLine(i)->isLineSelected()) {
                startLine = i;
                break;
            }
        }
    }

    const auto last = end.getParagraph();
    if (last && end.isBeginningOfParagraph()) {
        if (endParagraph != 0) {
            endParagraph -= 1;
            const auto previous = getParagraph(endParagraph);
            endLine = previous ? previous->getLineCount() - 1 : 0;
        } else {
            endLine = 0;
        }
        return;
    }
    if (!last)
        return;
    // Searched from the bottom, so the first hit is the lowest selected line.
    for (qint64 i = last->getLineCount() - 1; i >= 0; --i) {
        if (last->getLine(i)->isLineSelected()) {
            endLine = i;
            return;
        }
    }
    // No line of the end paragraph shows a selected part: the line holding the end.
    qint64 offsetInLine = 0;
    last->findLine(0, end.offset, end.bias, endLine, offsetInLine);
}
