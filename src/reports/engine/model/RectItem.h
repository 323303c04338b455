#pragma once

#include "reports/engine/model/BoxItem.h"

namespace PXR_Pagrin {

// A rectangle, filled and outlined by its style.
class RectItem : public BoxItem {
public:
    RectItem() = default;
    explicit RectItem(StyleSetPtr style) : BoxItem(std::move(style)) {}
    // Raises NilObjectException for null; shares the other's style set and metadata.
    explicit RectItem(const RectItem* other);
    RectItem(double left, double top, double width, double height);
    RectItem(double left, double top, double width, double height, StyleSetPtr style);

    ItemPtr Clone() const override;
    QStringList Keys() const override;
    void Render(IRenderer* renderer, const View& view) override;

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;
};

} // namespace PXR_Pagrin
