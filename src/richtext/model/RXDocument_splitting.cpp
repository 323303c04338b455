// Splitting a paragraph in two, as Return and every line end of inserted text do.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"

std::shared_ptr<RXParagraph> RXDocument::insertNewParagraph(const RXInsertionOffset& position) {
    const auto paragraph = getParagraph(position.paragraph);
    if (!paragraph)
        return nullptr;
    return insertNewParagraph(paragraph.get(), position.offset);
}

std::shared_ptr<RXParagraph> RXDocument::insertNewParagraph(RXParagraph* paragraph, qint64 offset) {
    // Item positions must be current before the cut, which is made by position.
    checked(paragraph, "paragraph")->updatePositions(true);
    const auto second = addNewParagraph(paragraph);
    // Offsets count from 0 and item positions from 1: a split at offset 4 moves everything from
    // position 5 on.
    const RXParagraph::ItemList tail = paragraph->getLeftOvers(offset + 1);
    // With no tail, the second paragraph keeps what addNewParagraph gave it.
    if (!tail.empty())
        second->clearItems(-1);
    second->addObjects(tail);
    insertionPoint->setInsertionPoint(second, 0, true, false);
    return second;
}
