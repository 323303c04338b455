/*
 * Implements the straight line, which stores two end points instead of a rectangle. Its bounding
 * box is worked out from them on request, while Left and Top stay tied to the first point and so
 * can differ from the box's corner. Moves shift both points and report one change. Named lookups
 * expose the four coordinates, not a left or top.
 */
#include "reports/engine/model/LineItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"

#include <algorithm>

namespace PXR_Pagrin {

namespace {
const QString kX1 = QStringLiteral("x1");
const QString kY1 = QStringLiteral("y1");
const QString kX2 = QStringLiteral("x2");
const QString kY2 = QStringLiteral("y2");
} // namespace

LineItem::LineItem(const LineItem* other) : Item(*checked(other, "item")) {
    m_dX1 = other->m_dX1;
    m_dY1 = other->m_dY1;
    m_dX2 = other->m_dX2;
    m_dY2 = other->m_dY2;
}

LineItem::LineItem(double x1, double y1, double x2, double y2)
    : LineItem(x1, y1, x2, y2, std::make_shared<StyleSet>()) {
}

LineItem::LineItem(double x1, double y1, double x2, double y2, StyleSetPtr style)
    : Item(std::move(style)), m_dX1(x1), m_dY1(y1), m_dX2(x2), m_dY2(y2) {
}

Rect LineItem::Bounds() {
    // Taking minimum and maximum keeps the size from going negative: (30, 5) to (10, 25) gives
    // left 10, top 5, width 20, height 20.
    const double xMin = std::min(m_dX1, m_dX2);
    const double yMin = std::min(m_dY1, m_dY2);
    return Rect(xMin, yMin, std::max(m_dX1, m_dX2) - xMin, std::max(m_dY1, m_dY2) - yMin);
}

ItemPtr LineItem::Clone() const {
    return std::make_shared<LineItem>(this);
}

QStringList LineItem::Keys() const {
    static const QStringList keys{ItemKey::Type, kX1, kY1, kX2, kY2, ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void LineItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->Line(*this, view);
}

void LineItem::Left(double value) {
    if (nearEqual(m_dX1, value))
        return;
    // Shifting both ends by the same amount keeps length and slope: x1 = 10, x2 = 30 moved to 15
    // become 15 and 35.
    const double d = value - m_dX1;
    m_dX1 += d;
    m_dX2 += d;
    // Called once, after both ends have moved, so the change is reported for the whole line.
    ItemChanged(*this);
}

void LineItem::Top(double value) {
    if (nearEqual(m_dY1, value))
        return;
    const double d = value - m_dY1;
    m_dY1 += d;
    m_dY2 += d;
    ItemChanged(*this);
}

bool LineItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type))
        value = QStringLiteral("line");
    else if (sameName(name, kX1))
        value = m_dX1;
    else if (sameName(name, kY1))
        value = m_dY1;
    else if (sameName(name, kX2))
        value = m_dX2;
    else if (sameName(name, kY2))
        value = m_dY2;
    else if (sameName(name, ItemKey::Metadata))
        value = Variant::fromObject(Metadata);
    else if (sameName(name, ItemKey::Style))
        value = Variant::fromObject(Style());
    else
        return false;
    return true;
}

} // namespace PXR_Pagrin
