// The serial custom-output editor and the custom TCP output window in front of the real main
// window and its monitor container: a text confirmed in the editor is the one the station
// writes on its serial line, and the keyboard goes back to the main window when either
// window closes.
// The sensor panel has a text constant named like GoogleTest's FAIL macro; this file never
// uses the macro.
#include <gtest/gtest.h>
#undef FAIL
#include "DataFileFixture.h"
#include "StationWaits.h"

#include "core/SocatPair.h"

#include "app/controls/ccOKCancel.h"
#include "app/shell/MenuBar1.h"
#include "app/shell/WindowMenuItem.h"
#include "app/shell/WindowMenuManager.h"
#include "datafile/clsT_Settings.h"
#include "monitor/SettingsKeys.h"
#include "monitor/ccMainSerial.h"
#include "platform/gui/PlatformWindow.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "program/ProgramServices.h"
#include "ui/dialogs/ProgramConnectionDialogs.h"
#include "ui/dialogs/winCustomOuputSetup.h"
#include "ui/dialogs/winPrefs.h"
#include "ui/dialogs/winSerialTransitionSetup.h"
#include "ui/dialogs/winSystemSettings.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/winMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {
using station_waits::waitFor;

class OutputSetupWithStationTest : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        // As the program does: a window that closes with the keyboard hands it on. The
        // windows here leave that to it.
        PlatformWindow::handOnKeyboardAsWindowsClose();
    }
    void TearDown() override {
        if (winSerialTransitionSetup* open = winSerialTransitionSetup::openInstance())
            delete open;
        if (winCustomOuputSetup* open = winCustomOuputSetup::openInstance())
            delete open;
        if (window)
            window->close();
        delete window.data();
        QApplication::processEvents();
        MonitorWindows::openers().customOutputSetup = nullptr;
        DataFileFixture::TearDown();
    }

    void openMain(qint64 dataMode) {
        gDataFile::clsT_Settings::setIntegerValue(SettingsKeys::data_mod, QString(), dataMode);
        window = new winMain(false);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
    }
    bool mainWindowHasTheFocus() const {
        return waitFor([this] { return QApplication::activeWindow() == window.data(); });
    }
    // A key typed into the main window, where its keyboard is.
    void typeInMain(Qt::Key key) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window.data();
        QTest::keyClick(target, key, Qt::NoModifier);
    }
    // The preference file's bytes after a save: equal before and after means nothing changed.
    static QByteArray savedPreferences() {
        Preferences::Save();
        QFile file(Preferences::GetPreferenceFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QPointer<winMain> window;
};

TEST_F(OutputSetupWithStationTest, TheConfirmedCautionTextReachesTheSerialLine) {
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 2);
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
    Preferences::setStringValue(PreferenceKeys::SerialPortName, pair.endA());
    openMain(1);
    ASSERT_TRUE(window->container()->serialPortOpen());
    QSerialPort far(pair.endB());
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));

    winSerialTransitionSetup* editor = winSerialTransitionSetup::instance();
    editor->txtCaution->selectAll();
    QTest::keyClicks(editor->txtCaution, QStringLiteral("XC"));
    QTest::mouseClick(editor->ccTakeTimes->pbLeft(), Qt::LeftButton);
    EXPECT_TRUE(mainWindowHasTheFocus());

    typeInMain(Qt::Key_C);
    QByteArray line;
    waitFor([&] {
        far.waitForReadyRead(10);
        line += far.readAll();
        return line.size() >= 4;
    });
    EXPECT_EQ(line, QByteArray("XC\r\n"));
    EXPECT_EQ(window->container()->GetSystemMode(), ccMainSerial::kCaution);
}

TEST_F(OutputSetupWithStationTest, TheMainWindowHasTheKeyboardAfterTheEditorClosesByItsCloseBox) {
    openMain(1);
    winSerialTransitionSetup* editor = winSerialTransitionSetup::instance();
    ASSERT_TRUE(waitFor([editor] { return QApplication::activeWindow() == editor; }));
    editor->windowHandle()->close();
    EXPECT_TRUE(mainWindowHasTheFocus());
    EXPECT_EQ(winSerialTransitionSetup::openInstance(), nullptr);
}

TEST_F(OutputSetupWithStationTest, ClosingTheMainWindowLeavesTheEditorOpen) {
    openMain(1);
    QPointer<winSerialTransitionSetup> editor = winSerialTransitionSetup::instance();
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(winSerialTransitionSetup::openInstance(), editor.data());
    // With no main window to give the keyboard to, closing is quiet.
    editor->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, TimeRoom::ms(5000)));
}

TEST_F(OutputSetupWithStationTest, TheUtilityCommandOpensOneCustomOutputWindow) {
    ProgramServices services;
    openMain(1);
    ASSERT_TRUE(MonitorWindows::openers().customOutputSetup);
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("UtilityCustomTCPIPMessagesSetup"), window));
    winCustomOuputSetup* first = winCustomOuputSetup::openInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Custom TCP/IP Message Output Setup"));
    EXPECT_EQ(first->Label1->text(),
              QStringLiteral("Custom TCP/IP Messages Not Enabled in Fulgara Simulator"));
    EXPECT_EQ(first->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(first->isVisible());

    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("UtilityCustomTCPIPMessagesSetup"), window));
    MonitorWindows::openers().customOutputSetup();
    int count = 0;
    for (WindowMenuWindow* open : WindowMenuWindow::openWindows())
        count += qobject_cast<winCustomOuputSetup*>(open) ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(winCustomOuputSetup::openInstance(), first);
}

// Every way out of the custom TCP output window closes it, asks nothing and changes no
// preference, and the keyboard goes back to the main window.
struct ClosePath {
    const char* name;
    std::function<void(winCustomOuputSetup&)> close;
};
void PrintTo(const ClosePath& c, std::ostream* os) {
    *os << c.name;
}
class CustomOutputCloseTest : public OutputSetupWithStationTest,
                              public ::testing::WithParamInterface<ClosePath> {};

TEST_P(CustomOutputCloseTest, ClosesWithoutChangingAPreference) {
    openMain(1);
    const QByteArray before = savedPreferences();
    QPointer<winCustomOuputSetup> setup = winCustomOuputSetup::instance();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == setup.data(); }));
    GetParam().close(*setup);
    EXPECT_TRUE(mainWindowHasTheFocus());
    EXPECT_EQ(winCustomOuputSetup::openInstance(), nullptr);
    EXPECT_TRUE(setup.isNull());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(savedPreferences(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CustomOutputCloseTest,
    ::testing::Values(ClosePath{"OK",
                                [](winCustomOuputSetup& w) {
                                    QTest::mouseClick(w.ccTakeTimes->pbLeft(), Qt::LeftButton);
                                }},
                      ClosePath{"Cancel",
                                [](winCustomOuputSetup& w) {
                                    QTest::mouseClick(w.ccTakeTimes->pbRight(), Qt::LeftButton);
                                }},
                      ClosePath{"Escape",
                                [](winCustomOuputSetup& w) {
                                    QTest::keyClick(&w, Qt::Key_Escape);
                                }},
                      ClosePath{"CloseBox",
                                [](winCustomOuputSetup& w) {
                                    w.windowHandle()->close();
                                }}),
    [](const ::testing::TestParamInfo<ClosePath>& p) { return std::string(p.param.name); });

// Opened by the gear button of System Settings, the editor hands the keyboard back to System
// Settings however it closes: given to the main window behind it, the next text typed for
// System Settings would be taken as sensor messages. It opens with its first field in focus.
struct EditorClosePath {
    const char* name;
    std::function<void(winSerialTransitionSetup&)> close;
};
void PrintTo(const EditorClosePath& c, std::ostream* os) {
    *os << c.name;
}
class EditorFromSystemSettingsTest : public OutputSetupWithStationTest,
                                     public ::testing::WithParamInterface<EditorClosePath> {};

TEST_P(EditorFromSystemSettingsTest, GivesTheKeyboardBackToSystemSettings) {
    // As the program does: each window takes the keyboard, on its first control, as it opens.
    PlatformWindow::activateWindowsAsTheyOpen();
    ProgramConnectionDialogs connection;
    ConnectionDialogs::install(&connection);
    struct Uninstall {
        ~Uninstall() { ConnectionDialogs::install(nullptr); }
    } uninstall;
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 2);
    openMain(1);
    // As the gear button of the main window opens it: over the main window.
    QPointer<winSystemSettings> settings = new winSystemSettings(*window->container(), window);
    settings->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == settings.data(); }));
    ASSERT_TRUE(settings->pbSerialSetup->isEnabled());

    QTest::mouseClick(settings->pbSerialSetup, Qt::LeftButton);
    QPointer<winSerialTransitionSetup> editor = winSerialTransitionSetup::openInstance();
    ASSERT_FALSE(editor.isNull());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == editor.data(); }));
    EXPECT_EQ(editor->focusWidget(), editor->txtAlarm);

    GetParam().close(*editor);
    ASSERT_TRUE(waitFor([&] { return editor.isNull(); }));
    // The hand-back is queued as the editor closes; this marker runs after it.
    bool handedBack = false;
    QTimer::singleShot(0, [&] { handedBack = true; });
    ASSERT_TRUE(waitFor([&] { return handedBack; }));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == settings.data(); }));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    if (settings)
        settings->close();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EditorFromSystemSettingsTest,
    ::testing::Values(EditorClosePath{"OK",
                                      [](winSerialTransitionSetup& w) {
                                          QTest::mouseClick(w.ccTakeTimes->pbLeft(), Qt::LeftButton);
                                      }},
                      EditorClosePath{"Cancel",
                                      [](winSerialTransitionSetup& w) {
                                          QTest::mouseClick(w.ccTakeTimes->pbRight(), Qt::LeftButton);
                                      }},
                      EditorClosePath{"Escape",
                                      [](winSerialTransitionSetup& w) {
                                          QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
                                      }},
                      EditorClosePath{"CloseBox",
                                      [](winSerialTransitionSetup& w) {
                                          w.windowHandle()->close();
                                      }}),
    [](const ::testing::TestParamInfo<EditorClosePath>& p) { return std::string(p.param.name); });

// The editor outlives the System Settings that opened it. A second System Settings stands over
// the main window when the editor is brought forward again: by that System Settings' gear, or
// by the main window's Window menu (which makes the main window active first). Closed, the
// editor gives the keyboard to that System Settings, in front, not to the main window behind
// it, whose keys are sensor messages.
struct BringEditorForward {
    const char* name;
    std::function<void(winMain&, winSystemSettings& second, winSerialTransitionSetup&)> bring;
};
void PrintTo(const BringEditorForward& c, std::ostream* os) {
    *os << c.name;
}
class EditorBroughtForwardTest : public OutputSetupWithStationTest,
                                 public ::testing::WithParamInterface<BringEditorForward> {};

TEST_P(EditorBroughtForwardTest, GivesTheKeyboardToTheSystemSettingsInFront) {
    PlatformWindow::activateWindowsAsTheyOpen();
    ProgramConnectionDialogs connection;
    ConnectionDialogs::install(&connection);
    struct Uninstall {
        ~Uninstall() { ConnectionDialogs::install(nullptr); }
    } uninstall;
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 2);
    openMain(1);
    const auto openSettings = [this] {
        window->activateWindow();
        EXPECT_TRUE(mainWindowHasTheFocus());
        QPointer<winSystemSettings> settings = new winSystemSettings(*window->container(), window);
        EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == settings.data(); }));
        return settings;
    };

    QPointer<winSystemSettings> first = openSettings();
    QTest::mouseClick(first->pbSerialSetup, Qt::LeftButton);
    QPointer<winSerialTransitionSetup> editor = winSerialTransitionSetup::openInstance();
    ASSERT_FALSE(editor.isNull());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == editor.data(); }));
    first->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == first.data(); }));
    QTest::keyClick(first->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(winSerialTransitionSetup::openInstance(), editor.data());

    QPointer<winSystemSettings> second = openSettings();
    GetParam().bring(*window, *second, *editor);
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == editor.data(); }));
    EXPECT_EQ(winSerialTransitionSetup::openInstance(), editor.data());

    QTest::keyClick(editor->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return editor.isNull(); }));
    bool handedOn = false;
    QTimer::singleShot(0, [&] { handedOn = true; });
    ASSERT_TRUE(waitFor([&] { return handedOn; }));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == second.data(); }));
    if (second)
        second->close();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EditorBroughtForwardTest,
    ::testing::Values(BringEditorForward{"ByTheGearOfTheSecondSystemSettings",
                                         [](winMain&, winSystemSettings& second, winSerialTransitionSetup&) {
                                             QTest::mouseClick(second.pbSerialSetup, Qt::LeftButton);
                                         }},
                      BringEditorForward{
                          "ByTheWindowMenu",
                          [](winMain& main, winSystemSettings&, winSerialTransitionSetup& editor) {
                              main.activateWindow();
                              ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &main; }));
                              for (WindowMenuItem* item : WindowMenuManager::Entries()) {
                                  if (item->window() == &editor)
                                      item->trigger();
                              }
                          }}),
    [](const ::testing::TestParamInfo<BringEditorForward>& p) { return std::string(p.param.name); });

// Preferences stands over the main window (the window system keeps it in front of it) while a
// window opened from the main window closes: the keyboard goes to Preferences, in front, and
// not to the main window behind it.
struct ClosingOverMain {
    const char* name;
    // Opens the window while the main window is active; the window has the keyboard then.
    std::function<QWidget*(winMain&)> open;
};
void PrintTo(const ClosingOverMain& c, std::ostream* os) {
    *os << c.name;
}
class ClosingWhilePreferencesStandsInFrontTest : public OutputSetupWithStationTest,
                                                 public ::testing::WithParamInterface<ClosingOverMain> {};

TEST_P(ClosingWhilePreferencesStandsInFrontTest, GivesTheKeyboardToPreferences) {
    PlatformWindow::activateWindowsAsTheyOpen();
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 2);
    openMain(1);
    QPointer<winPrefs> prefs = winPrefs::instance(window->container());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == prefs.data(); }));
    window->activateWindow();
    ASSERT_TRUE(mainWindowHasTheFocus());

    QPointer<QWidget> closing = GetParam().open(*window);
    ASSERT_TRUE(waitFor([&] { return closing && QApplication::activeWindow() == closing.data(); }));
    QTest::keyClick(closing->focusWidget() ? closing->focusWidget() : closing.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return closing.isNull() || !closing->isVisible(); }));
    bool handedOn = false;
    QTimer::singleShot(0, [&] { handedOn = true; });
    ASSERT_TRUE(waitFor([&] { return handedOn; }));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == prefs.data(); }));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    if (closing)
        closing->close();
    delete prefs.data();
}

INSTANTIATE_TEST_SUITE_P(Windows, ClosingWhilePreferencesStandsInFrontTest,
                         ::testing::Values(ClosingOverMain{"SystemSettings",
                                                           [](winMain& main) -> QWidget* {
                                                               return new winSystemSettings(*main.container(),
                                                                                            &main);
                                                           }},
                                           ClosingOverMain{"SerialOutputEditor",
                                                           [](winMain&) -> QWidget* {
                                                               return winSerialTransitionSetup::instance();
                                                           }},
                                           ClosingOverMain{"CustomTCPOutput",
                                                           [](winMain&) -> QWidget* {
                                                               return winCustomOuputSetup::instance();
                                                           }}),
                         [](const ::testing::TestParamInfo<ClosingOverMain>& p) {
                             return std::string(p.param.name);
                         });

// Opened while the main window is active, it gives the keyboard back to the main window, and
// so it does when the window that opened it has gone meanwhile.
TEST_F(OutputSetupWithStationTest, TheEditorGivesTheKeyboardToTheMainWindowWhenItsOpenerIsGone) {
    openMain(1);
    QPointer<QWidget> other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == other.data(); }));
    QPointer<winSerialTransitionSetup> editor = winSerialTransitionSetup::instance();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == editor.data(); }));
    other->close();
    ASSERT_TRUE(waitFor([&] { return other.isNull(); }));

    QTest::keyClick(editor->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(mainWindowHasTheFocus());
}
} // namespace
