/*
 * Implements the picture item on top of the shared box geometry. The shorter constructors delegate
 * to the longest one, which checks the size before the base takes the style. Drawing hands the
 * item back to the renderer's Image operation, and named lookups answer the type and the picture
 * here and leave the rest to the box.
 */
#include "reports/engine/model/ImageItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"

#include <QImage>

namespace PXR_Pagrin {

namespace {
const QString kImage = QStringLiteral("image");

StyleSetPtr afterSizeCheck(double width, double height, StyleSetPtr style) {
    checkSizes(width, height);
    return style;
}
} // namespace

ImageItem::ImageItem(const ImageItem* other) : BoxItem(*checked(other, "item")), m_pict(other->m_pict) {
}

// The picture is copied, not moved, into the delegated call, because the other arguments read its
// size and argument evaluation order is unspecified.
ImageItem::ImageItem(PicturePtr picture)
    : ImageItem(picture, 0, 0, picture ? picture->width() : 0, picture ? picture->height() : 0) {
}

ImageItem::ImageItem(PicturePtr picture, double left, double top, double width, double height)
    : ImageItem(std::move(picture), left, top, width, height, std::make_shared<StyleSet>()) {
}

ImageItem::ImageItem(PicturePtr picture, double left, double top, double width, double height,
                     StyleSetPtr style)
    : BoxItem(afterSizeCheck(width, height, std::move(style)), left, top, width, height),
      m_pict(std::move(picture)) {
}

ItemPtr ImageItem::Clone() const {
    return std::make_shared<ImageItem>(this);
}

QStringList ImageItem::Keys() const {
    static const QStringList keys{ItemKey::Type,   ItemKey::Left, ItemKey::Top,      ItemKey::Width,
                                  ItemKey::Height, kImage,        ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void ImageItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->Image(*this, view);
}

void ImageItem::Image(PicturePtr picture) {
    // Setting the same object again reports nothing, even if its pixels were changed in place.
    if (picture == m_pict)
        return;
    m_pict = std::move(picture);
    ItemChanged(*this);
}

bool ImageItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type))
        value = QStringLiteral("image");
    else if (sameName(name, kImage))
        value = Variant::fromObject(m_pict);
    else
        return LookupBoxProperty(name, value);
    return true;
}

} // namespace PXR_Pagrin
