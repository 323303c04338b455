#pragma once

#include <QColor>
#include <QtGlobal>

// The one place where the system's colour forms become QColor.
namespace SystemColors {
// The system's 32-bit colour: the alpha byte above RRGGBB, where alpha 0 is opaque and
// 255 fully transparent (the inverse of QColor's alpha).
QColor fromSystemValue(quint32 value);
quint32 toSystemValue(const QColor& color);

// The colour of selected items (rows, text) on this desktop.
QColor highlight();
// The colour of a display element by its Windows system-colour index (13 is the
// highlight); indices without a counterpart on this desktop give black.
QColor themeColor(int index);
} // namespace SystemColors
