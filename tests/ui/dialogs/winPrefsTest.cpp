// The preferences window in front of the real main window and monitor container, on a real
// data file and preference file, with the real connection dialogs answered from inside their
// modal loops. The sensor panel has a text constant named like GoogleTest's FAIL macro; this
// file never uses the macro.
#include <gtest/gtest.h>
#undef FAIL
#include "ConnectionDialogsFixture.h"
#include "DataFileFixture.h"
#include "StationWaits.h"

#include "platform/gui/ModalDriver.h"

#include "program/ProgramServices.h"
#include "app/controls/CNumbersOnly.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "core/UnhandledExceptions.h"
#include "core/modGlobals_checks.h"
#include "app/shell/App.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "monitor/MonitorConnections.h"
#include "monitor/SettingsKeys.h"
#include "monitor/cSystemSettings.h"
#include "monitor/ccMainSerial.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "ui/dialogs/ProgramConnectionDialogs.h"
#include "ui/dialogs/winPrefs.h"
#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/dialogs/winSelectTCPIPAddress.h"
#include "ui/main/winMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace {
using PreferenceKeys::ConnectionMethod;

using station_waits::waitFor;
using station_waits::freePort;

// A value the window never stores: still there afterwards, it shows that nothing was stored.
constexpr qint64 kUntouched = 9;

class PrefsWindowTest : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        // No serial port at all: the chooser lists only "TCP Connection".
        SerialPortList::install(&ports);
        ConnectionDialogs::install(&connectionDialogs);
        app = std::make_unique<App>(services);
    }
    void TearDown() override {
        UnhandledExceptions::setHandler({});
        delete winPrefs::openInstance();
        for (WindowMenuWindow* open : WindowMenuWindow::openWindows()) {
            if (dynamic_cast<winMain*>(open))
                delete open;
        }
        QApplication::processEvents();
        app.reset();
        ConnectionDialogs::install(nullptr);
        SerialPortList::install(nullptr);
        DataFileFixture::TearDown();
    }

    void openMain(qint64 dataMode) {
        storeDataMode(dataMode);
        window = new winMain(false);
        QApplication::processEvents();
    }
    ccMainSerial& container() { return *window->container(); }
    qint64 liveMode() { return container().GetSysSettings()->iDataMode; }

    static void storeDataMode(qint64 mode) {
        gDataFile::clsT_Settings::setIntegerValue(SettingsKeys::data_mod, QString(), mode);
    }
    qint64 storedDataMode() const {
        return cell(QStringLiteral("SELECT VarValue FROM t_settings WHERE VarName = ? AND Location = ''"),
                    {QStringLiteral("data_mod")})
            .toLongLong();
    }

    // Each start of the station writes this row.
    qint64 startups() const {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE LogMessage = ?"),
                    {QStringLiteral("System Settings Server Startup")})
            .toLongLong();
    }

    // Edit > Preferences..., as the menu command runs it.
    winPrefs& showPreferences() {
        app->PreferencesShow();
        winPrefs* open = winPrefs::openInstance();
        if (!open)
            throw std::runtime_error("no preferences window");
        return *open;
    }

    // The next chooser answered: "TCP Connection" on the port and OK, or Cancel.
    void answerChooser(std::optional<quint16> tcpPort) {
        driver.next([tcpPort](QWidget* modal) {
            auto* chooser = qobject_cast<winSelectCOMPort*>(modal);
            ASSERT_NE(chooser, nullptr) << "not the chooser";
            if (!tcpPort) {
                chooser->ccOKCancel1_CancelClicked();
                return;
            }
            chooser->pmSerialPort->setCurrentIndex(chooser->tcpRow());
            chooser->txtPort->setText(QString::number(*tcpPort));
            chooser->ccOKCancel1_OKClicked();
        });
    }
    // The next tunnel dialog answered with 127.0.0.1 and the port and OK, or Cancel.
    void answerTunnel(std::optional<quint16> port) {
        driver.next([port](QWidget* modal) {
            auto* tunnel = qobject_cast<winSelectTCPIPAddress*>(modal);
            ASSERT_NE(tunnel, nullptr) << "not the tunnel dialog";
            if (!port) {
                tunnel->ccOKCancel1_CancelClicked();
                return;
            }
            tunnel->txtAddress->setText(QStringLiteral("127.0.0.1"));
            tunnel->txtPort->setText(QString::number(*port));
            tunnel->ccOKCancel1_OKClicked();
        });
    }

    // The preference file as the next run reads it.
    static qint64 savedInteger(const QString& key) {
        Preferences::Reset();
        Preferences::Load();
        return Preferences::IntegerValue(key, -1);
    }

    static int openPrefsWindows() {
        int count = 0;
        for (WindowMenuWindow* open : WindowMenuWindow::openWindows())
            count += qobject_cast<winPrefs*>(open) ? 1 : 0;
        return count;
    }

    FixedPortList ports;
    ProgramConnectionDialogs connectionDialogs;
    ProgramServices services;
    std::unique_ptr<App> app;
    QPointer<winMain> window;
    ModalDriver driver;
};

struct LoadCase {
    qint64 liveMode;
    int row;
    bool comPortShown;
    bool tunnelShown;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << "live data mode " << c.liveMode;
}

class PrefsWindowLoad : public PrefsWindowTest, public ::testing::WithParamInterface<LoadCase> {};

// Opening shows the live data mode and asks nothing, stores nothing.
TEST_P(PrefsWindowLoad, ShowsTheLiveDataModeWithItsButtonAndStoresNothing) {
    const LoadCase c = GetParam();
    openMain(1);
    container().GetSysSettings()->iDataMode = c.liveMode;
    storeDataMode(kUntouched);
    winPrefs& prefs = showPreferences();
    QTest::qWait(30);
    EXPECT_EQ(prefs.cbDataMode->currentIndex(), c.row);
    EXPECT_EQ(prefs.pbCOMPort->isVisible(), c.comPortShown);
    EXPECT_EQ(prefs.pbTunnel->isVisible(), c.tunnelShown);
    EXPECT_TRUE(prefs.cbDataMode->isEnabled());
    EXPECT_EQ(driver.handled(), 0) << "no connection dialog opens";
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(storedDataMode(), kUntouched);
    EXPECT_EQ(liveMode(), c.liveMode);
}

INSTANTIATE_TEST_SUITE_P(DataModes, PrefsWindowLoad,
                         ::testing::Values(LoadCase{1, 0, false, false}, LoadCase{2, 1, true, false},
                                           LoadCase{3, 2, false, true},
                                           // Live data and unknown modes have no row.
                                           LoadCase{0, -1, false, false}, LoadCase{7, -1, false, false}));

TEST_F(PrefsWindowTest, TheWindowShowsItsTextsAndKeepsTheNetworkingControlsDisabled) {
    openMain(1);
    winPrefs& prefs = showPreferences();
    QApplication::processEvents();
    EXPECT_EQ(prefs.windowTitle(), QStringLiteral("Preferences..."));
    EXPECT_EQ(prefs.sName(), QStringLiteral("winPrefs"));
    EXPECT_EQ(prefs.centralWidget()->size(), QSize(winPrefs::kWidth, winPrefs::kHeight));
    EXPECT_FALSE(prefs.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(prefs.menuWidget(), nullptr);
    EXPECT_EQ(prefs.GroupBox1->title(), QStringLiteral("Local Settings"));
    EXPECT_EQ(prefs.StaticText3->text(), QStringLiteral("Connect Via:"));
    const QStringList rows = {QStringLiteral("Demo"), QStringLiteral("Simulation"),
                              QStringLiteral("TCP/IP Tunnel")};
    ASSERT_EQ(prefs.cbDataMode->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prefs.cbDataMode->itemText(i), rows[i]);
        EXPECT_EQ(prefs.cbDataMode->itemData(i).toLongLong(), i + 1);
    }
    EXPECT_EQ(prefs.pbTunnel->text(), QStringLiteral("Setup"));
    EXPECT_EQ(prefs.pbCOMPort->text(), QStringLiteral("COM Port"));
    EXPECT_EQ(prefs.pbCOMPort->height(), 24);
    EXPECT_EQ(prefs.Label1->text(), QStringLiteral("Networking Not Enabled in Fulgara Simulator"));
    EXPECT_EQ(prefs.cbAllowOthersToMonitor->text(), QStringLiteral("Allow Others To Monitor Us"));
    EXPECT_FALSE(prefs.cbAllowOthersToMonitor->isEnabled());
    EXPECT_FALSE(prefs.cbAllowOthersToMonitor->isChecked());
    EXPECT_EQ(prefs.stSerialPort1->text(), QStringLiteral("Network Port:"));
    EXPECT_FALSE(prefs.txtCommPort->isEnabled());
    EXPECT_TRUE(prefs.txtCommPort->text().isEmpty());
    EXPECT_EQ(prefs.txtCommPort->maxLength(), 5);
    EXPECT_EQ(prefs.stIPAddress->text(), winPrefs::AddressText(modGlobals::GetTCPIPAddress()));
    // Controls inside the group box keep the window's design places.
    EXPECT_EQ(prefs.cbDataMode->mapTo(prefs.centralWidget(), QPoint(0, 0)), QPoint(195, 50));
    EXPECT_EQ(prefs.ccOKCancel1->pos(), QPoint(344, 214));
    // The popup is the first control that takes the keyboard: the disabled ones and the
    // hidden buttons are passed over.
    EXPECT_EQ(prefs.focusWidget(), prefs.cbDataMode);

    QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
    EXPECT_TRUE(prefs.grab().save(
        QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(QStringLiteral("winPrefs.png"))));
}

TEST_F(PrefsWindowTest, TheAddressLabelNamesTheAddressOrTheMissingInterface) {
    EXPECT_EQ(winPrefs::AddressText(QStringLiteral("192.168.1.20")),
              QStringLiteral("TCP/IP Address:  192.168.1.20"));
    EXPECT_EQ(winPrefs::AddressText(QString()),
              QStringLiteral("TCP/IP Address:  ** No Active Network Interface **"));
}

TEST_F(PrefsWindowTest, ASecondPreferencesCommandShowsTheSameWindow) {
    openMain(1);
    winPrefs& first = showPreferences();
    first.hide();
    winPrefs& second = showPreferences();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(openPrefsWindows(), 1);
    EXPECT_TRUE(second.isVisible());
}

TEST_F(PrefsWindowTest, WithoutAMainWindowNoPreferencesWindowOpens) {
    app->PreferencesShow();
    EXPECT_EQ(winPrefs::openInstance(), nullptr);
}

TEST_F(PrefsWindowTest, SimulationWithTheChooserCancelledFallsBackToDemo) {
    Preferences::setIntegerValue(ConnectionMethod, PreferenceKeys::kSimulatorServer);
    openMain(1);
    storeDataMode(kUntouched);
    winPrefs& prefs = showPreferences();

    answerChooser(std::nullopt);
    prefs.cbDataMode->setCurrentIndex(1);

    EXPECT_EQ(driver.handled(), 1);
    EXPECT_EQ(prefs.cbDataMode->currentIndex(), 0);
    EXPECT_FALSE(prefs.pbCOMPort->isVisible());
    EXPECT_FALSE(prefs.pbTunnel->isVisible());
    EXPECT_EQ(liveMode(), 1);
    EXPECT_EQ(storedDataMode(), 1);
    // Demo leaves the connection as it was.
    EXPECT_EQ(Preferences::IntegerValue(ConnectionMethod, -1), PreferenceKeys::kSimulatorServer);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Serial Port Required"));
    EXPECT_EQ(dialogs.asked[0].explanation, QStringLiteral("Returning to Demo Mode."));
}

TEST_F(PrefsWindowTest, ACancelledTunnelFallsBackToDemoToo) {
    openMain(2);
    winPrefs& prefs = showPreferences();
    ASSERT_TRUE(prefs.pbCOMPort->isVisible());
    answerTunnel(std::nullopt);
    prefs.cbDataMode->setCurrentIndex(2);
    EXPECT_EQ(prefs.cbDataMode->currentIndex(), 0);
    EXPECT_FALSE(prefs.pbCOMPort->isVisible());
    EXPECT_FALSE(prefs.pbTunnel->isVisible());
    EXPECT_EQ(liveMode(), 1);
    EXPECT_EQ(storedDataMode(), 1);
}

// The chosen mode outlasts OK's re-initialization, which loads a new settings object from
// the data file, and the re-initialized station uses the tunnel the dialog stored.
TEST_F(PrefsWindowTest, AConfirmedTunnelSurvivesOKAndTheStationConnectsToIt) {
    QTcpServer farEnd;
    ASSERT_TRUE(farEnd.listen(QHostAddress::LocalHost, 0));
    openMain(1);
    winPrefs& prefs = showPreferences();

    answerTunnel(farEnd.serverPort());
    prefs.cbDataMode->setCurrentIndex(2);
    EXPECT_EQ(prefs.cbDataMode->currentIndex(), 2);
    EXPECT_TRUE(prefs.pbTunnel->isVisible());
    EXPECT_FALSE(prefs.pbCOMPort->isVisible());
    EXPECT_EQ(liveMode(), 3);
    EXPECT_EQ(storedDataMode(), 3);
    EXPECT_EQ(Preferences::IntegerValue(ConnectionMethod, -1), PreferenceKeys::kTCPTunnel);
    // Not connected before OK: the station keeps its connection until it starts again.
    EXPECT_FALSE(container().connections()->tunnelConnected());

    const qint64 startupsBefore = startups();
    QPointer<winPrefs> closing = &prefs;
    QTest::mouseClick(prefs.ccOKCancel1->pbLeft(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return closing.isNull(); })) << "the window stayed open";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";

    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(startups(), startupsBefore + 1) << "the station was not initialized again";
    EXPECT_EQ(liveMode(), 3);
    EXPECT_TRUE(waitFor(
        [&] { return container().connections()->tunnelConnected() && farEnd.hasPendingConnections(); }));

    EXPECT_EQ(savedInteger(PreferenceKeys::ListeningPort), 0);
    EXPECT_FALSE(Preferences::BooleanValue(PreferenceKeys::AllowOthersToMonitor, true));
    EXPECT_EQ(Preferences::IntegerValue(ConnectionMethod, -1), PreferenceKeys::kTCPTunnel);
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::TunnelPort, -1), farEnd.serverPort());
}

// Cancel, and a close by the window manager, save the preference file with what the dialog
// stored, and leave the station running as it was with the chosen live mode.
class PrefsWindowCancel : public PrefsWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PrefsWindowCancel, SavesThePreferencesAndDoesNotStartTheStationAgain) {
    const bool byWindowManager = GetParam();
    openMain(1);
    const qint64 startupsBefore = startups();
    const quint16 port = freePort();
    winPrefs& prefs = showPreferences();
    answerChooser(port);
    prefs.cbDataMode->setCurrentIndex(1);
    ASSERT_EQ(liveMode(), 2);
    EXPECT_TRUE(prefs.pbCOMPort->isVisible());

    QPointer<winPrefs> closing = &prefs;
    if (byWindowManager)
        prefs.close();
    else
        QTest::keyClick(&prefs, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return closing.isNull(); }));

    EXPECT_EQ(startups(), startupsBefore);
    EXPECT_EQ(liveMode(), 2);
    EXPECT_FALSE(container().connections()->simulatorListening());
    EXPECT_EQ(storedDataMode(), 2);
    EXPECT_EQ(savedInteger(ConnectionMethod), PreferenceKeys::kSimulatorServer);
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::SIMPORT, -1), port);
    // Only OK writes the networking preferences.
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::ListeningPort, -1), -1);
}

INSTANTIATE_TEST_SUITE_P(CancelOrWindowManager, PrefsWindowCancel, ::testing::Bool());

TEST_F(PrefsWindowTest, TheConnectionButtonsReopenTheirDialogsAndChangeNothingHere) {
    openMain(3);
    storeDataMode(kUntouched);
    winPrefs& prefs = showPreferences();
    ASSERT_TRUE(prefs.pbTunnel->isVisible());

    // A cancelled dialog still tells the user it returns to Demo, but nothing here changes.
    answerTunnel(std::nullopt);
    QTest::mouseClick(prefs.pbTunnel, Qt::LeftButton);
    EXPECT_EQ(driver.handled(), 1);
    EXPECT_EQ(prefs.cbDataMode->currentIndex(), 2);
    EXPECT_TRUE(prefs.pbTunnel->isVisible());
    EXPECT_EQ(liveMode(), 3);
    EXPECT_EQ(storedDataMode(), kUntouched);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].explanation, QStringLiteral("Returning to Demo Mode."));

    // A confirmed one stores its connection, and still the mode stays.
    answerTunnel(6800);
    QTest::mouseClick(prefs.pbTunnel, Qt::LeftButton);
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::TunnelPort, -1), 6800);
    EXPECT_EQ(liveMode(), 3);
    EXPECT_EQ(storedDataMode(), kUntouched);

    // From the tunnel to a confirmed simulation: the buttons change places.
    answerChooser(freePort());
    prefs.cbDataMode->setCurrentIndex(1);
    EXPECT_TRUE(prefs.pbCOMPort->isVisible());
    EXPECT_FALSE(prefs.pbTunnel->isVisible());
    EXPECT_EQ(liveMode(), 2);
    EXPECT_EQ(storedDataMode(), 2);

    answerChooser(std::nullopt);
    QTest::mouseClick(prefs.pbCOMPort, Qt::LeftButton);
    EXPECT_EQ(driver.handled(), 4);
    EXPECT_EQ(prefs.cbDataMode->currentIndex(), 1);
    EXPECT_EQ(liveMode(), 2);
}

// The main window may close while this one stays open: a choice then changes no live object
// but is still stored, and OK opens a new main window that runs with it.
TEST_F(PrefsWindowTest, AfterTheMainWindowClosedAChoiceIsStoredAndOKOpensANewMainWindow) {
    QTcpServer farEnd;
    ASSERT_TRUE(farEnd.listen(QHostAddress::LocalHost, 0));
    openMain(1);
    winPrefs& prefs = showPreferences();
    window->close();
    ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
    EXPECT_EQ(prefs.oMain(), nullptr);
    EXPECT_EQ(winPrefs::openInstance(), &prefs);

    answerTunnel(farEnd.serverPort());
    prefs.cbDataMode->setCurrentIndex(2);
    EXPECT_TRUE(prefs.pbTunnel->isVisible());
    EXPECT_EQ(storedDataMode(), 3);

    prefs.ccOKCancel1_OKClicked();
    QApplication::processEvents();
    auto* reopened = dynamic_cast<winMain*>(app->findMainWindow());
    ASSERT_NE(reopened, nullptr) << "no new main window";
    window = reopened;
    EXPECT_EQ(liveMode(), 3);
    EXPECT_TRUE(waitFor([&] { return container().connections()->tunnelConnected(); }));
}

TEST_F(PrefsWindowTest, ADataFileThatRefusesTheModeGoesToTheUnhandledExceptionHandling) {
    openMain(2);
    winPrefs& prefs = showPreferences();
    int handled = 0;
    UnhandledExceptions::setHandler([&handled](const std::exception*) { ++handled; });
    for (const char* change : {"INSERT", "UPDATE"}) {
        db().SQLExecute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON t_settings "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(QLatin1String(change)));
    }
    prefs.cbDataMode->setCurrentIndex(0);
    EXPECT_EQ(handled, 1);
    // The window goes on: the live mode changed, the buttons follow the popup.
    EXPECT_EQ(liveMode(), 1);
    EXPECT_FALSE(prefs.pbCOMPort->isVisible());
    EXPECT_TRUE(prefs.isVisible());
    db().SQLExecute(QStringLiteral("DROP TRIGGER refuse_INSERT"));
    db().SQLExecute(QStringLiteral("DROP TRIGGER refuse_UPDATE"));
}
} // namespace
