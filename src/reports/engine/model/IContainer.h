#pragma once

#include "reports/engine/model/Forward.h"

#include <QtGlobal>

namespace PXR_Pagrin {

// A page or group: an ordered list of items, zero-based.
class IContainer {
public:
    virtual ~IContainer() = default;
    // Raises OutOfBoundsException outside 0 to Ubound.
    virtual ItemPtr Item(qint64 index) const = 0;
    // A new list; changing it does not change the container.
    virtual ItemList Items() const = 0;
    // The last index; -1 when empty.
    virtual qint64 Ubound() const = 0;
};

} // namespace PXR_Pagrin
