#pragma once

#include "reports/engine/model/IPlaced.h"
#include "reports/engine/model/Item.h"

namespace PXR_Pagrin {

// The geometry that rectangles, ovals, rounded rectangles, pictures and rich-text boxes
// share: a left edge, a top edge, a width and a height in points, which are the bounds.
class BoxItem : public Item, public IPlaced {
public:
    Rect Bounds() override { return Rect(m_dLeft, m_dTop, m_dWidth, m_dHeight); }
    double Left() const override { return m_dLeft; }
    void Left(double value) override { setByRule(m_dLeft, value); }
    double Top() const override { return m_dTop; }
    void Top(double value) override { setByRule(m_dTop, value); }
    double Width() const { return m_dWidth; }
    void Width(double value) { setByRule(m_dWidth, value); }
    double Height() const { return m_dHeight; }
    void Height(double value) { setByRule(m_dHeight, value); }

protected:
    BoxItem() = default;
    explicit BoxItem(StyleSetPtr style) : Item(std::move(style)) {}
    // Takes the style first (a null one raises "Style cannot be Nil"), then refuses a
    // negative width, then a negative height, with RuntimeException.
    BoxItem(StyleSetPtr style, double left, double top, double width, double height);
    BoxItem(const BoxItem&) = default;

    // The named properties "left", "top", "width", "height", "metadata" and "style".
    bool LookupBoxProperty(const QString& name, Variant& value) const;

private:
    double m_dLeft = 0;
    double m_dTop = 0;
    double m_dWidth = 0;
    double m_dHeight = 0;
};

// Raises RuntimeException when either size is negative; width first.
void checkSizes(double width, double height);

} // namespace PXR_Pagrin
