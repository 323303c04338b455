/*
 * Gathers clones of paragraphs, whole or cut to a range, then hands them out by index or rebinds
 * them together.
 */
#include "richtext/model/RXSegment.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraph.h"

void RXSegment::addParagraph(RXParagraph* paragraph) {
    items.push_back(checked(paragraph, "paragraph")->clone());
}

void RXSegment::addParagraph(RXParagraph* paragraph, qint64 from, qint64 to) {
    items.push_back(checked(paragraph, "paragraph")->clone(from, to));
}

std::shared_ptr<RXParagraph> RXSegment::getParagraph(qint64 index) const {
    if (index < 0 || index >= getNumberOfParagraphs())
        return nullptr;
    // The check above must come first: cast to size_t, -1 would become a huge index.
    return items[size_t(index)];
}

void RXSegment::setParent(IRichTextControl* parent) {
    for (const auto& paragraph : items)
        paragraph->setParent(parent);
}
