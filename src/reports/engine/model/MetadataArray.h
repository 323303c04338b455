#pragma once

#include "reports/engine/model/IMetadata.h"
#include "reports/engine/model/INameLookup.h"

namespace PXR_Pagrin {

// An item's metadata: names in the order each first arrived, each with its latest value.
// Never changed once built, so items may share one. Names match exactly.
class MetadataArray : public IMetadata, public INameLookup {
public:
    MetadataArray() = default;
    // Merges the pairs in order; a null array gives an empty holder. A value that is an
    // object raises TypeMismatchException.
    explicit MetadataArray(const PairArray* pairs);

    MetadataPtr AddMetadata(const PairArray* pairs) const override;
    bool HasKey(const QString& name) const override;
    QStringList Keys() const override;
    Variant Lookup(const QString& name, const Variant& defaultValue) const override;
    Variant Value(const QString& name) const override;

private:
    static void merge(QStringList& names, std::vector<Variant>& values, const PairArray* pairs);
    qsizetype indexOf(const QString& name) const { return m_arsName.indexOf(name); }

    QStringList m_arsName;
    std::vector<Variant> m_arvValue;
};

} // namespace PXR_Pagrin
