/*
 * Sets the legend's fill and edge together; both start out transparent.
 */
#include "platform/chart/ChartLegend.h"

void ChartLegend::setBackground(const QColor& fill, const QColor& edge) {
    mFill = fill;
    mEdge = edge;
}
