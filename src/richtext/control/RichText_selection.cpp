/*
 * Passes selection and caret requests to the document and asks for a redraw where the selection is
 * set or dropped. The calls that place the caret go straight to the document and request no update
 * here. A missing document makes checked raise before anything changes. Read-only mode is the
 * control's own state, and a change of it ends in a full update.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"

// Selecting and placing the caret work on a read-only control too; none of these records
// undo or tells the host that the text changed.

void RichText::selectAll() {
    checked(doc.get(), "document")->selectAll();
    // Also when selections are inhibited and nothing changed.
    update(true, true);
}

void RichText::deselectAll() {
    RXDocument* document = checked(doc.get(), "document");
    // With nothing selected there is no redraw either, unlike in selectAll.
    if (!document->isSelected())
        return;
    document->deselectAll();
    update(true, true);
}

void RichText::selectSegment(RXInsertionOffset* start, RXInsertionOffset* end) {
    checked(doc.get(), "document")->selectSegment(start, end);
    update(true, true);
}

void RichText::selectSegment(qint64 startParagraph, qint64 startOffset, qint64 endParagraph, qint64 endOffset) {
    RXDocument* document = checked(doc.get(), "document");
    // The indexes first become positions made by the document. Both are locals, so the pointers
    // passed on are good for this call only; the pointer overload then does the redraw.
    RXInsertionOffset start = document->newInsertionOffset(startParagraph, startOffset);
    RXInsertionOffset end = document->newInsertionOffset(endParagraph, endOffset);
    selectSegment(&start, &end);
}

void RichText::setInsertionPoint(const RXInsertionOffset* offset, bool updateCaretX) {
    RXDocument* document = checked(doc.get(), "document");
    if (offset) {
        document->setInsertionPoint(offset, updateCaretX);
        return;
    }
    // No position is the document's start, belonging to what follows.
    const RXInsertionOffset start(document, 0, 0, true);
    document->setInsertionPoint(&start, updateCaretX);
}

void RichText::setInsertionPoint(const std::shared_ptr<RXParagraph>& paragraph, qint64 offset, bool updateCaretX) {
    checked(doc.get(), "document")->setInsertionPoint(paragraph, offset, updateCaretX);
}

void RichText::setInsertionPoint(qint64 paragraphIndex, qint64 offset, bool updateCaretX) {
    checked(doc.get(), "document")->setInsertionPoint(paragraphIndex, offset, updateCaretX);
}

void RichText::moveCaretToBeginning() {
    setInsertionPoint(qint64(0), qint64(0), true);
}

void RichText::setReadOnly(bool value) {
    if (value == mReadOnly)
        return;
    RXDocument* document = checked(doc.get(), "document");
    // Only going read-only ends a picture resize, both in the document and in the control's own
    // target; going back to editable restores neither.
    if (value) {
        setVisibleCursorState(true);
        document->deselectResizePictures();
        targetResizePicture.reset();
    }
    mReadOnly = value;
    updateFull();
}

qint64 RichText::getWordCount() const {
    return checked(doc.get(), "document")->getWordCount();
}
