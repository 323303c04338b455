#pragma once

#include "reports/engine/model/Base.h"
#include "reports/engine/model/IMetadata.h"
#include "reports/engine/model/INameLookup.h"
#include "reports/engine/model/Rect.h"

#include <initializer_list>

namespace PXR_Pagrin {

class Path;

// Doubles at most one unit in the last place apart count as equal for the item setters;
// so do two NaNs.
bool nearEqual(double a, double b);

// Anything placed on a page or in a group.
class Item : public Base, public INameLookup {
public:
    Item() = default;
    explicit Item(StyleSetPtr style) : Base(std::move(style)) {}

    // The metadata holder; null until metadata is first added.
    MetadataPtr Metadata;

    // Replaces Metadata with a new holder: the old entries, then `pairs` merged in.
    void AddMetadata(const PairArray* pairs);
    void AddMetadata(std::initializer_list<Pair> pairs);
    // Raises RuntimeException unless the kind replaces it.
    virtual Rect Bounds();
    // Raises RuntimeException unless the kind replaces it.
    virtual ItemPtr Clone() const;
    // Whether the point lies in the closed rectangle of Bounds.
    bool ContainsPoint(double x, double y);
    // The path from this item to `target`; a path of no indexes when it is this item, null
    // when it is not below it.
    std::shared_ptr<Path> FindItem(const ItemPtr& target);
    // The named properties: the kind's fixed names, matched without regard to case.
    bool HasKey(const QString& name) const override;
    QStringList Keys() const override;
    Variant Lookup(const QString& name, const Variant& defaultValue) const override;
    Variant Value(const QString& name) const override;

protected:
    Item(const Item&) = default;

    // Stores a geometry value and calls ItemChanged, unless it is near-equal to the stored one.
    void setByRule(double& field, double value);
    // The value of a named property; false for a name that is not the kind's.
    virtual bool LookupProperty(const QString& name, Variant& value) const;

private:
    static bool FindItemInContainer(const IContainer& container, const Item* target,
                                    std::vector<qint64>& path);
};

// Name lists and lookups shared by the kinds.
namespace ItemKey {
inline const QString Type = QStringLiteral("type");
inline const QString Left = QStringLiteral("left");
inline const QString Top = QStringLiteral("top");
inline const QString Width = QStringLiteral("width");
inline const QString Height = QStringLiteral("height");
inline const QString Metadata = QStringLiteral("metadata");
inline const QString Style = QStringLiteral("style");
} // namespace ItemKey

inline bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace PXR_Pagrin
