// Every window the built program opens from its main window takes the keyboard as it opens,
// under a real window manager: what a person types right away, without clicking the window
// first, goes into it and never to the station behind it as sensor messages. The connection
// choosers open centred over the window that asked for them and hand the keyboard back to it.

#include "WindowManagerRequests.h"
#include "WindowsOnDisplayTest.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <tuple>
#include <variant>

namespace {
using e2e::kNotificationsButton;
using e2e::kPortChooserTitle;
using e2e::kPreferencesTitle;
using e2e::kSystemSettingsButton;
using e2e::kTunnelTitle;
using e2e::kWaitMs;
using e2e::pause;
using e2e::Place;
using e2e::presetPreferences;
using e2e::waitUntil;

class WindowFocusUnderXvfbTest : public e2e::WindowsOnDisplayTest {
protected:
    // The window manager's stacking of the windows it manages, bottom first.
    QList<qulonglong> stacking() {
        const QString line =
            run(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QList<qulonglong> ids;
        const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto it = hex.globalMatch(line); it.hasNext();)
            ids << it.next().captured().toULongLong(nullptr, 16);
        return ids;
    }
    // A notice of the station's own stands above the main window (it comes there as it is
    // mapped, or never) and leaves the keyboard with the main window.
    void expectNoticeOverMainWithoutTheKeyboard(const QString& notice, const QString& main) {
        const qulonglong noticeId = notice.toULongLong();
        const qulonglong mainId = main.toULongLong();
        const auto noticeAbove = [&] {
            const QList<qulonglong> order = stacking();
            return order.contains(mainId) && order.indexOf(noticeId) > order.indexOf(mainId);
        };
        EXPECT_TRUE(waitUntil(noticeAbove)) << "the notice stands below the main window";
        // The station takes one key a second: the callers' next key, whose effect shows that
        // the keyboard stayed, waits that second out.
        pause(e2e::kBetweenKeysMs);
        EXPECT_EQ(activeWindow(), main) << "the notice took the keyboard";
        EXPECT_TRUE(noticeAbove()) << "the notice went below the main window";
    }

    // System Settings from the main window, raised first so that no other window of the
    // program covers its button; empty when it never took the keyboard.
    QString openSystemSettings(const QString& main) {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
        clickInMain(main, kSystemSettingsButton);
        const QString settings = findWindow(kSettingsTitle);
        return becomesActive(settings) ? settings : QString();
    }
    // The gear button of System Settings at 457,107 (25 x 22): it opens the serial output
    // editor, when "Serial Port Data Repeat" is Mode Change.
    void clickGear(const QString& settings) {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), settings, QString::number(457 + 25 / 2),
             QString::number(107 + 22 / 2), QStringLiteral("click"), QStringLiteral("1")});
    }

    // After a window left the screen: `front` gets the keyboard and keeps it, and what is
    // typed next goes there rather than to the station.
    void expectTheKeyboardWith(const QString& front, const QString& typed) {
        EXPECT_TRUE(becomesActive(front))
            << "the window in front did not get the keyboard; " << activeWindow().toStdString() << " has it";
        type(typed);
        EXPECT_EQ(sensorMessagesAfterAWhile(), QStringList())
            << "typing meant for the window in front reached the station";
        EXPECT_EQ(activeWindow().toStdString(), front.toStdString())
            << "the window in front lost the keyboard";
    }

    static inline const QString kSettingsTitle = QStringLiteral("System Settings$");
    static inline const QString kEditorTitle = QStringLiteral("^Custom Serial Mode Change Setup$");
};

// ---- each window that the main window opens ----

// How a person opens the window from the main window: a click on a panel button, or keys.
using Opener = std::variant<QPoint, QStringList>;

struct WindowCase {
    const char* name;
    Opener open;
    // Its title; empty for a window without one (the about box).
    QString title;
    QString typed;
    // The key that answers the window when the typing went into it (it closes); empty for a
    // window that stays open.
    QString answer;
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsOfTheMainWindow : public WindowFocusUnderXvfbTest,
                               public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowsOfTheMainWindow, TakeWhatIsTypedAtOnceAndNothingReachesTheStation) {
    const WindowCase& c = GetParam();
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(sensorMessages().isEmpty());

    if (const auto* point = std::get_if<QPoint>(&c.open))
        clickInMain(main, *point);
    else
        keysTo(main, std::get<QStringList>(c.open));
    const QString window = c.title.isEmpty() ? activeNewWindow({main}) : findWindow(c.title);
    ASSERT_FALSE(window.isEmpty()) << "the window did not open or never became active: "
                                   << programOutput().toStdString();
    EXPECT_TRUE(becomesActive(window)) << "the window opened without the keyboard";

    type(c.typed);
    EXPECT_EQ(sensorMessagesAfterAWhile(), QStringList())
        << "typing meant for the window reached the station";
    if (!c.answer.isEmpty()) {
        keys({c.answer});
        EXPECT_TRUE(windowGone(c.title)) << "the window did not take its answer key";
    }
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    // Whatever the station took before it stopped is in its history now.
    EXPECT_EQ(sensorMessages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsOfTheMainWindow,
    ::testing::Values(
        WindowCase{"SystemSettings", kSystemSettingsButton, QStringLiteral("System Settings$"),
                   QStringLiteral("Cabin"), QStringLiteral("Escape")},
        WindowCase{"Preferences", QStringList{QStringLiteral("ctrl+h")}, kPreferencesTitle,
                   QStringLiteral("7"), QStringLiteral("Escape")},
        WindowCase{"Notifications", kNotificationsButton, QStringLiteral("^Email Notifications$"),
                   QStringLiteral("Cabin"), QStringLiteral("Escape")},
        // Utility, its second row.
        WindowCase{"CustomOutputSetup",
                   QStringList{QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                               QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")},
                   QStringLiteral("^Custom TCP/IP Message Output Setup$"), QStringLiteral("Cabin"),
                   QStringLiteral("Escape")},
        WindowCase{"ReportManager", QStringList{QStringLiteral("ctrl+r")}, QStringLiteral("^Report Manager$"),
                   QStringLiteral("Cabin"), QString()},
        WindowCase{"PageSetup", QStringList{QStringLiteral("ctrl+shift+p")}, QStringLiteral("^Page Setup$"),
                   QStringLiteral("Cabin"), QStringLiteral("Escape")},
        // Help, left of File, its first row.
        WindowCase{"AboutBox",
                   QStringList{QStringLiteral("alt+f"), QStringLiteral("Left"), QStringLiteral("Return")},
                   QString(), QStringLiteral("Cabin"), QString()}),
    [](const ::testing::TestParamInfo<WindowCase>& param) { return std::string(param.param.name); });

// The field that has the keyboard as the system settings dialog opens is its location name,
// its text selected: what is typed replaces it, and OK stores it.
TEST_F(WindowFocusUnderXvfbTest, ALocationTypedIntoTheSystemSettingsAtOnceIsStored) {
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    clickInMain(main, kSystemSettingsButton);
    const QString window = findWindow(QStringLiteral("System Settings$"));
    ASSERT_FALSE(window.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(window)) << "the dialog opened without the keyboard";

    type(QStringLiteral("Cabin"));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(QStringLiteral("System Settings$"))) << programOutput().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return column(QStringLiteral("t_log"), QStringLiteral("LogMessage"))
                   .filter(QStringLiteral("Cabin"))
                   .size() == 1;
    })) << column(QStringLiteral("t_log"), QStringLiteral("LogMessage"))
               .join(QLatin1Char('\n'))
               .toStdString();
    // The main window has the keyboard again, and its keys are the station's once more.
    ASSERT_TRUE(becomesActive(main));
    EXPECT_EQ(sensorMessagesAfterAWhile(), QStringList());
    keysTo(main, {QStringLiteral("c")});
    EXPECT_TRUE(waitUntil([&] { return sensorMessages() == QStringList{QStringLiteral("UC")}; }))
        << sensorMessages().join(QLatin1Char(',')).toStdString();
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// A notice the station raises by itself (here: e-mail on, its server missing, at the
// Alarm's e-mail) opens over the main window while the operator types sensor keys: the keys
// stay the station's.
TEST_F(WindowFocusUnderXvfbTest, ANoticeTheStationRaisesLeavesTheKeyboardWithTheMainWindow) {
    ASSERT_TRUE(gDataFile::dbOpen());
    e2e::presetMailWithNoServer();
    gDataFile::ResetForTesting();

    const QString main = startWithShownBoxesAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(main));
    keysTo(main, {QStringLiteral("a")});
    QString notice;
    ASSERT_TRUE(waitUntil([&] {
        notice = otherVisibleWindow(main);
        return !notice.isEmpty();
    })) << "no notice of the missing server: "
        << programOutput().toStdString();
    expectNoticeOverMainWithoutTheKeyboard(notice, main);

    keys({QStringLiteral("c")});
    EXPECT_TRUE(waitUntil([&] {
        return sensorMessages() == QStringList{QStringLiteral("UA"), QStringLiteral("UC")};
    })) << sensorMessages().join(QLatin1Char(',')).toStdString();
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// A report opens in a window of its own from the report manager, whose list has the keyboard
// on "Overview" (Enter runs it).
TEST_F(WindowFocusUnderXvfbTest, AReportWindowTakesTheKeyboardAsItOpens) {
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    keysTo(main, {QStringLiteral("ctrl+r")});
    const QString manager = findWindow(QStringLiteral("^Report Manager$"));
    ASSERT_FALSE(manager.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(manager));

    keys({QStringLiteral("Return")});
    const QString report = activeNewWindow({main, manager});
    ASSERT_FALSE(report.isEmpty()) << "the report window did not open or never became active: "
                                   << programOutput().toStdString();
    type(QStringLiteral("Cabin"));
    EXPECT_EQ(sensorMessagesAfterAWhile(), QStringList())
        << "typing meant for the window reached the station";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(sensorMessages(), QStringList());
}

// ---- the connection choosers ----

// Within a few pixels: the window manager's frames may differ between a dialog and a tool
// window, and centres are rounded to whole pixels.
::testing::AssertionResult centredOver(const Place& dialog, const Place& caller) {
    constexpr int kSlack = 12;
    const QPoint offset = dialog.centre() - caller.centre();
    if (std::abs(offset.x()) <= kSlack && std::abs(offset.y()) <= kSlack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "centre " << dialog.centre().x() << "," << dialog.centre().y() << " is off the caller's "
           << caller.centre().x() << "," << caller.centre().y();
}

// The preferences window, moved away from the middle of the screen so that a dialog placed
// on the screen's centre would be told from one centred over it. The data-mode popup has
// the keyboard in it: its last row (TCP/IP Tunnel) asks for the tunnel, its middle row
// (Simulation) for the port.
TEST_F(WindowFocusUnderXvfbTest, ChoosersOpenCentredOverTheirCallerWithTheKeyboardAndGiveItBack) {
    const quint16 port = e2e::freePort();
    ASSERT_NE(port, 0);
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    keysTo(main, {QStringLiteral("ctrl+h")});
    const QString prefs = findWindow(kPreferencesTitle);
    ASSERT_FALSE(prefs.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(prefs));
    xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), prefs, QStringLiteral("30"),
         QStringLiteral("40")});
    ASSERT_TRUE(waitUntil([&] { return placeOf(prefs).x < 200 && placeOf(prefs).y < 200; }));
    const Place caller = placeOf(prefs);

    keys({QStringLiteral("End")});
    const QString tunnel = findWindow(kTunnelTitle);
    ASSERT_FALSE(tunnel.isEmpty()) << programOutput().toStdString();
    EXPECT_TRUE(becomesActive(tunnel)) << "the tunnel dialog opened without the keyboard";
    EXPECT_TRUE(centredOver(placeOf(tunnel), caller));
    // Its port field has the keyboard; the address follows it.
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("7001"));
    keys({QStringLiteral("Tab")});
    type(QStringLiteral("127.0.0.1"));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kTunnelTitle)) << programOutput().toStdString();
    EXPECT_TRUE(becomesActive(prefs)) << "the preferences window did not get the keyboard back";

    keys({QStringLiteral("Up")});
    const QString chooser = findWindow(kPortChooserTitle);
    ASSERT_FALSE(chooser.isEmpty()) << programOutput().toStdString();
    EXPECT_TRUE(becomesActive(chooser)) << "the port chooser opened without the keyboard";
    EXPECT_TRUE(centredOver(placeOf(chooser), caller));
    // Its last row is the TCP connection, whose port field follows it.
    keys({QStringLiteral("End"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QString::number(port));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kPortChooserTitle)) << programOutput().toStdString();
    EXPECT_TRUE(becomesActive(prefs)) << "the preferences window did not get the keyboard back";

    type(QStringLiteral("7"));
    EXPECT_EQ(sensorMessagesAfterAWhile(), QStringList())
        << "typing meant for the window reached the station";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(windowGone(kPreferencesTitle)) << "the preferences window did not take its Escape";
    ASSERT_NO_FATAL_FAILURE(quitProgram());

    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Preferences::StringValue(PreferenceKeys::TunnelAddress, QString()),
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::TunnelPort, 0), 7001);
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::SIMPORT, 0), port);
    EXPECT_EQ(sensorMessages(), QStringList());
}

// ---- windows that the station's own work or a second window opens ----

// The serial custom-output editor opened by the gear button of System Settings (enabled by
// "Mode Change") and closed with Escape: the keyboard goes back to System Settings, still
// open in front, and the text typed next lands there rather than in the station.
TEST_F(WindowFocusUnderXvfbTest, TheSerialOutputEditorGivesTheKeyboardBackToSystemSettings) {
    ASSERT_NO_FATAL_FAILURE(
        presetPreferences([] { Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 2); }));
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    clickInMain(main, kSystemSettingsButton);
    const QString settings = findWindow(QStringLiteral("System Settings$"));
    ASSERT_FALSE(settings.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(settings));

    // The gear button at 457,107 (25 x 22) of the dialog, which has no menu bar.
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), settings, QString::number(457 + 25 / 2),
         QString::number(107 + 22 / 2), QStringLiteral("click"), QStringLiteral("1")});
    const QString kEditorTitle = QStringLiteral("^Custom Serial Mode Change Setup$");
    const QString editor = findWindow(kEditorTitle);
    ASSERT_FALSE(editor.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(editor)) << "the editor opened without the keyboard";

    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(windowGone(kEditorTitle)) << programOutput().toStdString();
    EXPECT_TRUE(becomesActive(settings)) << "System Settings did not get the keyboard back";
    type(QStringLiteral("Cabin"));
    EXPECT_EQ(sensorMessagesAfterAWhile(), QStringList())
        << "typing meant for System Settings reached the station";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(windowGone(QStringLiteral("System Settings$")));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(sensorMessages(), QStringList());
}

// The editor stays open when the System Settings that opened it closes. A second System
// Settings stands over the main window when the editor is brought forward again: by that
// System Settings' gear button, or by the main window's Window menu (which makes the main
// window active first). Closed with Escape, the editor gives the keyboard to that System
// Settings, in front, and not to the main window behind it, whose keys are sensor messages.
struct BringForward {
    const char* name;
    // Keys for the main window that bring the editor forward; none: the gear button of the
    // second System Settings.
    QStringList keysToMain;
};
void PrintTo(const BringForward& c, std::ostream* out) {
    *out << c.name;
}
class TheSerialOutputEditorBroughtForward : public WindowFocusUnderXvfbTest,
                                            public ::testing::WithParamInterface<BringForward> {};

TEST_P(TheSerialOutputEditorBroughtForward, GivesTheKeyboardToTheSystemSettingsInFront) {
    ASSERT_NO_FATAL_FAILURE(
        presetPreferences([] { Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 2); }));
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    const QString kSettingsTitle = QStringLiteral("System Settings$");
    const QString kEditorTitle = QStringLiteral("^Custom Serial Mode Change Setup$");
    // System Settings from the main window, raised first so that no other window of the
    // program covers its button, and a click on the dialog's gear button at 457,107 (25 x 22).
    const auto openSettings = [&] {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
        clickInMain(main, kSystemSettingsButton);
        const QString settings = findWindow(kSettingsTitle);
        EXPECT_TRUE(becomesActive(settings)) << "System Settings opened without the keyboard";
        return settings;
    };
    const auto clickGear = [&](const QString& settings) {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), settings, QString::number(457 + 25 / 2),
             QString::number(107 + 22 / 2), QStringLiteral("click"), QStringLiteral("1")});
    };

    const QString first = openSettings();
    ASSERT_FALSE(first.isEmpty()) << programOutput().toStdString();
    clickGear(first);
    const QString editor = findWindow(kEditorTitle);
    ASSERT_FALSE(editor.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(editor)) << "the editor opened without the keyboard";

    xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), first});
    ASSERT_TRUE(becomesActive(first));
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(windowGone(kSettingsTitle)) << programOutput().toStdString();
    ASSERT_EQ(visibleWindow(kEditorTitle), editor) << "the editor closed with System Settings";

    const QString second = openSettings();
    ASSERT_FALSE(second.isEmpty()) << programOutput().toStdString();
    if (GetParam().keysToMain.isEmpty())
        clickGear(second);
    else
        keysTo(main, GetParam().keysToMain);
    ASSERT_TRUE(becomesActive(editor)) << "the open editor did not come forward";

    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(windowGone(kEditorTitle)) << programOutput().toStdString();
    EXPECT_TRUE(becomesActive(second)) << "System Settings, in front, did not get the keyboard";
    type(QStringLiteral("Cabin"));
    EXPECT_EQ(sensorMessagesAfterAWhile(), QStringList())
        << "typing meant for System Settings reached the station";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(windowGone(kSettingsTitle));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(sensorMessages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TheSerialOutputEditorBroughtForward,
    ::testing::Values(BringForward{"ByTheGearOfTheSecondSystemSettings", {}},
                      // Window, right of Utility: Minimize, Zoom, then the open windows in the
                      // order they opened (the main window, the editor, System Settings).
                      BringForward{"ByTheWindowMenu",
                                   {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                                    QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"),
                                    QStringLiteral("Down"), QStringLiteral("Down"),
                                    QStringLiteral("Return")}}),
    [](const ::testing::TestParamInfo<BringForward>& param) { return std::string(param.param.name); });

// The station's notice of its serial port missing, raised in live data while the main window
// is still being built, stands above the main window once both are shown, and leaves the
// keyboard with the main window.
TEST_F(WindowFocusUnderXvfbTest, TheNoticeOfAMissingSerialPortStandsAboveTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(0));
    ASSERT_NO_FATAL_FAILURE(presetPreferences([] {
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
        Preferences::setStringValue(PreferenceKeys::SerialPortName, QStringLiteral("/dev/ttyNOPE0"));
    }));
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("FULGARA_DIALOGS"));
    startProgram(env);
    // The notice bears the program's name too, and may come first: the main window is the
    // tall one.
    QString main;
    QString notice;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList named = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), e2e::kMainTitle})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : named)
            (placeOf(id).height >= e2e::kDesignHeight ? main : notice) = id;
        return (!main.isEmpty() && !notice.isEmpty()) || program.state() == QProcess::NotRunning;
    })) << "no main window and notice of the missing port: "
        << programOutput().toStdString();
    EXPECT_EQ(column(QStringLiteral("t_log"), QStringLiteral("LogMessage"))
                  .filter(QStringLiteral("/dev/ttyNOPE0"))
                  .size(),
              1);

    expectNoticeOverMainWithoutTheKeyboard(notice, main);
    // Live data takes no sensor keys from the keyboard: the main window's own shortcut shows
    // that the keyboard stayed with it.
    keys({QStringLiteral("ctrl+r")});
    EXPECT_FALSE(findWindow(QStringLiteral("^Report Manager$")).isEmpty())
        << "the main window did not have the keyboard: " << programOutput().toStdString();
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// A custom TCP output whose receiver refuses the connection: the station reports it in a
// notice over the main window that leaves it the keyboard, so the next sensor key is heard.
TEST_F(WindowFocusUnderXvfbTest, ARefusedCustomOutputLeavesTheKeyboardWithTheMainWindow) {
    const quint16 closedPort = e2e::freePort();
    ASSERT_NE(closedPort, 0);
    ASSERT_NO_FATAL_FAILURE(presetPreferences([closedPort] {
        Preferences::setBooleanValue(PreferenceKeys::CustomTCPEnabled, true);
        Preferences::setStringValue(PreferenceKeys::CustomTCPAddress, QStringLiteral("127.0.0.1"));
        Preferences::setIntegerValue(PreferenceKeys::CustomTCPPort, closedPort);
    }));
    const QString main = startWithShownBoxesAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(main));

    keysTo(main, {QStringLiteral("c")});
    QString notice;
    ASSERT_TRUE(waitUntil([&] {
        notice = otherVisibleWindow(main);
        return !notice.isEmpty();
    })) << "no word of the refused output: "
        << programOutput().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return column(QStringLiteral("t_log"), QStringLiteral("LogMessage"))
            .contains(QStringLiteral("Custom TCP Output.  Error:100"));
    })) << "the refusal is not in the application log";
    expectNoticeOverMainWithoutTheKeyboard(notice, main);

    keys({QStringLiteral("w")});
    EXPECT_TRUE(waitUntil([&] {
        return sensorMessages() == QStringList{QStringLiteral("UC"), QStringLiteral("UW")};
    })) << sensorMessages().join(QLatin1Char(',')).toStdString();
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// ---- windows that leave by the window manager ----

// How a person makes a window leave through the window manager rather than the window's own
// keys: a click on its close box, a close request (WM_DELETE_WINDOW, as a pager or taskbar
// sends it), Alt+F4 (openbox's key for closing), or minimizing it.
enum class Leave { CloseBox, CloseRequest, AltF4, Minimize };

std::string nameOf(Leave how) {
    switch (how) {
    case Leave::CloseBox:
        return "CloseBox";
    case Leave::CloseRequest:
        return "CloseRequest";
    case Leave::AltF4:
        return "AltF4";
    case Leave::Minimize:
        return "Minimize";
    }
    return {};
}

void PrintTo(Leave how, std::ostream* out) {
    *out << nameOf(how);
}

class WindowsLeavingTest : public WindowFocusUnderXvfbTest {
protected:
    // `window` has the keyboard.
    void leave(const QString& window, Leave how) {
        switch (how) {
        case Leave::CloseBox:
            ASSERT_NO_FATAL_FAILURE(clickCloseBox(window));
            break;
        case Leave::CloseRequest:
            ASSERT_TRUE(e2e::askToClose(display.name(), window.toULong()));
            break;
        case Leave::AltF4:
            // openbox now and then lets an Alt+F4 pass under load, with the window still
            // focused: pressed again while it keeps the keyboard, as the operator does.
            askUntil(
                [&] {
                    if (activeWindow() == window)
                        keys({QStringLiteral("alt+F4")});
                },
                [&] { return !shownWindows().contains(window); });
            break;
        case Leave::Minimize:
            xdo({QStringLiteral("windowminimize"), window});
            break;
        }
        // Gone from the screen: closed, or unmapped as it was minimized.
        ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(window); }))
            << "the window did not leave; " << activeWindow().toStdString() << " has the keyboard, "
            << shownWindows().join(QLatin1Char(',')).toStdString()
            << " are shown: " << programOutput().toStdString();
    }
};

// The serial output editor over System Settings, opened by the gear of a single System
// Settings, or open already and brought forward over a second System Settings (as in
// TheSerialOutputEditorBroughtForward), leaves by the window manager: System Settings, in
// front, gets the keyboard, never the main window behind it.
enum class EditorOver {
    OneSystemSettings,
    SecondSystemSettingsByItsGear,
    SecondSystemSettingsByTheWindowMenu
};

std::string editorLeavingName(const ::testing::TestParamInfo<std::tuple<EditorOver, Leave>>& param) {
    static const char* const kOver[] = {"OneSystemSettings", "SecondSystemSettingsByItsGear",
                                        "SecondSystemSettingsByTheWindowMenu"};
    return kOver[static_cast<int>(std::get<0>(param.param))] + std::string("_") +
           nameOf(std::get<1>(param.param));
}

class TheSerialOutputEditorLeaving : public WindowsLeavingTest,
                                     public ::testing::WithParamInterface<std::tuple<EditorOver, Leave>> {};

TEST_P(TheSerialOutputEditorLeaving, GivesTheKeyboardToTheSystemSettingsInFront) {
    const auto [over, how] = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        presetPreferences([] { Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 2); }));
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    QString settings = openSystemSettings(main);
    ASSERT_FALSE(settings.isEmpty()) << "System Settings opened without the keyboard";
    clickGear(settings);
    const QString editor = findWindow(kEditorTitle);
    ASSERT_FALSE(editor.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(editor)) << "the editor opened without the keyboard";

    if (over != EditorOver::OneSystemSettings) {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), settings});
        ASSERT_TRUE(becomesActive(settings));
        keys({QStringLiteral("Escape")});
        ASSERT_TRUE(windowGone(kSettingsTitle)) << programOutput().toStdString();
        settings = openSystemSettings(main);
        ASSERT_FALSE(settings.isEmpty()) << "the second System Settings opened without the keyboard";
        if (over == EditorOver::SecondSystemSettingsByItsGear)
            clickGear(settings);
        else
            // Window: Minimize, Zoom, then the main window, the editor, System Settings.
            keysTo(main, {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                              QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"),
                              QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        ASSERT_TRUE(becomesActive(editor)) << "the open editor did not come forward";
    }

    ASSERT_NO_FATAL_FAILURE(leave(editor, how));
    expectTheKeyboardWith(settings, QStringLiteral("Cabin"));
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(windowGone(kSettingsTitle));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(sensorMessages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TheSerialOutputEditorLeaving,
    ::testing::Combine(
        ::testing::Values(EditorOver::OneSystemSettings, EditorOver::SecondSystemSettingsByItsGear,
                          EditorOver::SecondSystemSettingsByTheWindowMenu),
        ::testing::Values(Leave::CloseBox, Leave::CloseRequest, Leave::AltF4, Leave::Minimize)),
    editorLeavingName);

// System Settings open and the main window activated beside it, as the operator does to type
// sensor keys; a window opened from the main window then leaves by the window manager, each
// way: the keyboard goes to System Settings, which stands in front of the main window. A click
// on the main window still gives it the keyboard, and its keys are the station's.
struct OverSettingsWindow {
    const char* name;
    // Keys for the main window that open the window.
    QStringList open;
    // It floats over the main window as its transient: a window manager minimizes the main
    // window, and the windows standing over it, with it.
    bool transientOfMain = false;
};
void PrintTo(const OverSettingsWindow& w, std::ostream* out) {
    *out << w.name;
}

const OverSettingsWindow kOverSettingsWindows[] = {
    {"ReportManager", {QStringLiteral("ctrl+r")}},
    {"Preferences", {QStringLiteral("ctrl+h")}, true},
    // Utility, its second row.
    {"CustomOutputSetup",
     {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
      QStringLiteral("Down"), QStringLiteral("Return")}},
    // Utility, its first row: the simulator's keys.
    {"KeyWindow",
     {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
      QStringLiteral("Return")}},
    // Help, left of File, its first row.
    {"AboutBox", {QStringLiteral("alt+f"), QStringLiteral("Left"), QStringLiteral("Return")}},
};

class WindowsOpenedBesideSystemSettings
    : public WindowsLeavingTest,
      public ::testing::WithParamInterface<std::tuple<OverSettingsWindow, Leave>> {};

TEST_P(WindowsOpenedBesideSystemSettings, LeaveTheKeyboardToTheSystemSettingsInFront) {
    const auto& [opened, how] = GetParam();
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    const QString settings = openSystemSettings(main);
    ASSERT_FALSE(settings.isEmpty()) << "System Settings opened without the keyboard";
    xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
    ASSERT_TRUE(becomesActive(main));

    keysTo(main, opened.open);
    const QString window = activeNewWindow({main, settings});
    ASSERT_FALSE(window.isEmpty()) << "the window did not open or never became active: "
                                   << programOutput().toStdString();
    const Place mainPlace = screenPlaceOf(main);
    ASSERT_NO_FATAL_FAILURE(leave(window, how));
    if (opened.transientOfMain && how == Leave::Minimize) {
        // The whole station goes with it: no window of the program is left to take the
        // keyboard, and nothing typed meanwhile reaches the station.
        ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(main); }))
            << "the main window stayed on the screen";
        keys({QStringLiteral("c")});
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
        ASSERT_TRUE(becomesActive(main))
            << "the main window restored did not get the keyboard: " << programOutput().toStdString();
        EXPECT_EQ(sensorMessages(), QStringList());
        // The window manager brings the whole group back: the click below wants the main
        // window where it was.
        ASSERT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            const Place place = screenPlaceOf(main);
            return shown.contains(window) && shown.contains(settings) && place.x == mainPlace.x &&
                   place.y == mainPlace.y;
        })) << "the main window and the windows over it did not come back in place";
    } else {
        expectTheKeyboardWith(settings, QStringLiteral("Cabin"));
    }

    // The operator's own click on the main window beside System Settings: sensor keys.
    const Place place = screenPlaceOf(main);
    xdo({QStringLiteral("mousemove"), QString::number(place.x + 20),
         QString::number(place.y + place.height - 20), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(becomesActive(main)) << "a click on the main window did not give it the keyboard";
    keys({QStringLiteral("c")});
    EXPECT_TRUE(waitUntil([&] { return sensorMessages() == QStringList{QStringLiteral("UC")}; }))
        << sensorMessages().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(activeWindow().toStdString(), main.toStdString())
        << "the main window lost the keyboard the operator gave it";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsOpenedBesideSystemSettings,
                         ::testing::Combine(::testing::ValuesIn(kOverSettingsWindows),
                                            ::testing::Values(Leave::CloseBox, Leave::CloseRequest,
                                                              Leave::AltF4, Leave::Minimize)),
                         [](const ::testing::TestParamInfo<std::tuple<OverSettingsWindow, Leave>>& param) {
                             return std::get<0>(param.param).name + std::string("_") +
                                    nameOf(std::get<1>(param.param));
                         });

// A connection chooser over Preferences leaves by the window manager, or is cancelled and says
// in a box of its own that the station goes back to demo data, the box then leaving by the
// window manager or answered: Preferences, in front, has the keyboard again.
struct ChooserCase {
    const char* name;
    // The key of the data-mode popup (which has the keyboard on its first row, Demo) that asks
    // for the chooser: Down for Simulation (the port), End for the tunnel.
    QString ask;
    QString title;
    // Cancelled by Escape, the chooser raises the box; else the chooser itself leaves so.
    bool cancelled;
    Leave how;
    // The box answered by its key rather than left by the window manager.
    bool boxAnswered = false;
};
void PrintTo(const ChooserCase& c, std::ostream* out) {
    *out << c.name;
}
class ConnectionChoosersLeaving : public WindowsLeavingTest,
                                  public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ConnectionChoosersLeaving, GiveTheKeyboardBackToPreferences) {
    const ChooserCase& c = GetParam();
    const QString main = startWithShownBoxesAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    keysTo(main, {QStringLiteral("ctrl+h")});
    const QString prefs = findWindow(kPreferencesTitle);
    ASSERT_FALSE(prefs.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(prefs));
    keys({c.ask});
    const QString chooser = findWindow(c.title);
    ASSERT_FALSE(chooser.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(chooser)) << "the chooser opened without the keyboard";

    if (c.cancelled) {
        keys({QStringLiteral("Escape")});
        const QString box = activeNewWindow({main, prefs, chooser});
        ASSERT_FALSE(box.isEmpty()) << "no box said that a port is needed: " << programOutput().toStdString();
        if (c.boxAnswered) {
            keys({QStringLiteral("Return")});
            ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(box); }));
        } else {
            ASSERT_NO_FATAL_FAILURE(leave(box, c.how));
        }
        ASSERT_TRUE(windowGone(c.title)) << programOutput().toStdString();
    } else {
        ASSERT_NO_FATAL_FAILURE(leave(chooser, c.how));
    }
    // The data-mode popup has the keyboard again; a digit chooses none of its rows.
    expectTheKeyboardWith(prefs, QStringLiteral("7"));
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(windowGone(kPreferencesTitle)) << "the preferences window did not take its Escape";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(sensorMessages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ConnectionChoosersLeaving,
    ::testing::Values(ChooserCase{"PortChooserByItsCloseBox", QStringLiteral("Down"), kPortChooserTitle,
                                  false, Leave::CloseBox},
                      ChooserCase{"PortChooserAskedToClose", QStringLiteral("Down"), kPortChooserTitle, false,
                                  Leave::CloseRequest},
                      ChooserCase{"TunnelChooserByItsCloseBox", QStringLiteral("End"), kTunnelTitle, false,
                                  Leave::CloseBox},
                      ChooserCase{"PortChoosersBoxAnswered", QStringLiteral("Down"), kPortChooserTitle, true,
                                  Leave::CloseBox, true},
                      ChooserCase{"PortChoosersBoxByItsCloseBox", QStringLiteral("Down"), kPortChooserTitle,
                                  true, Leave::CloseBox},
                      ChooserCase{"PortChoosersBoxByAltF4", QStringLiteral("Down"), kPortChooserTitle, true,
                                  Leave::AltF4},
                      ChooserCase{"TunnelChoosersBoxByItsCloseBox", QStringLiteral("End"), kTunnelTitle, true,
                                  Leave::CloseBox}),
    [](const ::testing::TestParamInfo<ChooserCase>& param) { return std::string(param.param.name); });
} // namespace
