/*
 * Supplies what the item kinds share: change reporting, metadata merging, hit testing, path
 * finding and named property access. Kinds plug in by overriding Bounds, Clone, Keys and
 * LookupProperty. HasKey reads Keys while Lookup and Value go through LookupProperty, so the two
 * overrides must agree on the names. Adding metadata replaces the holder and does not edit it, so
 * another item sharing the old one is unaffected.
 */
#include "reports/engine/model/Item.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IContainer.h"
#include "reports/engine/model/MetadataArray.h"
#include "reports/engine/model/Path.h"

#include <cmath>

namespace PXR_Pagrin {

bool nearEqual(double a, double b) {
    if (a == b)
        return true;
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // One step from a towards b must land on b: 1.0 matches the very next double, but not the one
    // after it.
    return std::nextafter(a, b) == b;
}

void Item::setByRule(double& field, double value) {
    if (nearEqual(field, value))
        return;
    field = value;
    ItemChanged(*this);
}

void Item::AddMetadata(const PairArray* pairs) {
    PairArray merged;
    if (Metadata) {
        const auto* lookup = dynamic_cast<const INameLookup*>(Metadata.get());
        if (!lookup)
            throw IllegalCastException();
        // Old entries go in first so that new values win: a=1, b=2 with b=3, c=4 gives a=1, b=3,
        // c=4.
        for (const QString& name : lookup->Keys())
            merged.push_back(Pair{name, lookup->Value(name)});
    }
    if (pairs)
        merged.insert(merged.end(), pairs->begin(), pairs->end());
    Metadata = std::make_shared<MetadataArray>(&merged);
}

void Item::AddMetadata(std::initializer_list<Pair> pairs) {
    const PairArray array(pairs);
    AddMetadata(&array);
}

Rect Item::Bounds() {
    throw RuntimeException();
}

ItemPtr Item::Clone() const {
    throw RuntimeException();
}

bool Item::ContainsPoint(double x, double y) {
    const Rect b = Bounds();
    // Both edges count: with left 10 and width 20, x = 10 and x = 30 are inside.
    return !(x < b.Left() || x > b.Left() + b.Width() || y < b.Top() || y > b.Top() + b.Height());
}

std::shared_ptr<Path> Item::FindItem(const ItemPtr& target) {
    if (target.get() == this)
        return std::make_shared<Path>(nullptr);
    const auto* container = dynamic_cast<const IContainer*>(this);
    if (!container)
        return nullptr;
    std::vector<qint64> path;
    if (!FindItemInContainer(*container, target.get(), path))
        return nullptr;
    return std::make_shared<Path>(&path);
}

bool Item::FindItemInContainer(const IContainer& container, const Item* target, std::vector<qint64>& path) {
    for (qint64 i = 0; i <= container.Ubound(); ++i) {
        const ItemPtr child = container.Item(i);
        if (child.get() == target) {
            // Indexes go in front as the recursion unwinds: a target at 2 inside a group at 1
            // yields {2}, then {1, 2}.
            path.insert(path.begin(), i);
            return true;
        }
        const auto* inner = dynamic_cast<const IContainer*>(child.get());
        if (inner && FindItemInContainer(*inner, target, path)) {
            path.insert(path.begin(), i);
            return true;
        }
    }
    return false;
}

bool Item::HasKey(const QString& name) const {
    for (const QString& key : Keys())
        if (sameName(key, name))
            return true;
    return false;
}

QStringList Item::Keys() const {
    return {};
}

Variant Item::Lookup(const QString& name, const Variant& defaultValue) const {
    Variant value;
    return LookupProperty(name, value) ? value : defaultValue;
}

Variant Item::Value(const QString& name) const {
    Variant value;
    if (!LookupProperty(name, value))
        throw KeyNotFoundException();
    return value;
}

bool Item::LookupProperty(const QString&, Variant&) const {
    return false;
}

} // namespace PXR_Pagrin
