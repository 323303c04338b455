// Which of an item's characters the document's selection covers.
#include "richtext/model/RXObject.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXParagraph.h"

// The selection as the tests read it: S1, the first selected position of the start
// paragraph, E2, the last of the end paragraph, and P, the item's own paragraph.
struct RXObject::SelectionRange {
    bool caret = false;
    qint64 startParagraph = 0;
    qint64 endParagraph = 0;
    qint64 s1 = 0;
    qint64 e2 = 0;
};

// An offset counts the characters before it, so the first selected position is one past the start
// offset, while the end offset is itself the last: offsets 3 and 5 give s1 4 and e2 5.
RXObject::SelectionRange RXObject::selectionRange() const {
    RXDocument* document = checked(control().getDoc(), "document");
    RXInsertionOffset start(document);
    RXInsertionOffset end(document);
    document->getSelectionRange(start, end);
    // One offset set without the other throws; both unset passes and is reported as a caret.
    if (start.isSet() != end.isSet())
        throw NilObjectException(QStringLiteral("Nil selection offset"));
    SelectionRange range;
    range.caret = start.operator_compare(&end) == 0 || (!start.isSet() && !end.isSet());
    range.startParagraph = start.paragraph;
    range.endParagraph = end.paragraph;
    range.s1 = start.offset + 1;
    range.e2 = end.offset;
    return range;
}

bool RXObject::isSelected() {
    const SelectionRange r = selectionRange();
    if (r.caret)
        return false;
    const qint64 p = checked(paragraph, "paragraph")->getAbsoluteIndex();
    if (p < r.startParagraph || p > r.endParagraph)
        return false;
    if (r.startParagraph < p && p < r.endParagraph)
        return true;
    if (r.startParagraph == r.endParagraph) {
        // The first test is strict because the other two take the cases where an end of the
        // selection lies on or within the item: for an item at 4 to 6, a selection of 3 to 7 meets
        // the first, 5 to 7 the second.
        return (r.s1 < startPosition && endPosition < r.e2) ||
               (startPosition <= r.s1 && r.s1 <= endPosition) ||
               (startPosition <= r.e2 && r.e2 <= endPosition);
    }
    // Across paragraphs, an empty item in the first or last one counts as selected wherever it
    // stands.
    if (getLength() == 0)
        return true;
    if (p == r.startParagraph)
        return r.s1 <= endPosition;
    return startPosition <= r.e2;
}

void RXObject::getSelection(qint64& first, qint64& last) {
    first = -1;
    last = -1;
    // Reset before any return, so a mark from an earlier call does not outlive a selection that
    // has moved away.
    setRare(&Rare::emptySelect, false);
    const SelectionRange r = selectionRange();
    RXParagraph* own = checked(paragraph, "paragraph");
    const qint64 p = own->getAbsoluteIndex();
    if (p < r.startParagraph || p > r.endParagraph)
        return;
    if (own->getLength() == 0) {
        setRare(&Rare::emptySelect, true);
        return;
    }
    if (r.startParagraph < p && p < r.endParagraph) {
        first = 1;
        last = getLength();
    } else if (r.startParagraph == r.endParagraph) {
        if ((r.s1 <= startPosition && endPosition <= r.e2) ||
            (startPosition <= r.s1 && r.s1 <= endPosition) ||
            (startPosition <= r.e2 && r.e2 <= endPosition)) {
            // Positions count from 1 within the item and are not cut to its length: for an item at
            // 11 to 15, a selection of 13 to 14 gives 3 and 4, one of 8 to 20 gives -2 and 10.
            first = r.s1 - startPosition + 1;
            last = r.e2 - startPosition + 1;
        }
    } else if (p == r.startParagraph) {
        first = r.s1 - startPosition + 1;
        last = getLength();
    } else {
        first = 1;
        last = r.e2 - startPosition + 1;
    }
}

bool RXObject::isFirstPositionSelected() {
    qint64 first = 0;
    qint64 last = 0;
    getSelection(first, last);
    return first == 1;
}

bool RXObject::isLastPositionSelected() {
    qint64 first = 0;
    qint64 last = 0;
    getSelection(first, last);
    // Compared with >= because last is not cut to the item; the -1 left when nothing was found
    // stays below even a length of 0.
    return last >= getLength();
}
