/*
 * Returns a fixed 1 without reading the window, which may be null.
 */
#include "richtext/model/modHiDPT.h"

namespace modHiDPT {
float ScalingFactor(const QWindow*) {
    return 1.0f;
}
} // namespace modHiDPT
