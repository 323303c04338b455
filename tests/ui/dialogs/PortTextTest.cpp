// The port field of both connection dialogs, and the tunnel address.
#include "ConnectionDialogsFixture.h"

#include "platform/gui/ModalDriver.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/HandWrittenPreferences.h"
#include "ui/dialogs/PortText.h"
#include "ui/dialogs/ProgramConnectionDialogs.h"
#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/dialogs/winSelectTCPIPAddress.h"
#include "ui/main/MonitorWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <ostream>

namespace {
using PreferenceKeys::ConnectionMethod;

// The table of port cases keeps pointers to these three texts, so they must live as long as the
// test parameters do; a local string would leave them dangling.
const QString kReserved = QStringLiteral("Ports 0-1024 are reserved.  Valid range is 1025-65535.");
const QString kRange = QStringLiteral("Valid range is 1025-65535.");
const QString kNoNumber = QStringLiteral("The port must be a number.  Valid range is 1025-65535.");

struct ReadCase {
    const char16_t* text;
    qint64 value;
};

// Reading skips blanks in front, takes a sign and ASCII digits and stops at the first other
// character, so "1 025" gives 1 and ".5" gives 0. Text without a leading number gives 0, which the
// caller cannot tell from a typed "0".
TEST(PortTextRead, TakesTheLeadingNumberTruncatedAndNeverWraps) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // 4294968321 is 2^32 + 1025: cut to 32 bits it would become the acceptable port 1025, so the
    // value must stay 64 bits wide. Numbers too large even for that stop at the nearest limit of
    // qint64.
    const ReadCase cases[] = {
        {u"", 0},
        {u"   ", 0},
        {u"abc", 0},
        {u"-5", -5},
        {u"+1025", 1025},
        {u"0", 0},
        {u"1024.9", 1024},
        {u"1025.9", 1025},
        {u" 1025 ", 1025},
        {u"\t1025", 1025},
        {u"1025abc", 1025},
        {u"65535", 65535},
        {u"65536", 65536},
        {u"4294968321", 4294968321},
        {u"99999999999999999999", kMax},
        {u"-99999999999999999999", std::numeric_limits<qint64>::min()},
        {u"\u0661\u0660\u0662\u0665", 0}, // Arabic-Indic digits are no number here
        {u"\uff11\uff10\uff12\uff15", 0}, // nor are full-width ones
        {u"1 025", 1},
        {u".5", 0},
    };
    for (const ReadCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PortText::ReadPort(text), c.value) << text.toStdString();
    }
}

// The range the refusals name is the one the check takes, end to end.
TEST(PortTextRange, TheRefusalsNameExactlyTheAcceptedRange) {
    // Both edges are tested from either side: 1024 and 1025 at the bottom, 65535 and 65536 at the
    // top. Below and above the range give different verdicts because the user is told different
    // things.
    EXPECT_EQ(PortText::Check(1024), PortText::Verdict::Reserved);
    EXPECT_EQ(PortText::Check(1025), PortText::Verdict::Accepted);
    EXPECT_EQ(PortText::Check(65535), PortText::Verdict::Accepted);
    EXPECT_EQ(PortText::Check(65536), PortText::Verdict::AboveRange);
    const QString range = QStringLiteral("Valid range is 1025-65535.");
    EXPECT_TRUE(PortText::ReservedExplanation().endsWith(range))
        << PortText::ReservedExplanation().toStdString();
    EXPECT_EQ(PortText::RangeExplanation(), range);
    EXPECT_TRUE(PortText::ReservedExplanation().startsWith(QStringLiteral("Ports 0-1024 are reserved.")));
}

// One port text, as both dialogs must treat it.
struct PortCase {
    const char16_t* text;
    // Zero can mark a refusal because it lies in the reserved range and so is never an accepted
    // port.
    int stored;             // 0: refused
    const QString* refusal; // the explanation of the refusal
};

// GoogleTest finds this by argument type and shows the port text in its messages; without it a
// parameter would be printed as raw bytes.
void PrintTo(const PortCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

class PortTableTest : public ConnectionDialogsFixture, public ::testing::WithParamInterface<PortCase> {
protected:
    // Judges one OK click in either dialog: the caller passes what bSave reported, the key its
    // dialog stores the port under and the connection method it selects. A stored value of -1
    // stands for a key that was never written.
    void expectOutcome(bool saved, const QString& portKey, qint64 method) {
        const PortCase& c = GetParam();
        if (c.stored == 0) {
            EXPECT_FALSE(saved);
            // An ASSERT, as the lines below index the first message; it leaves this helper alone,
            // and the calling test goes on.
            ASSERT_EQ(dialogs.asked.size(), 1);
            EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Invalid Port"));
            EXPECT_EQ(dialogs.asked[0].explanation, *c.refusal);
            // A refusal stores nothing.
            EXPECT_EQ(storedInteger(portKey), -1);
            EXPECT_EQ(storedInteger(ConnectionMethod), -1);
            return;
        }
        EXPECT_TRUE(saved);
        EXPECT_TRUE(dialogs.asked.isEmpty());
        EXPECT_EQ(storedInteger(portKey), c.stored);
        EXPECT_EQ(storedInteger(ConnectionMethod), method);
    }
};

TEST_P(PortTableTest, TheChooserStoresTheSimulatorPortOrRefusesIt) {
    winSelectCOMPort window;
    window.Fill();
    // The row is looked up after Fill and selected before the click, so that OK judges the port
    // text for the simulator server and not a serial port.
    window.pmSerialPort->setCurrentIndex(window.tcpRow());
    window.txtPort->setText(QString::fromUtf16(GetParam().text));
    window.ccOKCancel1->pbLeft()->click();
    expectOutcome(window.bSave(), PreferenceKeys::SIMPORT, PreferenceKeys::kSimulatorServer);
}

TEST_P(PortTableTest, TheTunnelDialogStoresTheTunnelPortOrRefusesIt) {
    winSelectTCPIPAddress window;
    // A valid address, because the dialog tests the address first and would otherwise refuse
    // before it looked at the port.
    window.txtAddress->setText(QStringLiteral("127.0.0.1"));
    window.txtPort->setText(QString::fromUtf16(GetParam().text));
    window.ccOKCancel1->pbLeft()->click();
    expectOutcome(window.bSave(), PreferenceKeys::TunnelPort, PreferenceKeys::kTCPTunnel);
    // The address was good in either case, so finding it absent after a refused port shows that
    // the dialog checks both fields before it stores one of them.
    if (window.bSave())
        EXPECT_EQ(storedString(PreferenceKeys::TunnelAddress), QStringLiteral("127.0.0.1"));
    else
        EXPECT_EQ(storedString(PreferenceKeys::TunnelAddress), QStringLiteral("<absent>"));
}

// Whole numbers below 1025, negative ones included, are refused as reserved, and those above 65535
// as out of range. The dialogs are stricter than ReadPort, which reads "1025abc" and "1025.9" as
// 1025: here both are refused as no number, so the whole text has to be checked and not just the
// value read from it.
INSTANTIATE_TEST_SUITE_P(
    PortTexts, PortTableTest,
    ::testing::Values(PortCase{u"1024", 0, &kReserved}, PortCase{u"-5", 0, &kReserved},
                      PortCase{u"0", 0, &kReserved}, PortCase{u"1025", 1025, nullptr},
                      PortCase{u"+1025", 1025, nullptr}, PortCase{u" 1025 ", 1025, nullptr},
                      PortCase{u"\t1025", 1025, nullptr}, PortCase{u"65535", 65535, nullptr},
                      PortCase{u"65536", 0, &kRange}, PortCase{u"65537", 0, &kRange},
                      PortCase{u"4294968321", 0, &kRange}, PortCase{u"99999999999999999999", 0, &kRange},
                      // Whatever is not a number is told so, rather than read up to its first
                      // letter as a reserved or a wrong port.
                      PortCase{u"8x0", 0, &kNoNumber}, PortCase{u"1025abc", 0, &kNoNumber},
                      PortCase{u"1 025", 0, &kNoNumber}, PortCase{u"abc", 0, &kNoNumber},
                      PortCase{u"", 0, &kNoNumber}, PortCase{u"   ", 0, &kNoNumber},
                      PortCase{u"-", 0, &kNoNumber},
                      // A port is a whole number: a fraction is not cut off into one.
                      PortCase{u"1025.5", 0, &kNoNumber}, PortCase{u"1025.9", 0, &kNoNumber},
                      PortCase{u"1025.0", 0, &kNoNumber}, PortCase{u"1025.", 0, &kNoNumber},
                      PortCase{u"1024.9", 0, &kNoNumber}, PortCase{u"65535.5", 0, &kNoNumber},
                      PortCase{u"\u0661\u0660\u0662\u0665", 0, &kNoNumber},
                      PortCase{u"\uff11\uff10\uff12\uff15", 0, &kNoNumber}));

class StoredPortShownTest : public ConnectionDialogsFixture {};

// Both dialogs open with the port the station uses: a stored port that is not wholly a number
// is not used, so they show their default as when none is stored.
TEST_F(StoredPortShownTest, BothDialogsShowTheDefaultForAStoredPortThatIsNoNumber) {
    // Blanks around a stored number are accepted, but 7001x and 7001.5 are not cut down to 7001;
    // they give the default 6784.
    const struct {
        const char* element;
        const char* shown;
    } cases[] = {
        {"<integer>7001</integer>", "7001"},
        {"<integer> 7001 </integer>", "7001"},
        {"<integer>7001x</integer>", "6784"},
        {"<integer>7001.5</integer>", "6784"},
        {"<integer>abc</integer>", "6784"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // The element is written as raw text because setIntegerValue could not produce a malformed
        // number.
        loadHandWrittenPreference(PreferenceKeys::SIMPORT, c.element);
        Preferences::setIntegerValue(ConnectionMethod, PreferenceKeys::kSimulatorServer);
        winSelectCOMPort chooser;
        chooser.Fill();
        EXPECT_EQ(chooser.txtPort->text(), QLatin1String(c.shown));

        loadHandWrittenPreference(PreferenceKeys::TunnelPort, c.element);
        winSelectTCPIPAddress tunnel;
        QString shown;
        ModalDriver driver;
        // AskForTunnelAddress does not return until its window closes, so the step that reads the
        // field and closes the window must be queued before the call.
        driver.next([&](QWidget*) {
            shown = tunnel.txtPort->text();
            tunnel.close();
        });
        tunnel.AskForTunnelAddress();
        EXPECT_EQ(shown, QLatin1String(c.shown));
    }
}

struct AddressCase {
    QString typed;
    bool accepted;
    QString stored;
};

class TunnelAddressTest : public ConnectionDialogsFixture {};

TEST_F(TunnelAddressTest, OnlyFourPartsPassAndTheAddressIsStoredTrimmed) {
    // What counts is the number of parts between dots, not what they hold: letters pass, and so
    // does the empty fourth part of "1.2.3.". The last row has 9997 digits and three dots, 10000
    // characters in all, and is stored uncut; the row of 10000 letters fails for want of dots.
    const AddressCase cases[] = {
        {QStringLiteral(" 192.168.1.20 "), true, QStringLiteral("192.168.1.20")},
        {QStringLiteral(" 10.0.0.1 "), true, QStringLiteral("10.0.0.1")},
        {QStringLiteral("a.b.c.d"), true, QStringLiteral("a.b.c.d")},
        {QStringLiteral("1.2.3."), true, QStringLiteral("1.2.3.")},
        {QStringLiteral("10.0.0"), false, {}},
        {QStringLiteral("1.2.3.4.5"), false, {}},
        {QString(), false, {}},
        {QString(10000, QLatin1Char('x')), false, {}},
        {QString(9997, QLatin1Char('1')) + QStringLiteral("..."), true,
         QString(9997, QLatin1Char('1')) + QStringLiteral("...")},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        // Preferences and recorded messages outlast a round of the loop. Without clearing both, an
        // accepted row's port 1025 would still be stored when the next refused row expects -1, and
        // the message count would add up.
        Preferences::Reset();
        dialogs.asked.clear();
        winSelectTCPIPAddress window;
        window.txtAddress->setText(c.typed);
        window.txtPort->setText(QStringLiteral("1025"));
        window.ccOKCancel1->pbLeft()->click();
        EXPECT_EQ(window.bSave(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(dialogs.asked.isEmpty());
            EXPECT_EQ(storedString(PreferenceKeys::TunnelAddress), c.stored);
            EXPECT_EQ(storedInteger(PreferenceKeys::TunnelPort), 1025);
            EXPECT_EQ(storedInteger(ConnectionMethod), PreferenceKeys::kTCPTunnel);
        } else {
            ASSERT_EQ(dialogs.asked.size(), 1);
            EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Address Not Correct"));
            EXPECT_EQ(dialogs.asked[0].explanation,
                      QStringLiteral("Ensure that you are using a proper TCP/IP address."));
            EXPECT_EQ(storedInteger(ConnectionMethod), -1);
            EXPECT_EQ(storedInteger(PreferenceKeys::TunnelPort), -1);
        }
    }
}

TEST_F(TunnelAddressTest, TheAddressIsTestedBeforeThePort) {
    winSelectTCPIPAddress window;
    window.txtAddress->setText(QStringLiteral("10.0.0"));
    // Port 80 is reserved and would be refused as well, so the single message about the address
    // proves both the order and that checking stops at the first failure.
    window.txtPort->setText(QStringLiteral("80"));
    window.ccOKCancel1->pbLeft()->click();
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Address Not Correct"));
}

TEST_F(TunnelAddressTest, OpensWithAnEmptyAddressAndPort6784WhenNothingIsSaved) {
    winSelectTCPIPAddress window;
    QString address, port;
    ModalDriver driver;
    // The values are copied out while the window is open and compared after it has closed; the
    // click on Cancel is what lets AskForTunnelAddress return.
    driver.next([&](QWidget* modal) {
        EXPECT_EQ(modal, &window);
        address = window.txtAddress->text();
        port = window.txtPort->text();
        window.ccOKCancel1->pbRight()->click();
    });
    EXPECT_FALSE(window.AskForTunnelAddress());
    EXPECT_EQ(address, QString());
    EXPECT_EQ(port, QStringLiteral("6784"));
    // Cancel always tells the user, and stores nothing.
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, QStringLiteral("Serial Port Required"));
    EXPECT_EQ(dialogs.asked[0].explanation, QStringLiteral("Returning to Demo Mode."));
    EXPECT_EQ(storedInteger(ConnectionMethod), -1);
}

TEST_F(TunnelAddressTest, OpensWithTheSavedValuesAndOKReturnsTrue) {
    Preferences::setStringValue(PreferenceKeys::TunnelAddress, QStringLiteral("127.0.0.1"));
    Preferences::setIntegerValue(PreferenceKeys::TunnelPort, 7001);
    winSelectTCPIPAddress window;
    ModalDriver driver;
    driver.next([&](QWidget*) {
        EXPECT_EQ(window.txtAddress->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(window.txtPort->text(), QStringLiteral("7001"));
        // Changed from the saved 7001, so that the final check can tell a port stored by OK from
        // the one that was there before.
        window.txtPort->setText(QStringLiteral("7002"));
        window.ccOKCancel1->pbLeft()->click();
    });
    EXPECT_TRUE(window.AskForTunnelAddress());
    EXPECT_EQ(storedInteger(PreferenceKeys::TunnelPort), 7002);
    EXPECT_EQ(storedInteger(ConnectionMethod), PreferenceKeys::kTCPTunnel);
}

// Unlike Cancel, which announces the return to Demo Mode, the close box ends the dialog silently;
// both return false and leave the connection method unset.
TEST_F(TunnelAddressTest, TheCloseBoxReturnsFalseWithoutAMessage) {
    winSelectTCPIPAddress window;
    ModalDriver driver;
    driver.next([&](QWidget* modal) { modal->close(); });
    EXPECT_FALSE(window.AskForTunnelAddress());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(storedInteger(ConnectionMethod), -1);
}
class InstalledDialogsTest : public ConnectionDialogsFixture {
protected:
    // The installed dialogs and the openers are global to the process. They are cleared before the
    // base fixture is torn down, so that a later test does not reach windows installed here.
    void TearDown() override {
        ConnectionDialogs::install(nullptr);
        MonitorWindows::openers().keyInstructions = nullptr;
        MonitorWindows::openers().closeAtShutdown = nullptr;
        ConnectionDialogsFixture::TearDown();
    }
};

TEST_F(InstalledDialogsTest, TheSettingsDialogReachesTheRealWindowsOnceInstalled) {
    installConnectionWindows();
    ConnectionDialogs* installed = ConnectionDialogs::installed();
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(MonitorWindows::openers().keyInstructions);
    EXPECT_TRUE(MonitorWindows::openers().closeAtShutdown);

    ModalDriver driver;
    QString title;
    driver.next([&](QWidget* modal) {
        title = modal->windowTitle();
        // The window is made by the installed object, so its fields can be found by type alone.
        // This relies on the address being the first line edit among the children and the port the
        // second; swapping their creation order would break it.
        modal->findChild<QLineEdit*>()->setText(QStringLiteral("127.0.0.1"));
        auto* port = modal->findChildren<QLineEdit*>().at(1);
        port->setText(QStringLiteral("6000"));
        modal->findChild<ccOKCancel*>()->pbLeft()->click();
    });
    EXPECT_TRUE(installed->AskForTunnelAddress(nullptr));
    EXPECT_EQ(title, QStringLiteral("Select TCP/IP Tunnel"));
    EXPECT_EQ(storedInteger(PreferenceKeys::TunnelPort), 6000);

    // Each modal window needs its own queued step. This one overwrites the title, so the last
    // check cannot pass on the tunnel dialog's title left from before.
    driver.next([&](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    });
    EXPECT_FALSE(installed->AskForCOMPort(nullptr));
    EXPECT_EQ(title, QStringLiteral("Select Communications Protocol"));
}
} // namespace
