// The set of paragraphs waiting to be composed, and paragraph look-up by index.
#include "richtext/model/RXDocument.h"

std::shared_ptr<RXParagraph> RXDocument::getParagraph(qint64 index) const {
    if (index < 0 || index >= getParagraphCount())
        return nullptr;
    return paragraphs[size_t(index)];
}

void RXDocument::setDirtyParagraph(qint64 index) {
    if (index >= 0 && index < getParagraphCount())
        dirtyIndexes.insert(index);
}
