/*
 * Drives a real Qt pop-up menu and a scripted one through the same
 * PopupMenuAtPoint::instance().choose() call. The Qt menu keeps choose() from returning while it
 * is open, so those tests queue their key presses on a timer first and then check the returned
 * position, or -1 for a dismissed menu.
 */
#include "platform/gui/PopupMenuAtPoint.h"

#include "platform/gui/ScriptedPopupMenu.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Presses keys in the open pop-up once it shows.
void answerPopup(std::vector<int> keys) {
    QTimer::singleShot(20, [keys] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The menu may not be up after 20 ms, so the function queues itself again until one is
        // active.
        if (!menu)
            return answerPopup(keys);
        for (int key : keys)
            QTest::keyClick(menu, Qt::Key(key));
    });
}
} // namespace

TEST(PopupMenuAtPointTest, QtMenuReturnsTheChosenItemsPositionAndChecksTheCheckedOne) {
    const std::vector<PopupMenuAtPoint::Item> items{{"One", 1, false}, {"Two", 2, true}, {"Three", 3, false}};
    bool sawCheck = false;
    QTimer::singleShot(20, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            sawCheck = menu->actions().at(1)->isChecked() && !menu->actions().at(0)->isChecked();
    });
    answerPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    // The result 1 is the zero-based position of "Two", not the 2 stored in that item.
    EXPECT_EQ(PopupMenuAtPoint::instance().choose(items, QPoint(10, 10)), 1);
    EXPECT_TRUE(sawCheck);
}

TEST(PopupMenuAtPointTest, QtMenuDismissedChoosesNothing) {
    answerPopup({Qt::Key_Escape});
    EXPECT_EQ(PopupMenuAtPoint::instance().choose({{"One", 1, false}}, QPoint(0, 0)), -1);
}

TEST(PopupMenuAtPointTest, ScriptedMenuRecordsTheItemsAndThePoint) {
    ScriptedPopupMenu scripted;
    scripted.pickText("B");
    EXPECT_EQ(PopupMenuAtPoint::instance().choose({{"A", 0, false}, {"B", 1, true}}, QPoint(3, 4)), 1);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.points.front(), QPoint(3, 4));
}
