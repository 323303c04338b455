/*
 * Collects the data sets and look of a bar layer, and computes shaded colours. Gaps and shading
 * factors are brought into range here, while data values are stored as given and filtered only
 * when the largest is sought.
 */
#include "platform/chart/ChartBarLayer.h"

#include <algorithm>
#include <cmath>

QColor BarLighting::shade(const QColor& colour, double factor) {
    // Clamping would let NaN through, so it is replaced first.
    if (!std::isfinite(factor))
        factor = 1.0;
    factor = std::clamp(factor, 0.0, 2.0);
    const auto channel = [factor](int value) {
        // Above 1 the factor moves the channel through its remaining distance to 255: 100 at 1.5
        // gives 177.5, rounded to 178, and 2 gives white.
        const double shaded = factor <= 1.0 ? value * factor : value + (255 - value) * (factor - 1.0);
        return std::clamp(int(std::lround(shaded)), 0, 255);
    };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()), colour.alpha());
}

void ChartBarLayer::addDataSet(const QList<double>& values, const QColor& colour, const QString& name) {
    mDataSets.append(ChartDataSet{values, colour, name});
}

void ChartBarLayer::setBorder(const QColor& colour, const BarLighting& lighting) {
    mBorder = colour;
    mLighting = lighting;
}

void ChartBarLayer::setBarGap(double groupGap, double barGap) {
    // A gap takes at most the whole position; anything unreadable is no gap.
    mGroupGap = std::isfinite(groupGap) ? std::clamp(groupGap, 0.0, 1.0) : 0.0;
    mBarGap = std::isfinite(barGap) ? std::clamp(barGap, 0.0, 1.0) : 0.0;
}

qsizetype ChartBarLayer::positions() const {
    // Data sets may differ in length; the longest one decides.
    qsizetype most = 0;
    for (const ChartDataSet& set : mDataSets)
        most = std::max(most, set.values.size());
    return most;
}

double ChartBarLayer::largestValue() const {
    // Starting from 0 means that negative values alone also give 0.
    double largest = 0;
    for (const ChartDataSet& set : mDataSets)
        for (double value : set.values)
            if (std::isfinite(value))
                largest = std::max(largest, value);
    return largest;
}
