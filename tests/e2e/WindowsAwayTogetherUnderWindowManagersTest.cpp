// Windows that went away together come back together, whatever the window manager and however it
// reports. KWin minimizes a box with its owner and reports both in one batch, in either order;
// xfwm4 will not minimize a modal window. A box minimized and then closed by a close request
// gives the main window back in its state, and the station takes its keys again; a modal window
// that xfwm4 keeps on the screen never leaves the main window minimized.

#include "WindowManagerRequests.h"
#include "WindowsOnDisplayTest.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

// Its own names: the sources of this test program are compiled in batches.
namespace away_together {
namespace {
using e2e::kPortChooserTitle;
using e2e::kPreferencesTitle;
using e2e::waitUntil;
using e2e::WindowManager;

// How a person closes a minimized window: the close request a window manager sends for its close
// box, or a task bar's Close through the window manager.
enum class CloseBy { DeleteWindow, TaskBarClose };

class WindowsAwayTogetherTest : public e2e::WindowsOnDisplayTest {
protected:
    // The program with its boxes shown as a person sees them; the main window with the keyboard.
    QString startWithBoxes() {
        const QString main = startWithShownBoxesAndFindMain();
        return !main.isEmpty() && becomesActive(main) ? main : QString();
    }

    // The main window maximized or back in its own size, as a pager asks.
    bool maximize(const QString& main, bool maximized) {
        return e2e::askWindowManagerToMaximize(display.name(), main.toULong(), maximized) &&
               waitUntil([&] { return isMaximized(main) == maximized; });
    }

    // Utility > Clear Log File, from the keyboard; the box, with the keyboard.
    QString openClearLogFile(const QString& main) {
        keysTo(main, {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                      QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
                      QStringLiteral("Down"), QStringLiteral("Return")});
        return activeNewWindow({main});
    }

    // The request a task bar sends to minimize a window.
    void minimize(const QString& window) { xdo({QStringLiteral("windowminimize"), window}); }

    bool allGone(const QStringList& windows) {
        return waitUntil([&] {
            const QStringList shown = shownWindows();
            for (const QString& id : windows)
                if (shown.contains(id))
                    return false;
            return true;
        });
    }

    void close(const QString& window, CloseBy how) {
        if (how == CloseBy::DeleteWindow)
            ASSERT_TRUE(e2e::askToClose(display.name(), window.toULong()));
        else
            ASSERT_TRUE(e2e::askWindowManagerToClose(display.name(), window.toULong()));
    }

    // The main window is on the screen in the state it had, with the keyboard, and "c" typed to it
    // is one more sensor message.
    void expectMainBackWithItsKeys(const QString& main, bool maximized) {
        ASSERT_TRUE(waitUntil([&] { return shownWindows().contains(main); }))
            << "the main window stayed minimized: " << programOutput().toStdString();
        EXPECT_EQ(isMaximized(main), maximized) << "not back as it was";
        ASSERT_TRUE(becomesActive(main))
            << "the main window did not get the keyboard back; " << activeWindow().toStdString() << " has it";
        const QStringList before = sensorMessages();
        keys({QStringLiteral("c")});
        EXPECT_TRUE(waitUntil([&] { return sensorMessages().size() > before.size(); }));
        EXPECT_EQ(sensorMessagesAfterAWhile(), before + QStringList{QStringLiteral("UC")});
    }
};

class KWinWindowsAwayTogether : public WindowsAwayTogetherTest {
protected:
    WindowManager windowManager() const override { return WindowManager::KWin; }
};

class Xfwm4WindowsAwayTogether : public WindowsAwayTogetherTest {
protected:
    WindowManager windowManager() const override { return WindowManager::Xfwm4; }
};

// KWin minimizes the box with the main window it stands over. Closed while minimized, by the close
// request of its close box or by a task bar's Close, the box gives the main window back, maximized
// or not, and the station hears its keys.
TEST_F(KWinWindowsAwayTogether, ABoxMinimizedAndClosedGivesTheMainWindowBack) {
    const QString main = startWithBoxes();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    struct Round {
        bool maximized;
        CloseBy how;
    };
    for (const Round round : {Round{false, CloseBy::DeleteWindow}, Round{true, CloseBy::TaskBarClose},
                              Round{false, CloseBy::TaskBarClose}, Round{true, CloseBy::DeleteWindow}}) {
        SCOPED_TRACE(std::string(round.maximized ? "maximized, " : "normal, ") +
                     (round.how == CloseBy::DeleteWindow ? "close request" : "task bar's Close"));
        ASSERT_TRUE(maximize(main, round.maximized));
        const QString box = openClearLogFile(main);
        ASSERT_FALSE(box.isEmpty()) << "the box did not open with the keyboard: "
                                    << programOutput().toStdString();
        minimize(box);
        ASSERT_TRUE(allGone({box, main})) << "the box and the main window did not go away together";
        ASSERT_NO_FATAL_FAILURE(close(box, round.how));
        ASSERT_NO_FATAL_FAILURE(expectMainBackWithItsKeys(main, round.maximized));
        EXPECT_FALSE(shownWindows().contains(box)) << "the box did not end";
    }
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// The port chooser over Preferences, minimized: KWin takes Preferences and the main window with it,
// in an order of its own. Closed while minimized, it gives both back; Preferences has the keyboard,
// and once it is closed the main window has it.
TEST_F(KWinWindowsAwayTogether, ThePortChooserMinimizedAndClosedGivesPreferencesAndTheMainWindowBack) {
    const QString main = startWithBoxes();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    for (const CloseBy how : {CloseBy::DeleteWindow, CloseBy::TaskBarClose, CloseBy::DeleteWindow,
                              CloseBy::TaskBarClose, CloseBy::DeleteWindow, CloseBy::TaskBarClose}) {
        SCOPED_TRACE(how == CloseBy::DeleteWindow ? "close request" : "task bar's Close");
        keysTo(main, {QStringLiteral("ctrl+h")});
        const QString prefs = findWindow(kPreferencesTitle);
        ASSERT_FALSE(prefs.isEmpty()) << programOutput().toStdString();
        ASSERT_TRUE(becomesActive(prefs));
        // The data-mode popup has the keyboard: Simulation asks for the port.
        keys({QStringLiteral("Down")});
        const QString chooser = findWindow(kPortChooserTitle);
        ASSERT_FALSE(chooser.isEmpty()) << programOutput().toStdString();
        ASSERT_TRUE(becomesActive(chooser));
        minimize(chooser);
        ASSERT_TRUE(allGone({chooser, prefs, main}))
            << "a window the chooser holds stayed on the screen: " << programOutput().toStdString();
        ASSERT_NO_FATAL_FAILURE(close(chooser, how));
        ASSERT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            return !shown.contains(chooser) && shown.contains(prefs) && shown.contains(main);
        })) << "Preferences and the main window did not come back: "
            << programOutput().toStdString();
        ASSERT_TRUE(becomesActive(prefs))
            << "Preferences did not get the keyboard back; " << activeWindow().toStdString() << " has it";
        keys({QStringLiteral("Escape")});
        ASSERT_TRUE(windowGone(kPreferencesTitle));
        ASSERT_NO_FATAL_FAILURE(expectMainBackWithItsKeys(main, false));
    }
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// xfwm4 will not leave a modal window minimized: a task bar's requests to minimize Email
// Notifications leave it on the screen, or minimize it and put it back within milliseconds. The
// program follows the window system's reports: what went with the window comes back with it, so
// the main window is never left off the screen, and once Email Notifications is closed the main
// window has the keyboard.
TEST_F(Xfwm4WindowsAwayTogether, AModalWindowTheWindowManagerKeepsOnTheScreenLeavesTheMainWindowThere) {
    const QString main = startWithBoxes();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    clickInMain(main, e2e::kNotificationsButton);
    const QString notifications = findWindow(QStringLiteral("^Email Notifications$"));
    ASSERT_FALSE(notifications.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(notifications));
    for (int round = 0; round < 16; ++round) {
        minimize(notifications);
        // Were it minimized, xfwm4 would put it back within a few milliseconds: it has the
        // keyboard again, and the main window is on the screen behind it.
        e2e::pause(500);
        ASSERT_TRUE(waitUntil([&] { return shownWindows().contains(notifications); }));
        ASSERT_TRUE(becomesActive(notifications))
            << "round " << round << ": " << activeWindow().toStdString() << " is active, the X focus on "
            << focusedWindow().toStdString() << (iconic(main) ? "; the main window minimized" : "");
        ASSERT_TRUE(waitUntil([&] { return shownWindows().contains(main); }))
            << "the main window was left off the screen in round " << round;
    }
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(windowGone(QStringLiteral("^Email Notifications$")));
    ASSERT_NO_FATAL_FAILURE(expectMainBackWithItsKeys(main, false));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}
} // namespace
} // namespace away_together
