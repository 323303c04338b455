// The sensor panel has a text constant named like GoogleTest's FAIL macro; this file never
// uses the macro.
#include <gtest/gtest.h>
#undef FAIL
#include "ui/main/winMain.h"

#include "support/FakeClock.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include "program/ProgramServices.h"
#include "app/controls/FlowLabel.h"
#include "core/modGlobals_time.h"
#include "app/shell/App.h"
#include "app/shell/MenuBar1.h"
#include "app/shell/WindowMenuWindow.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/ccMainSerial.h"
#include "platform/Clock.h"
#include "platform/gui/KeyboardHolder.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/ccDataMode.h"
#include "ui/main/ccReport.h"
#include "ui/main/ccSenserStatus.h"
#include "ui/main/ccSensorStatusIndicator.h"
#include "ui/main/ccSettings.h"
#include "ui/main/cvsMode.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <QThread>
#include <array>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
const QString kGeometryKey = QStringLiteral("winMain");

bool windowMaximizedPref() {
    return Preferences::BooleanValue(PreferenceKeys::WindowMaximized, false);
}

QString savedGeometry() {
    return Preferences::WindowValue(kGeometryKey, nullptr);
}

QString dataFilePath(const TempDataHome& home) {
    return QDir(home.dataFolder()).filePath(QString::fromUtf8(gDataFile::kDataFileName));
}

// Texts of one column of a table, in row order, read on a connection of their own.
QStringList columnTexts(const TempDataHome& home, const QString& table, const QString& column) {
    auto reader = SQLiteDatabase::Open(dataFilePath(home), SQLiteDatabase::Mode::ReadOnly);
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        *reader, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(column, table));
    QStringList texts;
    for (; !rs.AfterLastRow(); rs.MoveNext())
        texts << rs.Value(1).toString();
    return texts;
}

qint64 startupRows(const TempDataHome& home) {
    return columnTexts(home, QStringLiteral("t_log"), QStringLiteral("LogMessage"))
        .count(QStringLiteral("System Settings Server Startup"));
}

// A key typed as the window system delivers it: to the widget with the focus first.
void typeKey(QWidget* receiver, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(receiver, &release);
}

// A private data folder with the data file open, a fake clock, every box recorded and
// empty preferences: what the container's initialization needs.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Reset();
        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
    }

    void TearDown() override {
        delete window.data();
        QApplication::processEvents();
        gDataFile::ResetForTesting();
        Preferences::Reset();
    }

    winMain& open(bool forceDemo = false) {
        window = new winMain(forceDemo);
        QApplication::processEvents();
        return *window;
    }
    // Lets the window's redraw after its build run, as a user would see the window.
    void settle() {
        if (window)
            waitForRedraw(*window);
        QApplication::processEvents();
    }
    // Runs the event loop until the redraw timer has fired: its delay, then a hang's room.
    static void waitForRedraw(const winMain& w) {
        const QDeadlineTimer limit(winMain::kRedrawDelayMs + TimeRoom::ms(5000));
        while (w.Timer1().isActive() && !limit.hasExpired()) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
    }

    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2024, 6, 3), QTime(12, 0, 0))};
    RecordingDialogService dialogs;
    QPointer<winMain> window;
};

TEST_F(MainWindowTest, OpensShownCentredAtItsDesignSizeWithTheContainerFillingIt) {
    winMain& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fulgara Simulator"));
    EXPECT_TRUE(WindowMenuWindow::openWindows().contains(&w));
    EXPECT_EQ(w.ccMainSerial1(), w.container());

    // The design size is the content's, below the menu bar.
    QWidget* content = w.centralWidget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(winMain::kDesignWidth, winMain::kDesignHeight));
    EXPECT_EQ(w.minimumWidth(), winMain::kDesignWidth);
    EXPECT_GE(w.minimumHeight(), winMain::kDesignHeight);
    EXPECT_EQ(w.maximumSize(), QSize(winMain::kMaximumSize, winMain::kMaximumSize));
    ASSERT_NE(w.menuBar(), nullptr);
    EXPECT_FALSE(w.menuBar()->actions().isEmpty());

    // Two pixels above the content and two taller, on every edge after a resize too.
    EXPECT_EQ(w.container()->geometry(), QRect(0, -2, 900, 592));
    w.resize(w.width() + 100, w.height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(w.container()->geometry(), QRect(0, -2, content->width(), content->height() + 2));
    EXPECT_EQ(w.container()->width(), 1000);

    EXPECT_EQ(w.container()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(w.container()->autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Window), winMain::kOpenBackground);
    EXPECT_TRUE(w.GetIsMonitoringSerial());
}

TEST_F(MainWindowTest, OpensCentredOnTheMainScreen) {
    winMain& w = open();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint centre = screen->availableGeometry().center();
    // The frame the window system adds after placing may shift it by its own width.
    constexpr int kFrameTolerance = 4;
    EXPECT_LE(std::abs(w.geometry().center().x() - centre.x()), kFrameTolerance);
    EXPECT_LE(std::abs(w.geometry().center().y() - centre.y()), kFrameTolerance);
}

TEST_F(MainWindowTest, RedrawTimerIsArmedOnceAtBuildAndAgainByEachResize) {
    winMain& w = open();
    EXPECT_TRUE(w.Timer1().isSingleShot());
    EXPECT_EQ(w.Timer1().interval(), winMain::kRedrawDelayMs);
    EXPECT_FALSE(w.tmrClosing().isActive());
    EXPECT_EQ(w.tmrClosing().interval(), winMain::kClosingDelayMs);

    waitForRedraw(w);
    EXPECT_FALSE(w.Timer1().isActive());
    w.resize(w.width() + 10, w.height());
    QApplication::processEvents();
    EXPECT_TRUE(w.Timer1().isActive());
    waitForRedraw(w);
    EXPECT_FALSE(w.Timer1().isActive());
}

TEST_F(MainWindowTest, MovingSavesThePlaceUnderTheClassName) {
    winMain& w = open();
    w.move(w.x() + 7, w.y() + 5);
    QApplication::processEvents();
    const WindowGeometry expected = WindowMenuWindow::geometryOf(w);
    EXPECT_EQ(savedGeometry(), Preferences::GeometryText(expected));
}

// Moves that must not be saved, and the resize that still is.
TEST_F(MainWindowTest, MoveWhileMaximizedByPreferenceSavesNothingButResizeDoes) {
    winMain& w = open();
    Preferences::setBooleanValue(PreferenceKeys::WindowMaximized, true);
    Preferences::setStringValue(kGeometryKey, QStringLiteral("marker"));
    w.move(w.x() + 7, w.y() + 5);
    QApplication::processEvents();
    EXPECT_EQ(Preferences::StringValue(kGeometryKey, {}), QStringLiteral("marker"));

    w.resize(w.width() + 20, w.height() + 20);
    QApplication::processEvents();
    // "left;top;height;width": the new size is saved (the window system may move the window
    // afterwards, which is not).
    const QStringList fields = savedGeometry().split(QLatin1Char(';'));
    ASSERT_EQ(fields.size(), 4) << savedGeometry().toStdString();
    EXPECT_EQ(fields[2].toInt(), w.height());
    EXPECT_EQ(fields[3].toInt(), w.width());
}

TEST_F(MainWindowTest, MinimizedWindowSavesNoPlaceUntilRestored) {
    winMain& w = open();
    w.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(w.bMinimized());
    Preferences::setStringValue(kGeometryKey, QStringLiteral("marker"));
    w.move(w.x() + 7, w.y() + 5);
    QApplication::processEvents();
    EXPECT_EQ(Preferences::StringValue(kGeometryKey, {}), QStringLiteral("marker"));

    w.showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(w.bMinimized());
    w.move(w.x() + 3, w.y() + 2);
    QApplication::processEvents();
    EXPECT_EQ(savedGeometry(), Preferences::GeometryText(WindowMenuWindow::geometryOf(w)));
}

TEST_F(MainWindowTest, MaximizingSetsThePreferenceAndRestoringClearsIt) {
    winMain& w = open();
    EXPECT_FALSE(windowMaximizedPref());
    w.showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(windowMaximizedPref());

    w.showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(windowMaximizedPref());
    // Saving works again once restored.
    w.move(w.x() + 3, w.y() + 2);
    QApplication::processEvents();
    EXPECT_EQ(savedGeometry(), Preferences::GeometryText(WindowMenuWindow::geometryOf(w)));
}

TEST_F(MainWindowTest, RestoreAndBringToFrontMaximizesOrRestores) {
    winMain& w = open();
    w.showMinimized();
    QApplication::processEvents();
    w.RestoreAndBringToFront(true);
    QApplication::processEvents();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.bMinimized());
    EXPECT_TRUE(windowMaximizedPref());

    w.RestoreAndBringToFront(false);
    QApplication::processEvents();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(windowMaximizedPref());
}

// A change of mode comes from the station's own work: while the operator works in another
// program, the window comes forward without the keyboard, which stays there with the keys typed.
TEST_F(MainWindowTest, RestoreAndBringToFrontLeavesTheKeyboardWithAnotherProgram) {
    winMain& w = open();
    w.showMinimized();
    QApplication::processEvents();
    PlatformWindow::setKeyboardHolderForTesting(PlatformWindow::KeyboardHolder::AnotherProgram);
    const auto reset = qScopeGuard([] { PlatformWindow::setKeyboardHolderForTesting(std::nullopt); });
    // Stands in for the other program's window: Qt's own focus leaves the station's windows.
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    const QDeadlineTimer limit(TimeRoom::ms(5000));
    while (QGuiApplication::focusWindow() != &elsewhere && !limit.hasExpired())
        QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusWindow(), &elsewhere);

    for (const bool maximize : {true, false}) {
        w.RestoreAndBringToFront(maximize);
        QApplication::processEvents();
        EXPECT_FALSE(w.isMinimized());
        EXPECT_EQ(w.isMaximized(), maximize);
        EXPECT_FALSE(w.isActiveWindow()) << "the station took the keyboard";
    }
}

// ---- keys ----

enum class Focus { None, Combo, Button, TypingField, ReadOnlyField, EditableCombo, HiddenField };

struct KeyCase {
    const char* name;
    Focus focus;
    Qt::KeyboardModifiers modifiers;
    // What the window system gives as the key's text.
    const char16_t* text;
    bool reachesStation;
};

class MainWindowKeys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainWindowKeys, KeyReachesTheStationUnlessTypedIntoAFieldOrACommand) {
    winMain& w = open();
    ccMainSerial* station = w.container();
    // Controls of the window that may hold the focus, where a user can see them.
    auto* combo = new QComboBox(station);
    combo->addItems({QStringLiteral("24 hours"), QStringLiteral("Cursor")});
    combo->setGeometry(20, 100, 120, 24);
    auto* button = new QPushButton(QStringLiteral("Go"), station);
    button->setGeometry(20, 130, 80, 24);
    auto* field = new QLineEdit(station);
    field->setGeometry(20, 160, 120, 24);
    auto* readOnly = new QLineEdit(station);
    readOnly->setReadOnly(true);
    readOnly->setGeometry(20, 190, 120, 24);
    auto* editableCombo = new QComboBox(station);
    editableCombo->setEditable(true);
    editableCombo->setGeometry(20, 220, 120, 24);
    // Out of sight, like the container's own key catcher.
    auto* hidden = new QLineEdit(station);
    hidden->setGeometry(68, -108, 80, 22);
    for (QWidget* control :
         std::initializer_list<QWidget*>{combo, button, field, readOnly, editableCombo, hidden})
        control->show();
    w.activateWindow();
    QApplication::processEvents();

    QWidget* receiver = &w;
    switch (GetParam().focus) {
    case Focus::None:
        receiver = &w;
        break;
    case Focus::Combo:
        receiver = combo;
        break;
    case Focus::Button:
        receiver = button;
        break;
    case Focus::TypingField:
        receiver = field;
        break;
    case Focus::ReadOnlyField:
        receiver = readOnly;
        break;
    case Focus::EditableCombo:
        receiver = editableCombo;
        break;
    case Focus::HiddenField:
        receiver = hidden;
        break;
    }
    if (receiver != &w) {
        receiver->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(w.focusWidget(), receiver);
    } else {
        w.setFocus(Qt::OtherFocusReason);
        if (QWidget* focus = w.focusWidget())
            focus->clearFocus();
    }
    const int comboIndex = combo->currentIndex();
    const qint64 before = station->GetSystemMode();
    ASSERT_EQ(before, 0);

    typeKey(receiver, Qt::Key_C, QString::fromUtf16(GetParam().text), GetParam().modifiers);
    QApplication::processEvents();

    EXPECT_EQ(station->GetSystemMode(), GetParam().reachesStation ? 3 : 0);
    EXPECT_EQ(station->GetSensorCommunicationState(), GetParam().reachesStation ? 1 : -1);
    // A key the station took goes nowhere else: not into a list's selection.
    EXPECT_EQ(combo->currentIndex(), comboIndex);
    if (GetParam().focus == Focus::TypingField) {
        EXPECT_EQ(field->text(), QStringLiteral("c"));
    }
    if (GetParam().focus == Focus::HiddenField) {
        EXPECT_TRUE(hidden->text().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Focus, MainWindowKeys,
    ::testing::Values(KeyCase{"NoFocus", Focus::None, Qt::NoModifier, u"c", true},
                      KeyCase{"Combo", Focus::Combo, Qt::NoModifier, u"c", true},
                      KeyCase{"Button", Focus::Button, Qt::NoModifier, u"c", true},
                      KeyCase{"ReadOnlyField", Focus::ReadOnlyField, Qt::NoModifier, u"c", true},
                      KeyCase{"HiddenField", Focus::HiddenField, Qt::NoModifier, u"c", true},
                      KeyCase{"ShiftedLetter", Focus::Combo, Qt::ShiftModifier, u"C", true},
                      KeyCase{"TypingField", Focus::TypingField, Qt::NoModifier, u"c", false},
                      KeyCase{"EditableCombo", Focus::EditableCombo, Qt::NoModifier, u"c", false},
                      KeyCase{"CtrlCommand", Focus::Button, Qt::ControlModifier, u"\x03", false},
                      KeyCase{"AltCommand", Focus::None, Qt::AltModifier, u"c", false}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// The station takes one key a second: a key that reached it twice would be seen as a
// swallowed second key, so a second real key a second later must still count.
TEST_F(MainWindowTest, EachKeyReachesTheStationOnce) {
    winMain& w = open();
    QWidget* receiver = w.focusWidget() ? w.focusWidget() : &w;
    typeKey(receiver, Qt::Key_C, QStringLiteral("c"));
    clock.advance(1.0);
    // A capital comes after a Shift press of its own, which must not count as a key.
    typeKey(receiver, Qt::Key_Shift, QString(), Qt::ShiftModifier);
    typeKey(receiver, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
    EXPECT_EQ(w.container()->GetSystemMode(), 1);
    EXPECT_EQ(columnTexts(home, QStringLiteral("t_comm"), QStringLiteral("msg")),
              QStringList({QStringLiteral("UC"), QStringLiteral("UA")}));
}

// A key that still reaches the main window while another window of the program has the
// keyboard (one the window manager did not activate) or is open modal is no sensor message.
enum class Other { ActiveWindow, ModalWindow };

class MainWindowElsewhere : public MainWindowTest, public ::testing::WithParamInterface<Other> {};

TEST_P(MainWindowElsewhere, KeysDoNotReachTheStation) {
    winMain& w = open();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Fulgara Simulator System Settings"));
    auto* location = new QLineEdit(&other);
    if (GetParam() == Other::ModalWindow)
        other.setWindowModality(Qt::ApplicationModal);
    other.show();
    other.activateWindow();
    location->setFocus();
    QApplication::processEvents();
    if (GetParam() == Other::ModalWindow) {
        // The main window still has the keyboard, as under a window manager that did not move it.
        w.activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(w.isActiveWindow());
        ASSERT_EQ(QApplication::activeModalWidget(), &other);
    } else {
        ASSERT_FALSE(w.isActiveWindow());
    }

    QWidget* receiver = w.focusWidget() ? w.focusWidget() : &w;
    typeKey(receiver, Qt::Key_C, QStringLiteral("c"));
    QApplication::processEvents();
    EXPECT_EQ(w.container()->GetSystemMode(), 0);
    EXPECT_TRUE(columnTexts(home, QStringLiteral("t_comm"), QStringLiteral("msg")).isEmpty());

    // Once the other window is gone and the main window has the keyboard again, keys count.
    other.close();
    w.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(w.isActiveWindow());
    typeKey(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(w.container()->GetSystemMode(), 3);
    EXPECT_EQ(columnTexts(home, QStringLiteral("t_comm"), QStringLiteral("msg")),
              QStringList{QStringLiteral("UC")});
}

INSTANTIATE_TEST_SUITE_P(Other, MainWindowElsewhere,
                         ::testing::Values(Other::ActiveWindow, Other::ModalWindow),
                         [](const ::testing::TestParamInfo<Other>& param) {
                             return std::string(param.param == Other::ActiveWindow ? "Active" : "Modal");
                         });

// ---- the station behind the window ----

TEST_F(MainWindowTest, BuildingStartsTheStationAndClosingShutsItDown) {
    winMain& w = open(true);
    EXPECT_TRUE(w.bForceDemo());
    EXPECT_TRUE(w.container()->bInitialized());
    // The container's copy is reset by its initialization.
    EXPECT_FALSE(w.container()->bForceDemo());
    EXPECT_EQ(startupRows(home), 1);
    EXPECT_TRUE(w.container()->tmrUpdate().isActive());
    // A first run starts in demo data.
    EXPECT_EQ(w.GetDataMode(), 1);
    EXPECT_EQ(w.GetSerialName(), w.container()->Name());

    w.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window is deleted once closed";
    EXPECT_TRUE(columnTexts(home, QStringLiteral("t_log"), QStringLiteral("LogMessage"))
                    .contains(QStringLiteral("System Settings Server Shutdown")));
    EXPECT_FALSE(WindowMenuWindow::openWindows().contains(window.data()));
}

// What a person sees first: the panel counts at once rather than at its first 10-second
// recount, which no test waits for.
TEST_F(MainWindowTest, TheStatisticsPanelShowsItsHistoryStartAndCountsAsTheWindowOpens) {
    const QDateTime now = clock.now().toLocalTime();
    gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UC"), now.addSecs(-60), true);
    gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UA"), now.addSecs(-30), true);
    winMain& w = open();
    const ccReport& panel = *w.container()->ccReport1();
    ASSERT_TRUE(panel.tmr->isActive());
    EXPECT_GT(panel.tmr->remainingTime(), 1000) << "the first recount is still ahead";

    const QDateTime start = w.container()->GetSysSettings()->dtmAppStart.toLocalTime();
    ASSERT_TRUE(start.isValid());
    const QLocale locale;
    EXPECT_EQ(panel.stHistoricalSince->text(), locale.toString(start.date(), QLocale::ShortFormat) +
                                                   QLatin1Char(' ') +
                                                   locale.toString(start.time(), QLocale::ShortFormat));
    EXPECT_EQ(panel.stXMinFlashAll->text(), QStringLiteral("2"));
    EXPECT_EQ(panel.stXMinFlashCaution->text(), QStringLiteral("2"));
    EXPECT_EQ(panel.stXMinFlashAlarm->text(), QStringLiteral("1"));
}

struct AutoSizeCase {
    qint64 autoSize;
    bool maximized;
};

class MainWindowAutoSize : public MainWindowTest, public ::testing::WithParamInterface<AutoSizeCase> {};

TEST_P(MainWindowAutoSize, OpensMaximizedOnlyWithAutoSizeZero) {
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("auto_size"), QString(), GetParam().autoSize);
    winMain& w = open();
    ASSERT_EQ(w.container()->GetSysSettings()->iAutoSize, GetParam().autoSize);
    EXPECT_EQ(w.isMaximized(), GetParam().maximized);
    EXPECT_EQ(windowMaximizedPref(), GetParam().maximized);
}

INSTANTIATE_TEST_SUITE_P(AutoSize, MainWindowAutoSize,
                         ::testing::Values(AutoSizeCase{0, true}, AutoSizeCase{1, false},
                                           AutoSizeCase{2, false}));

TEST_F(MainWindowTest, UtilityCommandsOpenTheContainersWindows) {
    winMain& w = open();
    MonitorWindows::Openers saved = MonitorWindows::openers();
    QList<qint64> instructions;
    int customOutput = 0;
    MonitorWindows::openers().keyInstructions = [&instructions](qint64 mode) {
        instructions << mode;
    };
    MonitorWindows::openers().customOutputSetup = [&customOutput] {
        ++customOutput;
    };

    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("UtilityShowSimulatorInstructions"), &w));
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("UtilityCustomTCPIPMessagesSetup"), &w));
    MonitorWindows::openers() = saved;

    EXPECT_EQ(instructions, QList<qint64>{1});
    EXPECT_EQ(customOutput, 1);
}

TEST_F(MainWindowTest, WindowFailsWithItsContainersFirstInitializationAndLeavesNoWindow) {
    gDataFile::ResetForTesting();
    EXPECT_ANY_THROW(window = new winMain(false));
    EXPECT_TRUE(window.isNull());
    for (WindowMenuWindow* open : WindowMenuWindow::openWindows())
        EXPECT_EQ(dynamic_cast<winMain*>(open), nullptr);
}

// ---- start-up with the program's services ----

// The application object and the program's services around the window, with a
// single-instance lock of the test's own.
class MainWindowStartup : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        gDataFile::ResetForTesting();
        mPreviousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override {
        for (WindowMenuWindow* open : WindowMenuWindow::openWindows()) {
            if (dynamic_cast<winMain*>(open))
                delete open;
        }
        // The quit that start-up may have asked for must not end a later test's loop.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        qputenv("XDG_RUNTIME_DIR", mPreviousRuntime);
        MainWindowTest::TearDown();
    }

    QTemporaryDir runtime;
    QByteArray mPreviousRuntime;
    ProgramServices services;
    App app{services};
};

TEST_F(MainWindowStartup, StartUpOpensTheMainWindowAndALaterStartUpReinitializesItInPlace) {
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    auto* first = dynamic_cast<winMain*>(app.findMainWindow());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->bForceDemo());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_EQ(startupRows(home), 1);

    first->hide();
    ASSERT_TRUE(app.AppInit_InDemo());
    EXPECT_EQ(app.findMainWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(startupRows(home), 2);
    int mainWindows = 0;
    for (WindowMenuWindow* open : WindowMenuWindow::openWindows())
        mainWindows += dynamic_cast<winMain*>(open) ? 1 : 0;
    EXPECT_EQ(mainWindows, 1);
}

TEST_F(MainWindowStartup, FailedFirstInitializationIsReportedAndQuits) {
    // A data file whose settings table refuses every new row: loading the station's
    // settings fails inside the container's first initialization.
    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::gDB()->SQLExecute(QStringLiteral("CREATE TRIGGER refuse_settings BEFORE INSERT ON t_settings "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    gDataFile::ResetForTesting();

    EXPECT_EQ(app.Event_Open(), App::StartupResult::Quit);

    EXPECT_EQ(app.findMainWindow(), nullptr);
    EXPECT_EQ(startupRows(home), 1) << "the failure came from inside the initialization";
    // Reported: the bug report's box was shown.
    EXPECT_FALSE(dialogs.asked.isEmpty() && dialogs.plain.isEmpty());
}

struct RaiseCase {
    qint64 autoSize;
    bool minimized;
    bool maximized;
};

class MainWindowRaise : public MainWindowStartup, public ::testing::WithParamInterface<RaiseCase> {};

// The station brings its window forward when its mode changes, as far as the window system
// lets it (here, the offscreen one always does).
TEST_P(MainWindowRaise, ModeChangeRestoresTheMinimizedWindowAsTheAutoSizeSettingSays) {
    ASSERT_TRUE(gDataFile::dbOpen());
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("auto_size"), QString(), GetParam().autoSize);
    gDataFile::ResetForTesting();
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    auto* w = dynamic_cast<winMain*>(app.findMainWindow());
    ASSERT_NE(w, nullptr);
    w->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(w->isMinimized());

    QWidget* receiver = w->focusWidget() ? w->focusWidget() : w;
    typeKey(receiver, Qt::Key_C, QStringLiteral("c"));
    QApplication::processEvents();

    ASSERT_EQ(w->container()->GetSystemMode(), 3);
    EXPECT_EQ(w->isMinimized(), GetParam().minimized);
    EXPECT_EQ(w->isMaximized(), GetParam().maximized);
    EXPECT_EQ(w->bMinimized(), GetParam().minimized);
}

INSTANTIATE_TEST_SUITE_P(AutoSize, MainWindowRaise,
                         ::testing::Values(RaiseCase{0, false, true}, RaiseCase{1, false, false},
                                           RaiseCase{2, true, false}));

// ---- what the window shows in each station mode ----

const QString kEllipsis(QChar(0x2026));
const QColor kRed(204, 0, 0);
const QColor kGreen(51, 136, 0);
const QColor kGrey(102, 102, 102);

// The lamps' bottom lines and fills: communication, sensor test, sensor battery.
struct LampLook {
    QString text;
    QColor fill;
};

// The window with the station driven through typed keys and the fake clock; a picture of
// the window is saved at each step for a person to look at.
class MainWindowDisplay : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        modGlobals::dtmAppOpened = clock.now().toLocalTime();
        QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
    }

    // A key as the user types it: to whatever has the focus in the window.
    void press(const QString& text) {
        winMain& w = *window;
        QWidget* receiver = w.focusWidget() ? w.focusWidget() : &w;
        const Qt::Key key = static_cast<Qt::Key>(text.toUpper().at(0).unicode());
        typeKey(receiver, key, text);
        QApplication::processEvents();
    }
    // The clock moves on and the one-second update runs, as its timer would.
    void tick(double seconds) {
        clock.advance(seconds);
        window->container()->Update(false);
        QApplication::processEvents();
    }
    cvsMode& indicator() const { return *window->container()->cvsMode1(); }
    std::array<LampLook, 3> lamps() const {
        const ccSenserStatus& panel = *window->container()->ccSenserStatus1();
        std::array<LampLook, 3> looks;
        const std::array<ccSensorStatusIndicator*, 3> all{panel.ccCommunications, panel.ccSensorTest,
                                                          panel.ccBattery};
        for (size_t i = 0; i < all.size(); ++i)
            looks[i] = {all[i]->bottomLine()->text(), all[i]->FillColor};
        return looks;
    }
    void expectLamps(const std::array<LampLook, 3>& expected) const {
        const auto shown = lamps();
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text, expected[i].text) << "lamp " << i;
            EXPECT_EQ(shown[i].fill, expected[i].fill) << "lamp " << i;
        }
    }
    // The colour of the mode button's body as the indicator shows it: low on its left,
    // clear of the caption, the gloss and the outline.
    QColor buttonColour() const {
        const QPoint inIndicator(cvsMode::kButtonOffset + 15,
                                 cvsMode::kButtonOffset + cvsMode::kButtonHeight - 12);
        // What the window shows, not only what the indicator composed.
        const QImage shown = window->grab().toImage();
        return shown.pixelColor(indicator().mapTo(window.data(), inIndicator));
    }
    void screenshot(const QString& name) {
        QApplication::processEvents();
        const QString path = QStringLiteral(FULGARA_SCREENSHOT_DIR "/%1.png").arg(name);
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
    void clickIndicator(int x, int y) {
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, indicator().mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&indicator(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, indicator().mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&indicator(), &release);
        QApplication::processEvents();
    }
};

// Hue families of the mode button: checked loosely, since the gloss and the outline of the
// drawn button shade its body.
bool isRed(const QColor& c) {
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}
bool isOrange(const QColor& c) {
    return c.red() > 200 && c.green() > 60 && c.green() < 170 && c.blue() < 90;
}
bool isYellow(const QColor& c) {
    return c.red() > 190 && c.green() > 150 && c.blue() < 90;
}
bool isGreen(const QColor& c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}
bool isGrey(const QColor& c) {
    return std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20;
}

TEST_F(MainWindowDisplay, FirstStartAwaitsTheSensorThenCountsDownAndRisesThroughTheModes) {
    // Entering Alarm repeats its sound until silenced.
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("alarm_mode_active"), QString(), 2);
    winMain& w = open();
    settle();
    const double appStart = TotalSeconds::fromDateTime(clock.now());

    // A fresh station: nothing heard from the sensor yet.
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::NoLightningGray);
    EXPECT_EQ(indicator().sMessage(), QStringLiteral("AWAITING SENSOR MESSAGE"));
    EXPECT_TRUE(isGrey(buttonColour())) << buttonColour().name().toStdString();
    expectLamps({{{QStringLiteral("WAITING") + kEllipsis, kGrey}, {kEllipsis, kGrey}, {kEllipsis, kGrey}}});
    const ccDataMode& dataMode = *w.container()->ccDataMode1();
    EXPECT_EQ(dataMode.modeLabel()->text(), QStringLiteral("Demo Data Mode"));
    EXPECT_EQ(dataMode.modeLabel()->palette().color(QPalette::WindowText), kRed);
    EXPECT_EQ(
        w.container()->ccSettings1()->alarmSettingsLabel()->text(),
        QStringLiteral("Alarm Mode is active when 1 lightning flash is detected in the past 30 minutes in "
                       "Alarm Range."));
    screenshot(QStringLiteral("1-awaiting-sensor"));

    // A passed self-test: the sensor talks, the wait for enough data counts down.
    press(QStringLiteral("p"));
    expectLamps({{{QStringLiteral("ACTIVE"), kGreen},
                  {QStringLiteral("PASS"), kGreen},
                  {QStringLiteral("PASS"), kGreen}}});
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::NoLightningGray);
    EXPECT_TRUE(indicator().sMessage().isEmpty());
    EXPECT_EQ(indicator().sTime(), QStringLiteral("30"));
    EXPECT_TRUE(indicator().bMinutes());
    EXPECT_EQ(indicator().sNextMode(), QStringLiteral("No Lightning Detected"));
    screenshot(QStringLiteral("2-sensor-startup-countdown"));

    tick(1.0);
    press(QStringLiteral("c"));
    const double cautionFlash = TotalSeconds::fromDateTime(clock.now());
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::Caution);
    EXPECT_EQ(cvsMode::CaptionText(indicator().iCurrentMode()), QStringLiteral("Caution"));
    EXPECT_TRUE(isYellow(buttonColour())) << buttonColour().name().toStdString();
    EXPECT_EQ(indicator().sTime(), QStringLiteral("30"));
    EXPECT_TRUE(indicator().bMinutes());
    EXPECT_EQ(indicator().sNextMode(), QStringLiteral("No Lightning Detected"));
    EXPECT_EQ(indicator().sNextModeChangeTime(), cvsMode::LongTimeText(cautionFlash + 1800));
    EXPECT_FALSE(indicator().bShowSilence());
    screenshot(QStringLiteral("3-caution"));

    tick(1.0);
    press(QStringLiteral("w"));
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::Warning);
    EXPECT_EQ(cvsMode::CaptionText(indicator().iCurrentMode()), QStringLiteral("Warning"));
    EXPECT_TRUE(isOrange(buttonColour())) << buttonColour().name().toStdString();
    // Caution outlasts the warning flash by a minute.
    EXPECT_EQ(indicator().sNextMode(), QStringLiteral("Caution Mode"));
    screenshot(QStringLiteral("4-warning"));

    tick(1.0);
    press(QStringLiteral("A"));
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::Alarm);
    EXPECT_EQ(cvsMode::CaptionText(indicator().iCurrentMode()), QStringLiteral("Alarm"));
    EXPECT_TRUE(isRed(buttonColour())) << buttonColour().name().toStdString();
    EXPECT_EQ(indicator().sNextMode(), QStringLiteral("Warning Mode"));
    EXPECT_EQ(w.container()->GetTimerRepeatMode(), 2);
    EXPECT_TRUE(indicator().bShowSilence());
    screenshot(QStringLiteral("5-alarm-click-to-silence"));

    // A click outside the button silences nothing; one on it does.
    clickIndicator(5, 5);
    EXPECT_TRUE(indicator().bShowSilence());
    clickIndicator(cvsMode::kButtonOffset + 20, cvsMode::kButtonOffset + 20);
    EXPECT_FALSE(indicator().bShowSilence());
    EXPECT_EQ(w.container()->GetTimerRepeatMode(), 0);
    screenshot(QStringLiteral("6-alarm"));

    // The countdown: whole minutes rounded up above a minute, then seconds.
    tick(1800 - 61);
    EXPECT_EQ(indicator().sTime(), QStringLiteral("2"));
    EXPECT_TRUE(indicator().bMinutes());
    tick(31);
    EXPECT_EQ(indicator().sTime(), QStringLiteral("30"));
    EXPECT_FALSE(indicator().bMinutes());
    screenshot(QStringLiteral("7-alarm-last-seconds"));

    // Alarm runs out: Warning, whose own minute is left, then Caution.
    tick(31);
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::Warning);
    EXPECT_EQ(indicator().sNextMode(), QStringLiteral("Caution Mode"));
    // Still within the first 30 minutes of the run: the data are not yet sufficient, yet
    // the flashes decide the mode.
    EXPECT_LT(TotalSeconds::fromDateTime(clock.now()) - appStart, 1800 + 120);
}

TEST_F(MainWindowDisplay, AllClearTurnsGreenOnceTheSensorHasBeenHeardForTheModeChangeTime) {
    open();
    press(QStringLiteral("p"));
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::NoLightningGray);
    tick(1800 + 1);
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::NoLightning);
    EXPECT_EQ(indicator().sMessage(), QStringLiteral("NO LIGHTNING DETECTED"));
    EXPECT_TRUE(isGreen(buttonColour())) << buttonColour().name().toStdString();
    EXPECT_FALSE(window->container()->IsDataIsInsufficient());
    screenshot(QStringLiteral("8-all-clear"));
}

TEST_F(MainWindowDisplay, LowBatteryShowsSystemFailure) {
    open();
    press(QStringLiteral("b"));
    EXPECT_EQ(window->container()->GetSystemMode(), -1);
    EXPECT_EQ(indicator().iCurrentMode(), cvsMode::Failure);
    EXPECT_EQ(cvsMode::CaptionText(indicator().iCurrentMode()), QStringLiteral("Failure"));
    EXPECT_EQ(indicator().sMessage(), QStringLiteral("Failure"));
    EXPECT_TRUE(isGrey(buttonColour())) << buttonColour().name().toStdString();
    expectLamps({{{QStringLiteral("ACTIVE"), kGreen}, {kEllipsis, kGrey}, {QStringLiteral("FAIL"), kRed}}});
    screenshot(QStringLiteral("9-system-failure"));
}

struct DataModeCase {
    qint64 mode;
    const char* text;
    QColor colour;
};

class MainWindowDataMode : public MainWindowDisplay, public ::testing::WithParamInterface<DataModeCase> {};

TEST_P(MainWindowDataMode, ShowsTheStoredDataModeAndTheSettingsSentence) {
    Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("data_mod"), QString(), GetParam().mode);
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("alarm_mode_threshold"), QString(), 2);
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("mode_change_timer"), QString(), 15);
    gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("alarm_range_setting"), QString(), 1);
    winMain& w = open();
    EXPECT_EQ(w.GetDataMode(), GetParam().mode);
    const QLabel* line = w.container()->ccDataMode1()->modeLabel();
    EXPECT_EQ(line->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), GetParam().colour);
    EXPECT_EQ(
        w.container()->ccSettings1()->alarmSettingsLabel()->text(),
        QStringLiteral("Alarm Mode is active when 2 lightning flashes are detected in the past 15 minutes in "
                       "Alarm and Warning Ranges."));
}

INSTANTIATE_TEST_SUITE_P(Modes, MainWindowDataMode,
                         ::testing::Values(DataModeCase{0, "Live Data Mode", QColor(51, 153, 0)},
                                           DataModeCase{1, "Demo Data Mode", QColor(204, 0, 0)},
                                           DataModeCase{2, "Simulation Mode", QColor(0, 102, 204)},
                                           DataModeCase{3, "Demo Data Tunnel", QColor(51, 153, 0)}));
} // namespace
