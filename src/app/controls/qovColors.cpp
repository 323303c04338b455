/*
 * Looks up desktop theme colours by index, handing each request on to SystemColors.
 */
#include "app/controls/qovColors.h"

#include "platform/gui/SystemColors.h"

namespace {
constexpr int kHighlightIndex = 13;
}

QColor qovColors::iAppsHighLightColor() {
    return rawThemeColor(kHighlightIndex);
}

QColor qovColors::rawThemeColor(int index) {
    return SystemColors::themeColor(index);
}
