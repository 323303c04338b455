#pragma once

#include "reports/engine/model/Forward.h"
#include "reports/engine/model/Variant.h"

#include <QString>

namespace PXR_Pagrin {

// Normalises a value for a style set or metadata: null, integers, doubles, texts, Booleans
// and colours pass; an object is refused (false) and `result` left as it was.
bool CastValue(const Variant& value, Variant& result);

// The cascade: the own set when it holds the name, else the stack from its last (innermost)
// set down to its first, else `defaultValue` itself. A stored null counts as held. Either
// the own set or the stack may be null.
Variant ResolveStyle(const StyleSet* style, const QString& name, const Variant& defaultValue,
                     const std::vector<StyleSetPtr>* stack);

// Renders a page known only by its interface: BeginPage, a copy of its items in order,
// EndPage. Raises NilObjectException for a null page or renderer, IllegalCastException (after
// BeginPage) when the page holds no items.
void Render(IPage* page, IRenderer* renderer, const View& view);

// Appends `item`, and when it is a group the hits among its children (at the point moved by
// the group's origin), when the point lies in the item's bounds. Raises NilObjectException
// for a null item, or a null `results` when there is a hit.
void FindItemsAtPoint(const ItemPtr& item, double x, double y, ItemList* results);

// The items of the page under the point, in drawing order, a group before its hits. Raises
// NilObjectException for a null page, IllegalCastException when the page holds no items.
ItemList ItemsAtPoint(IPage* page, double x, double y);

} // namespace PXR_Pagrin
