// Positions measured against the document's paragraphs.
#include "richtext/model/RXInsertionOffset.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>

void RXInsertionOffset::set(qint64 paragraphIndex, qint64 characterOffset) {
    paragraph = paragraphIndex;
    offset = std::max<qint64>(characterOffset, 0);
    bias = characterOffset <= 0;
    checkOffset();
}

void RXInsertionOffset::checkOffset() {
    if (!doc || paragraph < 0)
        return;
    const qint64 last = doc->getParagraphCount() - 1;
    if (last < 0)
        return;
    if (paragraph > last) {
        paragraph = last;
        offset = doc->getParagraph(last)->getLength();
        bias = false;
        return;
    }
    const qint64 length = doc->getParagraph(paragraph)->getLength();
    if (length == 0) {
        offset = 0;
        bias = true;
    } else if (offset > length + 1) {
        offset = length + 1;
        bias = false;
    }
}

void RXInsertionOffset::setRelativeEndBias(RXInsertionOffset& start, RXInsertionOffset& end) {
    auto lengthOf = [](const RXInsertionOffset& position) -> qint64 {
        const auto p = position.doc ? position.doc->getParagraph(position.paragraph) : nullptr;
        return p ? p->getLength() : -1;
    };
    if (start.offset == 0)
        start.bias = true;
    else if (start.offset == lengthOf(start))
        start.bias = false;
    if (end.offset == lengthOf(end))
        end.bias = false;
    else if (end.offset == 0)
        end.bias = true;
}
