#pragma once

#include "reports/engine/model/BoxItem.h"

namespace PXR_Pagrin {

// An ellipse that fills its rectangle.
class OvalItem : public BoxItem {
public:
    OvalItem() = default;
    explicit OvalItem(StyleSetPtr style) : BoxItem(std::move(style)) {}
    // Raises NilObjectException for null; shares the other's style set and metadata.
    explicit OvalItem(const OvalItem* other);
    OvalItem(double left, double top, double width, double height);
    OvalItem(double left, double top, double width, double height, StyleSetPtr style);

    ItemPtr Clone() const override;
    QStringList Keys() const override;
    void Render(IRenderer* renderer, const View& view) override;

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;
};

} // namespace PXR_Pagrin
