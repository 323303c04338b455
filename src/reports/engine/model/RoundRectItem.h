#pragma once

#include "reports/engine/model/BoxItem.h"

namespace PXR_Pagrin {

// A rectangle with rounded corners; the corner sizes go to the output unchecked and leave
// the bounds alone.
class RoundRectItem : public BoxItem {
public:
    RoundRectItem() = default;
    explicit RoundRectItem(StyleSetPtr style) : BoxItem(std::move(style)) {}
    // Raises NilObjectException for null; shares the other's style set and metadata.
    explicit RoundRectItem(const RoundRectItem* other);
    RoundRectItem(double left, double top, double width, double height, double cornerWidth,
                  double cornerHeight);
    RoundRectItem(double left, double top, double width, double height, double cornerWidth,
                  double cornerHeight, StyleSetPtr style);

    ItemPtr Clone() const override;
    QStringList Keys() const override;
    void Render(IRenderer* renderer, const View& view) override;

    double CornerWidth() const { return m_dCornerWidth; }
    void CornerWidth(double value) { setByRule(m_dCornerWidth, value); }
    double CornerHeight() const { return m_dCornerHeight; }
    void CornerHeight(double value) { setByRule(m_dCornerHeight, value); }

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;

private:
    double m_dCornerWidth = 0;
    double m_dCornerHeight = 0;
};

} // namespace PXR_Pagrin
