#pragma once

#include <QColor>

// Colours of the desktop theme.
namespace qovColors {
// The system's highlight (selection) colour: rawThemeColor(13).
QColor iAppsHighLightColor();
// The colour of a display element by its Windows system-colour index.
QColor rawThemeColor(int index);
} // namespace qovColors
