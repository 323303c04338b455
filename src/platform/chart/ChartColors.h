#pragma once

#include <QColor>
#include <QtGlobal>

// The colours a chart is given: plain 0xRRGGBB values and the three special ones, which
// follow the page the chart is drawn on.
namespace ChartColors {
// An opaque colour from 0xRRGGBB; any higher byte is ignored.
QColor rgb(quint32 rrggbb);
// The page's own background: white.
QColor paletteBackground();
// The page's text colour: black.
QColor paletteText();
// Nothing is drawn.
QColor transparent();

// Whether a colour draws anything at all (an invalid colour counts as transparent).
bool isVisible(const QColor& colour);
} // namespace ChartColors
