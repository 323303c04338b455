#pragma once

// What the tests of the built program on a virtual X display share: waiting while the
// event loop runs, and an Xvfb server of the test's own.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <functional>

namespace e2e {

inline constexpr int kWaitMs = 20000;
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

// An Xvfb server of the test's own; it chooses a free display number itself.
class VirtualDisplay {
public:
    ~VirtualDisplay() {
        if (mServer.state() == QProcess::NotRunning)
            return;
        mServer.terminate();
        if (!mServer.waitForFinished(5000)) {
            mServer.kill();
            mServer.waitForFinished(5000);
        }
    }

    bool start(const QString& xvfb) {
        mServer.setProgram(xvfb);
        // -displayfd 1: the number of the display it took comes on standard output.
        mServer.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        mServer.start();
        if (!mServer.waitForStarted(kWaitMs))
            return false;
        QByteArray out;
        const bool ready = waitUntil([&] {
            out += mServer.readAllStandardOutput();
            return out.contains('\n') || mServer.state() == QProcess::NotRunning;
        });
        if (!ready || !out.contains('\n'))
            return false;
        mName = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        return true;
    }

    QString name() const { return mName; }

private:
    QProcess mServer;
    QString mName;
};

// The environment the program under test runs in: everything it keeps under `home`, its
// lock in `runFolder`, its boxes logged and answered, and the X display of the test.
inline QProcessEnvironment programEnvironment(const QString& home, const QString& runFolder,
                                              const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FULGARA_DATA_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runFolder);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("FULGARA_DIALOGS"), QStringLiteral("log"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

} // namespace e2e
