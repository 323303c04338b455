#pragma once

#include "reports/engine/model/IPlaced.h"
#include "reports/engine/model/Item.h"

namespace PXR_Pagrin {

// A straight line between two end points, kept in the order given. Left and Top are the
// first end point's; setting them moves the whole line.
class LineItem : public Item, public IPlaced {
public:
    LineItem() = default;
    explicit LineItem(StyleSetPtr style) : Item(std::move(style)) {}
    // Raises NilObjectException for null; shares the other's style set and metadata.
    explicit LineItem(const LineItem* other);
    LineItem(double x1, double y1, double x2, double y2);
    LineItem(double x1, double y1, double x2, double y2, StyleSetPtr style);

    // The smallest rectangle holding both end points.
    Rect Bounds() override;
    ItemPtr Clone() const override;
    QStringList Keys() const override;
    void Render(IRenderer* renderer, const View& view) override;
    double Left() const override { return m_dX1; }
    void Left(double value) override;
    double Top() const override { return m_dY1; }
    void Top(double value) override;

    double X1() const { return m_dX1; }
    void X1(double value) { setByRule(m_dX1, value); }
    double Y1() const { return m_dY1; }
    void Y1(double value) { setByRule(m_dY1, value); }
    double X2() const { return m_dX2; }
    void X2(double value) { setByRule(m_dX2, value); }
    double Y2() const { return m_dY2; }
    void Y2(double value) { setByRule(m_dY2, value); }

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;

private:
    double m_dX1 = 0;
    double m_dY1 = 0;
    double m_dX2 = 0;
    double m_dY2 = 0;
};

} // namespace PXR_Pagrin
