/*
 * Holds the page and style helpers that work through interfaces. Style resolution asks the item's
 * own set, then the stacked ones. Rendering and hit testing take a bare page, cast it to a
 * container and walk its items; hit testing then descends into groups, shifting the point into
 * each group's coordinates. CastValue is the gate that metadata merging uses to refuse objects.
 */
#include "reports/engine/model/PXR_Pagrin.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/IContainer.h"
#include "reports/engine/model/IPage.h"
#include "reports/engine/model/IRenderer.h"
#include "reports/engine/model/StyleSet.h"

namespace PXR_Pagrin {

bool CastValue(const Variant& value, Variant& result) {
    if (value.isObject())
        return false;
    result = value;
    return true;
}

Variant ResolveStyle(const StyleSet* style, const QString& name, const Variant& defaultValue,
                     const std::vector<StyleSetPtr>* stack) {
    if (style && style->HasStyle(name))
        return style->Value(name);
    if (!stack)
        return defaultValue;
    // Walked backwards so the innermost set wins: with 10 in the first set and 12 in the last, the
    // result is 12. Null sets are skipped.
    for (auto it = stack->rbegin(); it != stack->rend(); ++it)
        if (*it && (*it)->HasStyle(name))
            return (*it)->Value(name);
    return defaultValue;
}

void Render(IPage* page, IRenderer* renderer, const View& view) {
    checked(page, "page");
    checked(renderer, "renderer")->BeginPage(*page, view);
    const auto* container = dynamic_cast<const IContainer*>(page);
    if (!container)
        throw IllegalCastException();
    for (const ItemPtr& item : container->Items())
        checked(item.get(), "item")->Render(renderer, view);
    renderer->EndPage(*page, view);
}

void FindItemsAtPoint(const ItemPtr& item, double x, double y, ItemList* results) {
    // A miss ends here, so children reaching outside their group's bounds are not found there.
    if (!checked(item.get(), "item")->ContainsPoint(x, y))
        return;
    checked(results, "results")->push_back(item);
    if (auto* group = dynamic_cast<GroupItem*>(item.get())) {
        const double left = group->Left();
        const double top = group->Top();
        // A point at (110, 70) with the group at (100, 50) becomes (10, 20) for its children.
        for (const ItemPtr& child : group->Items())
            FindItemsAtPoint(child, x - left, y - top, results);
    }
}

ItemList ItemsAtPoint(IPage* page, double x, double y) {
    checked(page, "page");
    const auto* container = dynamic_cast<const IContainer*>(page);
    if (!container)
        throw IllegalCastException();
    ItemList hits;
    for (const ItemPtr& item : container->Items())
        FindItemsAtPoint(item, x, y, &hits);
    return hits;
}

} // namespace PXR_Pagrin
