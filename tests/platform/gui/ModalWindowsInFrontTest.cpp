// Modal windows and the windows they hold: which window a modal window keeps from input, as Qt
// decides it; the keyboard never handed to such a window; a modal window minimized takes them
// with it and comes back with them, and a held window activated gives the keyboard to it.

#include "platform/gui/PlatformWindow.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Qt's own word on which windows are kept from input: the blocked and unblocked events it
// sends to each window as modal windows come and go.
class QtBlockedWindows final : public QObject {
public:
    QtBlockedWindows() { qApp->installEventFilter(this); }
    bool blocked(const QWidget* window) const { return mBlocked.value(window->windowHandle(), false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
            if (auto* window = qobject_cast<QWindow*>(watched))
                mBlocked.insert(window, event->type() == QEvent::WindowBlocked);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<const QWindow*, bool> mBlocked;
};

bool passesQueue(const std::function<bool()>& done) {
    bool passed = false;
    QTimer::singleShot(0, [&passed] { passed = true; });
    return QTest::qWaitFor([&] { return passed && done(); }, TimeRoom::ms(5000));
}

// A station's windows: the main window with a tool window standing over it, a window of its
// own, and the modal windows a test opens over them.
class ModalWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformWindow::activateWindowsAsTheyOpen();
        PlatformWindow::handOnKeyboardAsWindowsClose();
        PlatformWindow::keepModalWindowsInFront();
        main = std::make_unique<QWidget>();
        main->show();
        tool = new QWidget(main.get(), Qt::Tool);
        tool->show();
        other = std::make_unique<QWidget>();
        other->show();
        ASSERT_TRUE(passesQueue([this] { return QApplication::activeWindow() == other.get(); }));
    }

    // A dialog shown modal: window-modal over its parent, or application-modal.
    static QDialog* showModal(QWidget* parent, Qt::WindowModality modality) {
        auto* dialog = new QDialog(parent);
        dialog->setWindowModality(modality);
        dialog->show();
        return dialog;
    }

    static bool minimized(const QWidget* window) { return window->isVisible() && window->isMinimized(); }

    std::unique_ptr<QWidget> main;
    QWidget* tool = nullptr;
    std::unique_ptr<QWidget> other;
};

TEST_F(ModalWindowsTest, AModalWindowHoldsTheWindowsQtKeepsFromInput) {
    QtBlockedWindows qt;
    // Window-modal over the main window: the main window and its tool window, not the other.
    std::unique_ptr<QDialog> overMain(showModal(main.get(), Qt::WindowModal));
    // A window standing over the modal window is not held by it.
    QWidget overDialog(overMain.get(), Qt::Tool);
    overDialog.show();
    QCoreApplication::processEvents();
    const auto expectHeldBy = [&](const QWidget* modal) {
        const QList<const QWidget*> windows{main.get(), tool, other.get(), overMain.get(), &overDialog};
        for (const QWidget* window : windows) {
            SCOPED_TRACE(window->objectName().toStdString());
            EXPECT_EQ(PlatformWindow::modalWindowBlocking(window) != nullptr, qt.blocked(window));
        }
        EXPECT_EQ(PlatformWindow::modalWindowBlocking(main.get()), modal);
    };
    main->setObjectName(QStringLiteral("main"));
    tool->setObjectName(QStringLiteral("tool"));
    other->setObjectName(QStringLiteral("other"));
    overMain->setObjectName(QStringLiteral("over main"));
    overDialog.setObjectName(QStringLiteral("over the dialog"));
    expectHeldBy(overMain.get());
    EXPECT_EQ(PlatformWindow::modalWindowBlocking(tool), overMain.get());
    EXPECT_EQ(PlatformWindow::modalWindowBlocking(other.get()), nullptr);
    EXPECT_EQ(PlatformWindow::modalWindowBlocking(&overDialog), nullptr);

    // Application-modal and shown later: it holds every window, the earlier modal one too, and
    // minimized it still does.
    std::unique_ptr<QDialog> box(showModal(nullptr, Qt::ApplicationModal));
    box->setObjectName(QStringLiteral("box"));
    QCoreApplication::processEvents();
    expectHeldBy(box.get());
    EXPECT_EQ(PlatformWindow::modalWindowBlocking(overMain.get()), box.get());
    EXPECT_EQ(PlatformWindow::modalWindowBlocking(box.get()), nullptr);
    box->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(PlatformWindow::modalWindowBlocking(other.get()), box.get());

    box->hide();
    QCoreApplication::processEvents();
    expectHeldBy(overMain.get());
    overMain->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(PlatformWindow::modalWindowBlocking(main.get()), nullptr);
    EXPECT_FALSE(qt.blocked(main.get()));
}

// The keyboard never goes to a window that a modal window holds, on the screen or minimized.
TEST_F(ModalWindowsTest, NoWindowAModalWindowHoldsIsInFront) {
    std::unique_ptr<QDialog> overMain(showModal(main.get(), Qt::WindowModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == overMain.get(); }));
    other->activateWindow();
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == other.get(); }));
    // Of the main window's family only the dialog over it takes input.
    EXPECT_EQ(PlatformWindow::windowInFront(other.get()), overMain.get());

    std::unique_ptr<QDialog> box(showModal(nullptr, Qt::ApplicationModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.get(); }));
    EXPECT_EQ(PlatformWindow::windowInFront(), box.get());
    // Minimized, it still holds them all: none is in front.
    box->showMinimized();
    EXPECT_EQ(PlatformWindow::windowInFront(), nullptr);
}

// Minimized, an application-modal window takes every window on the screen with it; whichever
// of them comes back, it comes back with all of them and takes the keyboard.
TEST_F(ModalWindowsTest, AnApplicationModalWindowMinimizedTakesEveryWindowAndComesBackWithThem) {
    std::unique_ptr<QDialog> box(showModal(nullptr, Qt::ApplicationModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.get(); }));
    for (const bool byItself : {false, true}) {
        SCOPED_TRACE(byItself ? "brought back by itself" : "brought back by the main window");
        box->showMinimized();
        ASSERT_TRUE(passesQueue([&] {
            return minimized(main.get()) && minimized(tool) && minimized(other.get());
        })) << "a window it holds stayed on the screen";

        QWidget* back = byItself ? static_cast<QWidget*>(box.get()) : main.get();
        back->setWindowState(back->windowState() & ~Qt::WindowMinimized);
        EXPECT_TRUE(passesQueue([&] {
            return !minimized(box.get()) && !minimized(main.get()) && !minimized(tool) &&
                   !minimized(other.get()) && QApplication::activeWindow() == box.get();
        })) << "not all back, or the box without the keyboard";
    }
}

// A window-modal window takes only the windows it holds: its owner's family.
TEST_F(ModalWindowsTest, AWindowModalWindowMinimizedTakesOnlyItsOwnersFamily) {
    std::unique_ptr<QDialog> overMain(showModal(main.get(), Qt::WindowModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == overMain.get(); }));
    overMain->showMinimized();
    ASSERT_TRUE(passesQueue([&] { return minimized(main.get()) && minimized(tool); }));
    EXPECT_FALSE(minimized(other.get()));

    // The other window, minimized and brought back by itself, brings nothing of theirs back.
    other->showMinimized();
    other->setWindowState(other->windowState() & ~Qt::WindowMinimized);
    ASSERT_TRUE(passesQueue([&] { return !minimized(other.get()); }));
    EXPECT_TRUE(minimized(main.get()));
    EXPECT_TRUE(minimized(overMain.get()));

    tool->setWindowState(tool->windowState() & ~Qt::WindowMinimized);
    EXPECT_TRUE(passesQueue([&] {
        return !minimized(overMain.get()) && !minimized(main.get()) &&
               QApplication::activeWindow() == overMain.get();
    }));
}

// A click on a window that a modal window holds activates it: the modal window takes the keyboard
// from it, on the screen or minimized.
TEST_F(ModalWindowsTest, AHeldWindowActivatedGivesTheKeyboardToTheModalWindow) {
    std::unique_ptr<QDialog> box(showModal(nullptr, Qt::ApplicationModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.get(); }));
    main->activateWindow();
    EXPECT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.get(); }));

    box->showMinimized();
    ASSERT_TRUE(passesQueue([&] { return minimized(other.get()); }));
    // A window manager that left one of them on the screen, or brings it back alone.
    other->showNormal();
    other->activateWindow();
    EXPECT_TRUE(
        passesQueue([&] { return !minimized(box.get()) && QApplication::activeWindow() == box.get(); }));
}
} // namespace
