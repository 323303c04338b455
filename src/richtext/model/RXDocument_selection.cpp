// The document's selection: its two ends and how they are stored and handed out.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"

void RXDocument::setSelectionRange() {
    selectStart.clear();
    selectEnd.clear();
    control().callSelectionChangedEvent();
}

void RXDocument::getSelectionRange(RXInsertionOffset& start, RXInsertionOffset& end) const {
    start = selectStart.clone();
    end = selectEnd.clone();
}
