// The set of paragraphs waiting to be composed, and paragraph look-up by index.
#include "richtext/model/RXDocument.h"

#include "richtext/model/RXParagraph.h"

// An index outside the list gives null, which callers use as their test for a missing paragraph.
std::shared_ptr<RXParagraph> RXDocument::getParagraph(qint64 index) const {
    if (index < 0 || index >= getParagraphCount())
        return nullptr;
    return paragraphs[size_t(index)];
}

void RXDocument::setDirtyParagraph(qint64 index) {
    if (index >= 0 && index < getParagraphCount())
        dirtyIndexes.insert(index);
}

// The set holds indexes, which go stale when paragraphs are added or removed; the flags travel
// with the paragraphs.
void RXDocument::scanForDirtyParagraphs() {
    dirtyIndexes.clear();
    for (qint64 k = 0; k < getParagraphCount(); ++k) {
        if (paragraphs[size_t(k)]->isDirty())
            dirtyIndexes.insert(k);
    }
}

void RXDocument::markDirtyParagraphsForSpellCheck() {
    for (qint64 index : dirtyIndexes) {
        // An index left from before a removal may lie past the end and is passed over.
        if (const auto paragraph = getParagraph(index))
            paragraph->makeSpellingDirty();
    }
}
