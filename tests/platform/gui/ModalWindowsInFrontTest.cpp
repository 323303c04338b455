// Modal windows and the windows they hold: which window a modal window keeps from input, as Qt
// decides it; the keyboard never handed to such a window; a modal window minimized takes them
// with it and comes back with them, and a held window activated gives the keyboard to it; a
// modal window that ends while minimized, however it ends, gives them back; windows that went
// away together come back together.

#include "platform/gui/PlatformWindow.h"
#include "support/ActivationCount.h"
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
#include <ostream>
#include <string>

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

// A chooser over Preferences over the main window, two steps of modality: a click on the main
// window, or on Preferences, hands the keyboard to the chooser at the top, never to Preferences
// between them, on the screen or minimized.
TEST_F(ModalWindowsTest, AClickOnAWindowTwoStepsDownGivesTheKeyboardToTheTopBox) {
    std::unique_ptr<QDialog> prefs(showModal(main.get(), Qt::WindowModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == prefs.get(); }));
    std::unique_ptr<QDialog> chooser(showModal(prefs.get(), Qt::ApplicationModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == chooser.get(); }));
    const ActivationCount prefsActivated(prefs.get());
    for (QWidget* clicked : {main.get(), static_cast<QWidget*>(prefs.get()), main.get()}) {
        clicked->activateWindow();
        EXPECT_TRUE(passesQueue([&] { return QApplication::activeWindow() == chooser.get(); }));
    }
    chooser->showMinimized();
    ASSERT_TRUE(passesQueue([&] { return minimized(main.get()) && minimized(prefs.get()); }));
    main->showNormal();
    main->activateWindow();
    EXPECT_TRUE(passesQueue([&] {
        return !minimized(chooser.get()) && !minimized(prefs.get()) &&
               QApplication::activeWindow() == chooser.get();
    }));
    EXPECT_EQ(prefsActivated.count(), 1) << "the click on Preferences only";
}

// ---- a modal window that ends while the windows it took are away ----

// Every way a modal window ends without coming back first.
enum class End { CloseRequest, Close, Hide, Accept, Reject, Escape, Delete, DeleteLater };

struct EndCase {
    const char* name;
    End end;
};
void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

// Ends `dialog`; the pointer is null afterwards when that destroyed it.
void endModal(QPointer<QDialog>& dialog, End end) {
    switch (end) {
    case End::CloseRequest:
        // What a window manager's close request becomes: the window system asks the window.
        dialog->windowHandle()->close();
        break;
    case End::Close:
        dialog->close();
        break;
    case End::Hide:
        dialog->hide();
        break;
    case End::Accept:
        dialog->accept();
        break;
    case End::Reject:
        dialog->reject();
        break;
    case End::Escape:
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        break;
    case End::Delete:
        delete dialog.data();
        break;
    case End::DeleteLater:
        dialog->deleteLater();
        break;
    }
}

class ModalWindowEndedWhileMinimized : public ModalWindowsTest,
                                       public ::testing::WithParamInterface<EndCase> {
protected:
    void TearDown() override { delete box.data(); }
    // An application-modal box, minimized: it takes the main, tool and other windows with it.
    void showBoxAndMinimize() {
        box = showModal(nullptr, Qt::ApplicationModal);
        ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.data(); }));
        box->showMinimized();
        ASSERT_TRUE(passesQueue([&] {
            return minimized(main.get()) && minimized(tool) && minimized(other.get());
        })) << "a window it holds stayed on the screen";
    }
    bool allBack(const QList<const QWidget*>& windows) const {
        return std::none_of(windows.cbegin(), windows.cend(), [](const QWidget* w) { return minimized(w); });
    }
    QPointer<QDialog> box;
};

// The windows come back, and the one in front before the box opened takes the keyboard again.
TEST_P(ModalWindowEndedWhileMinimized, GivesBackTheWindowsItTook) {
    ASSERT_NO_FATAL_FAILURE(showBoxAndMinimize());
    endModal(box, GetParam().end);
    EXPECT_TRUE(passesQueue([&] {
        return (!box || !box->isVisible()) && allBack({main.get(), tool, other.get()}) &&
               QApplication::activeWindow() == other.get();
    })) << "not all back, or the keyboard with "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
}

// Over a window-modal dialog, the box minimized took the dialog too: the dialog comes back with
// the keyboard, the main window behind it, and the main window is never handed the keyboard.
TEST_P(ModalWindowEndedWhileMinimized, GivesTheKeyboardToTheModalWindowItStoodOver) {
    std::unique_ptr<QDialog> overMain(showModal(main.get(), Qt::WindowModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == overMain.get(); }));
    ASSERT_NO_FATAL_FAILURE(showBoxAndMinimize());
    ASSERT_TRUE(passesQueue([&] { return minimized(overMain.get()); }));
    const ActivationCount mainActivated(main.get());

    endModal(box, GetParam().end);
    EXPECT_TRUE(passesQueue([&] {
        return allBack({overMain.get(), main.get(), tool, other.get()}) &&
               QApplication::activeWindow() == overMain.get();
    })) << "not all back, or the dialog without the keyboard";
    EXPECT_EQ(mainActivated.count(), 0) << "the main window behind the dialog had the keyboard";
}

INSTANTIATE_TEST_SUITE_P(Ways, ModalWindowEndedWhileMinimized,
                         ::testing::Values(EndCase{"CloseRequest", End::CloseRequest},
                                           EndCase{"Close", End::Close}, EndCase{"Hide", End::Hide},
                                           EndCase{"Accept", End::Accept}, EndCase{"Reject", End::Reject},
                                           EndCase{"Escape", End::Escape}, EndCase{"Delete", End::Delete},
                                           EndCase{"DeleteLater", End::DeleteLater}),
                         [](const ::testing::TestParamInfo<EndCase>& param) {
                             return std::string(param.param.name);
                         });

// The box brought back by the window system alone, and closed before the program brought back
// the windows it took: they still come back.
TEST_F(ModalWindowsTest, AModalWindowRestoredAloneAndClosedGivesBackTheWindowsItTook) {
    QPointer<QDialog> box = showModal(nullptr, Qt::ApplicationModal);
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.data(); }));
    box->showMinimized();
    ASSERT_TRUE(passesQueue([&] { return minimized(main.get()) && minimized(other.get()); }));
    box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
    box->windowHandle()->close();
    EXPECT_TRUE(passesQueue([&] {
        return !box->isVisible() && !minimized(main.get()) && !minimized(tool) && !minimized(other.get()) &&
               QApplication::activeWindow() == other.get();
    }));
    delete box.data();
}

// A window the user had minimized before the box opened is none of those the box took: it stays
// minimized when the box ends, and the tool window, in front of the main window, has the
// keyboard.
TEST_F(ModalWindowsTest, AWindowMinimizedBeforeTheModalWindowOpenedStaysMinimized) {
    other->showMinimized();
    QCoreApplication::processEvents();
    QPointer<QDialog> box = showModal(nullptr, Qt::ApplicationModal);
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.data(); }));
    box->showMinimized();
    ASSERT_TRUE(passesQueue([&] { return minimized(main.get()) && minimized(tool); }));
    box->windowHandle()->close();
    EXPECT_TRUE(passesQueue([&] {
        return !box->isVisible() && !minimized(main.get()) && !minimized(tool) &&
               QApplication::activeWindow() == tool;
    }));
    EXPECT_TRUE(minimized(other.get()));
    delete box.data();
}

// A window the modal window does not hold, minimized by the user meanwhile, stays as the user
// left it when the modal window ends.
TEST_F(ModalWindowsTest, AWindowTheModalWindowDoesNotHoldStaysAsTheUserLeftIt) {
    std::unique_ptr<QDialog> overMain(showModal(main.get(), Qt::WindowModal));
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == overMain.get(); }));
    overMain->showMinimized();
    ASSERT_TRUE(passesQueue([&] { return minimized(main.get()) && minimized(tool); }));
    other->showMinimized();
    QCoreApplication::processEvents();
    overMain->hide();
    EXPECT_TRUE(passesQueue(
        [&] { return !minimized(main.get()) && !minimized(tool) && QApplication::activeWindow() == tool; }));
    EXPECT_TRUE(minimized(other.get()));
}

// ---- windows that went away together ----

// A window standing over the main window that holds nothing (as a settings window or a notice
// does), minimized: a window manager minimizes its owner's family with it, the main window
// first. However the window then ends, or if it comes back by itself, the main window and its
// tool window come back as they were, maximized or not, and the program has a window with the
// keyboard.
class WindowsAwayTogetherTest : public ModalWindowsTest {
protected:
    void TearDown() override { delete window.data(); }
    void showAndMinimizeWithItsOwner(bool maximized) {
        if (maximized)
            main->showMaximized();
        window = new QDialog(main.get());
        window->show();
        ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == window.data(); }));
        for (QWidget* w : {main.get(), tool, static_cast<QWidget*>(window.data())})
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(
            passesQueue([&] { return minimized(main.get()) && minimized(tool) && minimized(window); }));
        other->showMinimized();
        ASSERT_TRUE(passesQueue([&] { return minimized(other.get()); }));
    }
    bool familyBack(bool maximized) const {
        return !minimized(main.get()) && !minimized(tool) && main->isMaximized() == maximized &&
               QApplication::activeWindow() != nullptr;
    }
    QPointer<QDialog> window;
};

class WindowsAwayTogether : public WindowsAwayTogetherTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowsAwayTogether, TheOwnerComesBackAsItWasWhenTheWindowEnds) {
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        ASSERT_NO_FATAL_FAILURE(showAndMinimizeWithItsOwner(maximized));
        endModal(window, GetParam().end);
        EXPECT_TRUE(passesQueue([&] { return (!window || !window->isVisible()) && familyBack(maximized); }))
            << "the main window did not come back as it was";
        // Minimized alone, by the user: none of theirs.
        EXPECT_TRUE(minimized(other.get()));
        other->setWindowState(other->windowState() & ~Qt::WindowMinimized);
        delete window.data();
    }
}

TEST_F(WindowsAwayTogetherTest, TheOwnerComesBackAsItWasWhenTheWindowComesBack) {
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        ASSERT_NO_FATAL_FAILURE(showAndMinimizeWithItsOwner(maximized));
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        EXPECT_TRUE(passesQueue([&] { return !minimized(window) && familyBack(maximized); }))
            << "the main window did not come back as it was";
        EXPECT_TRUE(minimized(other.get()));
        other->setWindowState(other->windowState() & ~Qt::WindowMinimized);
        delete window.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowsAwayTogether,
                         ::testing::Values(EndCase{"CloseRequest", End::CloseRequest},
                                           EndCase{"Close", End::Close}, EndCase{"Hide", End::Hide},
                                           EndCase{"Reject", End::Reject}, EndCase{"Escape", End::Escape},
                                           EndCase{"Delete", End::Delete},
                                           EndCase{"DeleteLater", End::DeleteLater}),
                         [](const ::testing::TestParamInfo<EndCase>& param) {
                             return std::string(param.param.name);
                         });
} // namespace
