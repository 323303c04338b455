#pragma once

#include "reports/engine/model/BoxItem.h"

namespace PXR_Pagrin {

// A picture drawn into the item's own rectangle. The picture is shared, never copied: copies
// of the item and the builder that made it hold the same object.
class ImageItem : public BoxItem {
public:
    ImageItem() = default;
    explicit ImageItem(StyleSetPtr style) : BoxItem(std::move(style)) {}
    // Raises NilObjectException for null; shares the picture, style set and metadata.
    explicit ImageItem(const ImageItem* other);
    // One pixel of the picture is one point; a null picture gives the size 0 by 0.
    explicit ImageItem(PicturePtr picture);
    ImageItem(PicturePtr picture, double left, double top, double width, double height);
    // Refuses a negative width, then a negative height, with RuntimeException, and only then
    // takes the style (a null one raises "Style cannot be Nil").
    ImageItem(PicturePtr picture, double left, double top, double width, double height, StyleSetPtr style);

    ItemPtr Clone() const override;
    QStringList Keys() const override;
    void Render(IRenderer* renderer, const View& view) override;

    PicturePtr Image() const { return m_pict; }
    // Another picture object (by identity) is stored and reported; the size stays.
    void Image(PicturePtr picture);

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;

private:
    PicturePtr m_pict;
};

} // namespace PXR_Pagrin
