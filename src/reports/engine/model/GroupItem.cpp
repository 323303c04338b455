/*
 * Keeps an ordered list of child items under an origin and draws, measures, copies and edits them
 * as one. The list takes null children, but drawing, measuring and copying raise when they meet
 * one. Edits go through the group's methods, which call ItemChanged after the list has changed; a
 * refused index raises before anything is touched.
 */
#include "reports/engine/model/GroupItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"

#include <algorithm>

namespace PXR_Pagrin {

namespace {
const QString kItems = QStringLiteral("items");
} // namespace

GroupItem::GroupItem() : GroupItem(0, 0, nullptr, std::make_shared<StyleSet>()) {
}

// The base is written with its namespace because inside this class the plain name Item means the
// method that returns a child.
GroupItem::GroupItem(StyleSetPtr style) : PXR_Pagrin::Item(std::move(style)) {
}

// The copy gets a list of its own, and each child's virtual Clone keeps the child's real type, so
// later edits to either group do not reach the other's children.
GroupItem::GroupItem(const GroupItem* other) : PXR_Pagrin::Item(*checked(other, "item")) {
    m_aroItem = std::make_shared<ItemList>();
    m_aroItem->reserve(other->m_aroItem->size());
    for (const ItemPtr& child : *other->m_aroItem)
        m_aroItem->push_back(checked(child.get(), "item")->Clone());
    m_dLeft = other->m_dLeft;
    m_dTop = other->m_dTop;
}

GroupItem::GroupItem(const ItemList* items) : GroupItem(0, 0, items, std::make_shared<StyleSet>()) {
}

GroupItem::GroupItem(double left, double top) : GroupItem(left, top, nullptr, std::make_shared<StyleSet>()) {
}

GroupItem::GroupItem(double left, double top, const ItemList* items)
    : GroupItem(left, top, items, std::make_shared<StyleSet>()) {
}

GroupItem::GroupItem(double left, double top, const ItemList* items, StyleSetPtr style)
    : PXR_Pagrin::Item(std::move(style)), m_dLeft(left), m_dTop(top) {
    // Copies the pointers, not the items: later changes to the caller's list do not reach the
    // group, but changes to an item itself do.
    if (items)
        *m_aroItem = *items;
}

GroupItem::GroupItem(double left, double top, StyleSetPtr style)
    : GroupItem(left, top, nullptr, std::move(style)) {
}

ItemList GroupItem::Items() const {
    return *m_aroItem;
}

void GroupItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->BeginGroup(*this, view);
    // Goes by index and reads the size on each pass, so no iterator is left dangling if the list
    // changes while a child draws.
    for (size_t i = 0; i < m_aroItem->size(); ++i)
        checked((*m_aroItem)[i].get(), "item")->Render(renderer, view);
    renderer->EndGroup(*this, view);
}

Rect GroupItem::Bounds() {
    if (m_aroItem->empty())
        return Rect(m_dLeft, m_dTop, 0, 0);
    // Starts from the first child, not from zero, so that the box is not stretched to the group's
    // origin when no child lies there.
    const Rect first = checked(m_aroItem->front().get(), "item")->Bounds();
    double minX = first.Left();
    double minY = first.Top();
    double maxX = first.Left() + first.Width();
    double maxY = first.Top() + first.Height();
    for (size_t i = 1; i < m_aroItem->size(); ++i) {
        const Rect b = checked((*m_aroItem)[i].get(), "item")->Bounds();
        minX = std::min(minX, b.Left());
        minY = std::min(minY, b.Top());
        maxX = std::max(maxX, b.Left() + b.Width());
        maxY = std::max(maxY, b.Top() + b.Height());
    }
    // Only the position is moved by the origin. A group at (10, 20) with children (5, 5, 20, 10)
    // and (0, 30, 8, 4) spans 0 to 25 across and 5 to 34 down, which gives (10, 25, 25, 29).
    return Rect(m_dLeft + minX, m_dTop + minY, maxX - minX, maxY - minY);
}

ItemPtr GroupItem::Clone() const {
    return std::make_shared<GroupItem>(this);
}

QStringList GroupItem::Keys() const {
    static const QStringList keys{ItemKey::Type, ItemKey::Left,     ItemKey::Top,
                                  kItems,        ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void GroupItem::Append(ItemPtr item) {
    m_aroItem->push_back(std::move(item));
    ItemChanged(*this);
}

void GroupItem::Insert(qint64 index, ItemPtr item) {
    // An index equal to the size is allowed here but not in Remove: with three items, Insert takes
    // 0 to 3 and Remove 0 to 2.
    if (index < 0 || index > qint64(m_aroItem->size()))
        throw OutOfBoundsException();
    m_aroItem->insert(m_aroItem->begin() + index, std::move(item));
    ItemChanged(*this);
}

ItemPtr GroupItem::Item(qint64 index) const {
    if (index < 0 || index > Ubound())
        throw OutOfBoundsException();
    return (*m_aroItem)[size_t(index)];
}

void GroupItem::Remove(qint64 index) {
    // Ubound is -1 for an empty group, so every index is refused then.
    if (index < 0 || index > Ubound())
        throw OutOfBoundsException();
    m_aroItem->erase(m_aroItem->begin() + index);
    ItemChanged(*this);
}

// "items" hands out the group's own list, unlike Items(), which copies it: a change made through
// the property shows in the group without a call to ItemChanged.
bool GroupItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type))
        value = QStringLiteral("group");
    else if (sameName(name, ItemKey::Left))
        value = m_dLeft;
    else if (sameName(name, ItemKey::Top))
        value = m_dTop;
    else if (sameName(name, kItems))
        value = Variant::fromObject(m_aroItem);
    else if (sameName(name, ItemKey::Metadata))
        value = Variant::fromObject(Metadata);
    else if (sameName(name, ItemKey::Style))
        value = Variant::fromObject(Style());
    else
        return false;
    return true;
}

} // namespace PXR_Pagrin
