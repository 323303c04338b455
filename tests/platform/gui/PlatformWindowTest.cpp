#include "platform/gui/PlatformWindow.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>
#include <ostream>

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
// A stored place brought onto the screens: `areas` are their available areas.
struct Fit {
    const char* name;
    QList<QRect> areas;
    PlatformWindow::WindowPlace wanted;
    QSize fallback;
    QRect expected;
};

const QRect kDesk(0, 0, 1920, 1040);
const QRect kRight(1920, -200, 1280, 1024);

TEST(PlatformWindow, FitOnScreensKeepsEveryPlaceOnAScreenAndNoLargerThanIt) {
    const Fit cases[] = {
        {"inside", {kDesk}, {10, 20, 300, 200}, {800, 600}, {10, 20, 300, 200}},
        {"the place that overflowed", {kDesk}, {INT_MAX, 0, INT_MAX, INT_MAX}, {800, 600}, kDesk},
        {"largest ints", {kDesk}, {INT_MAX, INT_MAX, 1, 1}, {800, 600}, {1919, 1039, 1, 1}},
        {"smallest ints", {kDesk}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {800, 600}, {0, 0, 800, 600}},
        {"far left and above", {kDesk}, {INT_MIN, INT_MIN, 300, 200}, {800, 600}, {0, 0, 300, 200}},
        {"partly off the left", {kDesk}, {-50, 100, 300, 200}, {800, 600}, {0, 100, 300, 200}},
        {"partly off the corner", {kDesk}, {1800, 900, 300, 200}, {800, 600}, {1620, 840, 300, 200}},
        {"wider than the screen", {kDesk}, {0, 0, 5000, 300}, {800, 600}, {0, 0, 1920, 300}},
        {"zero size", {kDesk}, {100, 100, 0, 0}, {800, 600}, {100, 100, 800, 600}},
        {"negative size", {kDesk}, {100, 100, -5, -7}, {800, 600}, {100, 100, 800, 600}},
        {"zero size, no fallback", {kDesk}, {100, 100, 0, 0}, {0, 0}, kDesk},
        {"on the second screen", {kDesk, kRight}, {2000, 0, 400, 300}, {800, 600}, {2000, 0, 400, 300}},
        {"off the second screen",
         {kDesk, kRight},
         {3000, -500, 800, 600},
         {800, 600},
         {2400, -200, 800, 600}},
        {"mostly on the second", {kDesk, kRight}, {1800, 0, 400, 300}, {800, 600}, {1920, 0, 400, 300}},
        {"on none: the first", {kDesk, kRight}, {5000, 5000, 100, 100}, {800, 600}, {1820, 940, 100, 100}},
        {"across both, mostly the first", {kDesk, kRight}, {0, 0, 2500, 2000}, {800, 600}, kDesk},
        {"no screen", {}, {10, 10, 300, 200}, {800, 600}, {10, 10, 300, 200}},
        {"no screen, far off", {}, {INT_MAX, INT_MIN, INT_MAX, INT_MAX}, {800, 600}, {0, 0, 800, 600}},
    };
    for (const Fit& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlatformWindow::fitOnScreens(c.wanted, c.areas, c.fallback), c.expected);
    }
}

TEST(PlatformWindow, PlaceOnScreenGivesAFarOffWindowARealScreenPlace) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const PlatformWindow::WindowPlace places[] = {{INT_MAX, 0, INT_MAX, INT_MAX},
                                                  {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
                                                  {INT_MAX, INT_MAX, 0, 0},
                                                  {-40, -30, 20, 10}};
    for (const PlatformWindow::WindowPlace& place : places) {
        SCOPED_TRACE(testing::Message()
                     << place.left << ';' << place.top << ';' << place.height << ';' << place.width);
        QWidget window;
        window.resize(320, 240);
        PlatformWindow::placeOnScreen(&window, place);
        EXPECT_TRUE(screen.contains(window.geometry()))
            << window.geometry().x() << ',' << window.geometry().y() << ' ' << window.width() << 'x'
            << window.height();
        EXPECT_GE(window.width(), 1);
        EXPECT_GE(window.height(), 1);

        // Shown, the window has its frame; placed again, frame and all stay on the screen.
        window.show();
        PlatformWindow::placeOnScreen(&window, place);
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << window.frameGeometry().x() << ',' << window.frameGeometry().y() << ' '
            << window.frameGeometry().width() << 'x' << window.frameGeometry().height();
    }
    PlatformWindow::placeOnScreen(nullptr, {});
}

TEST(PlatformWindow, PlaceOfReadsTheGeometryUpToTheLargestRightEdge) {
    QWidget window;
    window.setGeometry(10, 20, 300, 200);
    PlatformWindow::WindowPlace place = PlatformWindow::placeOf(window);
    EXPECT_EQ(place.left, 10);
    EXPECT_EQ(place.top, 20);
    EXPECT_EQ(place.width, 300);
    EXPECT_EQ(place.height, 200);

    // Given by its corners: the form by size would itself overflow computing that edge.
    window.setGeometry(QRect(QPoint(INT_MAX - 299, INT_MIN), QPoint(INT_MAX, INT_MIN + 199)));
    place = PlatformWindow::placeOf(window);
    EXPECT_EQ(place.left, INT_MAX - 299);
    EXPECT_EQ(place.top, INT_MIN);
    EXPECT_EQ(place.width, 300);
    EXPECT_EQ(place.height, 200);
}
} // namespace

namespace {
// Frames do not exist offscreen: a window's centre is that of its geometry.
struct Centring {
    const char* name;
    QRect host;
    QSize window;
};

class PlatformWindowCentreOver : public ::testing::TestWithParam<Centring> {};

TEST_P(PlatformWindowCentreOver, PutsTheWindowOverTheHostsCentreAndOnItsScreen) {
    QWidget host;
    host.setGeometry(GetParam().host);
    auto* control = new QWidget(&host);
    host.show();
    QWidget window;
    window.resize(GetParam().window);

    PlatformWindow::centreOver(&window, control);
    window.show();
    QCoreApplication::processEvents();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
    QRect centred(QPoint(0, 0), frame.size());
    centred.moveCenter(host.frameGeometry().center());
    if (area.contains(centred)) {
        EXPECT_EQ(frame.topLeft(), centred.topLeft());
    } else {
        // Pushed inward only as far as the screen's edge needs.
        EXPECT_TRUE(frame.left() == area.left() || frame.top() == area.top())
            << frame.x() << "," << frame.y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlatformWindowCentreOver,
    ::testing::Values(Centring{"OverTheMiddle", QRect(100, 80, 500, 300), QSize(200, 120)},
                      Centring{"LargerThanTheHost", QRect(150, 150, 200, 100), QSize(380, 200)},
                      Centring{"HostAtTheEdge", QRect(0, 0, 120, 80), QSize(300, 200)}),
    [](const ::testing::TestParamInfo<Centring>& param) { return std::string(param.param.name); });

TEST(PlatformWindow, CentreOverIgnoresAMissingWindowOrHost) {
    QWidget window;
    window.move(10, 20);
    PlatformWindow::centreOver(&window, nullptr);
    EXPECT_EQ(window.pos(), QPoint(10, 20));
    PlatformWindow::centreOver(nullptr, &window);
}

// Once installed, an opening window is the active one with its first focus stop focused,
// whatever was active before; a popup opens without taking the keyboard from it.
TEST(PlatformWindow, WindowsOpenActiveWithTheirFirstFocusStopFocused) {
    PlatformWindow::activateWindowsAsTheyOpen();
    PlatformWindow::activateWindowsAsTheyOpen();
    QWidget before;
    before.show();
    before.activateWindow();
    QCoreApplication::processEvents();

    QWidget window;
    auto* disabled = new QLineEdit(&window);
    disabled->setEnabled(false);
    auto* label = new QWidget(&window);
    label->setFocusPolicy(Qt::NoFocus);
    auto* first = new QLineEdit(&window);
    first->move(0, 40);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_EQ(window.focusWidget(), first);
    EXPECT_EQ(QApplication::focusWidget(), first);

    QWidget popup(nullptr, Qt::Popup);
    popup.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), first);
    popup.close();
}
// ---- the window in front ----

// The windows of a station: the main window, a dialog that stands over it as its transient,
// and a window of its own. Each opens active, as in the program.
class WindowInFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformWindow::activateWindowsAsTheyOpen();
        PlatformWindow::handOnKeyboardAsWindowsClose();
        main = std::make_unique<QWidget>();
        main->show();
        ASSERT_TRUE(becomesActive(main.get()));
        // A tool window with a parent stands over it, as the settings dialogs do.
        dialog = new QWidget(main.get(), Qt::Tool);
        dialog->show();
        ASSERT_TRUE(becomesActive(dialog));
        other = std::make_unique<QWidget>(nullptr, Qt::Tool);
        other->show();
        ASSERT_TRUE(becomesActive(other.get()));
    }
    // The hand-over is queued as a window goes; this waits for the queue to pass it.
    static bool becomesActive(const QWidget* window) {
        bool passed = false;
        QTimer::singleShot(0, [&passed] { passed = true; });
        return QTest::qWaitFor([&] { return passed && QApplication::activeWindow() == window; },
                               TimeRoom::ms(5000));
    }
    static void activate(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(becomesActive(window));
    }
    // A hand-over is queued, and the activation it asks for arrives later still: ahead of that
    // of `last`, activated once the queue has passed, which this waits for.
    static void letHandOversArrive(QWidget& last) {
        bool passed = false;
        QTimer::singleShot(0, [&passed] { passed = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return passed; }, TimeRoom::ms(5000)));
        last.show();
        activate(&last);
    }

    std::unique_ptr<QWidget> main;
    QWidget* dialog = nullptr;
    std::unique_ptr<QWidget> other;
};

// Counts the activations of the windows other than those expected.
class ActivationsElsewhere final : public QObject {
public:
    ActivationsElsewhere(std::initializer_list<const QObject*> expected) : mExpected(expected) {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && !mExpected.contains(watched))
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QList<const QObject*> mExpected;
};

TEST_F(WindowInFrontTest, IsTheLatestActivatedOrTheLatestOfTheWindowsStandingOverIt) {
    EXPECT_EQ(PlatformWindow::windowInFront(), other.get());
    EXPECT_EQ(PlatformWindow::windowInFront(other.get()), dialog);
    // Activated last, the main window still has the dialog in front of it.
    activate(main.get());
    EXPECT_EQ(PlatformWindow::windowInFront(), dialog);
    EXPECT_EQ(PlatformWindow::windowInFront(dialog), main.get());

    // A window made the transient of another, without being its child, stands over it too.
    QWidget over(nullptr, Qt::Tool);
    over.winId();
    over.windowHandle()->setTransientParent(other->windowHandle());
    over.show();
    activate(other.get());
    EXPECT_EQ(PlatformWindow::windowInFront(), &over);
}

// Hidden, minimized and closed windows are not in front, nor those that never take the
// keyboard (a popup, a notice shown without activating).
TEST_F(WindowInFrontTest, IsAWindowShownThatTakesTheKeyboard) {
    QWidget notice(nullptr, Qt::Tool);
    notice.setAttribute(Qt::WA_ShowWithoutActivating);
    notice.show();
    QWidget popup(nullptr, Qt::Popup);
    popup.show();
    EXPECT_EQ(PlatformWindow::windowInFront(), other.get());
    popup.close();

    other->showMinimized();
    EXPECT_EQ(PlatformWindow::windowInFront(), dialog);
    dialog->close();
    EXPECT_EQ(PlatformWindow::windowInFront(), main.get());
    main->hide();
    EXPECT_EQ(PlatformWindow::windowInFront(), nullptr);
}

// A window that closes with the keyboard gives it to the window in front, whichever it
// activated last: here the main window, behind its dialog.
TEST_F(WindowInFrontTest, AWindowClosingWithTheKeyboardGivesItToTheWindowInFront) {
    activate(main.get());
    activate(other.get());
    other->close();
    EXPECT_TRUE(becomesActive(dialog));

    // Without the keyboard, a closing window leaves it where it is.
    auto third = std::make_unique<QWidget>();
    third->show();
    ASSERT_TRUE(becomesActive(third.get()));
    activate(main.get());
    QWidget last(nullptr, Qt::Tool);
    ActivationsElsewhere elsewhere{main.get(), &last};
    third->close();
    letHandOversArrive(last);
    EXPECT_EQ(elsewhere.count, 0);
}

// The ways a window leaves the screen that the window system starts rather than the program.
enum class SystemLeave { CloseRequest, Minimize };

void PrintTo(SystemLeave how, std::ostream* out) {
    *out << (how == SystemLeave::CloseRequest ? "close request" : "minimize");
}

// As the window system delivers them: a close request reaches the window's handle and comes
// to the window as a spontaneous close; a minimized window gets a spontaneous hide.
void leaveBySystem(QWidget& window, SystemLeave how) {
    if (how == SystemLeave::CloseRequest) {
        QCloseEvent request;
        QSpontaneKeyEvent::setSpontaneous(&request);
        QApplication::instance()->notify(window.windowHandle(), &request);
    } else {
        window.showMinimized();
    }
}

class WindowLeavingBySystemTest : public WindowInFrontTest,
                                  public ::testing::WithParamInterface<SystemLeave> {};

// The window manager closes or minimizes the window with the keyboard: the keyboard goes to the
// window in front, here the dialog over the main window activated last, never to the main
// window behind it.
TEST_P(WindowLeavingBySystemTest, GivesTheKeyboardToTheWindowInFront) {
    activate(main.get());
    auto leaving = std::make_unique<QWidget>();
    leaving->show();
    ASSERT_TRUE(becomesActive(leaving.get()));
    leaveBySystem(*leaving, GetParam());
    ASSERT_FALSE(leaving->isVisible() && !leaving->isMinimized());
    EXPECT_TRUE(becomesActive(dialog));
}

// A close that the window refuses hands nothing on, asked by the program or by the window
// manager.
TEST_F(WindowInFrontTest, ARefusedCloseKeepsTheKeyboard) {
    for (const bool byWindowManager : {false, true}) {
        SCOPED_TRACE(byWindowManager ? "close request" : "close()");
        class Refusing final : public QWidget {
        protected:
            void closeEvent(QCloseEvent* event) override { event->ignore(); }
        } refusing;
        refusing.show();
        ASSERT_TRUE(becomesActive(&refusing));
        QWidget last(nullptr, Qt::Tool);
        ActivationsElsewhere elsewhere{&refusing, &last};
        if (byWindowManager)
            leaveBySystem(refusing, SystemLeave::CloseRequest);
        else
            refusing.close();
        EXPECT_TRUE(refusing.isVisible());
        letHandOversArrive(last);
        EXPECT_EQ(elsewhere.count, 0);
    }
}

// Once the keyboard has gone to another program, a window of this one that leaves takes it
// back for none of its windows.
TEST_P(WindowLeavingBySystemTest, TakesNothingBackWhenTheKeyboardIsInAnotherProgram) {
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QWidget last(nullptr, Qt::Tool);
    ActivationsElsewhere elsewhere{&last};
    leaveBySystem(*other, GetParam());
    letHandOversArrive(last);
    EXPECT_EQ(elsewhere.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowLeavingBySystemTest,
                         ::testing::Values(SystemLeave::CloseRequest, SystemLeave::Minimize),
                         [](const ::testing::TestParamInfo<SystemLeave>& param) {
                             return param.param == SystemLeave::CloseRequest ? std::string("CloseRequest")
                                                                             : std::string("Minimize");
                         });

// The windows that stand over a leaving window leave with it (a window manager minimizes a
// dialog with its owner): none of them is in front of it.
TEST_F(WindowInFrontTest, IsNoWindowStandingOverTheLeavingOne) {
    activate(main.get());
    EXPECT_EQ(PlatformWindow::windowInFront(main.get()), other.get());
    QWidget over(nullptr, Qt::Tool);
    over.winId();
    over.windowHandle()->setTransientParent(dialog->windowHandle());
    over.show();
    ASSERT_TRUE(becomesActive(&over));
    EXPECT_EQ(PlatformWindow::windowInFront(main.get()), other.get());
    EXPECT_EQ(PlatformWindow::windowInFront(dialog), main.get());
}

// A window standing over the main window is minimized: a window manager may minimize the main
// window and the windows over it with it, and tell the program of each only later. The keyboard
// goes to a window outside that family, never back to one of it.
TEST_F(WindowInFrontTest, AMinimizedWindowBringsBackNoneOfItsFamily) {
    activate(main.get());
    QWidget floating(nullptr, Qt::Tool);
    floating.winId();
    floating.windowHandle()->setTransientParent(main->windowHandle());
    floating.show();
    ASSERT_TRUE(becomesActive(&floating));
    ActivationsElsewhere elsewhere{other.get()};
    floating.showMinimized();
    EXPECT_TRUE(becomesActive(other.get()));
    EXPECT_EQ(elsewhere.count, 0) << "the main window or its dialog was brought back";
}

// A floating window taken off the screen while the window it floats over stays on it was hidden
// by the window manager, which offers no minimize of a floating window alone (KWin hides a
// program's floating windows while the keyboard is in another of its windows): it is still in
// front, and a window closing with the keyboard gives it to that window, shown again.
TEST_F(WindowInFrontTest, IsAFloatingWindowHiddenWhileTheWindowItFloatsOverIsShown) {
    activate(main.get());
    activate(dialog);
    activate(other.get());
    dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(dialog->isMinimized());
    EXPECT_EQ(PlatformWindow::windowInFront(other.get()), dialog);

    other->close();
    EXPECT_TRUE(becomesActive(dialog));
    EXPECT_FALSE(dialog->isMinimized());

    // With the window it floats over minimized too, it went with that window.
    auto third = std::make_unique<QWidget>();
    third->show();
    ASSERT_TRUE(becomesActive(third.get()));
    main->showMinimized();
    dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
    EXPECT_EQ(PlatformWindow::windowInFront(third.get()), nullptr);
}

// A window shown over an owner still being built waits for it, then stands over it.
TEST(PlatformWindow, ShowAboveWaitsForTheOwnerAndMakesTheWindowItsTransient) {
    QWidget owner;
    QPointer<QWidget> notice = new QWidget(nullptr, Qt::Tool);
    PlatformWindow::showAbove(notice, &owner);
    QCoreApplication::processEvents();
    EXPECT_FALSE(notice->isVisible());

    owner.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, TimeRoom::ms(5000)));
    EXPECT_EQ(notice->windowHandle()->transientParent(), owner.windowHandle());

    // An owner on the screen already: at once.
    QWidget second(nullptr, Qt::Tool);
    PlatformWindow::showAbove(&second, &owner);
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(second.windowHandle()->transientParent(), owner.windowHandle());
    delete notice.data();

    // Without an owner: shown as it is.
    QWidget alone;
    PlatformWindow::showAbove(&alone, nullptr);
    EXPECT_TRUE(alone.isVisible());
}
} // namespace
