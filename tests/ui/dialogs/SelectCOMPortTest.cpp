// The output connection chooser over the ends of a real pseudo-terminal pair.
#include "ConnectionDialogsFixture.h"

#include "core/SocatPair.h"
#include "platform/gui/ModalDriver.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "core/modGlobals_checks.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/TimeRoom.h"
#include "ui/dialogs/winSelectCOMPort.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QThread>

#include <memory>

namespace {
using PreferenceKeys::ConnectionMethod;
using PreferenceKeys::SerialPortName;

// Each test gets its own socat pair, and the two device paths become the whole port list. Rows,
// counts and availability thus depend on real devices that a test can hold open or take away.
class SelectCOMPortTest : public ConnectionDialogsFixture {
protected:
    // The base class is set up first because portList comes from it. If the pair is not ready, the
    // failed assertion ends SetUp and the test body does not run.
    void SetUp() override {
        ConnectionDialogsFixture::SetUp();
        pair = std::make_unique<SocatPair>();
        ASSERT_TRUE(pair->ready());
        endA = pair->endA();
        endB = pair->endB();
        portList.paths = {endA, endB};
    }
    // The pair's ends disappear with socat.
    void stopSocat() {
        // Dropping the pair does not guarantee that the paths vanish at once, so the loop looks
        // every 10 ms until both are gone or the deadline passes. Going on too early would let a
        // test still find the port it wants missing.
        pair.reset();
        QDeadlineTimer deadline(TimeRoom::ms(5000));
        while (!deadline.hasExpired() && (QFileInfo::exists(endA) || QFileInfo::exists(endB)))
            QThread::msleep(10);
        ASSERT_FALSE(QFileInfo::exists(endA));
    }
    // A saved serial choice takes two preferences: the method says serial, the name says which
    // port.
    void saveSerial(const QString& name) {
        Preferences::setIntegerValue(ConnectionMethod, PreferenceKeys::kSerialPort);
        Preferences::setStringValue(SerialPortName, name);
    }
    // Reads the popup from top to bottom. The empty row before the TCP row is returned too, as an
    // empty string, so two ports give four texts.
    static QStringList rows(const winSelectCOMPort& window) {
        QStringList texts;
        for (int i = 0; i < window.pmSerialPort->count(); ++i)
            texts << window.pmSerialPort->itemText(i);
        return texts;
    }

    // Held by pointer so that stopSocat can end the pair in the middle of a test.
    std::unique_ptr<SocatPair> pair;
    // Copies of the paths, still usable for comparisons after the pair has been destroyed.
    QString endA, endB;
};

TEST_F(SelectCOMPortTest, ListsBothEndsByPathThenTheTCPRow) {
    winSelectCOMPort window;
    window.Fill();
    // Ports take rows 0 and 1 in list order, the empty row is 2 and the TCP row is 3.
    EXPECT_EQ(rows(window), (QStringList{endA, endB, QString(), QStringLiteral("TCP Connection")}));
    EXPECT_EQ(window.lblPortCount->text(), QStringLiteral("2 ports available."));
    // Nothing saved: nothing chosen, no message, the port field off.
    EXPECT_EQ(window.pmSerialPort->currentIndex(), -1);
    EXPECT_TRUE(window.lblMessage->text().isEmpty());
    EXPECT_FALSE(window.txtPort->isEnabled());
}

TEST_F(SelectCOMPortTest, TheSavedPortIsPreselectedWhateverItsLetterCaseOrForm) {
    // The exact path, the path in capitals and the short form "A" must each lead to the same row.
    for (const QString& saved : {endA, endA.toUpper(), QStringLiteral("A")}) {
        SCOPED_TRACE(saved.toStdString());
        saveSerial(saved);
        winSelectCOMPort window;
        ModalDriver driver;
        // The handler is queued before AskForCOMPort because that call returns only once the
        // dialog is closed, and it is the handler's click that closes it.
        driver.next([&](QWidget*) {
            EXPECT_EQ(window.pmSerialPort->currentText(), endA);
            EXPECT_EQ(
                window.lblMessage->text(),
                QStringLiteral("Simulated data is sent via fiber-optic to the Lightning Data Receiver"));
            window.ccOKCancel1->pbRight()->click();
        });
        // Started with the saved port: Cancel closes without a word.
        EXPECT_FALSE(window.AskForCOMPort());
        EXPECT_TRUE(window.bStartedWithPort());
        EXPECT_TRUE(dialogs.asked.isEmpty());
        // Matching a different form does not rewrite it: the preference keeps the text that was
        // saved, not the path it was matched to.
        EXPECT_EQ(storedString(SerialPortName), saved);
    }
}

TEST_F(SelectCOMPortTest, ChoosingTheOtherEndStoresItsPathAndLeavesTheSimulatorPort) {
    saveSerial(endA);
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, 7005);
    winSelectCOMPort window;
    ModalDriver driver;
    driver.next([&](QWidget*) {
        // Row 1 is endB, since the list was filled as endA, endB.
        window.pmSerialPort->setCurrentIndex(1);
        // A port number typed while a serial row is chosen must not reach SIMPORT, which is
        // checked below to be still 7005.
        window.txtPort->setText(QStringLiteral("80"));
        window.ccOKCancel1->pbLeft()->click();
    });
    EXPECT_TRUE(window.AskForCOMPort());
    EXPECT_EQ(storedString(SerialPortName), endB);
    EXPECT_EQ(storedInteger(ConnectionMethod), PreferenceKeys::kSerialPort);
    EXPECT_EQ(storedInteger(PreferenceKeys::SIMPORT), 7005);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    // The stored path is one the monitor container can find again.
    EXPECT_EQ(modGlobals::FindSerialPort(endB), endB);
}

TEST_F(SelectCOMPortTest, CancelWithoutAPreselectedPortReturnsToDemo) {
    winSelectCOMPort window;
    ModalDriver driver;
    driver.next([&](QWidget*) { window.ccOKCancel1->pbRight()->click(); });
    EXPECT_FALSE(window.AskForCOMPort());
    // The count is asserted, not just expected, because the next lines index the first message and
    // would read past an empty list.
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Serial Port Required"));
    EXPECT_EQ(dialogs.asked[0].explanation, QStringLiteral("Returning to Demo Mode."));
    EXPECT_EQ(storedInteger(ConnectionMethod), -1);
}

TEST_F(SelectCOMPortTest, OKWithNothingChosenOnlyBeeps) {
    winSelectCOMPort window;
    window.Fill();
    // pbLeft is OK and pbRight is Cancel. The window is only filled here, not run as a dialog, so
    // the outcome is read from bSave instead of a return value.
    window.ccOKCancel1->pbLeft()->click();
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(window.bSave());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(storedInteger(ConnectionMethod), -1);
}

TEST_F(SelectCOMPortTest, APortUnpluggedWhileTheWindowIsOpenIsReportedAndNotStored) {
    winSelectCOMPort window;
    window.Fill();
    window.pmSerialPort->setCurrentIndex(1);
    // The order matters: the row is chosen while the port exists and the port goes away before OK,
    // so it is the check made at OK that has to notice.
    stopSocat();
    window.ccOKCancel1->pbLeft()->click();
    EXPECT_FALSE(window.bSave());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Serial Port Required"));
    EXPECT_EQ(dialogs.asked[0].explanation, endB + QStringLiteral(" is NOT available."));
    // Neither the method nor the name may be written when the port is refused, or a half-made
    // choice would remain.
    EXPECT_EQ(storedInteger(ConnectionMethod), -1);
    EXPECT_EQ(storedString(SerialPortName), QStringLiteral("<absent>"));
}

TEST_F(SelectCOMPortTest, ASavedPortThatVanishedIsNamedUntilARowIsChosen) {
    saveSerial(endA);
    // Here the port goes away before Fill, so the list is empty from the start and the saved name
    // finds no row.
    stopSocat();
    winSelectCOMPort window;
    window.Fill();
    EXPECT_EQ(window.lblPortCount->text(), QStringLiteral("0 ports available."));
    EXPECT_EQ(window.pmSerialPort->currentIndex(), -1);
    EXPECT_FALSE(window.bStartedWithPort());
    EXPECT_EQ(window.lblMessage->text(), endA + QStringLiteral(" is NOT available."));
    // The row is asked for through tcpRow because its index moves with the number of ports.
    window.pmSerialPort->setCurrentIndex(window.tcpRow());
    EXPECT_EQ(window.lblMessage->text(),
              QStringLiteral("Simulated data is sent via LAN to a Fulgara Server"));
}

TEST_F(SelectCOMPortTest, ASavedPortFromAnotherSystemIsNamedAndNothingIsChosen) {
    saveSerial(QStringLiteral("COM3"));
    winSelectCOMPort window;
    window.Fill();
    EXPECT_EQ(window.pmSerialPort->currentIndex(), -1);
    EXPECT_EQ(window.lblMessage->text(), QStringLiteral("COM3 is NOT available."));
}

TEST_F(SelectCOMPortTest, APortHeldOpenElsewhereIsNotListed) {
    // The holder has to live to the end of the test, as its destructor closes the port and would
    // make endA available again.
    QSerialPort holder(endA);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    winSelectCOMPort window;
    window.Fill();
    // With endA left out, endB moves up to row 0.
    EXPECT_EQ(rows(window), (QStringList{endB, QString(), QStringLiteral("TCP Connection")}));
    EXPECT_EQ(window.lblPortCount->text(), QStringLiteral("1 ports available."));
}

TEST_F(SelectCOMPortTest, TheSimulatorServerChoiceOpensWithItsPortAndThisComputersAddress) {
    Preferences::setIntegerValue(ConnectionMethod, PreferenceKeys::kSimulatorServer);
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, 7010);
    winSelectCOMPort window;
    // Method and port number are stored beforehand because Fill reads them to pick the row and
    // fill in the field.
    window.Fill();
    EXPECT_EQ(window.pmSerialPort->currentText(), QStringLiteral("TCP Connection"));
    EXPECT_TRUE(window.txtPort->isEnabled());
    EXPECT_TRUE(window.Label1->isEnabled());
    EXPECT_EQ(window.txtPort->text(), QStringLiteral("7010"));
    EXPECT_EQ(window.lblTCPMessage->text(),
              QStringLiteral("TCP/IP Address  ") + modGlobals::GetTCPIPAddress());
    EXPECT_EQ(window.lblMessage->text(),
              QStringLiteral("Simulated data is sent via LAN to a Fulgara Server"));
    // Back to a serial row: the field goes off and the address line empties.
    window.pmSerialPort->setCurrentIndex(0);
    // Changing the row alone must update the fields; Fill is not called again.
    EXPECT_FALSE(window.txtPort->isEnabled());
    EXPECT_TRUE(window.lblTCPMessage->text().isEmpty());
}

// A plain test without the fixture, since no device pair is needed. It therefore installs its own
// empty port list.
TEST(SelectCOMPortNoPorts, WithoutAnyPortOnlyTheTCPRowRemains) {
    FixedPortList none;
    SerialPortList::install(&none);
    winSelectCOMPort window;
    window.Fill();
    // The empty row and the TCP row are still there, which puts TCP at index 1.
    EXPECT_EQ(window.pmSerialPort->count(), 2);
    EXPECT_EQ(window.lblPortCount->text(), QStringLiteral("0 ports available."));
    EXPECT_EQ(window.tcpRow(), 1);
    // The list is a local object, so its pointer must be taken out before the function ends and
    // leaves it dangling.
    SerialPortList::install(nullptr);
}
} // namespace
