/*
 * Keeps the text styles of an axis and works out a value axis's round tick step, its top and the
 * short text of a tick.
 */
#include "platform/chart/ChartAxis.h"

#include <algorithm>
#include <cmath>

void ChartAxis::setLabelStyle(const ChartFont& font, const QColor& colour, double angle) {
    mLabelFont = font;
    mLabelColour = colour;
    mLabelAngle = angle;
}

void ChartAxis::setTitle(const QString& text, const ChartFont& font, const QColor& colour) {
    mTitle = text;
    mTitleFont = font;
    mTitleColour = colour;
}

ChartScale ChartScale::forValues(double largest, int maxTicks, double minStep) {
    if (!std::isfinite(largest) || largest < 0)
        largest = 0;
    maxTicks = std::max(maxTicks, 1);
    // With a largest value of 870, 5 ticks and a minimum of 1, this is 174; the power is 100, the
    // step 200 and the top 1000.
    const double wanted = std::max(largest / maxTicks, std::isfinite(minStep) && minStep > 0 ? minStep : 0.0);
    double step = 1.0;
    if (wanted > 0) {
        const double power = std::pow(10.0, std::floor(std::log10(wanted)));
        // Stands when even factor 5 falls short: 7 has power 1, so its step is 10.
        step = 10.0 * power;
        for (double factor : {1.0, 2.0, 5.0}) {
            if (factor * power >= wanted) {
                step = factor * power;
                break;
            }
        }
    }
    ChartScale scale;
    scale.step = step;
    // The top is at least one step, so an axis of only zeros still has a height.
    scale.top = std::max(step, std::ceil(largest / step) * step);
    return scale;
}

QString ChartScale::label(double value) {
    // Compared without its sign, so -2500 is shortened too, to "-2.5K".
    const double size = std::abs(value);
    if (size >= 1e6)
        return QString::number(value / 1e6, 'g', 6) + QLatin1Char('M');
    if (size >= 1e3)
        return QString::number(value / 1e3, 'g', 6) + QLatin1Char('K');
    return QString::number(value, 'g', 6);
}
