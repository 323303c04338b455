// While another program has the keyboard, nothing the program does by itself gives it to one of
// its windows: windows brought back (the window that took them ended by its own timer, or was
// closed from a task bar), a modal window brought back with a window the window system restored,
// a window that opens, the main window brought forward at a change of mode. They come back and
// open without it. When nobody has the keyboard, the window in front takes it as before. Nor does
// the main window brought forward take it from another window of the program that has it.

#include "platform/gui/KeyboardHolder.h"
#include "platform/gui/PlatformWindow.h"
#include "support/ActivationCount.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Named: the unity build joins this file's helpers with those of the other window tests.
namespace keyboard_elsewhere {
namespace {
using PlatformWindow::KeyboardHolder;

bool passesQueue(const std::function<bool()>& done) {
    bool passed = false;
    QTimer::singleShot(0, [&passed] { passed = true; });
    return QTest::qWaitFor([&] { return passed && done(); }, TimeRoom::ms(5000));
}

// Lets queued work and what it asked for arrive: ahead of the queue passed twice.
void settle() {
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_TRUE(passesQueue([] { return true; }));
}

bool minimized(const QWidget* window) {
    return window->isVisible() && window->isMinimized();
}

// Counts the activations of the program's windows.
class Activations final : public QObject {
public:
    Activations() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A station's main window, opened active. The window system then says who has the keyboard.
class KeyboardElsewhereTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformWindow::activateWindowsAsTheyOpen();
        PlatformWindow::handOnKeyboardAsWindowsClose();
        PlatformWindow::keepModalWindowsInFront();
        PlatformWindow::leaveTheKeyboardToOtherPrograms();
        main = std::make_unique<QWidget>();
        main->show();
        ASSERT_TRUE(passesQueue([this] { return QApplication::activeWindow() == main.get(); }));
    }
    void TearDown() override { PlatformWindow::setKeyboardHolderForTesting(std::nullopt); }

    // The operator leaves the station: another program has the keyboard, or nobody has it. Qt's
    // own focus leaves the program's windows too, for a bare window that stands in for none of
    // them.
    void keyboardGoesTo(KeyboardHolder holder) {
        PlatformWindow::setKeyboardHolderForTesting(holder);
        elsewhere = std::make_unique<QWindow>();
        elsewhere->show();
        elsewhere->requestActivate();
        ASSERT_TRUE(passesQueue([this] { return QGuiApplication::focusWindow() == elsewhere.get(); }));
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }

    std::unique_ptr<QWidget> main;
    std::unique_ptr<QWindow> elsewhere;
};

// ---- windows brought back ----

// How the window that took the main window with it ends while both are minimized.
enum class End { OwnTimer, TaskBarClose };

struct BackCase {
    const char* name;
    End end;
    KeyboardHolder holder;
};
void PrintTo(const BackCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsBroughtBack : public KeyboardElsewhereTest, public ::testing::WithParamInterface<BackCase> {};

// A window standing over the main window (a notice, Preferences) is minimized, the main window
// with it; it ends, and the main window comes back on the screen. It takes the keyboard only when
// nobody has it.
TEST_P(WindowsBroughtBack, TakeTheKeyboardOnlyWhenNobodyHasIt) {
    QPointer<QWidget> over = new QWidget(main.get(), Qt::Tool);
    over->setAttribute(Qt::WA_DeleteOnClose);
    over->show();
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == over.data(); }));
    for (QWidget* w : {main.get(), over.data()})
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(passesQueue([&] { return minimized(main.get()) && minimized(over); }));
    ASSERT_NO_FATAL_FAILURE(keyboardGoesTo(GetParam().holder));

    Activations activations;
    if (GetParam().end == End::OwnTimer) {
        over->close();
    } else {
        QCloseEvent request;
        QSpontaneKeyEvent::setSpontaneous(&request);
        QApplication::instance()->notify(over->windowHandle(), &request);
    }
    ASSERT_TRUE(passesQueue([&] { return !over && !minimized(main.get()) && main->isVisible(); }))
        << "the main window did not come back";
    ASSERT_NO_FATAL_FAILURE(settle());
    if (GetParam().holder == KeyboardHolder::AnotherProgram) {
        EXPECT_EQ(activations.count, 0) << "a window took the keyboard from the other program";
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
    } else {
        EXPECT_EQ(QApplication::activeWindow(), main.get());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowsBroughtBack,
    ::testing::Values(BackCase{"OwnTimer_AnotherProgram", End::OwnTimer, KeyboardHolder::AnotherProgram},
                      BackCase{"TaskBarClose_AnotherProgram", End::TaskBarClose,
                               KeyboardHolder::AnotherProgram},
                      BackCase{"OwnTimer_Nobody", End::OwnTimer, KeyboardHolder::Nobody}),
    [](const ::testing::TestParamInfo<BackCase>& param) { return std::string(param.param.name); });

// A modal box minimized took the main window with it. The window system brings the main window
// back while another program has the keyboard (a pager's restore): the box comes back with it, in
// front of it, and neither takes the keyboard.
TEST_F(KeyboardElsewhereTest, AModalWindowBroughtBackWithTheWindowItHoldsTakesNoKeyboard) {
    std::unique_ptr<QDialog> box = std::make_unique<QDialog>();
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == box.get(); }));
    box->showMinimized();
    ASSERT_TRUE(passesQueue([&] { return minimized(main.get()); })) << "the box did not take the main window";
    ASSERT_NO_FATAL_FAILURE(keyboardGoesTo(KeyboardHolder::AnotherProgram));

    Activations activations;
    main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    ASSERT_TRUE(passesQueue([&] { return !minimized(box.get()) && !minimized(main.get()); }))
        << "the box did not come back with the main window";
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(activations.count, 0);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

// ---- windows that open ----

// Whether the window system is told, as each show of a window reaches it, to map it without the
// keyboard.
class ShownWithoutKeyboard final : public QObject {
public:
    explicit ShownWithoutKeyboard(QWindow* window) : mWindow(window) { window->installEventFilter(this); }
    QList<bool> shows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window's own show event comes just before the window system maps it.
        if (watched == mWindow && event->type() == QEvent::Show)
            shows << mWindow->property("_q_showWithoutActivating").toBool();
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow* mWindow;
};

// A window the program opens by itself while another program has the keyboard is mapped without
// it, in front of the program's windows, its first field ready for the operator's click. Its next
// opening, with the keyboard in the program, takes it as usual.
TEST_F(KeyboardElsewhereTest, AWindowOpeningTakesNoKeyboardFromAnotherProgram) {
    ASSERT_NO_FATAL_FAILURE(keyboardGoesTo(KeyboardHolder::AnotherProgram));
    QWidget window(nullptr, Qt::Tool);
    auto* field = new QLineEdit(&window);
    window.winId();
    ShownWithoutKeyboard shown(window.windowHandle());
    window.show();
    EXPECT_EQ(PlatformWindow::windowInFront(), &window);
    EXPECT_EQ(window.focusWidget(), field);

    ASSERT_NO_FATAL_FAILURE(settle());
    window.hide();
    // The operator comes back to the station.
    PlatformWindow::setKeyboardHolderForTesting(KeyboardHolder::ThisProgram);
    main->activateWindow();
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == main.get(); }));
    window.show();
    EXPECT_EQ(shown.shows, (QList<bool>{true, false}));
    EXPECT_TRUE(passesQueue([&] { return QApplication::activeWindow() == &window; }));
}

// ---- the main window brought forward by the program ----

struct ForwardCase {
    const char* name;
    KeyboardHolder holder;
    Qt::WindowState state;
};
void PrintTo(const ForwardCase& c, std::ostream* out) {
    *out << c.name;
}

class BroughtForwardByItself : public KeyboardElsewhereTest,
                               public ::testing::WithParamInterface<ForwardCase> {};

// The window comes back from the minimized state in the state asked for, and takes the keyboard
// unless another program has it.
TEST_P(BroughtForwardByItself, TakesTheKeyboardUnlessAnotherProgramHasIt) {
    main->showMinimized();
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_NO_FATAL_FAILURE(keyboardGoesTo(GetParam().holder));
    Activations activations;
    PlatformWindow::showInFrontByItself(main.get(), GetParam().state);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(main->isMaximized(), GetParam().state == Qt::WindowMaximized);
    if (GetParam().holder == KeyboardHolder::AnotherProgram) {
        EXPECT_EQ(activations.count, 0);
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
    } else {
        EXPECT_EQ(QApplication::activeWindow(), main.get());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, BroughtForwardByItself,
    ::testing::Values(ForwardCase{"AnotherProgram_Normal", KeyboardHolder::AnotherProgram, Qt::WindowNoState},
                      ForwardCase{"AnotherProgram_Maximized", KeyboardHolder::AnotherProgram,
                                  Qt::WindowMaximized},
                      ForwardCase{"Nobody_Maximized", KeyboardHolder::Nobody, Qt::WindowMaximized}),
    [](const ::testing::TestParamInfo<ForwardCase>& param) { return std::string(param.param.name); });

// ---- the main window brought forward while a window of the station has the keyboard ----

// The window of the station the operator works in as the mode changes.
enum class WorkingIn { FloatingOverMain, BesideMain, BoxOverMain };

struct WorkingCase {
    const char* name;
    WorkingIn where;
    Qt::WindowState state;
};
void PrintTo(const WorkingCase& c, std::ostream* out) {
    *out << c.name;
}

class BroughtForwardBehindTheWindowInUse : public KeyboardElsewhereTest,
                                           public ::testing::WithParamInterface<WorkingCase> {};

// Preferences floating over the main window, a window of its own beside it, a box over it: the
// operator types there as the mode changes. The main window takes its state, and the keyboard
// stays where it is, whatever the window system makes of a raise: no window is activated.
TEST_P(BroughtForwardBehindTheWindowInUse, LeavesTheKeyboardWhereTheOperatorWorks) {
    std::unique_ptr<QWidget> inUse;
    switch (GetParam().where) {
    case WorkingIn::FloatingOverMain:
        inUse = std::make_unique<QWidget>(nullptr, Qt::Tool);
        inUse->winId();
        inUse->windowHandle()->setTransientParent(main->windowHandle());
        break;
    case WorkingIn::BesideMain:
        inUse = std::make_unique<QWidget>();
        break;
    case WorkingIn::BoxOverMain:
        inUse = std::make_unique<QDialog>(main.get());
        inUse->setWindowModality(Qt::ApplicationModal);
        break;
    }
    auto* field = new QLineEdit(inUse.get());
    inUse->show();
    ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == inUse.get(); }));
    PlatformWindow::setKeyboardHolderForTesting(KeyboardHolder::ThisProgram);

    Activations activations;
    PlatformWindow::showInFrontByItself(main.get(), GetParam().state);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(main->isMaximized(), GetParam().state == Qt::WindowMaximized);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(activations.count, 0) << "the keyboard left the window the operator works in";
    EXPECT_EQ(QApplication::activeWindow(), inUse.get());
    EXPECT_EQ(QApplication::focusWidget(), field);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BroughtForwardBehindTheWindowInUse,
    ::testing::Values(WorkingCase{"FloatingOverMain", WorkingIn::FloatingOverMain, Qt::WindowNoState},
                      WorkingCase{"FloatingOverMain_Maximized", WorkingIn::FloatingOverMain,
                                  Qt::WindowMaximized},
                      WorkingCase{"BesideMain", WorkingIn::BesideMain, Qt::WindowNoState},
                      WorkingCase{"BoxOverMain", WorkingIn::BoxOverMain, Qt::WindowNoState}),
    [](const ::testing::TestParamInfo<WorkingCase>& param) { return std::string(param.param.name); });

// ---- the station's windows brought back while nobody has the keyboard ----

// What stands over the main window as the mode changes.
enum class Over { FloatingWindow, ToolWindow, ModalChainOfTwo };

struct NobodyCase {
    const char* name;
    Over over;
    bool minimized;
};
void PrintTo(const NobodyCase& c, std::ostream* out) {
    *out << c.name;
}

class BroughtForwardWithNobodyAtTheKeyboard : public KeyboardElsewhereTest,
                                              public ::testing::WithParamInterface<NobodyCase> {
protected:
    void TearDown() override {
        // The latest first: a box is deleted before the window it stands over.
        while (!over.isEmpty())
            delete over.takeLast().data();
        KeyboardElsewhereTest::TearDown();
    }
    QList<QPointer<QWidget>> over;
};

// Preferences (or System Settings) floating over the main window, modal or not, or a chooser over
// Preferences: the operator minimized the station, or left it on the screen, and no program has the
// keyboard. The mode changes: the window in front takes the keyboard, and the main window behind it,
// whose keys are sensor messages, is never given it.
TEST_P(BroughtForwardWithNobodyAtTheKeyboard, TheWindowInFrontTakesIt) {
    switch (GetParam().over) {
    case Over::FloatingWindow:
        over.append(new QDialog(main.get()));
        break;
    case Over::ToolWindow:
        over.append(new QWidget(main.get(), Qt::Tool));
        break;
    case Over::ModalChainOfTwo:
        over.append(new QDialog(main.get()));
        over.last()->setWindowModality(Qt::WindowModal);
        over.append(new QDialog(over.last()));
        over.last()->setWindowModality(Qt::ApplicationModal);
        break;
    }
    for (const QPointer<QWidget>& window : std::as_const(over)) {
        new QLineEdit(window);
        window->show();
        ASSERT_TRUE(passesQueue([&] { return QApplication::activeWindow() == window.data(); }));
    }
    QWidget* front = over.last();
    if (GetParam().minimized) {
        // As a window manager minimizes a family: the main window first.
        main->setWindowState(main->windowState() | Qt::WindowMinimized);
        for (const QPointer<QWidget>& w : std::as_const(over))
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(passesQueue([&] { return minimized(main.get()) && minimized(front); }));
    }
    ASSERT_NO_FATAL_FAILURE(keyboardGoesTo(KeyboardHolder::Nobody));

    const ActivationCount mainActivated(main.get());
    PlatformWindow::showInFrontByItself(main.get(), Qt::WindowNoState);
    EXPECT_TRUE(passesQueue([&] {
        return !minimized(main.get()) && !minimized(front) && QApplication::activeWindow() == front;
    })) << "the window in front did not get the keyboard";
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(QApplication::activeWindow(), front);
    EXPECT_EQ(mainActivated.count(), 0) << "the main window behind it had the keyboard";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BroughtForwardWithNobodyAtTheKeyboard,
    ::testing::Values(NobodyCase{"FloatingWindow_Minimized", Over::FloatingWindow, true},
                      NobodyCase{"FloatingWindow_OnTheScreen", Over::FloatingWindow, false},
                      NobodyCase{"ToolWindow_Minimized", Over::ToolWindow, true},
                      NobodyCase{"ModalChainOfTwo_Minimized", Over::ModalChainOfTwo, true},
                      NobodyCase{"ModalChainOfTwo_OnTheScreen", Over::ModalChainOfTwo, false}),
    [](const ::testing::TestParamInfo<NobodyCase>& param) { return std::string(param.param.name); });

// The main window that has the keyboard keeps it as it comes forward.
TEST_F(KeyboardElsewhereTest, TheMainWindowInUseKeepsTheKeyboardAsItComesForward) {
    PlatformWindow::setKeyboardHolderForTesting(KeyboardHolder::ThisProgram);
    PlatformWindow::showInFrontByItself(main.get(), Qt::WindowMaximized);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(QApplication::activeWindow(), main.get());
}

} // namespace
} // namespace keyboard_elsewhere
