/*
 * Presses the test-mail button of the notification window and follows the effect into the setup
 * table, the mail table, a loopback SMTP server and the window itself. SetUp starts the server
 * before the engine and hands the engine to the window through the host; a test then stores
 * recipients, opens the window, fills in the server page and presses. The tests pin down an order:
 * server settings are stored first, then the recipients are checked and saved, then the mail is
 * queued, so a failure at a later stage leaves the earlier ones in the database.
 */
#include "NotificationWindowFixture.h"

#include "mail/LoopbackSmtpServer.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/CNumbersOnly.h"
#include "app/controls/PopupMenuPXR.h"
#include "datafile/clsT_UserProfile.h"
#include "mail/IMailHost.h"
#include "mail/clsMail.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// The station as the engine sees it.
class Station final : public IMailHost {
public:
    QString Location() const override { return QStringLiteral("Test"); }
    qint64 ModeChangeTimerMinutes() const override { return 30; }
    QString LocationName() const override { return QStringLiteral("Field 7"); }
    qint64 DataMode() const override { return 1; }
    bool IsDataIsInsufficient() const override { return false; }
    int GetSensorCommunicationState() const override { return 1; }
    int GetSensorTestState() const override { return 1; }
    int Get_SensorBatteryState() const override { return 1; }
};

// The container, with the e-mail engine the window asks for the test mail.
class HostWithMail final : public NotificationHost {
public:
    clsMail* MailEngine() const override { return mail; }
    // Not owned: the fixture's unique_ptr holds the engine. A test sets this to null to play a
    // container without an engine.
    clsMail* mail = nullptr;
};

// A value that is not an array gives an empty list, since toArray() then returns an empty array,
// so a missing key shows up as a failed comparison.
QStringList toStringList(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list.append(item.toString());
    return list;
}

// A real engine with its real transport, and a real SMTP server on 127.0.0.1.
class TestMailTest : public NotificationWindowFixture {
protected:
    void SetUp() override {
        NotificationWindowFixture::SetUp();
        // The server gets this folder's path, so the folder has to exist first. A fatal failure
        // here skips the test body but still runs TearDown, where resetting an empty pointer does
        // no harm.
        ASSERT_TRUE(mFolder.isValid());
        server = std::make_unique<LoopbackSmtpServer>(mFolder.path());
        ASSERT_TRUE(server->start({})) << server->error().toStdString();
        engine = std::make_unique<clsMail>();
        // Stopped so that the engine's timer cannot fire by itself between the steps of a test.
        engine->timer()->stop();
        engine->setOMain(&station);
        SmtpSettings defaults;
        // Even one after the other the two limits make 5 + 8 = 13 seconds, less than the 15
        // seconds the tests wait for a message, so a stuck transfer gives up before the wait does.
        defaults.connectTimeoutMs = 5000;
        defaults.transferTimeoutMs = 8000;
        engine->setTransportDefaults(defaults);
        engine->bEMailCheckedForOldMessaged = true;
        mailHost.settings = std::make_unique<cSystemSettings>(mailHost);
        mailHost.mail = engine.get();
    }
    void TearDown() override {
        // The window goes first because it works on the host and its engine, then the engine, then
        // the server the engine talks to. The settings go before the base fixture cleans up.
        window.reset();
        engine.reset();
        server.reset();
        mailHost.settings.reset();
        NotificationWindowFixture::TearDown();
    }

    // Opens the window on the host that has an engine. The reference holds until the next call or
    // TearDown; the tests store their recipients before calling.
    winNotifications1& openWithMail() {
        window = std::make_unique<winNotifications1>(mailHost);
        return *window;
    }
    // The server page as the user fills it in for the loopback server.
    void fillServerPage(winNotifications1& w) {
        // With index 1 chosen, the first test reads EMailEnabled back as 1.
        w.pmEmail->setCurrentIndex(1);
        w.txtServer->setText("127.0.0.1");
        w.txtEMailPort->setText(QString::number(server->port()));
        w.txtFromAddress->setText("station@x.com");
    }
    // The query has no WHERE clause, so the answer is definite just while t_email holds a single
    // row; the first test checks the row count before it reads columns.
    QVariant email(const char* column) const {
        return cell(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM t_email"));
    }
    QVariant storedSetup(const char* column) const {
        return cell(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM t_setup"));
    }

    // Members are destroyed in reverse order, so the folder outlives the server, and the station
    // outlives the engine that was given its address.
    QTemporaryDir mFolder;
    std::unique_ptr<LoopbackSmtpServer> server;
    Station station;
    std::unique_ptr<clsMail> engine;
    HostWithMail mailHost;
};

TEST_F(TestMailTest, QueuesOneMailToTheTestRecipientsThatTheServerReceivesAndCancelKeepsWhatItStored) {
    store("b@x.com");
    store("a@x.com", [](auto& p) { p.bTestEmail = true; });
    store("c@x.com");
    winNotifications1& w = openWithMail();
    ASSERT_EQ(listed(), (QStringList{"a@x.com", "b@x.com", "c@x.com"}));
    select(1);
    w.chkTestEmail->setChecked(true); // stored by the button, not by OK
    fillServerPage(w);
    // click() does nothing on a disabled button, so without this check a disabled button would
    // look like a failure to queue.
    ASSERT_TRUE(w.bbSendTest->isEnabled());

    w.bbSendTest->click();

    EXPECT_EQ(rowCount("t_email"), 1);
    EXPECT_EQ(email("recipient").toString(), "a@x.com,b@x.com");
    EXPECT_EQ(email("subject").toString(), "TEST ONLY - Fulgara Email");
    EXPECT_EQ(email("textbody").toString(),
              "This is a test of the Fulgara Email System.  You may disregard this message.");
    EXPECT_EQ(email("fromAddress").toString(), "station@x.com");

    ASSERT_TRUE(server->waitForEvent("message", 15000)) << "nothing reached the loopback server";
    const QList<QJsonObject> received = server->messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].value("mail_from").toString(), "station@x.com");
    // The envelope names three addresses where the queued row names two: the sender's own address
    // comes first, then the recipients in list order.
    EXPECT_EQ(toStringList(received[0].value("rcpt_tos")),
              (QStringList{"station@x.com", "a@x.com", "b@x.com"}));
    EXPECT_EQ(received[0].value("subject").toString(), "TEST ONLY - Fulgara Email");

    w.ccOKCancel1_CancelClicked();
    EXPECT_EQ(storedSetup("EMailServer").toString(), "127.0.0.1");
    EXPECT_EQ(storedSetup("EMailPort").toInt(), server->port());
    EXPECT_EQ(storedSetup("EMailEnabled").toInt(), 1);
    EXPECT_EQ(stored("b@x.com", "TestEmail").toInt(), 1);
    EXPECT_EQ(mailHost.updateCalls, 0) << "the main window is not refreshed by a test";
    EXPECT_EQ(w.currentPage(), winNotifications1::kPageUserProfiles) << "the window was left as it was";
}

TEST_F(TestMailTest, AnInvalidRecipientStopsAfterTheServerSettingsAreStored) {
    store("a@x.com", [](auto& p) { p.bTestEmail = true; });
    store("bad", [](auto& p) { p.bTestEmail = true; });
    winNotifications1& w = openWithMail();
    select(0);
    // An edit that is never stored. AlarmEnter still reads 1 afterwards, which shows that the bad
    // address in the other row also kept the valid recipient from being saved.
    w.chkAlarmEnter->setChecked(false);
    fillServerPage(w);

    w.bbSendTest_Action();

    EXPECT_EQ(storedSetup("EMailServer").toString(), "127.0.0.1");
    EXPECT_EQ(rowCount("t_email"), 0);
    EXPECT_EQ(stored("a@x.com", "AlarmEnter").toInt(), 1) << "no recipient saved";
    // isVisibleTo() asks whether the control would show if the window did, so the check does not
    // depend on the window being on screen.
    EXPECT_TRUE(w.cvsErrors->isVisibleTo(&w));
    EXPECT_EQ(w.lblError->text(), "This does not appear to be a valid email address.");
    EXPECT_EQ(beeps, 1);
}

TEST_F(TestMailTest, TheEngineReportsAMissingServerAndEachValidPressQueuesAnotherMail) {
    store("a@x.com", [](auto& p) { p.bTestEmail = true; });
    winNotifications1& w = openWithMail();
    fillServerPage(w);
    // The page is filled in first and the server then cleared, so that the server is the one thing
    // missing when the engine complains.
    w.txtServer->clear();
    w.bbSendTest_Action();
    EXPECT_EQ(rowCount("t_email"), 0);
    ASSERT_FALSE(dialogs.asked.isEmpty());
    EXPECT_EQ(dialogs.asked.last().message, "Email Configuration Error");
    EXPECT_TRUE(dialogs.asked.last().explanation.startsWith("Server is not configured properly."));

    fillServerPage(w);
    w.bbSendTest_Action();
    // The first mail must have arrived before the second press. The count of 2 then also shows
    // that a row stays in the table after its mail has gone out.
    ASSERT_TRUE(server->waitForEvent("message", 15000));
    w.bbSendTest_Action();
    EXPECT_EQ(rowCount("t_email"), 2);
}

TEST_F(TestMailTest, WithoutAnEngineThePressReachesTheUnhandledExceptionHandling) {
    store("a@x.com");
    winNotifications1& w = openWithMail();
    fillServerPage(w);
    // Taken away after the window is open and its page filled in, so the press gets as far as
    // storing the settings before it needs the engine.
    mailHost.mail = nullptr;
    EXPECT_ANY_THROW(w.bbSendTest_Action());
    EXPECT_EQ(storedSetup("EMailServer").toString(), "127.0.0.1") << "what was stored before stays";
}

} // namespace
