/*
 * Keeps a page's items in a list whose order is the drawing order, and offers rendering, editing,
 * hit testing and text search over it. The index-based operations check the range first and raise
 * before changing anything. Hit testing goes to the shared free function, while search recurses
 * through groups itself and stops at the first match.
 */
#include "reports/engine/model/Page.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/IRenderer.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/TextItem.h"

namespace PXR_Pagrin {

Page::Page(double width, double height) : Page(width, height, std::make_shared<StyleSet>()) {
}

Page::Page(double width, double height, StyleSetPtr style)
    : Base(std::move(style)), m_dHeight(height), m_dWidth(width) {
}

ItemList Page::Items() const {
    return m_aroItem;
}

void Page::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->BeginPage(*this, view);
    // The size is read anew on each turn, so an item appended during drawing is drawn too;
    // iterators could be invalidated by such growth.
    for (size_t i = 0; i < m_aroItem.size(); ++i)
        checked(m_aroItem[i].get(), "item")->Render(renderer, view);
    renderer->EndPage(*this, view);
}

void Page::Append(ItemPtr item) {
    m_aroItem.push_back(std::move(item));
}

void Page::Insert(qint64 index, ItemPtr item) {
    // An index equal to the size is allowed here: with three items, 3 appends and 4 raises.
    if (index < 0 || index > qint64(m_aroItem.size()))
        throw OutOfBoundsException();
    m_aroItem.insert(m_aroItem.begin() + index, std::move(item));
}

ItemPtr Page::Item(qint64 index) const {
    if (index < 0 || index > Ubound())
        throw OutOfBoundsException();
    return m_aroItem[size_t(index)];
}

void Page::Remove(qint64 index) {
    if (index < 0 || index > Ubound())
        throw OutOfBoundsException();
    m_aroItem.erase(m_aroItem.begin() + index);
}

ItemList Page::ItemsAtPoint(double x, double y) const {
    ItemList hits;
    for (const ItemPtr& item : Items())
        FindItemsAtPoint(item, x, y, &hits);
    return hits;
}

void Page::FindItemsAtPoint(const ItemPtr& item, double x, double y, ItemList* results) const {
    // The qualifier is needed: an unqualified name would find this method and recurse without end.
    PXR_Pagrin::FindItemsAtPoint(item, x, y, results);
}

bool Page::Search(const QString& text) const {
    for (const ItemPtr& item : m_aroItem)
        if (SearchItem(text, item))
            return true;
    return false;
}

bool Page::SearchItem(const QString& text, const ItemPtr& item) const {
    // An empty text would match every box; nothing searches for it, so it matches none.
    if (text.isEmpty() || !item)
        return false;
    // Case is ignored, so "tot" matches "Total".
    if (const auto* textItem = dynamic_cast<const TextItem*>(item.get()))
        return textItem->Text().contains(text, Qt::CaseInsensitive);
    if (const auto* group = dynamic_cast<const GroupItem*>(item.get())) {
        for (const ItemPtr& child : group->Items())
            if (SearchItem(text, child))
                return true;
    }
    return false;
}

} // namespace PXR_Pagrin
