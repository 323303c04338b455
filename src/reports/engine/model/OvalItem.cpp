/*
 * Implements the ellipse, which adds no data to the box it fills and supplies its own type name
 * and renderer call.
 */
#include "reports/engine/model/OvalItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"

namespace PXR_Pagrin {

// Copying the base is enough, since the oval has no fields of its own.
OvalItem::OvalItem(const OvalItem* other) : BoxItem(*checked(other, "item")) {
}

OvalItem::OvalItem(double left, double top, double width, double height)
    : OvalItem(left, top, width, height, std::make_shared<StyleSet>()) {
}

OvalItem::OvalItem(double left, double top, double width, double height, StyleSetPtr style)
    : BoxItem(std::move(style), left, top, width, height) {
}

ItemPtr OvalItem::Clone() const {
    return std::make_shared<OvalItem>(this);
}

// These names must match what LookupProperty answers, because HasKey reads this list and Value
// does not.
QStringList OvalItem::Keys() const {
    static const QStringList keys{ItemKey::Type,   ItemKey::Left,     ItemKey::Top,  ItemKey::Width,
                                  ItemKey::Height, ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void OvalItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->Oval(*this, view);
}

bool OvalItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type)) {
        value = QStringLiteral("oval");
        return true;
    }
    return LookupBoxProperty(name, value);
}

} // namespace PXR_Pagrin
