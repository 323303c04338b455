#pragma once

#include "reports/engine/model/Base.h"
#include "reports/engine/model/IContainer.h"
#include "reports/engine/model/IPage.h"

namespace PXR_Pagrin {

// A sheet of fixed size in points; its items in drawing order, the first drawn first.
class Page : public Base, public IPage, public IContainer {
public:
    Page(double width, double height);
    // Raises RuntimeException("Style cannot be Nil") for a null set.
    Page(double width, double height, StyleSetPtr style);

    ItemList Items() const override;
    // BeginPage, each item's Render, EndPage.
    void Render(IRenderer* renderer, const View& view) override;
    StyleSetPtr Style() const override { return Base::Style(); }
    using Base::Style;

    void Append(ItemPtr item);
    double Height() const override { return m_dHeight; }
    // Puts the item before the one at `index`; Ubound + 1 appends. Another index raises
    // OutOfBoundsException and changes nothing.
    void Insert(qint64 index, ItemPtr item);
    ItemPtr Item(qint64 index) const override;
    // The items under the point, groups descended, in drawing order.
    ItemList ItemsAtPoint(double x, double y) const;
    void Remove(qint64 index);
    // Whether a text item of the page, groups included, holds `text`.
    bool Search(const QString& text) const;
    qint64 Ubound() const override { return qint64(m_aroItem.size()) - 1; }
    double Width() const override { return m_dWidth; }

private:
    void FindItemsAtPoint(const ItemPtr& item, double x, double y, ItemList* results) const;
    bool SearchItem(const QString& text, const ItemPtr& item) const;

    ItemList m_aroItem;
    double m_dHeight;
    double m_dWidth;
};

} // namespace PXR_Pagrin
