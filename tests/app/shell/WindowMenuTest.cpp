/*
 * Exercises the Window menu and the stored geometry of windows built on WindowMenuWindow. Menu
 * tests emit aboutToShow by hand in place of a user opening the menu, which brings its entries up
 * to date, and then compare the entry texts with the expected titles. The entry list, the menu bar
 * and the preferences are shared by the whole process. The fixture therefore clears leftovers
 * around each test, and tests that use the entry count compare it with a value taken at their
 * start.
 */
#include "MenuDoubles.h"

#include "core/CapturedMessages.h"
#include "app/shell/MenuBar1.h"
#include "app/shell/WindowMenuItem.h"
#include "app/shell/WindowMenuManager.h"
#include "app/shell/WindowMenuWindow.h"
#include "prefs/Preferences.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Finds the menu by object name below this window's own menu bar; null when the bar holds no such
// menu.
QMenu* windowMenu(WindowMenuWindow& w) {
    return w.menuBar()->findChild<QMenu*>(QStringLiteral("WindowMenu"));
}

// The window entries below the Window menu's separator.
QStringList entryTitles(QMenu* menu) {
    QStringList titles;
    bool below = false;
    for (QAction* a : menu->actions()) {
        if (below)
            titles << a->text();
        // Raised after the text check, so the separator itself is not listed. A menu without this
        // separator gives an empty list.
        if (a->objectName() == u"UntitledSeparator")
            below = true;
    }
    return titles;
}

// Asks for the open windows directly, not through a menu, so a closing shows here at once while
// entryTitles waits for the next aboutToShow.
QStringList openTitles() {
    QStringList titles;
    for (WindowMenuWindow* w : WindowMenuWindow::openWindows())
        titles << w->windowTitle();
    return titles;
}

class WindowMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests store geometry under the same FakeMainWindow key; resetting before and
        // after each test keeps one test's value out of another.
        Preferences::Reset();
        // Entries of windows that earlier tests destroyed leave at the first enabling pass.
        MenuBar1::instance().EnableMenuItems(nullptr);
    }
    void TearDown() override { Preferences::Reset(); }
};

TEST_F(WindowMenuTest, ListsOpenWindowsInOpeningOrderAndDropsAClosedOneAtTheNextOpening) {
    auto a = std::make_unique<FakeBarWindow>(QStringLiteral("Alpha"));
    auto b = std::make_unique<FakeBarWindow>(QStringLiteral("Bravo"));
    auto c = std::make_unique<FakeBarWindow>(QStringLiteral("Charlie"));
    for (auto* w : {a.get(), b.get(), c.get()})
        w->show();
    QMenu* menu = windowMenu(*c);

    emit menu->aboutToShow();
    EXPECT_EQ(entryTitles(menu), QStringList({"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(openTitles(), QStringList({"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(menu->actions().first(), MenuBar1::instance().WindowMinimize()) << "fixed items stay first";

    b->close();
    EXPECT_EQ(openTitles(), QStringList({"Alpha", "Charlie"})) << "a closed window is no longer open";
    EXPECT_EQ(entryTitles(menu), QStringList({"Alpha", "Bravo", "Charlie"})) << "until the menu opens again";
    emit menu->aboutToShow();
    EXPECT_EQ(entryTitles(menu), QStringList({"Alpha", "Charlie"}));

    c->setWindowTitle(QStringLiteral("Charlie 2"));
    // Destroyed without a close() first: its entry must go as well, and the pass below must not
    // read a title from the dead window.
    a.reset();
    QMenu* otherMenu = windowMenu(*c);
    emit otherMenu->aboutToShow();
    EXPECT_EQ(entryTitles(otherMenu), QStringList({"Charlie 2"})) << "titles are read at each opening";
}

// The entry comes when the window opens, not when the object is made: the order of the
// entries is the order of opening, and a window never shown has none.
TEST_F(WindowMenuTest, AnEntryComesWhenTheWindowOpensNotWhenItIsMade) {
    // Openings in earlier tests have already raised this count, so just the difference from here
    // on means anything.
    const qint64 countBefore = WindowMenuManager::mCount();
    FakeBarWindow a(QStringLiteral("Alpha"));
    FakeBarWindow b(QStringLiteral("Bravo"));
    FakeBarWindow never(QStringLiteral("Never shown"));
    QMenu* menu = windowMenu(a);
    emit menu->aboutToShow();
    EXPECT_EQ(entryTitles(menu), QStringList()) << "made, not yet open";
    EXPECT_EQ(WindowMenuManager::mCount(), countBefore);

    b.setWindowTitle(QStringLiteral("Bravo at opening"));
    // Shown before a although made after it, so the expected order can tell opening from
    // construction.
    b.show();
    EXPECT_EQ(WindowMenuManager::mCount(), countBefore + 1);
    a.show();
    emit menu->aboutToShow();
    EXPECT_EQ(entryTitles(menu), QStringList({"Bravo at opening", "Alpha"})) << "in the order of opening";

    // Hidden without closing, and shown again: the same entry, in the same place.
    b.hide();
    emit menu->aboutToShow();
    EXPECT_EQ(entryTitles(menu), QStringList({"Bravo at opening", "Alpha"}));
    b.show();
    emit menu->aboutToShow();
    EXPECT_EQ(entryTitles(menu), QStringList({"Bravo at opening", "Alpha"}));
    // Still two, one opening each for b and a. Hiding b and showing it again added nothing, unlike
    // a close followed by a show.
    EXPECT_EQ(WindowMenuManager::mCount(), countBefore + 2);

    a.close();
    EXPECT_EQ(entryTitles(menu), QStringList({"Bravo at opening", "Alpha"})) << "until the next enabling";
    emit menu->aboutToShow();
    EXPECT_EQ(entryTitles(menu), QStringList({"Bravo at opening"}));
}

// A subclass's own opening code runs with the window's entry already in place.
TEST_F(WindowMenuTest, TheSubclassOpensAfterItsEntryIsThere) {
    class Opening final : public WindowMenuWindow {
    public:
        QStringList entriesAtOpening;

    protected:
        // Reads the entries before calling the base showEvent. If the entry were added only in
        // that base handler, the list gathered here would miss this window.
        void showEvent(QShowEvent* event) override {
            for (WindowMenuItem* entry : WindowMenuManager::Entries())
                entriesAtOpening << entry->text();
            WindowMenuWindow::showEvent(event);
        }
    } window;
    window.setWindowTitle(QStringLiteral("Opening"));
    window.show();
    EXPECT_TRUE(window.entriesAtOpening.contains(QStringLiteral("Opening")))
        << window.entriesAtOpening.join(", ").toStdString();
}

TEST_F(WindowMenuTest, AnAmpersandInATitleIsShownNotTakenAsMnemonic) {
    FakeBarWindow window(QStringLiteral("Wind & Rain"));
    window.show();
    emit windowMenu(window)->aboutToShow();
    // Qt takes a single ampersand in an action's text as the mnemonic marker and a doubled one as
    // a literal ampersand, so the entry's text differs from the window title.
    EXPECT_EQ(entryTitles(windowMenu(window)), QStringList({"Wind && Rain"}));
}

TEST_F(WindowMenuTest, EveryCarryingWindowShowsTheSameEntries) {
    FakeBarWindow a(QStringLiteral("Alpha"));
    FakeBarWindow b(QStringLiteral("Bravo"));
    a.show();
    b.show();
    emit windowMenu(a)->aboutToShow();
    emit windowMenu(b)->aboutToShow();
    EXPECT_EQ(entryTitles(windowMenu(a)), entryTitles(windowMenu(b)));
    EXPECT_EQ(entryTitles(windowMenu(a)), QStringList({"Alpha", "Bravo"}));
}

TEST_F(WindowMenuTest, AWindowShownAgainAfterClosingMovesToTheEnd) {
    const qint64 countBefore = WindowMenuManager::mCount();
    FakeBarWindow a(QStringLiteral("Alpha"));
    FakeBarWindow b(QStringLiteral("Bravo"));
    a.show();
    b.show();
    EXPECT_EQ(WindowMenuManager::mCount(), countBefore + 2);
    a.close();
    // Lets the menu drop the closed window's entry before the window is shown again.
    emit windowMenu(a)->aboutToShow();
    EXPECT_EQ(WindowMenuManager::mCount(), countBefore + 2) << "closing never lowers the count";
    a.show();
    // The count is of openings, not of listed entries: two shows give +2, the close leaves it
    // there, and the third show gives +3 while the menu lists two windows.
    EXPECT_EQ(WindowMenuManager::mCount(), countBefore + 3) << "an opening again is a new entry";
    EXPECT_EQ(openTitles(), QStringList({"Bravo", "Alpha"}));
    emit windowMenu(a)->aboutToShow();
    EXPECT_EQ(entryTitles(windowMenu(a)), QStringList({"Bravo", "Alpha"}));
}

TEST_F(WindowMenuTest, AWindowThatRefusesToCloseKeepsItsEntry) {
    class Stubborn final : public WindowMenuWindow {
    protected:
        // Qt keeps a window visible when its close event is ignored, so close() alone must not
        // take it off the open list; the event has to be accepted.
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    } stubborn;
    stubborn.setWindowTitle(QStringLiteral("Stubborn"));
    stubborn.show();
    stubborn.close();
    EXPECT_EQ(openTitles(), QStringList({"Stubborn"}));
}

TEST_F(WindowMenuTest, ChoosingAnEntryBringsItsWindowToTheFront) {
    FakeBarWindow a(QStringLiteral("Alpha"));
    FakeBarWindow b(QStringLiteral("Bravo"));
    a.show();
    b.show();
    a.showMinimized();
    emit windowMenu(b)->aboutToShow();
    // Three actions, the separator among them, come before the window entries, so the window
    // opened first sits at index 3. The text check below stops the test before it can trigger
    // another item if that layout changes.
    QAction* alpha = windowMenu(b)->actions().at(3);
    ASSERT_EQ(alpha->text(), QStringLiteral("Alpha"));
    EXPECT_TRUE(alpha->isEnabled());
    EXPECT_FALSE(alpha->isChecked());
    alpha->trigger();
    // Restoring and activating can finish through queued events, so these are handled before the
    // window's state and the active window are read.
    QApplication::processEvents();
    EXPECT_FALSE(a.isMinimized());
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &a);
}

TEST_F(WindowMenuTest, MinimizeAndZoomActOnTheActiveWindowAndReportNotHandled) {
    FakeBarWindow window;
    window.show();
    MenuBar1& bar = MenuBar1::instance();
    // False is the "not handled" answer, not a failure: the window is maximized all the same.
    // FileClose, in the next test, answers true.
    EXPECT_FALSE(bar.Invoke(QStringLiteral("WindowZoom"), &window));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_FALSE(bar.Invoke(QStringLiteral("WindowZoom"), &window));
    EXPECT_TRUE(window.isMaximized()) << "zoom never restores";
    EXPECT_FALSE(bar.Invoke(QStringLiteral("WindowMinimize"), &window));
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(WindowMenuTest, CloseHandlerClosesTheWindow) {
    FakeBarWindow window(QStringLiteral("Alpha"));
    window.show();
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("FileClose"), &window));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(WindowMenuWindow::openWindows().isEmpty());
}

TEST_F(WindowMenuTest, SNameIsTheClassNameAndCannotBeWritten) {
    FakeMainWindow window;
    EXPECT_EQ(window.sName(), QStringLiteral("FakeMainWindow"));
    {
        // The inner block ends the capture before the name is read again, so the earlier message
        // handler is back by then.
        CapturedMessages debugLog;
        window.setSName(QStringLiteral("winOther"));
        EXPECT_TRUE(debugLog.contains(QStringLiteral("Illegal operation")));
    }
    EXPECT_EQ(window.sName(), QStringLiteral("FakeMainWindow"));
}

TEST_F(WindowMenuTest, GeometryIsStoredUnderTheClassNameExceptWhileMinimized) {
    FakeMainWindow window;
    window.setGeometry(40, 50, 300, 200);
    window.show();
    window.SaveWindowPrefs();
    // The stored order is x;y;height;width, with height before width: setGeometry(40, 50, 300,
    // 200) is saved as 40;50;200;300.
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("FakeMainWindow"), QString()),
              QStringLiteral("40;50;200;300"));

    window.showMinimized();
    // A save in this state must leave the earlier text alone, or the next load would lose the
    // window's normal place.
    window.SaveWindowPrefs();
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("FakeMainWindow"), QString()),
              QStringLiteral("40;50;200;300"));
}

TEST_F(WindowMenuTest, LoadedGeometryKeepsTheWindowBelowTheFirstScreensTop) {
    // The available area leaves out system panels, so its top can be above 0; the expected
    // rectangles are worked out from it instead of being fixed.
    const int screenTop = QGuiApplication::screens().first()->availableGeometry().top();
    struct Case {
        const char* stored;
        QRect expected;
    };
    // In the first row y = -5 lies above the screen and is raised to its top. The third row shows
    // that fractions are cut, not rounded, and that text after a number is ignored: 12.9 gives 12,
    // 40.5px gives 40 and 199.99 gives a height of 199.
    const Case cases[] = {
        {"10;-5;200;300", QRect(10, screenTop, 300, 200)},
        {"10;40;200;300", QRect(10, std::max(40, screenTop), 300, 200)},
        {"12.9;40.5px;199.99;301", QRect(12, std::max(40, screenTop), 301, 199)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeMainWindow window;
        Preferences::setStringValue(QStringLiteral("FakeMainWindow"), QString::fromLatin1(c.stored));
        window.LoadWindowPrefs();
        EXPECT_EQ(window.geometry(), c.expected);
    }
}

TEST_F(WindowMenuTest, WithoutStoredGeometryLoadingKeepsTheWindowWhereItIs) {
    FakeMainWindow window;
    window.setGeometry(30, 60, 320, 240);
    // Relies on the reset in SetUp: with no value under the class name, loading has nothing to
    // apply.
    window.LoadWindowPrefs();
    EXPECT_EQ(window.geometry(), QRect(30, 60, 320, 240));
}
} // namespace
