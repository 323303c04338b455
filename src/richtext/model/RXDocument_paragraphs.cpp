// The document's paragraph list: creating paragraphs and keeping their indexes current.
#include "richtext/model/RXDocument.h"

#include "richtext/model/RXParagraph.h"

#include <algorithm>

std::shared_ptr<RXParagraph> RXDocument::addNewParagraph(RXParagraph* after) {
    std::shared_ptr<RXParagraph> paragraph;
    if (!after) {
        paragraph = std::make_shared<RXParagraph>(parentControl, getNextAbsoluteIndex());
        paragraphs.push_back(paragraph);
    } else {
        const qint64 index = after->getAbsoluteIndex() + 1;
        paragraph = std::make_shared<RXParagraph>(parentControl, index);
        paragraphs.insert(paragraphs.begin() + qsizetype(std::clamp<qint64>(index, 0, getParagraphCount())),
                          paragraph);
        updateParagraphIndexes(index);
    }
    paragraph->makeDirty();
    return paragraph;
}

void RXDocument::updateParagraphIndexes(qint64 index) {
    for (qint64 k = std::max<qint64>(index, 0); k < getParagraphCount(); ++k)
        paragraphs[size_t(k)]->setAbsoluteIndex(k);
}

void RXDocument::markAllParagraphsDirty() {
    clearDirtyParagraphs();
    for (const auto& paragraph : paragraphs)
        paragraph->makeDirty();
}
