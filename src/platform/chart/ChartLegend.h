#pragma once

#include "platform/chart/ChartColors.h"
#include "platform/chart/ChartFont.h"

#include <QColor>
#include <QPoint>

// The chart's key: one entry per data set, its colour and name, in one row or one column.
class ChartLegend {
public:
    ChartLegend(const QPoint& topLeft, bool vertical, const ChartFont& font)
        : mTopLeft(topLeft), mVertical(vertical), mFont(font) {}

    void setBackground(const QColor& fill, const QColor& edge);

    const QPoint& topLeft() const { return mTopLeft; }
    bool vertical() const { return mVertical; }
    const ChartFont& font() const { return mFont; }
    const QColor& fill() const { return mFill; }
    const QColor& edge() const { return mEdge; }

private:
    QPoint mTopLeft;
    bool mVertical;
    ChartFont mFont;
    QColor mFill = ChartColors::transparent();
    QColor mEdge = ChartColors::transparent();
};
