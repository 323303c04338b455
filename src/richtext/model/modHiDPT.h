#pragma once

class QWindow;

namespace modHiDPT {
// The editor draws at one pixel per display pixel on every window, so high density never
// switches on.
float ScalingFactor(const QWindow* window);
} // namespace modHiDPT
