/*
 * Holds the position and size shared by box-shaped items, checks the sizes at construction and
 * answers for the properties such items have in common.
 */
#include "reports/engine/model/BoxItem.h"

#include "core/RuntimeException.h"

namespace PXR_Pagrin {

void checkSizes(double width, double height) {
    // Zero is accepted, so a box may be empty.
    if (width < 0)
        throw RuntimeException();
    if (height < 0)
        throw RuntimeException();
}

BoxItem::BoxItem(StyleSetPtr style, double left, double top, double width, double height)
    : Item(std::move(style)) {
    checkSizes(width, height);
    m_dLeft = left;
    m_dTop = top;
    m_dWidth = width;
    m_dHeight = height;
}

// Returns false and leaves `value` untouched for a name it does not know, so a derived class can
// go on to names of its own.
bool BoxItem::LookupBoxProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Left))
        value = m_dLeft;
    else if (sameName(name, ItemKey::Top))
        value = m_dTop;
    else if (sameName(name, ItemKey::Width))
        value = m_dWidth;
    else if (sameName(name, ItemKey::Height))
        value = m_dHeight;
    else if (sameName(name, ItemKey::Metadata))
        value = Variant::fromObject(Metadata);
    else if (sameName(name, ItemKey::Style))
        value = Variant::fromObject(Style());
    else
        return false;
    return true;
}

} // namespace PXR_Pagrin
