#pragma once

#include "reports/engine/model/Rect.h"

namespace PXR_Pagrin {

// An item placed in its container's coordinates; moving it keeps its size.
class IPlaced {
public:
    virtual ~IPlaced() = default;
    virtual Rect Bounds() = 0;
    virtual double Left() const = 0;
    virtual void Left(double value) = 0;
    virtual double Top() const = 0;
    virtual void Top(double value) = 0;
};

} // namespace PXR_Pagrin
