// While the operator works in another program, nothing the station does by itself takes the
// keyboard from it: windows it brings back (a notice ended by its own timer, a window closed
// from a task bar while minimized) come back on the screen without it. The other program keeps
// the window manager's active window and every key typed for it, and no key becomes a sensor
// message. The keyboard comes back to the station by the operator's click on its window.

#include "WindowManagerRequests.h"
#include "WindowsOnDisplayTest.h"

#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace {
using e2e::kPreferencesTitle;
using e2e::kWaitMs;
using e2e::Place;
using e2e::waitUntil;
using e2e::WindowManager;

// The notice's timer: long enough for it to be minimized and the other program to take the
// keyboard first, on a busy machine too.
constexpr int kNoticeSeconds = 15;

class KeyboardInAnotherProgramTest : public e2e::WindowsOnDisplayTest,
                                     public ::testing::WithParamInterface<WindowManager> {
protected:
    WindowManager windowManager() const override { return GetParam(); }

    void SetUp() override {
        e2e::WindowsOnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xev = tool("xev");
        if (xev.isEmpty())
            GTEST_SKIP() << "xev is needed (x11-utils; scripts/install-deps.sh installs it)";
        // Live data from a serial port that is not there: the station says so in its notice.
        ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(0));
        ASSERT_NO_FATAL_FAILURE(e2e::presetPreferences([] {
            Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
            Preferences::setStringValue(PreferenceKeys::SerialPortName, QStringLiteral("/dev/ttyNOPE0"));
        }));
    }

    void TearDown() override {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(kWaitMs);
        }
        e2e::WindowsOnDisplayTest::TearDown();
    }

    // The other program: a window that prints every key it receives. Its window's id, empty
    // when it did not show.
    QString startOtherProgram() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(
            xev, {QStringLiteral("-name"), kOtherName, QStringLiteral("-event"), QStringLiteral("keyboard")});
        if (!other.waitForStarted(kWaitMs))
            return {};
        QString id;
        waitUntil([&] {
            id = visibleWindow(QStringLiteral("^%1$").arg(kOtherName));
            return !id.isEmpty() || other.state() == QProcess::NotRunning;
        });
        return id;
    }
    // The keys the other program received, by their names, in order.
    QStringList keysReceived() {
        received += QString::fromLocal8Bit(other.readAll());
        QStringList names;
        static const QRegularExpression press(
            QStringLiteral("^KeyPress event[^\\n]*\\n[^\\n]*\\n[^\\n]*\\(keysym 0x[0-9a-f]+, (\\w+)\\)"),
            QRegularExpression::MultilineOption);
        for (auto it = press.globalMatch(received); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }
    // The operator works in the other program: it is activated as a task bar does it.
    void workInOtherProgram() {
        xdo({QStringLiteral("windowactivate"), otherWindow});
        ASSERT_TRUE(becomesActive(otherWindow)) << "the other program did not get the keyboard";
    }
    // Keys typed for the other program reach it, and none of them the station; it keeps the
    // keyboard all along.
    void expectKeysGoToOtherProgram(const QStringList& typed) {
        const QStringList before = keysReceived();
        const QStringList stored = sensorMessages();
        keys(typed);
        EXPECT_TRUE(waitUntil([&] { return keysReceived().size() >= before.size() + typed.size(); }))
            << "the other program received " << keysReceived().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(keysReceived().join(QLatin1Char(',')).toStdString(),
                  (before + typed).join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(sensorMessagesAfterAWhile().join(QLatin1Char(',')).toStdString(),
                  stored.join(QLatin1Char(',')).toStdString())
            << "keys typed for the other program reached the station";
        EXPECT_EQ(activeWindow().toStdString(), otherWindow.toStdString()) << "the station took the keyboard";
    }
    // Back on the screen where it was; the main window comes back by the program alone.
    void expectMainBack() {
        EXPECT_TRUE(waitUntil([&] {
            if (!shownWindows().contains(main))
                return false;
            const Place now = screenPlaceOf(main);
            return now.x == mainPlace.x && now.y == mainPlace.y;
        })) << "the main window is not back in its place: "
            << programOutput().toStdString();
    }
    // The operator's click on the main window, in its lower left corner, gives it the keyboard.
    void clickMainWindow() {
        const Place place = screenPlaceOf(main);
        xdo({QStringLiteral("mousemove"), QString::number(place.x + 20),
             QString::number(place.y + place.height - 20), QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(becomesActive(main)) << "a click on the main window did not give it the keyboard";
    }

    // The main window and the notice, shown at start; false when they did not come.
    bool startStation() {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("FULGARA_DIALOGS"));
        env.insert(QStringLiteral("FULGARA_NOTICE_SECONDS"), QString::number(kNoticeSeconds));
        startProgram(env);
        // The notice bears the program's name too: the main window is the tall one.
        waitUntil([&] {
            const QStringList named = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), e2e::kMainTitle})
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& id : named)
                (placeOf(id).height >= e2e::kDesignHeight ? main : notice) = id;
            return (!main.isEmpty() && !notice.isEmpty()) || program.state() == QProcess::NotRunning;
        });
        if (main.isEmpty() || notice.isEmpty())
            return false;
        mainPlace = screenPlaceOf(main);
        return true;
    }

    static inline const QString kOtherName = QStringLiteral("AnotherProgram");
    QString xev;
    QProcess other;
    QString received;
    QString otherWindow;
    QString main;
    QString notice;
    Place mainPlace;
};

TEST_P(KeyboardInAnotherProgramTest, StaysThereWhileTheStationsWindowsComeBackByThemselves) {
    otherWindow = startOtherProgram();
    ASSERT_FALSE(otherWindow.isEmpty()) << "the other program did not show";
    ASSERT_TRUE(startStation()) << "the main window and the notice did not show: "
                                << programOutput().toStdString();
    // Started by the operator, the station takes the keyboard from the program that had it.
    // The notice over the main window may have it by now.
    ASSERT_TRUE(waitUntil([&] {
        return QStringList{main, notice}.contains(activeWindow());
    })) << "the station did not get the keyboard at its start; "
        << activeWindow().toStdString() << " has it";
    {
        // IceWM minimizes neither a modal window nor the window it holds: there the notice ends
        // on the screen, over the main window, while the operator works in the other program.
        const bool minimized = windowManager() != WindowManager::Icewm;
        SCOPED_TRACE(minimized ? "the notice minimized, ended by its own timer"
                               : "the notice on the screen, ended by its own timer");
        if (minimized) {
            ASSERT_NO_FATAL_FAILURE(minimizeWithMain(notice, main));
        }
        ASSERT_NO_FATAL_FAILURE(workInOtherProgram());
        ASSERT_TRUE(minimized ? !shownWindows().contains(main) : shownWindows().contains(notice))
            << "the notice ended before the other program had the "
               "keyboard: the machine is slower than its timer allows";
        // The notice ends by its timer, and the main window is on the screen: back, where the
        // notice took it along.
        const auto noticeEnded = [&] {
            return !xdo({QStringLiteral("search"), QStringLiteral("--name"), e2e::kMainTitle})
                        .contains(notice);
        };
        EXPECT_TRUE(waitUntil([&] { return noticeEnded() && shownWindows().contains(main); },
                              kNoticeSeconds * 1000 + kWaitMs))
            << "the notice did not end, or the main window did not come back: "
            << programOutput().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectMainBack());
        ASSERT_NO_FATAL_FAILURE(expectKeysGoToOtherProgram({QStringLiteral("c"), QStringLiteral("a")}));
    }
    // The operator's own click gives the station the keyboard, and its keys are sensor messages.
    const QStringList stored = sensorMessages();
    ASSERT_NO_FATAL_FAILURE(clickMainWindow());
    keys({QStringLiteral("c")});
    EXPECT_TRUE(waitUntil([&] { return sensorMessages().size() > stored.size(); }));
    EXPECT_EQ(sensorMessagesAfterAWhile().join(QLatin1Char(',')).toStdString(),
              (stored + QStringList{QStringLiteral("UC")}).join(QLatin1Char(',')).toStdString());
    // A close from a task bar is no wish to work in the station: the windows it gives back come
    // back without the keyboard. KWin offers no Close for a window without a close box, as
    // Preferences is.
    if (windowManager() != WindowManager::KWin) {
        SCOPED_TRACE("Preferences minimized, closed from a task bar");
        keys({QStringLiteral("ctrl+h")});
        const QString prefs = activeNewWindow({main});
        ASSERT_FALSE(prefs.isEmpty()) << "Preferences did not open with the keyboard";
        ASSERT_NO_FATAL_FAILURE(minimizeWithMain(prefs, main));
        ASSERT_NO_FATAL_FAILURE(workInOtherProgram());
        ASSERT_TRUE(e2e::askWindowManagerToClose(display.name(), prefs.toULong()));
        EXPECT_TRUE(waitUntil([&] {
            return !xdo({QStringLiteral("search"), QStringLiteral("--name"), kPreferencesTitle})
                        .contains(prefs);
        })) << "Preferences did not close";
        ASSERT_NO_FATAL_FAILURE(expectMainBack());
        ASSERT_NO_FATAL_FAILURE(expectKeysGoToOtherProgram({QStringLiteral("c")}));
        // Back without the keyboard is no window kept from it: the operator's activation from a
        // task bar gives it the keyboard.
        xdo({QStringLiteral("windowactivate"), main});
        EXPECT_TRUE(becomesActive(main))
            << "a task bar's activation did not give the main window the keyboard; "
            << activeWindow().toStdString() << " has it";
    }
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeyboardInAnotherProgramTest,
                         ::testing::Values(WindowManager::Openbox, WindowManager::KWin, WindowManager::Xfwm4,
                                           WindowManager::Metacity, WindowManager::Icewm),
                         [](const ::testing::TestParamInfo<WindowManager>& param) {
                             return std::string(e2e::nameOf(param.param));
                         });
} // namespace
