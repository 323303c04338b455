#pragma once

// What the tests of programs on a virtual X display share: waiting while the event loop
// runs, an Xvfb server of the test's own with a window manager on it, the environment a
// program meets there and a runner for the tools that drive it.

#include "support/TimeRoom.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

#include <unistd.h>

namespace e2e {

// How long the program may take to show what a step waits for: only a hang reaches it.
inline const int kWaitMs = TimeRoom::ms(20000);
// The station takes one key a second.
inline constexpr int kBetweenKeysMs = 1300;

// Runs the event loop until `done` answers true; false when `ms` passed first.
inline bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

inline void pause(int ms) {
    waitUntil([] { return false; }, ms);
}

inline QString runOnDisplay(const QString& tool, const QStringList& arguments, const QString& display);

// The window managers operators run, each with its own rules for focus, stacking and which
// windows it minimizes together.
enum class WindowManager { Openbox, KWin, Xfwm4, Metacity, Icewm };

inline const char* nameOf(WindowManager manager) {
    switch (manager) {
    case WindowManager::Openbox:
        return "openbox";
    case WindowManager::KWin:
        return "KWin";
    case WindowManager::Xfwm4:
        return "xfwm4";
    case WindowManager::Metacity:
        return "metacity";
    case WindowManager::Icewm:
        return "IceWM";
    }
    return "";
}

// The window manager FULGARA_TEST_WINDOW_MANAGER names (openbox, kwin, xfwm4, metacity, icewm),
// openbox when it names none of them.
inline WindowManager defaultWindowManager() {
    const QByteArray name = qgetenv("FULGARA_TEST_WINDOW_MANAGER").toLower();
    if (name == "kwin")
        return WindowManager::KWin;
    if (name == "xfwm4")
        return WindowManager::Xfwm4;
    if (name == "metacity")
        return WindowManager::Metacity;
    if (name == "icewm")
        return WindowManager::Icewm;
    return WindowManager::Openbox;
}

// An Xvfb server of the test's own, with a real window manager on it (openbox unless set): the
// program meets the same focus rules as on a desktop, where a window that is merely shown is not
// necessarily given the keyboard. It chooses a free display number itself.
class VirtualDisplay {
public:
    ~VirtualDisplay() {
        // The window manager first: it would otherwise report the lost display.
        stop(mManager);
        stop(mServer);
    }

    // The screen's size in pixels, set before start (1280 × 1024 unless set).
    void setScreenSize(const QString& size) { mScreenSize = size; }
    // The window manager, set before start.
    void setWindowManager(WindowManager manager) { mManagerKind = manager; }
    WindowManager windowManager() const { return mManagerKind; }

    // False when either could not be started; error() says which.
    bool start(const QString& xvfb) {
        if (!startServer(xvfb))
            return false;
        return startManager();
    }

    QString name() const { return mName; }
    QString error() const { return mError; }

private:
    // The whole process group: a window manager started through a session bus has the bus and
    // the services it activated beside it.
    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        const pid_t group = static_cast<pid_t>(process.processId());
        // A process that leads no group of its own (the X server) is ended alone.
        if (::kill(-group, SIGTERM) != 0)
            process.terminate();
        if (!process.waitForFinished(5000)) {
            if (::kill(-group, SIGKILL) != 0)
                process.kill();
            process.waitForFinished(5000);
        }
    }

    bool fail(const QString& reason) {
        mError = reason;
        return false;
    }

    bool startServer(const QString& xvfb) {
        mServer.setProgram(xvfb);
        // -displayfd 1: the number of the display it took comes on standard output. A key's
        // release that a loaded machine holds back past the repeat delay would type it again:
        // the delay is set far beyond any wait of a test.
        mServer.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), mScreenSize + QStringLiteral("x24"),
                              QStringLiteral("-ardelay"), QStringLiteral("60000"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        mServer.start();
        if (!mServer.waitForStarted(kWaitMs))
            return fail(QStringLiteral("Xvfb did not start"));
        QByteArray out;
        const bool ready = waitUntil([&] {
            out += mServer.readAllStandardOutput();
            return out.contains('\n') || mServer.state() == QProcess::NotRunning;
        });
        if (!ready || !out.contains('\n'))
            return fail(QStringLiteral("Xvfb gave no display number"));
        mName = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        return true;
    }

    bool startManager() {
        if (!mManagerHome.isValid())
            return fail(QStringLiteral("no folder for the window manager's settings"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), mName);
        // Its stock settings, whatever the machine's user has configured.
        env.insert(QStringLiteral("HOME"), mManagerHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), mManagerHome.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), mManagerHome.path() + QStringLiteral("/cache"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        // KWin is a Qt program: the tests' own headless platform is not for it.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A group of its own, so that stop() ends whatever it started beside it.
        mManager.setChildProcessModifier([] { ::setsid(); });
        switch (mManagerKind) {
        case WindowManager::Openbox:
            return onOwnBus(env, QStringLiteral("openbox"),
                            {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                             QStandardPaths::findExecutable(QStringLiteral("echo")) + QStringLiteral(" ") +
                                 QString::fromLatin1(kManagerReady)}) &&
                   startOpenbox();
        case WindowManager::KWin:
            // As operators run it on X without a compositor: windows are drawn at once.
            env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("N"));
            return onOwnBus(env, QStringLiteral("kwin_x11"), {QStringLiteral("--replace")}) &&
                   startAnnounced(QStringLiteral("KWin"));
        case WindowManager::Xfwm4:
            // Its settings come from xfconfd, which its bus starts on the first request.
            return onOwnBus(env, QStringLiteral("xfwm4"),
                            {QStringLiteral("--replace"), QStringLiteral("--compositor=off")}) &&
                   startAnnounced(QStringLiteral("Xfwm4"));
        case WindowManager::Metacity:
            // Its settings are GSettings': their stock values, held in memory, so that no settings
            // service starts and nothing is written. Without a compositor, as the others.
            env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
            return onOwnBus(env, QStringLiteral("metacity"),
                            {QStringLiteral("--replace"), QStringLiteral("--sm-disable"),
                             QStringLiteral("--no-composite")}) &&
                   startAnnounced(QStringLiteral("Metacity"));
        case WindowManager::Icewm:
            // The window manager alone, without the background, tray and start-up programs its
            // session adds.
            return onOwnBus(env, QStringLiteral("icewm"), {}) && startAnnounced(QStringLiteral("IceWM"));
        }
        return fail(QStringLiteral("unknown window manager"));
    }

    // Every window manager runs on a session bus of its own, as its desktop gives it one: what
    // it asks for over the bus (xfwm4 its settings, xfwm4 and metacity the accessibility bus)
    // is started for it alone, reads its private home and never reaches the machine user's
    // session, and it starts the same whether the tests run in a desktop session or not.
    bool onOwnBus(const QProcessEnvironment& env, const QString& manager, const QStringList& arguments) {
        const QString program = QStandardPaths::findExecutable(manager);
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (program.isEmpty() || session.isEmpty())
            return fail(manager + QStringLiteral(" or dbus-run-session is missing "
                                                 "(scripts/install-deps.sh installs them)"));
        mManager.setProcessEnvironment(env);
        mManager.setProgram(session);
        mManager.setArguments(QStringList{QStringLiteral("--"), program} + arguments);
        return true;
    }

    // Ready once its start-up command has run: by then it has taken over the root window, so
    // every window mapped afterwards is managed (framed, placed and focused by its rules).
    bool startOpenbox() {
        mManager.start();
        if (!mManager.waitForStarted(kWaitMs))
            return fail(QStringLiteral("openbox did not start"));
        QByteArray out;
        const bool ready = waitUntil([&] {
            out += mManager.readAllStandardOutput();
            return out.contains(kManagerReady) || mManager.state() == QProcess::NotRunning;
        });
        if (!ready || !out.contains(kManagerReady))
            return fail(QStringLiteral("openbox did not take over the display: ") +
                        QString::fromUtf8(out + mManager.readAllStandardError()));
        return true;
    }

    // Ready once it announces itself on the root window under its own name, as a window manager
    // does once it manages the screen (the check window of the standard's _NET_SUPPORTING_WM_CHECK).
    bool startAnnounced(const QString& name) {
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (xprop.isEmpty())
            return fail(QStringLiteral("xprop is missing (scripts/install-deps.sh installs it)"));
        // To a file: a pipe nobody reads would stop a talkative window manager once full.
        const QString log = mManagerHome.path() + QStringLiteral("/manager.log");
        mManager.setProcessChannelMode(QProcess::MergedChannels);
        mManager.setStandardOutputFile(log);
        // On a loaded machine KWin now and then ends as it starts, before it manages anything: a
        // few more starts, never a case lost to it.
        for (int tries = 3;; --tries) {
            if (!startOnce(name, xprop))
                return false;
            if (mManager.state() != QProcess::NotRunning || tries == 1)
                break;
            mManager.waitForFinished(kWaitMs);
        }
        if (mManager.state() == QProcess::NotRunning) {
            QFile out(log);
            out.open(QIODevice::ReadOnly);
            return fail(name + QStringLiteral(" did not take over the display: ") +
                        QString::fromUtf8(out.readAll()));
        }
        return true;
    }

    // False when it did not start, or neither announced itself nor ended in time.
    bool startOnce(const QString& name, const QString& xprop) {
        mManager.start();
        if (!mManager.waitForStarted(kWaitMs))
            return fail(name + QStringLiteral(" did not start"));
        const QRegularExpression windowId(QStringLiteral("window id # (0x[0-9a-f]+)"));
        // IceWM follows its name with its version.
        const QRegularExpression announced(
            QStringLiteral("= \"%1[\" ]").arg(QRegularExpression::escape(name)));
        const bool ready = waitUntil([&] {
            if (mManager.state() == QProcess::NotRunning)
                return true;
            const QString check = runOnDisplay(
                xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, mName);
            const QString id = windowId.match(check).captured(1);
            return !id.isEmpty() &&
                   runOnDisplay(xprop, {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")}, mName)
                       .contains(announced);
        });
        if (!ready)
            return fail(name + QStringLiteral(" did not take over the display in time"));
        return true;
    }

    static constexpr const char* kManagerReady = "window-manager-ready";

    QProcess mServer;
    QString mScreenSize = QStringLiteral("1280x1024");
    WindowManager mManagerKind = defaultWindowManager();
    QProcess mManager;
    QTemporaryDir mManagerHome;
    QString mName;
    QString mError;
};

// The environment of a Qt program shown on `display`: its X connection and its private
// run folder (where its single-instance lock goes), never a Wayland session, session bus or
// session manager of the machine.
inline QProcessEnvironment displayEnvironment(const QString& display, const QString& runFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runFolder);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    return env;
}

// The environment the program under test runs in: everything it keeps under `home`, its
// lock in `runFolder`, its boxes logged and answered, and the X display of the test.
inline QProcessEnvironment programEnvironment(const QString& home, const QString& runFolder,
                                              const QString& display) {
    QProcessEnvironment env = displayEnvironment(display, runFolder);
    env.insert(QStringLiteral("FULGARA_DATA_HOME"), home);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("FULGARA_DIALOGS"), QStringLiteral("log"));
    return env;
}

// Runs a tool (xdotool, import) against `display` and waits for it; its standard output,
// trimmed.
inline QString runOnDisplay(const QString& tool, const QStringList& arguments, const QString& display) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    process.waitForFinished(kWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace e2e
