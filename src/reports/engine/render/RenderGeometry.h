#pragma once

#include "reports/engine/model/Rect.h"
#include "reports/engine/model/View.h"

#include <QtGlobal>

#include <cmath>
#include <optional>

// Model points to whole output units, shared by the screen and the PDF renderers.
namespace RenderGeometry {

// Output coordinates beyond this are not drawn: they would overflow the painter's integers.
inline constexpr double kLimit = 5e8;

struct Box {
    qint64 x = 0;
    qint64 y = 0;
    qint64 w = 0;
    qint64 h = 0;
};

// floor or ceiling of an output value, when it is a number the output can hold.
inline std::optional<qint64> floorOf(double v) {
    v = std::floor(v);
    if (!std::isfinite(v) || std::abs(v) > kLimit)
        return std::nullopt;
    return qint64(v);
}
inline std::optional<qint64> ceilOf(double v) {
    v = std::ceil(v);
    if (!std::isfinite(v) || std::abs(v) > kLimit)
        return std::nullopt;
    return qint64(v);
}
// Halves away from zero.
inline std::optional<qint64> roundOf(double v) {
    v = std::round(v);
    if (!std::isfinite(v) || std::abs(v) > kLimit)
        return std::nullopt;
    return qint64(v);
}

// Near edges round down and far edges up, so the box covers every unit the bounds touch
// (left 10.5, width 20 give x 10, width 21). None for bounds the output cannot hold.
inline std::optional<Box> OutputBounds(const PXR_Pagrin::View& view, const PXR_Pagrin::Rect& r, double groupX,
                                       double groupY) {
    const auto x = floorOf(view.ViewXFromX(r.Left() + groupX));
    const auto y = floorOf(view.ViewYFromY(r.Top() + groupY));
    const auto right = ceilOf(view.ViewXFromX(r.Left() + groupX + r.Width()));
    const auto bottom = ceilOf(view.ViewYFromY(r.Top() + groupY + r.Height()));
    if (!x || !y || !right || !bottom)
        return std::nullopt;
    return Box{*x, *y, *right - *x, *bottom - *y};
}

} // namespace RenderGeometry
