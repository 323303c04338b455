#pragma once

// The base of the tests that run the built program on an Xvfb display of their own: the
// display, a private data home, the program's process and what it printed.

#include "VirtualDisplay.h"
#include "support/TempDataHome.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace e2e {

// The main window's title, as xdotool searches for it.
inline const QString kMainTitle = QStringLiteral("^Fulgara Simulator$");
// The main window's content below its menu bar; the monitor container sits two pixels
// above it.
inline constexpr int kDesignHeight = 590;
inline constexpr int kContainerAboveContent = 2;

// A window that xdotool found: its id and its size.
struct WindowPlace {
    QString id;
    int width = 0;
    int height = 0;
};

// A free port on the loopback interface, for the program's server to listen on.
inline quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

class ProgramOnDisplayTest : public ::testing::Test {
protected:
    // The window manager the test's display runs: cases whose outcome the window manager's own
    // rules decide run under each of those operators use. The others run under openbox, or
    // under the one FULGARA_TEST_WINDOW_MANAGER names (openbox, kwin, xfwm4, metacity, icewm)
    // when trying the whole suite under another by hand.
    virtual WindowManager windowManager() const { return defaultWindowManager(); }

    // Finds a tool on the PATH; empty when it is missing.
    static QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromUtf8(name)); }

    // Finds Xvfb and xdotool, the tools a case that types into the program needs; false (the
    // case skipped) when either is missing. The caller returns at once then.
    bool findDisplayTools() {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        if (!xvfb.isEmpty() && !xdotool.isEmpty())
            return true;
        [] {
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh installs them)";
        }();
        return false;
    }

    // Starts the display and makes the program's private run folder; the caller has found
    // Xvfb (skipping the test when it is missing).
    void startDisplay() {
        display.setWindowManager(windowManager());
        ASSERT_TRUE(display.start(xvfb)) << display.error().toStdString();
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("run")));
        QFile::setPermissions(runFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A station that asks nothing at start, not the first run, in the data mode given (1 demo
    // data: every simulator key is stored and changes the mode).
    void presetStationInDataMode(qint64 dataMode) {
        Preferences::Reset();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        Preferences::Save();
        ASSERT_EQ(Preferences::pLastError(), Preferences::kNoError);
        Preferences::Reset();
        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("data_mod"), QString(), dataMode);
        gDataFile::ResetForTesting();
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(kWaitMs);
        }
        gDataFile::ResetForTesting();
        Preferences::Reset();
    }

    QString runFolder() const { return home.path() + QStringLiteral("/run"); }
    QString dataFilePath() const {
        return QDir(home.dataFolder()).filePath(QString::fromUtf8(gDataFile::kDataFileName));
    }

    QProcessEnvironment environment() const {
        return programEnvironment(home.path(), runFolder(), display.name());
    }

    void startProgram(const QProcessEnvironment& env) {
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(FULGARA_EXECUTABLE));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start();
        ASSERT_TRUE(program.waitForStarted(kWaitMs));
    }

    // Runs a tool on the test's display; its standard output.
    QString run(const QString& toolPath, const QStringList& arguments) {
        return runOnDisplay(toolPath, arguments, display.name());
    }
    QString xdo(const QStringList& arguments) { return run(xdotool, arguments); }

    // The first visible window whose title matches; empty when none shows.
    QString visibleWindow(const QString& title) {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    title})
            .section(QLatin1Char('\n'), 0, 0);
    }
    // The same, waited for; empty when none came or the program ended.
    QString findWindow(const QString& title) {
        QString id;
        waitUntil([&] {
            programOutput();
            id = visibleWindow(title);
            return !id.isEmpty() || program.state() == QProcess::NotRunning;
        });
        return id;
    }
    bool windowGone(const QString& title) {
        return waitUntil([&] { return visibleWindow(title).isEmpty(); });
    }
    // Gives `window` the keyboard, as the test's keys need it there. A window manager may still
    // be settling the keyboard on a window it has just mapped, through a window of its own
    // (metacity), and take it from under the test's focus: the keys wait for the window manager
    // to show the window active with the keyboard.
    void giveKeyboardTo(const QString& window) {
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        EXPECT_TRUE(becomesActive(window)) << "the window manager did not give " << window.toStdString()
                                           << " the keyboard; " << activeWindow().toStdString() << " has it";
    }
    // Keys typed into `window`, which gets the keyboard first; each is handled before the
    // next, since some open or close a window.
    void keysTo(const QString& window, const QStringList& names) {
        giveKeyboardTo(window);
        for (const QString& name : names) {
            xdo({QStringLiteral("key"), name});
            pause(150);
        }
    }

    // The window the window manager gave the keyboard; empty when none has it.
    QString activeWindow() { return xdo({QStringLiteral("getactivewindow")}); }
    // The window the X server sends the keys to.
    QString focusedWindow() { return xdo({QStringLiteral("getwindowfocus")}); }
    // Shown active by the window manager, and sent the keys by the X server: a window manager
    // may announce the window it activates before the focus has landed there (metacity holds
    // it on a window of its own meanwhile), and a key typed in between reaches no window.
    bool becomesActive(const QString& window) {
        return waitUntil([&] { return activeWindow() == window && focusedWindow() == window; });
    }
    // Every window of the program that is shown, popups included (they carry its process id
    // too, though no window manager frames them).
    QStringList shownWindows() {
        programOutput();
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(program.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A window of the program shown that is none of `known`; empty when none came in time.
    QString newShownWindow(const QStringList& known) {
        QString found;
        waitUntil([&] {
            for (const QString& id : shownWindows())
                if (!known.contains(id))
                    found = id;
            return !found.isEmpty() || program.state() == QProcess::NotRunning;
        });
        return found;
    }

    QString programOutput() {
        output += program.readAll();
        return QString::fromUtf8(output);
    }

    QString xvfb;
    QString xdotool;
    TempDataHome home;
    VirtualDisplay display;
    QProcess program;
    QByteArray output;
};

} // namespace e2e
