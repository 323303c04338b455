#include "app/controls/winTimeoutDialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>

namespace {
int openTimeoutDialogs() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<winTimeoutDialog*>(w) && w->isVisible())
            ++count;
    return count;
}

void closeAll() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<winTimeoutDialog*>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(winTimeoutDialog, OpensNonModalWithItsTextsAndTitle) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("Tunnel error", "<b>refused</b>", 60);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->windowTitle(), "Fulgara Simulator");
    EXPECT_EQ(box->lblHeader()->text(), "Tunnel error");
    EXPECT_EQ(box->lblMessage()->text(), "<b>refused</b>");
    EXPECT_EQ(box->lblMessage()->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->Timer1()->interval(), 60000);
    EXPECT_TRUE(box->Timer1()->isSingleShot());
    EXPECT_TRUE(box->Timer1()->isActive());
    closeAll();
}

TEST(winTimeoutDialog, AVeryLongTimeDoesNotWrapRound) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 3000000);
    EXPECT_EQ(box->Timer1()->interval(), INT_MAX) << "35 days in milliseconds do not fit an int";
    EXPECT_TRUE(box->Timer1()->isActive());
    closeAll();
}

TEST(winTimeoutDialog, OkClosesAndDeletesIt) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 60);
    box->pbOK()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

TEST(winTimeoutDialog, ClosesItselfWhenTheTimeRunsOut) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 60);
    // The interval is checked above; here the timer runs out at once instead of in a minute.
    box->Timer1()->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 3000));
}

TEST(winTimeoutDialog, EachOneIsItsOwnWindow) {
    new winTimeoutDialog("first", "m", 60);
    new winTimeoutDialog("second", "m", 60);
    EXPECT_EQ(openTimeoutDialogs(), 2);
    closeAll();
    EXPECT_EQ(openTimeoutDialogs(), 0);
}
} // namespace
