/*
 * Passes place texts through the preferences to FakeMainWindow and compares the loaded geometry
 * with the first screen's available area. The key is the window's class name and the text's order
 * is x;y;height;width.
 */
#include "MenuDoubles.h"

#include "app/shell/MenuBar1.h"
#include "prefs/Preferences.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

// A window's stored place, whatever the file holds, puts the window on a screen at a size
// the screen can show; what it then saves loads back unchanged.
namespace {
class WindowPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Reset();
        MenuBar1::instance().EnableMenuItems(nullptr);
    }
    void TearDown() override { Preferences::Reset(); }
};

TEST_F(WindowPlaceTest, AnyStoredPlaceLandsOnTheScreen) {
    const QRect screen = QGuiApplication::screens().first()->availableGeometry();
    // Covers the limits of int, numbers beyond them, empty and negative sizes, places off the
    // screen, and text without numbers. In the first row x and width are both 2147483647, so a
    // right edge summed in plain int would overflow.
    const char* const stored[] = {
        "2147483647;0;2147483647;2147483647",
        "-2147483648;-2147483648;-2147483648;-2147483648",
        "2147483647;2147483647;2147483647;2147483647",
        "99999999999999;-99999999999999;99999999999999;99999999999999",
        "100;100;0;0",
        "100;100;-300;-200",
        "-5000;40;200;300",
        "5000;5000;200;300",
        "1e300;1e300;1e300;1e300",
        "",
        "not a place",
    };
    for (const char* text : stored) {
        SCOPED_TRACE(text);
        FakeMainWindow window;
        // Gives the window a known size before loading, for rows such as the empty text that
        // supply none.
        window.resize(320, 240);
        Preferences::setStringValue(QStringLiteral("FakeMainWindow"), QString::fromLatin1(text));
        window.LoadWindowPrefs();
        const QRect placed = window.geometry();
        EXPECT_TRUE(screen.contains(placed))
            << placed.x() << ',' << placed.y() << ' ' << placed.width() << 'x' << placed.height();
        EXPECT_GE(placed.width(), 1);
        EXPECT_GE(placed.height(), 1);

        // Replaces the raw row under the same key, so the second window loads what the first one
        // saved.
        window.SaveWindowPrefs();
        FakeMainWindow again;
        again.LoadWindowPrefs();
        EXPECT_EQ(again.geometry(), placed);
    }
}

TEST_F(WindowPlaceTest, APlaceOnTheScreenIsKept) {
    const QRect screen = QGuiApplication::screens().first()->availableGeometry();
    FakeMainWindow window;
    // Offsets count from the available area's corner. With that corner at 0,0 the text is
    // 10;20;200;300, which gives a window 300 wide and 200 high.
    Preferences::setStringValue(
        QStringLiteral("FakeMainWindow"),
        QStringLiteral("%1;%2;200;300").arg(screen.left() + 10).arg(screen.top() + 20));
    window.LoadWindowPrefs();
    EXPECT_EQ(window.geometry(), QRect(screen.left() + 10, screen.top() + 20, 300, 200));
}
} // namespace
