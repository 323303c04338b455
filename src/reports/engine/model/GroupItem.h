#pragma once

#include "reports/engine/model/IContainer.h"
#include "reports/engine/model/IPlaced.h"
#include "reports/engine/model/Item.h"

namespace PXR_Pagrin {

// Items under an origin of their own: the children's coordinates are relative to Left and
// Top, and the group's style set joins the cascade while the children draw.
class GroupItem : public Item, public IPlaced, public IContainer {
public:
    GroupItem();
    explicit GroupItem(StyleSetPtr style);
    // Raises NilObjectException for null. The children are cloned, deep; the style set and
    // metadata are shared.
    explicit GroupItem(const GroupItem* other);
    explicit GroupItem(const ItemList* items);
    GroupItem(double left, double top);
    GroupItem(double left, double top, const ItemList* items);
    // The items are added as they are, nulls included; a null list adds none.
    GroupItem(double left, double top, const ItemList* items, StyleSetPtr style);
    GroupItem(double left, double top, StyleSetPtr style);

    ItemList Items() const override;
    // BeginGroup, each child's Render, EndGroup.
    void Render(IRenderer* renderer, const View& view) override;
    // The union of the children's bounds moved by the origin; (Left, Top, 0, 0) when empty.
    Rect Bounds() override;
    ItemPtr Clone() const override;
    QStringList Keys() const override;

    void Append(ItemPtr item);
    // Puts the item before the one at `index`; Ubound + 1 appends. Another index raises
    // OutOfBoundsException and changes nothing.
    void Insert(qint64 index, ItemPtr item);
    ItemPtr Item(qint64 index) const override;
    double Left() const override { return m_dLeft; }
    void Left(double value) override { setByRule(m_dLeft, value); }
    void Remove(qint64 index);
    double Top() const override { return m_dTop; }
    void Top(double value) override { setByRule(m_dTop, value); }
    qint64 Ubound() const override { return qint64(m_aroItem->size()) - 1; }

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;

private:
    // Shared so that the named property "items" can hand out the list itself.
    std::shared_ptr<ItemList> m_aroItem = std::make_shared<ItemList>();
    double m_dLeft = 0;
    double m_dTop = 0;
};

} // namespace PXR_Pagrin
