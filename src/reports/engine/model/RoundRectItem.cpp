/*
 * Describes a box whose corners have a width and a height of their own. These two sizes are the
 * only state added to the base; Keys lists them, LookupProperty reads them by name, and the
 * renderer gets them with the item. An item built without corner sizes has both at 0.
 */
#include "reports/engine/model/RoundRectItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"

namespace PXR_Pagrin {

namespace {
// Keys and LookupProperty share these names; a further property needs an entry in both to be
// listed and readable.
const QString kCornerWidth = QStringLiteral("corner-width");
const QString kCornerHeight = QStringLiteral("corner-height");
} // namespace

// The base must be built from the other item first: checked refuses a null there, before the body
// reads the corner sizes.
RoundRectItem::RoundRectItem(const RoundRectItem* other) : BoxItem(*checked(other, "item")) {
    m_dCornerWidth = other->m_dCornerWidth;
    m_dCornerHeight = other->m_dCornerHeight;
}

RoundRectItem::RoundRectItem(double left, double top, double width, double height, double cornerWidth,
                             double cornerHeight)
    : RoundRectItem(left, top, width, height, cornerWidth, cornerHeight, std::make_shared<StyleSet>()) {
}

RoundRectItem::RoundRectItem(double left, double top, double width, double height, double cornerWidth,
                             double cornerHeight, StyleSetPtr style)
    : BoxItem(std::move(style), left, top, width, height), m_dCornerWidth(cornerWidth),
      m_dCornerHeight(cornerHeight) {
}

ItemPtr RoundRectItem::Clone() const {
    return std::make_shared<RoundRectItem>(this);
}

QStringList RoundRectItem::Keys() const {
    static const QStringList keys{ItemKey::Type,  ItemKey::Left,     ItemKey::Top,
                                  ItemKey::Width, ItemKey::Height,   kCornerWidth,
                                  kCornerHeight,  ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void RoundRectItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->RoundRect(*this, view);
}

bool RoundRectItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type))
        value = QStringLiteral("round-rect");
    else if (sameName(name, kCornerWidth))
        value = m_dCornerWidth;
    else if (sameName(name, kCornerHeight))
        value = m_dCornerHeight;
    else
        return LookupBoxProperty(name, value);
    return true;
}

} // namespace PXR_Pagrin
