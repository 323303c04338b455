#pragma once

#include <QColor>
#include <Qt>

class QLabel;

// A line of a status panel: plain text in its size, weight and colour, drawn over the
// panel's own background.
void StylePanelText(QLabel* label, int pointSize, bool bold, const QColor& colour,
                    Qt::Alignment alignment = Qt::AlignCenter);
