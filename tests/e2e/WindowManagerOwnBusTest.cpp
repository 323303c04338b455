// Each window manager the tests start takes over its display on a session bus of its own, as
// its desktop gives it one: it starts the same with no session bus around the tests as inside
// a desktop session, and it never reaches the machine user's bus, through which it would read
// that user's settings.

#include "VirtualDisplay.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {
using e2e::kWaitMs;
using e2e::WindowManager;

// What the tests were started from.
enum class Session { None, OfTheUser };

class WindowManagerOwnBus : public ::testing::TestWithParam<std::tuple<WindowManager, Session>> {
protected:
    void SetUp() override {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
        if (xvfb.isEmpty() || daemon.isEmpty() || dbusSend.isEmpty())
            GTEST_SKIP() << "Xvfb and dbus-daemon are needed (scripts/install-deps.sh installs them)";
        hadAddress = qEnvironmentVariableIsSet(kAddress);
        previousAddress = qgetenv(kAddress);
        if (std::get<1>(GetParam()) == Session::None) {
            qunsetenv(kAddress);
            return;
        }
        // The user's bus as a desktop session has it: the stock session bus, which starts the
        // same services on request.
        userBus.setProgram(daemon);
        userBus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
        userBus.start();
        ASSERT_TRUE(userBus.waitForStarted(kWaitMs));
        QByteArray out;
        ASSERT_TRUE(e2e::waitUntil([&] {
            out += userBus.readAllStandardOutput();
            return out.contains('\n') || userBus.state() == QProcess::NotRunning;
        }));
        address = QString::fromUtf8(out.trimmed());
        ASSERT_FALSE(address.isEmpty()) << "the bus gave no address";
        qputenv(kAddress, address.toUtf8());
    }

    void TearDown() override {
        if (hadAddress)
            qputenv(kAddress, previousAddress);
        else
            qunsetenv(kAddress);
        if (userBus.state() != QProcess::NotRunning) {
            userBus.terminate();
            userBus.waitForFinished(kWaitMs);
        }
    }

    // The names on the user's bus, sorted. Each connection is given the next unique name, so a
    // bus that only this question has reached answers ":1.0" and its own name.
    QStringList namesOnTheUsersBus() {
        QProcess send;
        send.start(dbusSend, {QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
                              QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus.ListNames")});
        send.waitForFinished(kWaitMs);
        QStringList names;
        static const QRegularExpression name(QStringLiteral("string \"([^\"]*)\""));
        for (auto it = name.globalMatch(QString::fromUtf8(send.readAllStandardOutput())); it.hasNext();)
            names << it.next().captured(1);
        names.sort();
        return names;
    }

    static constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
    QString xvfb;
    QString dbusSend;
    QProcess userBus;
    QString address;
    bool hadAddress = false;
    QByteArray previousAddress;
};

TEST_P(WindowManagerOwnBus, TakesOverTheDisplayAndLeavesTheUsersBusAlone) {
    e2e::VirtualDisplay display;
    display.setWindowManager(std::get<0>(GetParam()));
    ASSERT_TRUE(display.start(xvfb)) << display.error().toStdString();
    if (std::get<1>(GetParam()) == Session::OfTheUser) {
        // Asked while the window manager runs, after it has read its settings.
        EXPECT_EQ(namesOnTheUsersBus().join(QLatin1Char(' ')).toStdString(), ":1.0 org.freedesktop.DBus");
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowManagerOwnBus,
                         ::testing::Combine(::testing::Values(WindowManager::Openbox, WindowManager::KWin,
                                                              WindowManager::Xfwm4, WindowManager::Metacity,
                                                              WindowManager::Icewm),
                                            ::testing::Values(Session::None, Session::OfTheUser)),
                         [](const ::testing::TestParamInfo<std::tuple<WindowManager, Session>>& param) {
                             return std::string(e2e::nameOf(std::get<0>(param.param))) +
                                    (std::get<1>(param.param) == Session::None ? "_NoSession"
                                                                               : "_InTheUsersSession");
                         });
} // namespace
