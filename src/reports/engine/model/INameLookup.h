#pragma once

#include "reports/engine/model/Variant.h"

#include <QStringList>

namespace PXR_Pagrin {

// Read access to named values: style sets, items and item metadata.
class INameLookup {
public:
    virtual ~INameLookup() = default;
    virtual bool HasKey(const QString& name) const = 0;
    virtual QStringList Keys() const = 0;
    // The stored value, or `defaultValue` itself when the name is absent.
    virtual Variant Lookup(const QString& name, const Variant& defaultValue) const = 0;
    // The stored value; an absent name raises KeyNotFoundException.
    virtual Variant Value(const QString& name) const = 0;
};

} // namespace PXR_Pagrin
