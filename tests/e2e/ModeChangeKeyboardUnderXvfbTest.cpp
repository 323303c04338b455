// A change of mode that comes by itself, an Alarm running down on the station's shortest mode timer
// while the operator types into a window: the main window comes forward (maximized, as System
// Settings' auto size 0 asks), and the keyboard stays in the window the operator works in:
// Preferences or System Settings floating over the main window, a box over it, or another program.
// Keys typed there never become sensor messages. While another program has the keyboard, the main
// window asks for attention instead. Where the main window had the keyboard, it keeps it and its
// keys stay sensor messages.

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
enum class InUse { MainWindow, Preferences, SystemSettings, ClearLogFile, AnotherProgram };

const char* nameOf(InUse where) {
    switch (where) {
    case InUse::MainWindow:
        return "MainWindow";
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

struct ModeChangeCase {
    WindowManager manager;
    InUse where;
};
void PrintTo(const ModeChangeCase& c, std::ostream* out) {
    *out << e2e::nameOf(c.manager) << "_" << nameOf(c.where);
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
        gDataFile::ResetForTesting();
    }

    void TearDown() override {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(kWaitMs);
        }
        e2e::WindowsOnDisplayTest::TearDown();
    }

    // The station's main window with the keyboard.
    QString startStation() {
        const QString main = startWithShownBoxesAndFindMain();
        return !main.isEmpty() && becomesActive(main) ? main : QString();
    }

    // The window the operator works in, with the keyboard; empty when it did not come.
    QString openWindowInUse(const QString& main) {
        switch (GetParam().where) {
        case InUse::MainWindow:
            return main;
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

    // Whether the window asks for attention: its urgency hint, or the window manager's state for
    // it where it announces one.
    bool demandsAttention(const QString& window) {
        const QString hints = run(xprop, {QStringLiteral("-id"), window, QStringLiteral("WM_HINTS"),
                                          QStringLiteral("_NET_WM_STATE")});
        return hints.contains(QLatin1String("urgency hint bit is set")) ||
               hints.contains(QLatin1String("_NET_WM_STATE_DEMANDS_ATTENTION"));
    }

    QProcess other;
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
    ASSERT_TRUE(becomesActive(main));
    const QString inUse = openWindowInUse(main);
    ASSERT_FALSE(inUse.isEmpty()) << "the window to work in did not get the keyboard: "
                                  << programOutput().toStdString();
    ASSERT_LT(sinceFlash.elapsed(), kAlarmMs / 2) << "the machine is slower than the Alarm allows";

    // The Alarm runs down, and the main window comes forward as the station asks.
    ASSERT_TRUE(waitUntil([&] { return isMaximized(main); }, kAlarmMs + TimeRoom::ms(kAlarmMs)))
        << "the main window did not come forward: " << programOutput().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return column(QStringLiteral("t_transition"), QStringLiteral("description"))
            .contains(QStringLiteral("Warning"));
    }));
    if (where == InUse::AnotherProgram) {
        EXPECT_TRUE(waitUntil([&] { return demandsAttention(main); }))
            << "the main window did not ask for attention";
    }

    const QStringList before = sensorMessages();
    keys({QStringLiteral("c")});
    if (where == InUse::MainWindow) {
        EXPECT_TRUE(waitUntil([&] { return sensorMessages().size() > before.size(); }))
            << "the main window lost its keys";
        EXPECT_EQ(sensorMessagesAfterAWhile(), before + QStringList{QStringLiteral("UC")});
    } else {
        EXPECT_EQ(sensorMessagesAfterAWhile(), before)
            << "a key typed into the window in use reached the station";
    }
    EXPECT_EQ(activeWindow().toStdString(), inUse.toStdString())
        << "the keyboard left the window the operator works in";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// Every window under openbox; under each other window manager the windows whose stacking it
// decides: one floating over the main window, and another program.
std::vector<ModeChangeCase> modeChangeCases() {
    std::vector<ModeChangeCase> cases;
    for (InUse where : {InUse::MainWindow, InUse::Preferences, InUse::SystemSettings, InUse::ClearLogFile,
                        InUse::AnotherProgram})
        cases.push_back({WindowManager::Openbox, where});
    for (WindowManager manager :
         {WindowManager::KWin, WindowManager::Xfwm4, WindowManager::Metacity, WindowManager::Icewm})
        for (InUse where : {InUse::Preferences, InUse::AnotherProgram})
            cases.push_back({manager, where});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ModeChangeKeyboardTest, ::testing::ValuesIn(modeChangeCases()),
                         [](const ::testing::TestParamInfo<ModeChangeCase>& param) {
                             return std::string(e2e::nameOf(param.param.manager)) + "_" +
                                    nameOf(param.param.where);
                         });
} // namespace
} // namespace mode_change_keyboard
