/*
 * Keeps metadata as two parallel lists, where a name and its value share one index. Building and
 * adding both run through merge, which overwrites the value of a known name in place and appends a
 * new one. Adding works on a fresh holder, so the receiver and whoever shares it stay as they
 * were.
 */
#include "reports/engine/model/MetadataArray.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/PXR_Pagrin.h"

namespace PXR_Pagrin {

MetadataArray::MetadataArray(const PairArray* pairs) {
    merge(m_arsName, m_arvValue, pairs);
}

void MetadataArray::merge(QStringList& names, std::vector<Variant>& values, const PairArray* pairs) {
    if (!pairs)
        return;
    for (const Pair& pair : *pairs) {
        const QString name = pair.Left.toText();
        Variant value;
        // Checked before either list is touched, so a refused value cannot leave a name without
        // its value.
        if (!CastValue(pair.Right, value))
            throw TypeMismatchException();
        const qsizetype at = names.indexOf(name);
        if (at < 0) {
            names.append(name);
            values.push_back(std::move(value));
        } else {
            values[size_t(at)] = std::move(value);
        }
    }
}

MetadataPtr MetadataArray::AddMetadata(const PairArray* pairs) const {
    if (m_arsName.isEmpty())
        return std::make_shared<MetadataArray>(pairs);
    auto merged = std::make_shared<MetadataArray>();
    // Existing entries are copied first so that they keep their positions.
    merged->m_arsName = m_arsName;
    merged->m_arvValue = m_arvValue;
    merge(merged->m_arsName, merged->m_arvValue, pairs);
    return merged;
}

bool MetadataArray::HasKey(const QString& name) const {
    return indexOf(name) >= 0;
}

QStringList MetadataArray::Keys() const {
    return m_arsName;
}

Variant MetadataArray::Lookup(const QString& name, const Variant& defaultValue) const {
    const qsizetype at = indexOf(name);
    return at < 0 ? defaultValue : m_arvValue[size_t(at)];
}

Variant MetadataArray::Value(const QString& name) const {
    const qsizetype at = indexOf(name);
    if (at < 0)
        throw KeyNotFoundException();
    return m_arvValue[size_t(at)];
}

} // namespace PXR_Pagrin
