// A change of mode that comes by itself, an Alarm running down on the station's shortest mode timer
// while the operator types into a window: the main window comes forward (maximized, as System
// Settings' auto size 0 asks), and the keyboard stays in the window the operator works in:
// Preferences or System Settings floating over the main window, a box over it, or another program.
// Keys typed there never become sensor messages. While another program has the keyboard, the main
// window asks for attention instead (its urgency hint, cleared as the operator activates it).
// Where the main window had the keyboard, it keeps it and its keys stay sensor messages, a notice
// in front or not. Where nobody holds the keyboard as the mode changes (the station minimized, or
// the X focus on no window), it goes to the window in front, never to the main window behind it.

#include "WindowManagerRequests.h"
#include "WindowsOnDisplayTest.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "support/TimeRoom.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Its own names: the sources of this test program are compiled in batches.
namespace mode_change_keyboard {
namespace {
using e2e::kWaitMs;
using e2e::waitUntil;
using e2e::WindowManager;

// An Alarm lasts the mode timer, two minutes, from its flash: then the station changes its mode
// by itself.
constexpr int kAlarmMs = 120000;

// Where the operator types as the mode changes.
enum class InUse { MainWindow, Notice, Preferences, SystemSettings, ClearLogFile, AnotherProgram };

const char* nameOf(InUse where) {
    switch (where) {
    case InUse::MainWindow:
        return "MainWindow";
    case InUse::Notice:
        return "Notice";
    case InUse::Preferences:
        return "Preferences";
    case InUse::SystemSettings:
        return "SystemSettings";
    case InUse::ClearLogFile:
        return "ClearLogFile";
    case InUse::AnotherProgram:
        return "AnotherProgram";
    }
    return "";
}

// How the keyboard is left before the mode changes: with the window in use, or with nobody.
enum class Left { InUse, StationMinimized, FocusOnNoWindow };

const char* nameOf(Left left) {
    switch (left) {
    case Left::InUse:
        return "";
    case Left::StationMinimized:
        return "_StationMinimized";
    case Left::FocusOnNoWindow:
        return "_FocusOnNoWindow";
    }
    return "";
}

struct ModeChangeCase {
    WindowManager manager;
    InUse where;
    Left left = Left::InUse;
};
std::string nameOf(const ModeChangeCase& c) {
    return std::string(e2e::nameOf(c.manager)) + "_" + nameOf(c.where) + nameOf(c.left);
}
void PrintTo(const ModeChangeCase& c, std::ostream* out) {
    *out << nameOf(c);
}

class ModeChangeKeyboardTest : public e2e::WindowsOnDisplayTest,
                               public ::testing::WithParamInterface<ModeChangeCase> {
protected:
    WindowManager windowManager() const override { return GetParam().manager; }

    void SetUp() override {
        e2e::WindowsOnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The shortest mode timer; the main window comes forward maximized at each change of mode.
        ASSERT_TRUE(gDataFile::dbOpen());
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("mode_change_timer"), QString(), 2);
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("auto_size"), QString(), 0);
        if (GetParam().where == InUse::Notice)
            e2e::presetMailWithNoServer();
        gDataFile::ResetForTesting();
    }

    void TearDown() override {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(kWaitMs);
        }
        e2e::WindowsOnDisplayTest::TearDown();
    }

    // The station's main window with the keyboard, its boxes shown and its notices kept on the
    // screen past the change of mode.
    QString startStation() {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("FULGARA_DIALOGS"));
        env.insert(QStringLiteral("FULGARA_NOTICE_SECONDS"), QString::number(3 * kAlarmMs / 1000));
        startProgram(env);
        const QString main = findWindow(e2e::kMainTitle);
        return !main.isEmpty() && becomesActive(main) ? main : QString();
    }

    // The window the operator works in, with the keyboard; empty when it did not come.
    QString openWindowInUse(const QString& main) {
        switch (GetParam().where) {
        case InUse::MainWindow:
            return main;
        case InUse::Notice:
            // It came at the Alarm's e-mail, and leaves the keyboard with the main window.
            return waitUntil([&] { return !(notice = otherVisibleWindow(main)).isEmpty(); }) ? main : QString();
        case InUse::Preferences:
            keys({QStringLiteral("ctrl+h")});
            return activeNewWindow({main});
        case InUse::SystemSettings:
            clickInMain(main, e2e::kSystemSettingsButton);
            return activeNewWindow({main});
        case InUse::ClearLogFile:
            keysTo(main, {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                          QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
                          QStringLiteral("Down"), QStringLiteral("Return")});
            return activeNewWindow({main});
        case InUse::AnotherProgram:
            return startOtherProgram();
        }
        return {};
    }

    // The other program: a window that prints every key it receives, activated as a task bar
    // does it. Its window's id, empty when it did not show.
    QString startOtherProgram() {
        const QString xev = tool("xev");
        if (xev.isEmpty())
            return {};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(xev, {QStringLiteral("-name"), QStringLiteral("AnotherProgram"), QStringLiteral("-event"),
                          QStringLiteral("keyboard")});
        if (!other.waitForStarted(kWaitMs))
            return {};
        QString id;
        waitUntil([&] {
            id = visibleWindow(QStringLiteral("^AnotherProgram$"));
            return !id.isEmpty() || other.state() == QProcess::NotRunning;
        });
        if (id.isEmpty())
            return {};
        xdo({QStringLiteral("windowactivate"), id});
        return becomesActive(id) ? id : QString();
    }

    // The operator leaves the keyboard to nobody, as the case says, before the mode changes.
    void leaveKeyboard(const QString& main, const QString& inUse) {
        switch (GetParam().left) {
        case Left::InUse:
            return;
        case Left::StationMinimized:
            ASSERT_NO_FATAL_FAILURE(minimizeWithMain(inUse, main));
            ASSERT_TRUE(waitUntil([&] { return activeWindow().isEmpty(); }))
                << activeWindow().toStdString() << " has the keyboard";
            return;
        case Left::FocusOnNoWindow:
            ASSERT_TRUE(askUntil([&] { e2e::focusNoWindow(display.name()); },
                                 [&] { return focusedWindow().isEmpty(); }))
                << focusedWindow().toStdString() << " has the keyboard";
            return;
        }
    }

    // The window's urgency hint, as the flags of its WM_HINTS (XUrgencyHint) hold it: the window
    // manager's own state for it is the window manager's business.
    bool urgent(const QString& window) {
        const QString flags = run(xprop, {QStringLiteral("-id"), window, QStringLiteral("-f"),
                                          QStringLiteral("WM_HINTS"), QStringLiteral("32c"),
                                          QStringLiteral(" $0"), QStringLiteral("WM_HINTS")});
        const QRegularExpression first(QStringLiteral("\\) (\\d+)"));
        constexpr int kUrgencyHint = 1 << 8;
        return (first.match(flags).captured(1).toInt() & kUrgencyHint) != 0;
    }

    QProcess other;
    QString notice;
};

TEST_P(ModeChangeKeyboardTest, LeavesTheKeyboardWhereTheOperatorTypes) {
    const InUse where = GetParam().where;
    if (where == InUse::AnotherProgram && tool("xev").isEmpty())
        GTEST_SKIP() << "xev is needed (x11-utils; scripts/install-deps.sh installs it)";
    const QString main = startStation();
    ASSERT_FALSE(main.isEmpty()) << "the station did not start with the keyboard: "
                                 << programOutput().toStdString();
    // A flash in the Alarm range: the Alarm runs down by itself later.
    keys({QStringLiteral("a")});
    ASSERT_TRUE(waitUntil([&] { return sensorMessages() == QStringList{QStringLiteral("UA")}; }))
        << programOutput().toStdString();
    QElapsedTimer sinceFlash;
    sinceFlash.start();
    // The station brought the main window forward maximized as the Alarm began: back to its own
    // size, as a pager asks.
    ASSERT_TRUE(waitUntil([&] { return isMaximized(main); }));
    ASSERT_TRUE(e2e::askWindowManagerToMaximize(display.name(), main.toULong(), false));
    ASSERT_TRUE(waitUntil([&] { return !isMaximized(main); }));
    if (GetParam().manager == WindowManager::Icewm) {
        // IceWM leaves a window that came up maximized at the screen's size as it takes the state
        // off: the operator drags it to its own size, the least it takes.
        const QRegularExpressionMatch least =
            QRegularExpression(QStringLiteral("minimum size: (\\d+) by (\\d+)"))
                .match(run(xprop, {QStringLiteral("-id"), main, QStringLiteral("WM_NORMAL_HINTS")}));
        ASSERT_TRUE(least.hasMatch()) << "the main window states no least size";
        xdo({QStringLiteral("windowsize"), main, least.captured(1), least.captured(2)});
        ASSERT_TRUE(waitUntil([&] { return placeOf(main).height == least.captured(2).toInt(); }));
    }
    ASSERT_TRUE(becomesActive(main));
    const QString inUse = openWindowInUse(main);
    ASSERT_FALSE(inUse.isEmpty()) << "the window to work in did not get the keyboard: "
                                  << programOutput().toStdString();
    ASSERT_NO_FATAL_FAILURE(leaveKeyboard(main, inUse));
    ASSERT_LT(sinceFlash.elapsed(), kAlarmMs / 2) << "the machine is slower than the Alarm allows";

    // The Alarm runs down, and the main window comes forward as the station asks.
    ASSERT_TRUE(waitUntil([&] { return isMaximized(main); }, kAlarmMs + TimeRoom::ms(kAlarmMs)))
        << "the main window did not come forward: " << programOutput().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return column(QStringLiteral("t_transition"), QStringLiteral("description"))
            .contains(QStringLiteral("Warning"));
    }));
    if (GetParam().left == Left::StationMinimized) {
        ASSERT_TRUE(waitUntil([&] { return shownWindows().contains(inUse); }))
            << "the window in use did not come back with the main window";
    }
    if (where == InUse::AnotherProgram) {
        EXPECT_TRUE(waitUntil([&] { return urgent(main); })) << "the main window did not set its urgency hint";
    }
    if (where == InUse::Notice) {
        ASSERT_TRUE(shownWindows().contains(notice)) << "the notice ended before the mode changed";
    }

    EXPECT_TRUE(becomesActive(inUse)) << "the keyboard went to " << activeWindow().toStdString()
                                      << " (the X focus to " << focusedWindow().toStdString()
                                      << "), not to the window in use " << inUse.toStdString();
    const QStringList before = sensorMessages();
    keys({QStringLiteral("c")});
    if (inUse == main) {
        EXPECT_TRUE(waitUntil([&] { return sensorMessages().size() > before.size(); }))
            << "the main window lost its keys";
        EXPECT_EQ(sensorMessagesAfterAWhile(), before + QStringList{QStringLiteral("UC")});
    } else {
        EXPECT_EQ(sensorMessagesAfterAWhile().join(QLatin1Char(',')).toStdString(),
                  before.join(QLatin1Char(',')).toStdString())
            << "a key typed into the window in use reached the station";
    }
    EXPECT_EQ(activeWindow().toStdString(), inUse.toStdString())
        << "the keyboard left the window the operator works in";
    if (where == InUse::AnotherProgram) {
        // The operator comes back to the station as a task bar does it: the hint is answered.
        xdo({QStringLiteral("windowactivate"), main});
        EXPECT_TRUE(becomesActive(main)) << activeWindow().toStdString() << " kept the keyboard";
        EXPECT_TRUE(waitUntil([&] { return !urgent(main); })) << "the urgency hint stayed after the activation";
    }
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// Every window under openbox; under each other window manager the windows whose stacking it
// decides: one floating over the main window, and another program. Under all five, the windows
// floating over the main window with the keyboard left to nobody: the station minimized, or the X
// focus on no window where the window manager leaves it there.
std::vector<ModeChangeCase> modeChangeCases() {
    std::vector<ModeChangeCase> cases;
    for (InUse where : {InUse::MainWindow, InUse::Notice, InUse::Preferences, InUse::SystemSettings,
                        InUse::ClearLogFile, InUse::AnotherProgram})
        cases.push_back({WindowManager::Openbox, where});
    for (WindowManager manager :
         {WindowManager::KWin, WindowManager::Xfwm4, WindowManager::Metacity, WindowManager::Icewm})
        for (InUse where : {InUse::Preferences, InUse::AnotherProgram})
            cases.push_back({manager, where});
    for (WindowManager manager : {WindowManager::Openbox, WindowManager::KWin, WindowManager::Xfwm4,
                                  WindowManager::Metacity, WindowManager::Icewm}) {
        cases.push_back({manager, InUse::Preferences, Left::StationMinimized});
        cases.push_back({manager, InUse::SystemSettings, Left::StationMinimized});
    }
    // openbox, KWin and metacity hand the keyboard back to the window that had it as soon as
    // another program sets the focus on no window; xfwm4 leaves it there (and _NET_ACTIVE_WINDOW
    // 0), IceWM leaves it there while it still shows the window active.
    for (WindowManager manager : {WindowManager::Xfwm4, WindowManager::Icewm})
        cases.push_back({manager, InUse::Preferences, Left::FocusOnNoWindow});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ModeChangeKeyboardTest, ::testing::ValuesIn(modeChangeCases()),
                         [](const ::testing::TestParamInfo<ModeChangeCase>& param) { return nameOf(param.param); });
} // namespace
} // namespace mode_change_keyboard
