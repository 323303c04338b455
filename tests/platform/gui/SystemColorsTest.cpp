/*
 * Checks the conversion between 32-bit values and QColor in both directions, and that highlight
 * and theme colours follow the application's palette.
 */
#include "platform/gui/SystemColors.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {
struct ColorCase {
    quint32 value;
    QColor color;
};

TEST(SystemColors, SystemValueAlphaCountsTransparencyNotOpacity) {
    // The top byte is transparency, so alpha is 255 minus that byte: 0x80 is 128, which gives 127.
    // Red, green and blue follow in that order.
    const ColorCase cases[] = {
        {0x00FFFFFF, QColor(255, 255, 255, 255)},    {0x00EDF4FF, QColor(0xED, 0xF4, 0xFF, 255)},
        {0x00000000, QColor(0, 0, 0, 255)},          {0xFF102030, QColor(0x10, 0x20, 0x30, 0)},
        {0x80CCCCCC, QColor(0xCC, 0xCC, 0xCC, 127)},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(SystemColors::fromSystemValue(c.value), c.color) << std::hex << c.value;
        EXPECT_EQ(SystemColors::toSystemValue(c.color), c.value) << std::hex << c.value;
    }
}

TEST(SystemColors, HighlightAndThemeColorsFollowTheDesktopPalette) {
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    // The inactive group gets another colour, so reading the wrong group fails.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x99, 0x99, 0x99));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(0xFE, 0xFD, 0xFC));
    QApplication::setPalette(palette);

    EXPECT_EQ(SystemColors::highlight(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(SystemColors::themeColor(13), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(SystemColors::themeColor(14), QColor(0xFE, 0xFD, 0xFC));
    EXPECT_EQ(SystemColors::themeColor(999), QColor(0, 0, 0));

    // The palette is shared by the whole application, so later tests need the old one back.
    QApplication::setPalette(saved);
}
} // namespace
