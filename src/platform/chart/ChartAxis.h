#pragma once

#include "platform/chart/ChartColors.h"
#include "platform/chart/ChartFont.h"

#include <QColor>
#include <QString>
#include <QStringList>

// One axis of a chart: its labels, their style, its title, its width and, for a value axis,
// the smallest step between two of its ticks.
class ChartAxis {
public:
    // Fixed labels, one per position; the axis of positions uses them in order.
    void setLabels(const QStringList& labels) { mLabels = labels; }
    // Moves the ticks by a part of a position: 0.5 puts them between the positions.
    void setTickOffset(double offset) { mTickOffset = offset; }
    void setLabelStyle(const ChartFont& font, const QColor& colour, double angle = 0.0);
    void setTitle(const QString& text, const ChartFont& font, const QColor& colour);
    // The value axis never steps by less than this (a count axis by less than 1).
    void setMinTickStep(double step) { mMinTickStep = step; }
    // The axis line's width in pixels.
    void setWidth(int width) { mWidth = width; }

    const QStringList& labels() const { return mLabels; }
    double tickOffset() const { return mTickOffset; }
    const ChartFont& labelFont() const { return mLabelFont; }
    const QColor& labelColour() const { return mLabelColour; }
    double labelAngle() const { return mLabelAngle; }
    const QString& title() const { return mTitle; }
    const ChartFont& titleFont() const { return mTitleFont; }
    const QColor& titleColour() const { return mTitleColour; }
    double minTickStep() const { return mMinTickStep; }
    int width() const { return mWidth; }

private:
    QStringList mLabels;
    double mTickOffset = 0.0;
    ChartFont mLabelFont;
    QColor mLabelColour = ChartColors::paletteText();
    double mLabelAngle = 0.0;
    QString mTitle;
    ChartFont mTitleFont;
    QColor mTitleColour = ChartColors::paletteText();
    double mMinTickStep = 0.0;
    int mWidth = 1;
};

// The scale of a value axis: from 0 up to `top` in steps of `step`.
struct ChartScale {
    double top = 1.0;
    double step = 1.0;

    // A round step (1, 2 or 5 times a power of ten, never below minStep) that gives at most
    // about `maxTicks` steps up to the largest value, and the first tick at or above it.
    static ChartScale forValues(double largest, int maxTicks, double minStep);
    // The label of a tick value: thousands and millions shortened ("20K", "1.5M"), so that a
    // busy day's labels still fit the narrow room left of the plot beside the axis title.
    static QString label(double value);
};
