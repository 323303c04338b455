// Under each window manager operators run, the keys go to the window the window manager shows
// focused. When the port chooser over Preferences ends (cancelled, its box answered, or closed
// by a close request), Preferences in front takes the keyboard, never the main window behind
// it, and the program agrees with the window manager on where it went: Preferences stays open
// until the operator closes it, a click on the main window gives the main window the keys, and
// once Preferences is closed the main window takes them again. A click on the main window while a
// box keeps it from input gives the box the keyboard, and so does one while the chooser over
// Preferences keeps it. The window the operator brings back from a task bar keeps the keyboard.

#include "WindowManagerRequests.h"
#include "WindowsOnDisplayTest.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {
using e2e::kPortChooserTitle;
using e2e::kPreferencesTitle;
using e2e::waitUntil;
using e2e::WindowManager;

// A place on the main window's content that no control takes: its "System Date" caption, above
// where Preferences stands.
const QPoint kSystemDateCaption(560, 45);
// Preferences' "Local Settings" caption.
const QPoint kLocalSettingsCaption(60, 45);

class KeysToTheFocusedWindow : public e2e::WindowsOnDisplayTest,
                               public ::testing::WithParamInterface<WindowManager> {
protected:
    WindowManager windowManager() const override { return GetParam(); }

    // A click as the operator makes it, with nothing asked of the window manager first.
    void clickAt(const QString& window, QPoint point) {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // The port chooser, opened from Preferences' data-mode popup by Down: a key that only
    // Preferences takes. Empty when it never came with the keyboard.
    QString openChooserFrom(const QString& prefs) {
        keys({QStringLiteral("Down")});
        const QString chooser = newShownWindow({main, prefs});
        if (chooser.isEmpty() || visibleWindow(kPortChooserTitle) != chooser)
            return {};
        return becomesActive(chooser) ? chooser : QString();
    }

    // The window manager shows `window` focused, keeps it so, and a simulator key typed there
    // reaches nothing: it went where the operator sees the keyboard, not to the station.
    void expectTheKeyboardWith(const QString& window, qsizetype rowsBefore) {
        ASSERT_TRUE(becomesActive(window))
            << "the keyboard went to " << activeWindow().toStdString() << ", not " << window.toStdString();
        keys({QStringLiteral("c")});
        EXPECT_EQ(sensorMessagesAfterAWhile().size(), rowsBefore)
            << "a key typed into it reached the station";
        EXPECT_EQ(activeWindow().toStdString(), window.toStdString()) << "it lost the keyboard";
    }

    // The program started, Preferences opened from the main window by its key, with the keyboard.
    void startWithPreferences(QString& prefs) {
        main = startWithShownBoxesAndFindMain();
        ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
        keysTo(main, {QStringLiteral("ctrl+h")});
        prefs = findWindow(kPreferencesTitle);
        ASSERT_FALSE(prefs.isEmpty()) << programOutput().toStdString();
        ASSERT_TRUE(becomesActive(prefs));
    }

    // The chooser, with the keyboard, cancelled by Escape: the box that says the station goes back
    // to demo data follows it, and Escape answers that. Preferences then has the keyboard.
    void cancelChooser(const QString& chooser, const QString& prefs) {
        keys({QStringLiteral("Escape")});
        const QString box = activeNewWindow({main, prefs, chooser});
        ASSERT_FALSE(box.isEmpty()) << "no box followed the chooser: " << programOutput().toStdString();
        keys({QStringLiteral("Escape")});
        ASSERT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            return !shown.contains(box) && !shown.contains(chooser);
        })) << "the chooser or its box stayed";
        ASSERT_NO_FATAL_FAILURE(expectTheKeyboardWith(prefs, 0)) << "after the chooser's box";
    }

    QString main;
};

TEST_P(KeysToTheFocusedWindow, WhenTheChooserOverPreferencesEndsAndAfterwards) {
    QString prefs;
    ASSERT_NO_FATAL_FAILURE(startWithPreferences(prefs));

    // Cancelled by Escape.
    QString chooser = openChooserFrom(prefs);
    ASSERT_FALSE(chooser.isEmpty()) << "the chooser did not open with the keyboard";
    ASSERT_NO_FATAL_FAILURE(cancelChooser(chooser, prefs));

    // Closed by the window's own close request, and by the window manager's as a task bar asks.
    for (const bool byTaskBar : {false, true}) {
        chooser = openChooserFrom(prefs);
        ASSERT_FALSE(chooser.isEmpty()) << "Preferences did not take Down";
        ASSERT_TRUE(byTaskBar ? e2e::askWindowManagerToClose(display.name(), chooser.toULong())
                              : e2e::askToClose(display.name(), chooser.toULong()));
        ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(chooser); })) << "the chooser stayed";
        ASSERT_NO_FATAL_FAILURE(expectTheKeyboardWith(prefs, 0))
            << "after a close request " << (byTaskBar ? "from a task bar" : "to the chooser");
    }

    // The operator's click on the main window gives it the keys; an Escape there leaves
    // Preferences open.
    clickAt(main, kSystemDateCaption);
    ASSERT_TRUE(becomesActive(main)) << activeWindow().toStdString() << " has the keyboard";
    keys({QStringLiteral("c")});
    EXPECT_EQ(sensorMessagesAfterAWhile().size(), 1) << "the main window did not take its key";
    // The station counts any key typed into the main window against its one key a second.
    keys({QStringLiteral("Escape")});
    e2e::pause(e2e::kBetweenKeysMs);
    EXPECT_TRUE(shownWindows().contains(prefs)) << "an Escape typed into the main window closed Preferences";

    // Preferences closed by the operator: the main window has the keys again.
    clickAt(prefs, kLocalSettingsCaption);
    ASSERT_TRUE(becomesActive(prefs));
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(windowGone(kPreferencesTitle)) << "Preferences did not take its Escape";
    ASSERT_TRUE(becomesActive(main)) << activeWindow().toStdString() << " has the keyboard";
    keys({QStringLiteral("c")});
    EXPECT_EQ(sensorMessagesAfterAWhile().size(), 2) << "the main window did not take its key";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(sensorMessages().size(), 2);
}

// Clear Log File's question over the main window: the operator's click on the main window, which
// the window manager answers by focusing it, hands the keyboard to the box. Escape answers the box,
// safely, and the main window takes its keys again.
TEST_P(KeysToTheFocusedWindow, AClickOnTheMainWindowUnderABoxGivesTheBoxTheKeyboard) {
    main = startWithShownBoxesAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(main));
    keysTo(main, {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                  QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
                  QStringLiteral("Down"), QStringLiteral("Return")});
    const QString box = activeNewWindow({main});
    ASSERT_FALSE(box.isEmpty()) << "Clear Log File's question did not open with the keyboard: "
                                << programOutput().toStdString();

    clickAt(main, kSystemDateCaption);
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardWith(box, 0)) << "after a click on the main window";
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(box); }))
        << "the box did not take its Escape";
    ASSERT_TRUE(becomesActive(main)) << activeWindow().toStdString() << " has the keyboard";
    keys({QStringLiteral("c")});
    EXPECT_TRUE(waitUntil([&] { return sensorMessages().size() == 1; }))
        << "the main window did not take its key";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// The port chooser over Preferences, two steps of modality above the main window: the operator's
// click on the main window hands the keyboard to the chooser at the top of the chain, which takes
// Escape.
TEST_P(KeysToTheFocusedWindow, AClickOnTheMainWindowUnderTheChooserOverPreferencesGivesTheChooserTheKeyboard) {
    QString prefs;
    ASSERT_NO_FATAL_FAILURE(startWithPreferences(prefs));
    const QString chooser = openChooserFrom(prefs);
    ASSERT_FALSE(chooser.isEmpty()) << "the chooser did not open with the keyboard";

    clickAt(main, kSystemDateCaption);
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardWith(chooser, 0)) << "after a click on the main window";
    ASSERT_NO_FATAL_FAILURE(cancelChooser(chooser, prefs));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// The station minimized whole, Preferences with it, and brought back by the operator from a task
// bar, choosing Preferences or the main window in turn: the window chosen keeps the keyboard,
// however the program hears of the windows coming back and of where the window manager puts the
// focus. Taking the windows' return for a put-back of the window manager's own, with the keys left
// on no window, would hand them to the window in front of the operator's choice.
TEST_P(KeysToTheFocusedWindow, TheWindowATaskBarBringsBackKeepsTheKeyboard) {
    QString prefs;
    ASSERT_NO_FATAL_FAILURE(startWithPreferences(prefs));
    qsizetype rows = 0;
    QElapsedTimer sinceStationKey;
    // Each way more than once: the order in which the news comes differs from one time to the next.
    for (int round = 0; round < 6; ++round) {
        const bool mainChosen = round % 2 == 1;
        const QString chosen = mainChosen ? main : prefs;
        SCOPED_TRACE(mainChosen ? "the main window chosen" : "Preferences chosen");
        ASSERT_NO_FATAL_FAILURE(minimizeWithMain(prefs, main));
        xdo({QStringLiteral("windowactivate"), chosen});
        ASSERT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            return shown.contains(main) && shown.contains(prefs);
        })) << "the station did not come back whole: "
            << shownWindows().join(QLatin1Char(',')).toStdString() << " are shown, of " << main.toStdString()
            << " and " << prefs.toStdString() << "; round " << round;
        ASSERT_TRUE(becomesActive(chosen)) << activeWindow().toStdString() << " has the keyboard";
        if (mainChosen) {
            // The station takes one key a second.
            if (sinceStationKey.isValid() && sinceStationKey.elapsed() < e2e::kBetweenKeysMs)
                e2e::pause(int(e2e::kBetweenKeysMs - sinceStationKey.elapsed()));
            keys({QStringLiteral("c")});
            sinceStationKey.start();
            ++rows;
            ASSERT_TRUE(waitUntil([&] { return sensorMessages().size() == rows; }))
                << "the main window did not take its key";
            EXPECT_EQ(activeWindow().toStdString(), main.toStdString())
                << "the main window lost the keyboard";
        } else {
            ASSERT_NO_FATAL_FAILURE(expectTheKeyboardWith(prefs, rows));
        }
    }
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeysToTheFocusedWindow,
                         ::testing::Values(WindowManager::Openbox, WindowManager::KWin, WindowManager::Xfwm4,
                                           WindowManager::Metacity, WindowManager::Icewm),
                         [](const ::testing::TestParamInfo<WindowManager>& param) {
                             return std::string(e2e::nameOf(param.param));
                         });
} // namespace
