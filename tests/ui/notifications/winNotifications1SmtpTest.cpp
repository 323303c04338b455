/*
 * Checks the e-mail page of the notifications window: how stored settings fill it, which controls
 * follow which, and what OK checks, asks and saves. A test stores a setup row, opens the window,
 * changes its controls and calls the OK handler. It then reads the row back from the data file and
 * looks at the host's count of updates, which rises when a save goes through. OK checks this page
 * before the recipients, and with e-mail off it asks a question before saving. That answer has to
 * be queued before OK is called.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/CNumbersOnly.h"
#include "app/controls/PopupMenuPXR.h"
#include "datafile/clsT_Setup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

class EMailsPageTest : public NotificationWindowFixture {
protected:
    // Stores a complete server setup, changed by `edit`.
    void storeSetup(const std::function<void(gDataFile::clsT_Setup&)>& edit = {}) {
        auto setup = gDataFile::clsT_Setup::Get();
        setup->sEMailFromAddress = "station@x.com";
        setup->sEMailServer = "mail.x.com";
        setup->iEMailPort = 25;
        // The default argument is an empty std::function, and calling that would throw. The edit
        // runs after the defaults, so it can replace them, as a test does with port 587 instead of
        // 25.
        if (edit)
            edit(*setup);
        setup->Save();
    }
    QVariant storedSetup(const char* column) const {
        // A column name cannot be bound as a parameter, so it is joined into the statement. The
        // value comes from the data file, not from a record in memory.
        return cell(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM t_setup"));
    }
    // The page filled in as valid, e-mail on.
    void fillValid(winNotifications1& w) {
        // Row 1 is "Enabled". With it chosen, OK does not ask the e-mail-off question, so tests
        // that queue no answer can save.
        w.pmEmail->setCurrentIndex(1);
        w.txtFromAddress->setText("station@x.com");
        w.txtEMailPort->setText("25");
        w.txtServer->setText("mail.x.com");
    }
};

TEST_F(EMailsPageTest, OpensWithTheStoredSettingsAndTheirRulesApplied) {
    storeSetup([](auto& s) {
        s.bEMailEnabled = true;
        s.bEMailAuthenticationRequired = true;
        s.sEMailUserName = "station";
        s.sEMailPassword = "s3cret";
        s.bEMailSecureConnection = false;
        // Odd letter case on purpose: the popup must still select its own "TLS v1.2" row.
        s.sEMailSecureConnectionType = "tls V1.2";
        s.iEMailPort = 587;
    });
    winNotifications1& w = open();
    QStringList popup;
    for (int row = 0; row < w.pmEmail->count(); ++row)
        popup << w.pmEmail->itemText(row);
    EXPECT_EQ(popup, (QStringList{"Off", "Enabled"}));
    EXPECT_EQ(w.pmEmail->currentIndex(), 1);
    EXPECT_TRUE(w.bbSendTest->isEnabled());
    EXPECT_EQ(w.txtFromAddress->text(), "station@x.com");
    EXPECT_EQ(w.txtServer->text(), "mail.x.com");
    EXPECT_EQ(w.txtEMailPort->text(), "587");
    EXPECT_EQ(w.pmEmailAuthentication->currentText(), "Login");
    // The user name, the password and their labels are enabled together when "Login" is chosen.
    for (QWidget* c : std::initializer_list<QWidget*>{w.txtEMailUserName, w.txtEmailPassword, w.st, w.st1})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(w.txtEmailPassword->text(), "s3cret");
    EXPECT_FALSE(w.cbSecure->isChecked());
    // isHidden reads the widget's own flag, so it gives the rule's result even if the page or
    // window is not on screen. The row stays selected while the popup is hidden.
    EXPECT_TRUE(w.pmConnectionType->isHidden());
    EXPECT_TRUE(w.lblConnectionType->isHidden());
    EXPECT_EQ(w.pmConnectionType->currentText(), "TLS v1.2") << "found without regard to letter case";
    QStringList types;
    for (int row = 0; row < w.pmConnectionType->count(); ++row)
        types << w.pmConnectionType->itemText(row);
    EXPECT_EQ(types, (QStringList{"SSL v2.3", "TLS v1", "TLS v1.1", "TLS v1.2"}));
}

TEST_F(EMailsPageTest, TheRulesFollowEachChange) {
    winNotifications1& w = open();
    EXPECT_EQ(w.pmEmail->currentIndex(), 0);
    EXPECT_FALSE(w.bbSendTest->isEnabled());
    EXPECT_FALSE(w.txtEMailUserName->isEnabled());
    EXPECT_TRUE(w.pmConnectionType->isHidden());
    // No stored type matches a row, so nothing is selected; the first row is not taken as a
    // default.
    EXPECT_EQ(w.pmConnectionType->currentIndex(), -1);

    w.pmEmail->setCurrentIndex(1);
    EXPECT_TRUE(w.bbSendTest->isEnabled());
    // Switching back shows that the rule works in both directions and not just when the window
    // opens.
    w.pmEmail->setCurrentIndex(0);
    EXPECT_FALSE(w.bbSendTest->isEnabled());
    w.pmEmailAuthentication->setCurrentIndex(1);
    EXPECT_TRUE(w.txtEMailUserName->isEnabled());
    EXPECT_TRUE(w.st1->isEnabled());
    w.pmEmailAuthentication->setCurrentIndex(0);
    EXPECT_FALSE(w.txtEmailPassword->isEnabled());
    EXPECT_FALSE(w.st->isEnabled());
    w.cbSecure->setChecked(true);
    EXPECT_FALSE(w.pmConnectionType->isHidden());
    EXPECT_FALSE(w.lblConnectionType->isHidden());
    // Turning on the secure connection leaves the port of the fresh setup at 0.
    EXPECT_EQ(w.txtEMailPort->text(), "0") << "no rule sets a port";
}

TEST_F(EMailsPageTest, SavingStoresTheFieldsAsTypedEvenDisabledOnesAndAnUnknownConnectionTypeAsEmpty) {
    // "SSL v3" is not one of the four rows, so the popup selects nothing, and saving then replaces
    // the stored text with an empty one.
    storeSetup([](auto& s) { s.sEMailSecureConnectionType = "SSL v3"; });
    winNotifications1& w = open();
    fillValid(w);
    w.txtFromAddress->setText("  station@x.com ");
    // Turns authentication off, which disables the user name and password fields. Their texts are
    // set afterwards and must still be stored.
    w.pmEmailAuthentication->setCurrentIndex(0);
    w.txtEMailUserName->setText("kept");
    w.txtEmailPassword->setText("pw");
    w.cbSecure->setChecked(true);
    w.ccOKCancel1_OKClicked();
    ASSERT_EQ(host.updateCalls, 1) << w.lblError->text().toStdString();
    EXPECT_EQ(storedSetup("EMailFromAddress").toString(), "  station@x.com ")
        << "checked trimmed, stored as typed";
    EXPECT_EQ(storedSetup("EMailUserName").toString(), "kept");
    EXPECT_EQ(storedSetup("EMailAuthenticationRequired").toInt(), 0);
    EXPECT_EQ(storedSetup("EMailSecureConnection").toInt(), 1);
    EXPECT_EQ(storedSetup("EMailSecureConnectionType").toString(), "");
    EXPECT_EQ(storedSetup("EMailEnabled").toInt(), 1);
    // The password is read through the record, which gives it back in plain form, unlike the
    // sealed column.
    auto stored = gDataFile::clsT_Setup::Get();
    EXPECT_EQ(stored->sEMailPassword, "pw");
}

// A port text, whether OK accepts it, and the number that ends up in the row. For refused texts
// that number is 0, meaning not set.
struct PortCase {
    const char* text;
    bool valid;
    qint64 stored; // what SaveEmailSettings stores for it
};

class EMailsPortTest : public EMailsPageTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(EMailsPortTest, OnlyPortsFrom1To65535PassAndOthersAreStoredAsNotSet) {
    const PortCase& c = GetParam();
    winNotifications1& w = open();
    fillValid(w);
    w.txtEMailPort->setText(QString::fromLatin1(c.text));
    w.ccOKCancel1_OKClicked();
    // An accepted text is saved by OK itself, so the row can be checked at once. The refused ones
    // go on to the checks below.
    if (c.valid) {
        EXPECT_EQ(host.updateCalls, 1) << w.lblError->text().toStdString();
        EXPECT_EQ(storedSetup("EMailPort").toLongLong(), c.stored);
        return;
    }
    // isVisibleTo asks whether the error area would show if the window did, so the window need not
    // be on screen.
    EXPECT_TRUE(w.cvsErrors->isVisibleTo(&w));
    EXPECT_EQ(w.lblError->text(), "EMail Port is not valid");
    EXPECT_EQ(w.currentPage(), winNotifications1::kPageEMails);
    EXPECT_EQ(host.updateCalls, 0);
    // fillValid chose "Enabled", so a 0 here shows that OK stopped before saving.
    EXPECT_EQ(storedSetup("EMailEnabled").toInt(), 0) << "nothing saved";

    // Called directly to get past the check in OK. A text that OK refuses must then be stored as 0
    // and not as some part of its digits.
    w.SaveEmailSettings();
    EXPECT_EQ(storedSetup("EMailPort").toLongLong(), c.stored);
}

// "1025.5" and "25x" must not be read up to their first odd character. 18446744073709551641 is 2
// to the power of 64 plus 25, so arithmetic that wraps at 64 bits would take it for port 25.
// Leading zeros are fine: "00025" is stored as 25.
INSTANTIATE_TEST_SUITE_P(Texts, EMailsPortTest,
                         ::testing::Values(PortCase{"", false, 0}, PortCase{"0", false, 0},
                                           PortCase{"00000", false, 0}, PortCase{"65536", false, 0},
                                           PortCase{"99999", false, 0},
                                           PortCase{"123456789012345678901234567890", false, 0},
                                           PortCase{"18446744073709551641", false, 0},
                                           PortCase{"1025.5", false, 0}, PortCase{"25x", false, 0},
                                           PortCase{"25", true, 25}, PortCase{"00025", true, 25},
                                           PortCase{"1", true, 1}, PortCase{"65535", true, 65535}));

TEST_F(EMailsPageTest, PageChecksComeFirstInTheirOrderAndStopTheOthers) {
    store("bad"); // would fail the recipients' check, with a beep
    struct Case {
        const char* from;
        const char* port;
        const char* server;
        // Each row passes the checks before its own and fails the ones after it. The first has all
        // three fields wrong and must report the FROM address; the last has just a blank server,
        // made of spaces and a tab.
        const char* message;
    } const cases[] = {
        {"x", "", "", "FROM EMail Address is not valid"},
        {"station@x.com", "0", "", "EMail Port is not valid"},
        {"station@x.com", "25", " \t ", "Outgoing email server is not valid."},
    };
    winNotifications1& w = open();
    for (const Case& c : cases) {
        // Puts back the valid fields, because the same window serves all the rows.
        fillValid(w);
        w.txtFromAddress->setText(c.from);
        w.txtEMailPort->setText(c.port);
        w.txtServer->setText(c.server);
        // Starts on another page, so ending on the e-mail page shows that the failed check
        // switched to it.
        w.ShowPage(winNotifications1::kPageUserProfiles);
        w.ccOKCancel1_OKClicked();
        EXPECT_EQ(w.lblError->text(), c.message);
        EXPECT_EQ(w.currentPage(), winNotifications1::kPageEMails);
    }
    // The bad recipient stored above would have caused a beep, so silence shows that its check was
    // not reached.
    EXPECT_EQ(beeps, 0) << "the recipients were never checked";
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(EMailsPageTest, EmailOffAsksAndOnlySaveAndCloseGoesOn) {
    struct Case {
        bool complete;
        int answer;
        const char* message;
        const char* explanation;
    } const cases[] = {
        {true, DialogService::kCancel, "EMail Turned Off",
         "Fulgara Notifications are turned off and will not send mail."},
        {true, DialogService::kNoButton, "EMail Turned Off",
         "Fulgara Notifications are turned off and will not send mail."},
        {false, DialogService::kCancel, "EMail Not Setup",
         "Fulgara Notifications are not set up to send email."},
        {false, DialogService::kAlternate, "EMail Not Setup",
         "Fulgara Notifications are not set up to send email."},
    };
    for (const Case& c : cases) {
        dialogs.asked.clear();
        winNotifications1& w = open();
        fillValid(w);
        // Without a server the setup is incomplete, which changes the question from "EMail Turned
        // Off" to "EMail Not Setup".
        if (!c.complete)
            w.txtServer->clear();
        w.pmEmail->setCurrentIndex(0);
        w.ShowPage(winNotifications1::kPageMessages);
        dialogs.queueAnswer(c.answer);
        w.ccOKCancel1_OKClicked();
        ASSERT_EQ(dialogs.asked.size(), 1);
        const DialogService::Message& asked = dialogs.asked[0];
        EXPECT_EQ(asked.icon, DialogService::Icon::Question);
        EXPECT_EQ(asked.message, c.message);
        EXPECT_EQ(asked.explanation, c.explanation);
        // Qt shows a doubled ampersand in a button text as a single one; one alone would mark a
        // shortcut key.
        EXPECT_EQ(asked.actionCaption, "Save && Close");
        EXPECT_EQ(asked.cancelCaption, "Continue");
        EXPECT_EQ(asked.alternateCaption, "");
        EXPECT_EQ(asked.parent, &w);
        EXPECT_EQ(w.currentPage(), winNotifications1::kPageEMails) << c.answer;
        // With e-mail off, a missing server leads to the question and not to an error.
        EXPECT_FALSE(w.cvsErrors->isVisibleTo(&w));
        EXPECT_EQ(host.updateCalls, 0);
        // The server typed in the window has not reached the row, so the next round starts from
        // the same empty setup.
        EXPECT_TRUE(storedSetup("EMailServer").toString().isEmpty()) << "nothing saved";
    }

    winNotifications1& w = open();
    fillValid(w);
    w.pmEmail->setCurrentIndex(0);
    // kAction is the "Save && Close" button. The save then stores the server even though e-mail is
    // off.
    dialogs.queueAnswer(DialogService::kAction);
    w.ccOKCancel1_OKClicked();
    EXPECT_EQ(host.updateCalls, 1);
    EXPECT_EQ(storedSetup("EMailServer").toString(), "mail.x.com");
    EXPECT_EQ(storedSetup("EMailEnabled").toInt(), 0);
}

TEST_F(EMailsPageTest, AStoredTestModeShowsEnabledAndIsKeptUnlessTheUserPicksARow) {
    // The flags disagree on purpose: enabled is off and test mode is on. The popup has no row for
    // that, so it shows "Enabled". The three blocks build on each other, each window opening with
    // what the one before it saved, and updateCalls goes from 1 to 3.
    storeSetup([](auto& s) {
        s.bEMailEnabled = false;
        s.bEMailTestMode = true;
    });
    {
        winNotifications1& w = open();
        EXPECT_EQ(w.pmEmail->currentText(), "Enabled");
        EXPECT_TRUE(w.bbSendTest->isEnabled());
        w.txtServer->setText("other.x.com");
        // No answer is queued and the save still goes through, so test mode counts as e-mail on.
        // Both flags keep their stored values because the popup was not touched.
        w.ccOKCancel1_OKClicked();
        ASSERT_EQ(host.updateCalls, 1) << w.lblError->text().toStdString();
        EXPECT_EQ(storedSetup("EMailServer").toString(), "other.x.com");
        EXPECT_EQ(storedSetup("EMailEnabled").toInt(), 0);
        EXPECT_EQ(storedSetup("EMailTestMode").toInt(), 1);
    }
    {
        winNotifications1& w = open();
        // The popup already stands on row 1, and setting the same row again sends no change
        // signal. Going to row 0 first makes the second call count as a choice.
        w.pmEmail->setCurrentIndex(0);
        w.pmEmail->setCurrentIndex(1);
        w.ccOKCancel1_OKClicked();
        ASSERT_EQ(host.updateCalls, 2);
        EXPECT_EQ(storedSetup("EMailEnabled").toInt(), 1);
        // A chosen "Enabled" means plain e-mail, so test mode is cleared as the enabled flag is
        // set.
        EXPECT_EQ(storedSetup("EMailTestMode").toInt(), 0);
    }
    {
        winNotifications1& w = open();
        w.pmEmail->setCurrentIndex(0);
        // With "Off" chosen the question comes up again, and kAction lets the save go on with both
        // flags at 0.
        dialogs.queueAnswer(DialogService::kAction);
        w.ccOKCancel1_OKClicked();
        ASSERT_EQ(host.updateCalls, 3);
        EXPECT_EQ(storedSetup("EMailEnabled").toInt(), 0);
        EXPECT_EQ(storedSetup("EMailTestMode").toInt(), 0);
    }
}

} // namespace
