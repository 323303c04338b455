// The document's paragraph list: keeping the paragraphs' indexes and dirty marks.
#include "richtext/model/RXDocument.h"

void RXDocument::markAllParagraphsDirty() {
    clearDirtyParagraphs();
    for (qint64 k = 0; k < getParagraphCount(); ++k)
        setDirtyParagraph(k);
}
