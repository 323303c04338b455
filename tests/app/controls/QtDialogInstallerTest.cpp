/*
 * Calls the modGlobals message functions with the Qt dialog service installed and examines the
 * windows that come up. A modal box holds up its caller, so a test first hands driver.next a
 * callback, which inspects the box and presses a button. Timed notices return at once and are
 * found among the application's top-level widgets instead. The fixture installs the service and
 * withdraws it; tests about owners install it again with a function that names the owner window.
 */
#include "app/controls/QtDialogInstaller.h"
#include "app/controls/winTimeoutDialog.h"
#include "core/modGlobals_dialogs.h"
#include "platform/gui/ModalDriver.h"

#include "platform/DialogService.h"
#include "support/TimeRoom.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <thread>

#include <gtest/gtest.h>

namespace {
// The modGlobals boxes as the program shows them, through the installed Qt service.
class QtDialogInstallerTest : public ::testing::Test {
protected:
    QtDialogInstallerTest() { installQtDialogService(); }
    // Notices can outlive the test that raised them. They are closed here, and deletions that were
    // posted are carried out by hand because no event loop is running, so that the next test does
    // not count them.
    ~QtDialogInstallerTest() override {
        DialogService::install(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<winTimeoutDialog*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ModalDriver driver;
};

// The widget has to be a QMessageBox, since the cast is not checked. Without a button of that
// exact text the result is null.
QAbstractButton* button(QWidget* modal, const QString& text) {
    for (QAbstractButton* b : qobject_cast<QMessageBox*>(modal)->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The result is the position of the pressed button in the argument list, counted from 1: "Clear
// Log" is the second, hence 2. Escape gives 0 and not the 1 of "Cancel".
TEST_F(QtDialogInstallerTest, AlertGivesTheButtonPressedAndNothingForEscape) {
    driver.next([](QWidget* modal) { button(modal, "Clear Log")->click(); });
    EXPECT_EQ(
        modGlobals::Alert(modGlobals::AlertTypes::Caution, "Clear?", "Undoable.", "Cancel", "Clear Log", ""),
        2);

    driver.next([](QWidget* modal) {
        // A real key press goes to the widget with the focus, and the box itself takes it only if
        // there is none.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
    });
    EXPECT_EQ(
        modGlobals::Alert(modGlobals::AlertTypes::Caution, "Clear?", "Undoable.", "Cancel", "Clear Log", ""),
        0);
}

TEST_F(QtDialogInstallerTest, MessageBoxIsApplicationModalWithOneOkEvenWithAParent) {
    QWidget window;
    window.show();
    QStringList buttons;
    // The variables start with values the box must not have, so a callback that never ran would
    // fail the checks too.
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = &window;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    driver.next([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        modality = box->windowModality();
        parent = box->parentWidget();
        icon = box->icon();
        button(modal, "OK")->click();
    });
    modGlobals::MessageBox("Error Opening User Guide", "Could not find the User Guide.", &window);
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(icon, QMessageBox::Information);
}

TEST_F(QtDialogInstallerTest, MessageBoxFromAWorkerThreadIsShownByTheMainThread) {
    QThread* shownOn = nullptr;
    QString text;
    driver.next([&](QWidget* modal) {
        shownOn = QThread::currentThread();
        text = qobject_cast<QMessageBox*>(modal)->text();
        button(modal, "OK")->click();
    });
    // The box is shown by the main thread, which therefore has to process events while the worker
    // makes its call. Joining the worker first would leave no one to show it.
    QEventLoop loop;
    std::thread worker([&] {
        modGlobals::MessageBox("Could not create the export file", "/tmp/x.txt");
        // Queued, so that quit runs in the thread of the loop and not in the worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(TimeRoom::ms(5000), &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_EQ(shownOn, qApp->thread());
    EXPECT_EQ(text, "Could not create the export file");
}

TEST_F(QtDialogInstallerTest, MsgBoxWithTimoutReturnsAtOnceAndEachCallOpensAWindow) {
    const auto openMessages = [] {
        QStringList messages;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<winTimeoutDialog*>(w); box && box->isVisible())
                messages << box->stMsg()->text();
        // topLevelWidgets has no defined order, so the messages are sorted before they are
        // compared.
        messages.sort();
        return messages;
    };
    // A call that waited for its box would come back with the box closed.
    modGlobals::MsgBoxWithTimout("TCP tunnel", "Connection lost", 60);
    EXPECT_EQ(openMessages(), QStringList{"Connection lost"});
    modGlobals::MsgBoxWithTimout("TCP tunnel", "Connection lost again", 60);
    EXPECT_EQ(openMessages(), (QStringList{"Connection lost", "Connection lost again"}));
}
// A notice raised while the main window is still being built (the station's start-up) waits
// for it and stands over it, never underneath; one raised later stands over it at once.
TEST_F(QtDialogInstallerTest, NoticesStandOverTheWindowNamedAsTheirOwner) {
    QWidget main;
    installQtDialogService([&main] { return &main; });
    const auto notices = [] {
        QList<winTimeoutDialog*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<winTimeoutDialog*>(w))
                found << box;
        return found;
    };
    modGlobals::MsgBoxWithTimout("Serial Port Error", "The port is not available.", 60);
    ASSERT_EQ(notices().size(), 1);
    // Gives anything already posted the chance to show the notice too early; it has to stay hidden
    // while its owner has not been shown.
    QCoreApplication::processEvents();
    EXPECT_FALSE(notices().first()->isVisible());

    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices().first()->isVisible(); }, TimeRoom::ms(5000)));
    // The transient parent is what tells the window system to keep one window above another.
    EXPECT_EQ(notices().first()->windowHandle()->transientParent(), main.windowHandle());

    modGlobals::MsgBoxWithTimout("Serial Port Error", "Again.", 60);
    ASSERT_EQ(notices().size(), 2);
    for (winTimeoutDialog* box : notices()) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowHandle()->transientParent(), main.windowHandle());
    }
    // The main window is a local and goes before the fixture's destructor runs, so the notices are
    // deleted while it still exists. The loop walks a list taken beforehand, which the deletions
    // do not change.
    for (winTimeoutDialog* box : notices())
        delete box;
}

// Leaves out notices that exist but still wait for their owner, so the count shows when a waiting
// one appears.
QList<winTimeoutDialog*> visibleNotices() {
    QList<winTimeoutDialog*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<winTimeoutDialog*>(w); box && box->isVisible())
            found << box;
    return found;
}

// An owner that will not show again, or never will, is not waited for: the notice would close
// on its own timer unseen.
TEST_F(QtDialogInstallerTest, ANoticeWhoseOwnerWillNotShowIsShownAlone) {
    QWidget hidden;
    // A QPointer turns null when its widget is deleted, so the owner function then gives null and
    // not a dangling pointer.
    QPointer<QWidget> owner = &hidden;
    installQtDialogService([&owner] { return owner.data(); });
    // Shown once and hidden again, the owner differs from one that has never been shown: the
    // notice does not wait for it.
    hidden.show();
    hidden.hide();
    modGlobals::MsgBoxWithTimout("Serial Port Error", "Over a hidden main window.", 60);
    EXPECT_EQ(visibleNotices().size(), 1);

    // An owner still being built is waited for until it goes without having shown.
    owner = new QWidget;
    modGlobals::MsgBoxWithTimout("Serial Port Error", "Over a main window never shown.", 60);
    QCoreApplication::processEvents();
    // Still only the first notice: the second waits for the new owner. Deleting that owner ends
    // the wait and brings the count to 2.
    ASSERT_EQ(visibleNotices().size(), 1);
    delete owner.data();
    EXPECT_TRUE(QTest::qWaitFor([] { return visibleNotices().size() == 2; }, TimeRoom::ms(5000)));
}

// The notice opens centred; brought back by the window system (from the minimized state), it
// stays where the user moved it.
TEST_F(QtDialogInstallerTest, ANoticeBroughtBackStaysWhereItWasMoved) {
    modGlobals::MsgBoxWithTimout("TCP tunnel", "Connection lost", 60);
    ASSERT_EQ(visibleNotices().size(), 1);
    winTimeoutDialog* box = visibleNotices().first();
    // Moved by a different amount on each axis, so the new position cannot be mistaken for the
    // centred one. Restoring the window must not centre it again.
    const QPoint moved = box->pos() + QPoint(-37, 23);
    box->move(moved);
    box->showMinimized();
    box->showNormal();
    ASSERT_FALSE(box->isMinimized());
    EXPECT_EQ(box->pos(), moved);
}
} // namespace
