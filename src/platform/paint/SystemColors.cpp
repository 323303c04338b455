/*
 * Converts colours between the system's 32-bit form and QColor, and looks up the colours of
 * display elements in the application palette. The two conversions mirror each other and keep no
 * state. The lookups go through one helper that reads the palette afresh at each call, so a colour
 * fetched earlier does not follow a later palette change.
 */
#include "platform/paint/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

QColor SystemColors::fromSystemValue(quint32 value) {
    const int transparency = int((value >> 24) & 0xFFu);
    // 0x80FF0000 has transparency 128 and red 255, so it becomes red with alpha 127.
    return QColor(int((value >> 16) & 0xFFu), int((value >> 8) & 0xFFu), int(value & 0xFFu),
                  255 - transparency);
}

quint32 SystemColors::toSystemValue(const QColor& color) {
    const QColor rgb = color.toRgb();
    const auto transparency = quint32(255 - rgb.alpha());
    return (transparency << 24) | (quint32(rgb.red()) << 16) | (quint32(rgb.green()) << 8) |
           quint32(rgb.blue());
}

namespace {
// The application palette holds what the desktop theme gives; the active group, because
// the system colours do not depend on which window has the focus.
QColor paletteColor(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
    return QGuiApplication::palette().color(group, role);
}
} // namespace

QColor SystemColors::highlight() {
    return paletteColor(QPalette::Highlight);
}

QColor SystemColors::themeColor(int index) {
    switch (index) {
    case 1: // desktop background
    case 4: // menu
        return paletteColor(QPalette::Window);
    case 15:
        return paletteColor(QPalette::Button);
    case 5:
        return paletteColor(QPalette::Base);
    case 6:  // window frame
    case 21: // dark 3-D shadow
        return paletteColor(QPalette::Shadow);
    case 7: // menu text
    case 9: // caption text
        return paletteColor(QPalette::WindowText);
    case 8:
        return paletteColor(QPalette::Text);
    case 13:
        return highlight();
    case 14:
        return paletteColor(QPalette::HighlightedText);
    case 16:
        return paletteColor(QPalette::Dark);
    case 17:
        // Takes the ordinary text role from the disabled group, the one case here that leaves the
        // active group.
        return paletteColor(QPalette::Text, QPalette::Disabled);
    case 18:
        return paletteColor(QPalette::ButtonText);
    case 20:
        return paletteColor(QPalette::Light);
    case 22:
        return paletteColor(QPalette::Midlight);
    case 23:
        return paletteColor(QPalette::ToolTipText);
    case 24:
        return paletteColor(QPalette::ToolTipBase);
    case 26:
        return paletteColor(QPalette::Link);
    default:
        // Opaque black, which also answers a negative index or a gap in the cases such as 19.
        return QColor(0, 0, 0);
    }
}
