#include "platform/gui/PlatformWindow.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {
TEST(PlatformWindow, ZoomMaximizesTheTopLevelWindowAndNeverRestores) {
    QWidget window;
    auto* child = new QWidget(&window);
    window.show();

    PlatformWindow::zoom(child);
    EXPECT_TRUE(window.isMaximized());
    PlatformWindow::zoom(&window);
    EXPECT_TRUE(window.isMaximized());

    PlatformWindow::zoom(nullptr);
}

TEST(PlatformWindow, MinimizedTestAsksTheTopLevelWindow) {
    QWidget window;
    auto* child = new QWidget(&window);
    window.show();
    EXPECT_FALSE(PlatformWindow::isMinimized(child));
    window.showMinimized();
    EXPECT_TRUE(PlatformWindow::isMinimized(child));
    EXPECT_TRUE(PlatformWindow::isMinimized(&window));
    EXPECT_FALSE(PlatformWindow::isMinimized(nullptr));
}
TEST(PlatformWindow, BringToFrontShowsAHiddenWindowAndRestoresAMinimizedOne) {
    QWidget hidden;
    PlatformWindow::bringToFront(&hidden);
    EXPECT_TRUE(hidden.isVisible());

    QWidget window;
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    PlatformWindow::bringToFront(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    PlatformWindow::bringToFront(nullptr);
}
} // namespace
