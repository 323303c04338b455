/*
 * Lets a renderer read a page's size and style without knowing its items.
 */
#pragma once

#include "reports/engine/model/Forward.h"

namespace PXR_Pagrin {

class IPage {
public:
    virtual ~IPage() = default;
    virtual double Height() const = 0;
    virtual StyleSetPtr Style() const = 0;
    virtual double Width() const = 0;
};

} // namespace PXR_Pagrin
