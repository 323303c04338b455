/*
 * Turns packed numbers and Qt's named colours into QColor values, and tests whether one is
 * visible.
 */
#include "platform/chart/ChartColors.h"

namespace ChartColors {
QColor rgb(quint32 rrggbb) {
    return QColor(int((rrggbb >> 16) & 0xFF), int((rrggbb >> 8) & 0xFF), int(rrggbb & 0xFF));
}

QColor paletteBackground() {
    return QColor(Qt::white);
}

QColor paletteText() {
    return QColor(Qt::black);
}

QColor transparent() {
    return QColor(Qt::transparent);
}

bool isVisible(const QColor& colour) {
    // An invalid QColor still reports full alpha, so alpha alone would not do.
    return colour.isValid() && colour.alpha() > 0;
}
} // namespace ChartColors
