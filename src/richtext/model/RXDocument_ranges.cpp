// Storing a selection range: the ends are clamped and their biases fitted to the paragraphs.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"

// A missing end, or a start behind the end, clears the selection instead of swapping the two.
void RXDocument::setSelectionRange(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    if (!start || !end || start->operator_compare(end) > 0) {
        setSelectionRange();
        return;
    }
    selectStart = start->clone();
    selectEnd = end->clone();
    // Works on the stored copies once both ends are in place, and before the event goes out.
    RXInsertionOffset::setRelativeEndBias(selectStart, selectEnd);
    control().callSelectionChangedEvent();
}

// Does not compare the ends as the pointer version does, so callers pass the earlier one first.
void RXDocument::setSelectionRange(qint64 startParagraph, qint64 startOffset, qint64 endParagraph,
                                   qint64 endOffset) {
    selectStart.set(startParagraph, startOffset);
    selectEnd.set(endParagraph, endOffset);
    RXInsertionOffset::setRelativeEndBias(selectStart, selectEnd);
    control().callSelectionChangedEvent();
}
