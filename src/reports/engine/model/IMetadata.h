#pragma once

#include "reports/engine/model/Forward.h"
#include "reports/engine/model/Variant.h"

#include <vector>

namespace PXR_Pagrin {

// A name and a value: the name on the left (any value, turned into text), the value on the
// right.
struct Pair {
    Variant Left;
    Variant Right;
};
using PairArray = std::vector<Pair>;

// An item's metadata holder; never changed once built.
class IMetadata {
public:
    virtual ~IMetadata() = default;
    // A new holder with the receiver's entries merged with `pairs` (null merges nothing).
    virtual MetadataPtr AddMetadata(const PairArray* pairs) const = 0;
};

} // namespace PXR_Pagrin
