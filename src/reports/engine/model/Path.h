#pragma once

#include "reports/engine/model/Forward.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace PXR_Pagrin {

// The child indexes from a root item down to one item below it. A path without indexes
// (made from null) is the root itself; one made from an empty list addresses nothing.
class Path {
public:
    // Keeps a copy of the indexes; null for the root itself.
    explicit Path(const std::vector<qint64>* indexes);

    // The item the path addresses below `root`; null when the root holds no items. Raises
    // OutOfBoundsException for an index outside a container (and for an empty path),
    // IllegalCastException for a step through an item that holds none, NilObjectException for
    // a step through a null item.
    ItemPtr Resolve(const ItemPtr& root) const;

private:
    std::optional<std::vector<qint64>> m_ariPath;
};

} // namespace PXR_Pagrin
