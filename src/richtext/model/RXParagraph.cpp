#include "richtext/model/RXParagraph.h"

#include "app/core/RuntimeException.h"
#include "richtext/model/RXObject.h"

RXParagraph::RXParagraph(IRichTextControl* parent, qint64 index) : RXBase(parent), absoluteIndex(index) {
}

void RXParagraph::addObjectFast(const std::shared_ptr<RXObject>& item) {
    checked(item.get(), "item")->setParagraph(this);
    items.push_back(item);
}

std::shared_ptr<RXObject> RXParagraph::getItem(qint64 index) const {
    if (index < 0 || index >= getItemCount())
        return nullptr;
    return items[size_t(index)];
}

qint64 RXParagraph::getLength() {
    if (length == -1) {
        qint64 sum = 0;
        for (const auto& item : items)
            sum += item->getLength();
        length = sum;
    }
    return length;
}

void RXParagraph::updatePositions(bool force) {
    if (!force && !positionsChanged)
        return;
    qint64 counter = 1;
    for (const auto& item : items) {
        item->setPosition(counter);
        counter = item->getEndPosition() + 1;
    }
    positionsChanged = false;
}

void RXParagraph::makeDirty() {
    dirty = true;
    positionsChanged = true;
    length = -1;
}
