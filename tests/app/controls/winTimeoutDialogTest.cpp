/*
 * Checks a message box that closes itself after a number of seconds, from its looks and window
 * flags to the ways it ends. The boxes delete themselves once closed, so the tests hold them in
 * QPointers and watch for these to turn null. That deletion is deferred and needs either an
 * explicit delivery of the posted events or a wait that runs the event loop. The last test goes
 * through modGlobals::MsgBoxWithTimout with the Qt dialog service installed, the others construct
 * the dialog directly.
 */
#include "app/controls/winTimeoutDialog.h"

#include "app/controls/ApplicationIconCanvas.h"
#include "app/controls/QtDialogInstaller.h"
#include "core/modGlobals_dialogs.h"
#include "platform/DialogService.h"
#include "support/TimeRoom.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>

namespace {
// Hidden boxes are skipped because a closed one stays in the list of top-level widgets until its
// deferred deletion has run.
QList<winTimeoutDialog*> openBoxes() {
    QList<winTimeoutDialog*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<winTimeoutDialog*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

// Every test starts and ends without a box left over, closed ones deleted.
class winTimeoutDialogTest : public ::testing::Test {
protected:
    ~winTimeoutDialogTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<winTimeoutDialog*>(w))
                w->close();
        // No event loop runs between tests, so the deferred deletions are delivered by hand;
        // otherwise closed boxes would still exist when the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(winTimeoutDialogTest, OpensModelessWithItsTextsTitleAndOneShotTimer) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("Tunnel error", "<b>refused</b>", 60);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->windowTitle(), "Fulgara Simulator");
    EXPECT_EQ(box->stHeader()->text(), "Tunnel error");
    EXPECT_TRUE(box->stHeader()->font().bold());
    EXPECT_EQ(box->stMsg()->text(), "<b>refused</b>");
    EXPECT_EQ(box->stMsg()->textFormat(), Qt::PlainText) << "a message is never read as markup";
    EXPECT_FALSE(box->stMsg()->font().bold());
    for (QLabel* label : {box->stHeader(), box->stMsg()})
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse)
            << "the user can copy the text";
    EXPECT_EQ(box->pbOK()->text(), "OK");
    EXPECT_EQ(box->Canvas1()->focusPolicy(), Qt::NoFocus);
    // The constructor takes seconds and QTimer milliseconds, so 60 becomes 60000.
    EXPECT_EQ(box->Timer1()->interval(), 60000);
    EXPECT_TRUE(box->Timer1()->isSingleShot());
    EXPECT_TRUE(box->Timer1()->isActive());
}

TEST_F(winTimeoutDialogTest, IsAFixedFloatingWindowWithoutTitleBarButtonsCentredOnTheMainScreen) {
    // The 2000 letters have no break between them, so wrapping at words cannot shorten that line;
    // the window must keep its 487 by 225 all the same.
    QPointer<winTimeoutDialog> box =
        new winTimeoutDialog("h", QString(2000, QLatin1Char('x')) + QStringLiteral(" long text"), 60);
    EXPECT_EQ(box->size(), QSize(487, 225)) << "a long text does not enlarge the box";
    EXPECT_EQ(box->minimumSize(), QSize(487, 225));
    EXPECT_EQ(box->maximumSize(), QSize(487, 225)) << "not resizable";

    const Qt::WindowFlags flags = box->windowFlags();
    // Window types share bits with one another, so the type is masked out and compared as a whole;
    // testing the Qt::Tool bits alone would not tell it from types that contain them.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "floats above the document windows";
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowFullscreenButtonHint})
        EXPECT_FALSE(flags & button) << "flag " << int(button);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of slack covers the rounding when sizes and centres are halved as integers.
    EXPECT_LE((box->frameGeometry().center() - screen.center()).manhattanLength(), 1);
}

TEST_F(winTimeoutDialogTest, ReturnAndEscapeDoNothingWhereverTheFocusIs) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 60);
    QSignalSpy clicks(box->pbOK(), &QPushButton::clicked);
    EXPECT_FALSE(box->pbOK()->isDefault());
    EXPECT_FALSE(box->pbOK()->autoDefault());
    for (QWidget* target : {static_cast<QWidget*>(box.data()), static_cast<QWidget*>(box->pbOK()),
                            static_cast<QWidget*>(box->stMsg())}) {
        // These are the keys with which a QDialog normally rejects itself or presses its default
        // button, sent in turn to the window, the button and the message label.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            // A box that a key had closed would linger until its deferred deletion ran, so that is
            // delivered first. The ASSERT then stops the test before the null pointer is used.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(box.isNull()) << "key " << key;
            EXPECT_TRUE(box->isVisible()) << "key " << key;
        }
    }
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(winTimeoutDialogTest, AVeryLongTimeDoesNotWrapRound) {
    // 3000000 seconds are 3000000000 ms, above the INT_MAX of 2147483647, so the interval is held
    // at that limit. A wrapped value would be negative.
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 3000000);
    EXPECT_EQ(box->Timer1()->interval(), INT_MAX) << "35 days in milliseconds do not fit an int";
    EXPECT_TRUE(box->Timer1()->isActive());
}

TEST_F(winTimeoutDialogTest, OkClosesAndDeletesItAndNothingFiresLater) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 60);
    QPointer<QTimer> timer = box->Timer1();
    box->pbOK()->click();
    // The click only closes the box; this delivers the deletion that empties both pointers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(timer.isNull()) << "the timer goes with its box";
}

TEST_F(winTimeoutDialogTest, TheTimerPressesOkWhenTheTimeRunsOut) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 60);
    QSignalSpy clicks(box->pbOK(), &QPushButton::clicked);
    // The interval is checked above; here the timer runs out at once instead of in a minute.
    box->Timer1()->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, TimeRoom::ms(3000)));
    // The spy keeps its recorded signals after the button is destroyed, so the count can still be
    // read here.
    EXPECT_EQ(clicks.count(), 1) << "closed through OK, as if the user had pressed it";
}

TEST_F(winTimeoutDialogTest, NoTimeLeftClosesAtOnce) {
    QPointer<winTimeoutDialog> box = new winTimeoutDialog("h", "m", 0);
    // The wait runs the event loop, which both the timer and the deferred deletion depend on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, TimeRoom::ms(3000)));
}

TEST_F(winTimeoutDialogTest, MsgBoxWithTimoutReturnsAtOnceAndEachCallIsItsOwnBoxThatClosesOnItsTime) {
    installQtDialogService();
    modGlobals::MsgBoxWithTimout("h", "m", 1);
    modGlobals::MsgBoxWithTimout("h", "second", 60);
    const QList<winTimeoutDialog*> boxes = openBoxes();
    // The service is taken out before the first ASSERT, so a failing check cannot leave it
    // installed for later tests.
    DialogService::install(nullptr);
    ASSERT_EQ(boxes.size(), 2);
    // The list of top-level widgets has no promised order, so the two boxes are told apart by
    // their message text.
    QPointer<winTimeoutDialog> short_ = boxes[0]->stMsg()->text() == "m" ? boxes[0] : boxes[1];
    QPointer<winTimeoutDialog> long_ = boxes[0] == short_ ? boxes[1] : boxes[0];
    EXPECT_EQ(short_->size(), QSize(487, 225));
    EXPECT_EQ(short_->windowTitle(), "Fulgara Simulator");
    EXPECT_FALSE(short_->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(short_->pos(), long_->pos()) << "several boxes open at the same place";
    // Its second, then only a hang's room: the other box stays a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return short_.isNull(); }, 1000 + TimeRoom::ms(10000)))
        << "gone once its second is up";
    ASSERT_FALSE(long_.isNull());
    EXPECT_TRUE(long_->isVisible()) << "each box closes on its own time";
}
} // namespace
