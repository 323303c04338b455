// The document's selection: its two ends and how they are stored and handed out, and the
// picture in resize mode, which stands for the selection while it lasts.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"

void RXDocument::setSelectionRange() {
    selectStart.clear();
    selectEnd.clear();
    control().callSelectionChangedEvent();
}

void RXDocument::getSelectionRange(RXInsertionOffset& start, RXInsertionOffset& end) const {
    const auto picture = resizePicture.lock();
    const auto paragraph = resizeParagraph.lock();
    if (picture && paragraph) {
        // Item positions count from 1, so the picture's start position less one is the
        // caret place in front of it; the picture is one character wide.
        const qint64 index = paragraph->getAbsoluteIndex();
        start = RXInsertionOffset(selectStart.getDocument(), index, picture->getStartPosition() - 1, false);
        end = start.clone();
        end.set(index, start.offset + 1);
        return;
    }
    start = selectStart.clone();
    end = selectEnd.clone();
}

void RXDocument::setResizePicture() {
    if (const auto paragraph = resizeParagraph.lock())
        paragraph->deselectResizePictures();
    resizePicture.reset();
    resizeParagraph.reset();
    resizeHandle = -1;
}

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
