/*
 * Describes a plain rectangle that adds no state to its box. Position, size, style and metadata
 * live in the base, so this code supplies little more than the type name, the key list and the
 * renderer call. Without a given style the constructor makes a new, empty set.
 */
#include "reports/engine/model/RectItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"

namespace PXR_Pagrin {

RectItem::RectItem(const RectItem* other) : BoxItem(*checked(other, "item")) {
}

RectItem::RectItem(double left, double top, double width, double height)
    : RectItem(left, top, width, height, std::make_shared<StyleSet>()) {
}

RectItem::RectItem(double left, double top, double width, double height, StyleSetPtr style)
    : BoxItem(std::move(style), left, top, width, height) {
}

ItemPtr RectItem::Clone() const {
    return std::make_shared<RectItem>(this);
}

QStringList RectItem::Keys() const {
    static const QStringList keys{ItemKey::Type,   ItemKey::Left,     ItemKey::Top,  ItemKey::Width,
                                  ItemKey::Height, ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void RectItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->Rect(*this, view);
}

// Answers the type itself and passes other names to the box, whose result it returns unchanged.
bool RectItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type)) {
        value = QStringLiteral("rect");
        return true;
    }
    return LookupBoxProperty(name, value);
}

} // namespace PXR_Pagrin
