#include "richtext/model/RXParagraph.h"

#include "app/core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraphProxy.h"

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
    if (doc)
        doc->setDirtyParagraph(absoluteIndex);
}

std::shared_ptr<RXParagraphProxy> RXParagraph::getProxyItem(qint64 index) const {
    if (index < 0 || index >= getProxyItemCount())
        return nullptr;
    return proxies[size_t(index)];
}

void RXParagraph::removeProxy(qint64 id) {
    std::erase_if(proxies, [id](const auto& proxy) { return proxy->getProxyId() == id; });
}
