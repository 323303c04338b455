/*
 * Sends queued mail through the real engine to an SMTP server on the loopback interface and checks
 * what each side recorded: the server's messages and events, the row in t_email and the lines in
 * t_log. A row goes in by queueRow or by the engine's composers, and pump runs or timer ticks then
 * carry it out, one message at a time. The tests tell apart a row that waits (wassent 0, count 0),
 * one that had its final attempt (count 1), and one given up as too old (count 5). Servers that
 * are down, slow, refusing or putting mail off, and engines destroyed in mid-message, show which
 * failures may be tried again without delivering twice.
 */
#include "mail/MailDeliveryFixture.h"

#include "core/UnhandledExceptions.h"
#include "datafile/clsT_Setup.h"
#include "platform/Clock.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "support/LimitedChild.h"
#include "support/StandInNameService.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Adds nothing to the fixture, but gives the suite its name. The child process further down
// selects its case by that name, so the two have to change together.
class MailDeliveryTest : public MailDeliveryFixture {};

TEST_F(MailDeliveryTest, QueuedRowArrivesWithEnvelopeHeadersAndItsId) {
    startServer();
    makeRealEngine();
    // The blank after the comma is deliberate: the envelope below holds the bare addresses.
    const qint64 id = queueRow("a@x.com, b@y.com", "id %E and %e", now());

    ASSERT_TRUE(pumpAndWait());

    const QList<QJsonObject> received = mServer->messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject& m = received.first();
    EXPECT_EQ(m.value("mail_from").toString(), "station@x.com");
    // The station's own address comes first in the envelope, so it gets a copy of each message.
    // Tests below count on that when they compare whole recipient lists.
    EXPECT_EQ(toStringList(m.value("rcpt_tos")), QStringList({"station@x.com", "a@x.com", "b@y.com"}));
    // Recipients appear in the envelope alone. The header names just the station, so those who get
    // the mail do not see each other's addresses.
    EXPECT_EQ(recordedHeaders(m, "To"), QStringList{"station@x.com"});
    EXPECT_TRUE(recordedHeaders(m, "Bcc").isEmpty());
    EXPECT_EQ(recordedHeaders(m, "X-Mailer"), QStringList{"Fulgara SMTP Mailer"});
    EXPECT_EQ(m.value("subject").toString(), "Kestrow Alarm");
    EXPECT_EQ(bodyOfType(m, "text/plain").trimmed(), QString("id %1 and %1").arg(id));

    EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    EXPECT_EQ(emailCell(id, "sent").toString(), "2024-06-03 12:00:00");
    // The id goes into the text as it is sent. The stored body keeps its placeholders.
    EXPECT_EQ(emailCell(id, "textbody").toString(), "id %E and %e");
    EXPECT_EQ(logLines(), QStringList{"SMTP (regular) Socket Mail Sent"});
}

TEST_F(MailDeliveryTest, StoredSubjectCannotAddAHeaderOrARecipient) {
    startServer();
    makeRealEngine();
    const qint64 id = queueRow("a@x.com", "b", now());
    // Written straight into the table, so that the line ends are in the stored row whatever the
    // queueing code does with a subject. What is tested is the sending side.
    db().SQLExecute("UPDATE t_email SET subject = ? WHERE email_id = ?",
                    {QStringLiteral("Alarm\r\nBcc: evil@z.com\r\nX-Evil: 1"), id});

    ASSERT_TRUE(pumpAndWait());
    ASSERT_EQ(mServer->messages().size(), 1);
    const QJsonObject m = mServer->messages().first();
    EXPECT_EQ(toStringList(m.value("rcpt_tos")), QStringList({"station@x.com", "a@x.com"}));
    EXPECT_TRUE(recordedHeaders(m, "Bcc").isEmpty());
    EXPECT_TRUE(recordedHeaders(m, "X-Evil").isEmpty());
    // Each line end has become one blank, which keeps all the text inside the single Subject
    // header.
    EXPECT_EQ(m.value("subject").toString(), "Alarm Bcc: evil@z.com X-Evil: 1");
}

TEST_F(MailDeliveryTest, ModeChangeMailsReachEveryGroupOnceAndInOrder) {
    startServer();
    makeRealEngine();
    addRecipient("short@x.com", true);
    addRecipient("plain@x.com");
    addRecipient("html@x.com", false, true);
    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
    // The composer's own pump run starts the first; each later run sends the next.
    for (int run = 0; run < 6 && mServer->messages().size() < 3; ++run)
        ASSERT_TRUE(pumpAndWait());
    engine->TimerEvent();

    const QList<QJsonObject> received = mServer->messages();
    // Fatal, since the three messages are indexed below. They come in the order of their rows:
    // short, plain, HTML.
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(toStringList(received[0].value("rcpt_tos")), QStringList({"station@x.com", "short@x.com"}));
    EXPECT_EQ(toStringList(received[1].value("rcpt_tos")), QStringList({"station@x.com", "plain@x.com"}));
    EXPECT_EQ(toStringList(received[2].value("rcpt_tos")), QStringList({"station@x.com", "html@x.com"}));
    const QString html = bodyOfType(received[2], "text/html");
    EXPECT_TRUE(html.startsWith("<html><body bgcolor=\"#FF0000\">Kestrow Alarm<br>")) << html.toStdString();
    // %E was filled with the row's own id. The HTML row is the third one queued, so it carries 3,
    // and the plain one before it carries 2.
    EXPECT_TRUE(html.endsWith("<br>EMail ID: 3</html>")) << html.toStdString();
    EXPECT_TRUE(bodyOfType(received[1], "text/plain").contains("EMail ID: 2"));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 1").toInt(), 3);
    EXPECT_EQ(logLines().count("SMTP (regular) Socket Mail Sent"), 3);
}

TEST_F(MailDeliveryTest, SecureLoginDelivers) {
    LoopbackSmtpServer::Options options;
    // TLS starts with the connection here, instead of being asked for by STARTTLS as in the login
    // case of the next test.
    options.tls = LoopbackSmtpServer::Tls::Implicit;
    options.login = "station:s3cret";
    startServer(options);
    auto setup = gDataFile::clsT_Setup::Get();
    setup->bEMailSecureConnection = true;
    setup->sEMailSecureConnectionType = "TLS v1.2";
    setup->bEMailAuthenticationRequired = true;
    setup->sEMailUserName = "station";
    setup->sEMailPassword = "s3cret";
    setup->Save();
    makeRealEngine();
    queueRow("a@x.com", "b", now());

    ASSERT_TRUE(pumpAndWait());
    ASSERT_EQ(mServer->messages().size(), 1);
    EXPECT_TRUE(mServer->messages().first().value("tls").toBool());
    EXPECT_EQ(logLines(), QStringList{"SMTP Secure Socket Mail Sent"});
    // The password must not reach the log, whichever lines the exchange wrote.
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains("s3cret"));
}

TEST_F(MailDeliveryTest, RefusalsAndFailuresAreRecorded) {
    struct Case {
        const char* name;
        LoopbackSmtpServer::Options options;
        QString password;
        QString logStart;
        int code;
    };
    // Refuses the message content, after the envelope was accepted.
    LoopbackSmtpServer::Options refuse;
    refuse.refuseData = true;
    LoopbackSmtpServer::Options login;
    login.tls = LoopbackSmtpServer::Tls::StartTls;
    login.login = "station:right";
    // Wants a login but offers no STARTTLS. The engine then keeps the password to itself and ends
    // the attempt with a report of its own: 109 lies outside the range of SMTP replies, and the
    // log says "Socket Error" in place of "Server Error".
    LoopbackSmtpServer::Options loginWithoutStartTls;
    loginWithoutStartTls.login = "station:right";
    const std::vector<Case> cases = {
        {"content refused", refuse, {}, "SMTP Server Error:550 Message: ", 550},
        {"login refused", login, "wrong", "SMTP Server Error:535 Message: ", 535},
        {"login withheld from a server without STARTTLS", loginWithoutStartTls, "right",
         "SMTP (regular) Socket Error: 109 Login Not Sent: Server Offers No STARTTLS", 109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so that its list of messages starts empty.
        mServer = std::make_unique<LoopbackSmtpServer>(mFolder.path());
        startServer(c.options);
        auto setup = gDataFile::clsT_Setup::Get();
        // An empty password stands for a case without a login, so the first case tests the refused
        // content alone.
        setup->bEMailAuthenticationRequired = !c.password.isEmpty();
        setup->sEMailUserName = "station";
        setup->sEMailPassword = c.password;
        setup->Save();
        makeRealEngine();
        const qint64 id = queueRow("a@x.com", "b", now());
        const qint64 logBefore = rowCount("t_log");

        ASSERT_TRUE(pumpAndWait());

        const int code = emailCell(id, "servercode").toInt();
        const QString message = emailCell(id, "servermessage").toString();
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        EXPECT_EQ(rowCount("t_log"), logBefore + 1);
        const QString line = logLines().last();
        EXPECT_TRUE(line.startsWith(c.logStart)) << line.toStdString();
        // Row and log carry the same server message, so either can be used to look up the other.
        EXPECT_TRUE(line.endsWith(message));
        EXPECT_FALSE(line.contains("wrong"));
        EXPECT_TRUE(mServer->messages().isEmpty());
        // The failed row is not offered again.
        engine->TimerEvent();
        // With count at 1 the row no longer waits, so the timer run finds nothing to start.
        EXPECT_FALSE(engine->isMessageInFlight());
    }
}

TEST_F(MailDeliveryTest, MailQueuedWhileTheServerIsDownArrivesOnceAndInOrderWhenItIsBack) {
    // Gives the port the engine is set up for, or 0 on failure. The server is started on the same
    // port later, so it comes back where the engine keeps looking.
    const int port = configureServerThatIsDown();
    ASSERT_NE(port, 0);
    makeRealEngine();
    addRecipient("short@x.com", true);
    addRecipient("plain@x.com");
    addRecipient("html@x.com", false, true);
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sAlarmEnterSubject = "Alarm at Field 7";
    setup->sAlarmExitSubject = "Alarm over at Field 7";
    setup->Save();

    // The alarm begins and ends while the server is away, and the queue timer keeps ticking.
    ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmEnter, 1, 0, {}); }));
    for (int tick = 0; tick < 6; ++tick)
        ASSERT_TRUE(tickAndWait());
    ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmExit, 0, 1, {}); }));
    for (int tick = 0; tick < 20; ++tick)
        ASSERT_TRUE(tickAndWait());

    // Three groups for the Alarm and three for its end.
    constexpr int kRows = 6;
    ASSERT_EQ(rowCount("t_email"), kRows);
    // A failed connection leaves the row as it was queued, without even a code, because the server
    // has seen nothing of the message. Had the attempt counted, the row would be lost to the
    // queue.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0 AND servercode = 0").toInt(),
              kRows)
        << "every row still waits";
    // There were 28 chances to try, two composer runs and 26 ticks. Between 2 and 9 failures show
    // that the engine keeps trying but spaces its attempts out.
    const QStringList failures = logLines();
    EXPECT_GE(failures.size(), 2);
    EXPECT_LT(failures.size(), 10) << "fewer attempts than ticks";
    for (const QString& line : failures)
        EXPECT_EQ(line, "SMTP (regular) Socket Error: 7 Couldn't connect to server");

    LoopbackSmtpServer::Options back;
    back.port = port;
    ASSERT_TRUE(mServer->start(back)) << mServer->error().toStdString();
    ASSERT_TRUE(tickUntilReceived(kRows));

    const QList<QJsonObject> received = mServer->messages();
    ASSERT_EQ(received.size(), kRows);
    // Ids start at 1 in this test, so received[id - 1] is the row's message only if the order was
    // kept and nothing came twice.
    for (qint64 id = 1; id <= kRows; ++id) {
        SCOPED_TRACE(id);
        const QJsonObject& m = received[id - 1];
        EXPECT_EQ(m.value("subject").toString(), emailCell(id, "subject").toString());
        EXPECT_EQ(toStringList(m.value("rcpt_tos")),
                  QStringList{"station@x.com"} + emailCell(id, "recipient").toString().split(','));
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    }
    EXPECT_EQ(received.first().value("subject").toString(), "Alarm at Field 7");
    EXPECT_EQ(received.last().value("subject").toString(), "Alarm over at Field 7");
    EXPECT_EQ(logLines().count("SMTP (regular) Socket Mail Sent"), kRows);
}

TEST_F(MailDeliveryTest, RefusalByTheServerBackFromAnOutageIsFinal) {
    const int port = configureServerThatIsDown();
    ASSERT_NE(port, 0);
    makeRealEngine();
    const qint64 first = queueRow("a@x.com", "b", now());
    // Queued one second later, which fixes which of the two goes first.
    const qint64 second = queueRow("b@x.com", "b", now().addSecs(1));
    ASSERT_TRUE(pumpAndWait());
    // The outage costs neither row its attempt: both still have count 0 when the server comes
    // back.
    for (int tick = 0; tick < 4; ++tick)
        ASSERT_TRUE(tickAndWait());
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt(), 2);

    LoopbackSmtpServer::Options refusing;
    refusing.port = port;
    refusing.refuseData = true;
    ASSERT_TRUE(mServer->start(refusing)) << mServer->error().toStdString();
    // The retry may be some ticks away after the outage, so this loop waits for both refusals,
    // with 60 ticks as the bound against a hang.
    for (int tick = 0; tick < 60 && refusals() < 2; ++tick)
        ASSERT_TRUE(tickAndWait());
    // Long enough for any retry to come due.
    for (int tick = 0; tick < 2 * clsMail::kRetryTickLimit; ++tick)
        ASSERT_TRUE(tickAndWait());

    const QList<QJsonObject> events = mServer->events();
    // A 550 is the server's last word, unlike the failed connections before it. A retry would have
    // added a third event during the extra ticks.
    ASSERT_EQ(events.size(), 2) << "each row offered once";
    EXPECT_EQ(toStringList(events[0].value("rcpt_tos")), QStringList({"station@x.com", "a@x.com"}));
    EXPECT_EQ(toStringList(events[1].value("rcpt_tos")), QStringList({"station@x.com", "b@x.com"}));
    for (qint64 id : {first, second}) {
        EXPECT_EQ(emailCell(id, "servercode").toInt(), 550);
        EXPECT_EQ(emailCell(id, "servermessage").toString(), "5.7.1 Message content rejected by policy");
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
    }
}

TEST_F(MailDeliveryTest, SlowServerEndsInAReportOfItsOwn) {
    LoopbackSmtpServer::Options stall;
    // The server takes the message and then stays silent, so the engine's own limit of 2000 ms has
    // to end the attempt.
    stall.stallData = true;
    startServer(stall);
    makeRealEngine(2000);
    const qint64 id = queueRow("a@x.com", "b", now());

    ASSERT_TRUE(pumpAndWait());
    EXPECT_NE(emailCell(id, "servercode").toInt(), 0);
    // Counts as the final attempt: the server was silent after it was given the message and may
    // have taken it, so sending again could deliver it twice.
    EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    EXPECT_TRUE(logLines().last().startsWith("SMTP (regular) Socket Error: "))
        << logLines().last().toStdString();
}

// The server hangs up once it has the whole message, without a word: it may have taken it.
// The attempt ends at once, the queue goes on, and the message is not sent again.
TEST_F(MailDeliveryTest, ServerHangingUpAfterTheMessageLeavesItsOutcomeUnknownAndTheQueueGoesOn) {
    LoopbackSmtpServer::Options drop;
    drop.dropData = true;
    startServer(drop);
    makeRealEngine();
    const qint64 first = queueRow("a@x.com", "b", now());
    const qint64 second = queueRow("b@x.com", "b", now().addSecs(1));
    const QString note = "Lost Connection after the message was sent: the server may have taken it. "
                         "Not sent again.";

    // No time passes: the report alone ends the attempt.
    ASSERT_TRUE(pumpAndWait());
    // One pump run sends one row. The second message has not been offered yet.
    EXPECT_EQ(mServer->eventsNamed("dropped").size(), 1);
    // Neither sent nor waiting: count 1 takes the row out of the queue, wassent 0 avoids claiming
    // a delivery, and the message says why the outcome is open.
    EXPECT_EQ(emailCell(first, "count").toInt(), 1);
    EXPECT_EQ(emailCell(first, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(first, "servercode").toInt(), 102);
    EXPECT_EQ(emailCell(first, "servermessage").toString(), note);
    EXPECT_EQ(logLines(),
              QStringList{QString("SMTP (regular) Socket Error: 102 Lost Connection after the message "
                                  "was sent: the server may have taken it. Not sent again. Record ID: %1")
                              .arg(first)});

    ASSERT_TRUE(tickAndWait());
    // The very next tick offers the second row, so a lost connection at this point does not hold
    // up the queue the way a server that is down does.
    EXPECT_EQ(mServer->eventsNamed("dropped").size(), 2);
    EXPECT_EQ(emailCell(second, "servermessage").toString(), note);
    for (int tick = 0; tick < 2 * clsMail::kRetryTickLimit; ++tick)
        ASSERT_TRUE(tickAndWait());
    EXPECT_EQ(mServer->eventsNamed("dropped").size(), 2) << "neither is sent again";
    // Such a line would mean the attempt had been ended by a time limit instead of by the server
    // hanging up.
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains("Socket Timeout")) << line.toStdString();
}

// Stored in a row that goes back to waiting when the engine is destroyed, and logged with the
// record id added. It promises another sending, so it may stand only where the server cannot have
// the whole message.
const QString kCutShortNote = "Cut short by the program's end before all of the message was sent: the server "
                              "has not got it. Sent at the next start.";

// The program ended while a message was in flight (its server stopped), and an earlier run was
// killed with one in flight: after the restart each is sent, once; what the last runs left for
// good stays as it is.
TEST_F(MailDeliveryTest, MessageInFlightWhenTheProgramEndedArrivesAfterTheRestart) {
    startServer();
    // The paused server still lets a connection open but sends no greeting, so the message below
    // stays in flight for as long as the test needs.
    ASSERT_TRUE(mServer->pause());
    makeRealEngine();
    const qint64 inFlight = queueRow("a@x.com", "b", now());
    // Starts the message without waiting for its end, unlike pumpAndWait.
    engine->SendNextMessage();
    ASSERT_TRUE(engine->isMessageInFlight());
    // Left by earlier runs: a message in flight long ago, one whose outcome was unknown, and
    // what a kill leaves on disk: the row taken, and no word of what became of it.
    const qint64 old = queueRow("old@x.com", "b", now().addSecs(-31 * 60));
    const qint64 unknown = queueRow("unknown@x.com", "b", now());
    const qint64 killed = queueRow("k@x.com", "b", now().addSecs(1));
    // Count 1 with no code and no message is what a killed run leaves behind. The restart has to
    // tell it from the row with code 102, whose attempt did end and was reported.
    db().SQLExecute("UPDATE t_email SET count = 1 WHERE email_id IN (?, ?)", {old, killed});
    db().SQLExecute(
        "UPDATE t_email SET count = 1, servercode = 102, servermessage = 'Lost Connection after the "
        "message was sent: the server may have taken it. Not sent again.' WHERE email_id = ?",
        {unknown});
    // The end cuts the exchange short: the row waits, and says why.
    engine.reset();
    // The engine has just been destroyed, and the row has been given its attempt back: count is 0
    // again, so the next run will find it.
    EXPECT_EQ(emailCell(inFlight, "count").toInt(), 0);
    EXPECT_EQ(emailCell(inFlight, "servermessage").toString(), kCutShortNote);

    ASSERT_TRUE(mServer->resume());
    makeRealEngine();
    // Makes the next tick run the check for rows left by earlier runs, as a real start would.
    engine->bEMailCheckedForOldMessaged = false;
    ASSERT_TRUE(tickAndWait());
    // The first run only sorts out what was left behind. Nothing has been sent yet, so this row
    // still waits.
    EXPECT_EQ(emailCell(inFlight, "count").toInt(), 0);
    EXPECT_EQ(emailCell(old, "count").toInt(), 5);
    // The tick moved the clock from 12:00:00 to 12:00:10, and 30 minutes before that is 11:30:10.
    // This row was generated at 11:29:00, so it is given up and marked with count 5.
    EXPECT_EQ(emailCell(old, "servermessage").toString(),
              "EMail not sent.  Old message time limit was 2024-06-03 11:30:10");
    // Code 102 keeps this row out of the queue: it had its attempt, and the server may have the
    // message.
    EXPECT_EQ(emailCell(unknown, "count").toInt(), 1);
    EXPECT_EQ(emailCell(unknown, "servercode").toInt(), 102);
    // No code was stored, so the row is freed for another try, and the log below records that this
    // happened.
    EXPECT_EQ(emailCell(killed, "count").toInt(), 0);
    EXPECT_EQ(
        logLines(),
        QStringList({kCutShortNote + QString(" Record ID: %1").arg(inFlight),
                     QString("EMail tried again after an interrupted run. Record ID: %1").arg(killed)}));

    ASSERT_TRUE(tickUntilReceived(2));
    ASSERT_EQ(mServer->messages().size(), 2);
    EXPECT_EQ(toStringList(mServer->messages().first().value("rcpt_tos")),
              QStringList({"station@x.com", "a@x.com"}));
    // The killed row was generated one second after the other, so it arrives second.
    EXPECT_EQ(toStringList(mServer->messages().last().value("rcpt_tos")),
              QStringList({"station@x.com", "k@x.com"}));
    EXPECT_EQ(emailCell(inFlight, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(killed, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(unknown, "wassent").toInt(), 0);
}

// The program ended while its server's name was still being looked up (the name service would
// take a minute): the message it had in flight arrives after the restart, once.
TEST_F(MailDeliveryTest, MessageWhoseServerWasBeingLookedUpWhenTheProgramEndedArrivesAfterTheRestart) {
    startServer();
    StandInNameService::reset();
    StandInNameService::answer("mail.test", "127.0.0.1");
    // The lookup of this name now blocks until release(), which keeps the message in flight before
    // any connection exists.
    StandInNameService::hold("mail.test");
    configure(QStringLiteral("mail.test"), mServer->port());
    makeRealEngine();
    const qint64 inFlight = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_TRUE(engine->isMessageInFlight());
    // Waits until the lookup has really begun. Destroying the engine earlier would test a message
    // that had not got that far.
    ASSERT_TRUE(StandInNameService::waitForWaiting(1, std::chrono::milliseconds(TimeRoom::ms(kReportWaitMs))));
    engine.reset();
    // The lookup is still blocked although the engine is gone, so its destructor did not wait for
    // the name service.
    EXPECT_EQ(StandInNameService::waiting(), 1);
    EXPECT_EQ(emailCell(inFlight, "count").toInt(), 0);
    EXPECT_EQ(emailCell(inFlight, "servermessage").toString(), kCutShortNote);

    // The name service answers again; the lookup the last run began ends too.
    StandInNameService::release();
    makeRealEngine();
    engine->bEMailCheckedForOldMessaged = false;
    ASSERT_TRUE(tickAndWait());
    EXPECT_EQ(logLines(), QStringList{kCutShortNote + QString(" Record ID: %1").arg(inFlight)});
    ASSERT_TRUE(tickUntilReceived(1));
    EXPECT_EQ(mServer->messages().size(), 1);
    EXPECT_EQ(emailCell(inFlight, "wassent").toInt(), 1);
    // The name service is reached through static calls, so whatever is left set would carry over
    // into the next test.
    StandInNameService::reset();
}

// The program ends while its message is in flight: the end records what the exchange reached,
// as a running engine records it, and the restart, with a server that answers, sends only what
// the server cannot have. The server answering during the end has the message once and the row
// says sent; a server that never answered the message's end may have it, and the row says so;
// a message cut short before the server had all of it waits, saying why, and goes once.
TEST_F(MailDeliveryTest, TheEndRecordsWhatTheMessageInFlightReachedAndTheRestartSendsTheRestOnce) {
    const QString unknownNote = "No answer before the program ended after the message was sent: the server "
                                "may have taken it. Not sent again.";
    const QString cutShortNote = kCutShortNote;
    // The three servers stop the exchange at different points: after the message with an answer to
    // come, after the message with none, and before the greeting. Only in the last can the server
    // not have the message.
    enum class Server { AnswersDuringTheEnd, NeverAnswersTheMessage, Stopped };
    const struct {
        const char* name;
        Server server;
        // The row as the end leaves it.
        int count;
        int wasSent;
        int serverCode;
        QString serverMessage;
        // The end's line in the log; %1 the row's id.
        QString logLine;
        // Messages that reach a server, before the end and after the restart.
        int receivedBefore;
        int receivedAfter;
    } cases[] = {
        {"the server answers during the end", Server::AnswersDuringTheEnd, 1, 1, 0, "",
         "SMTP (regular) Socket Mail Sent", 1, 0},
        {"the server never answers the message", Server::NeverAnswersTheMessage, 1, 0, 42, unknownNote,
         "SMTP (regular) Socket Error: 42 " + unknownNote + " Record ID: %1", 0, 0},
        {"the server stopped before its greeting", Server::Stopped, 0, 0, 0, cutShortNote,
         cutShortNote + " Record ID: %1", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype logBefore = logLines().size();
        // The pointer difference is the index of the case, which gives each its own folder. The
        // one below it, "after", is for the server that stands in after the restart.
        const QString folder = mFolder.path() + "/" + QString::number(&c - cases);
        QDir().mkpath(folder + "/after");
        mServer = std::make_unique<LoopbackSmtpServer>(folder);
        LoopbackSmtpServer::Options options;
        options.holdData = c.server == Server::AnswersDuringTheEnd;
        options.stallData = c.server == Server::NeverAnswersTheMessage;
        // A fatal failure inside startServer returns from that function alone. The wrapper passes
        // it on and ends this test too.
        ASSERT_NO_FATAL_FAILURE(startServer(options));
        if (c.server == Server::Stopped) {
            ASSERT_TRUE(mServer->pause());
        }
        // Bounds of ten minutes: an end that waited for either would show as a hang.
        makeRealEngine(600000);
        const qint64 inFlight = queueRow("a@x.com", "b", now());
        engine->SendNextMessage();
        ASSERT_TRUE(engine->isMessageInFlight());
        // The end must find the message already handed over in full, so the test waits for the
        // server to say so. The stopped server reports nothing, and there is nothing to wait for.
        if (c.server != Server::Stopped) {
            ASSERT_TRUE(mServer->waitForEvent(c.server == Server::AnswersDuringTheEnd ? "held" : "stalled",
                                              TimeRoom::ms(kReportWaitMs)));
        }

        // The answer has to come while engine.reset() is running on this thread, so a second
        // thread lets the server go on in the meantime.
        std::thread during;
        if (c.server == Server::AnswersDuringTheEnd)
            during = std::thread([this] { mServer->releaseAnswers(); });
        engine.reset();
        // Joined before the server is asked anything or stopped, since the thread uses it. A
        // std::thread destroyed while joinable would also end the whole program.
        if (during.joinable())
            during.join();
        EXPECT_EQ(emailCell(inFlight, "count").toInt(), c.count);
        EXPECT_EQ(emailCell(inFlight, "wassent").toInt(), c.wasSent);
        EXPECT_EQ(emailCell(inFlight, "servercode").toInt(), c.serverCode);
        EXPECT_EQ(emailCell(inFlight, "servermessage").toString(), c.serverMessage);
        // mid() leaves out the lines of earlier cases, so the end has to have written exactly this
        // one. In the first case there is no %1, and the text stays as it is.
        EXPECT_EQ(logLines().mid(logBefore), QStringList{c.logLine.arg(inFlight)});
        EXPECT_EQ(mServer->messages().size(), c.receivedBefore);
        // The first server is gone before the second starts, so whatever arrives from here on was
        // sent by the new engine.
        mServer->stop();

        LoopbackSmtpServer plain(folder + "/after");
        ASSERT_TRUE(plain.start({})) << plain.error().toStdString();
        configure(QStringLiteral("127.0.0.1"), plain.port());
        makeRealEngine();
        engine->bEMailCheckedForOldMessaged = false;
        // The first tick checks the leftover rows, and the others leave time for a second copy,
        // should one be sent, to show up.
        for (int tick = 0; tick < 5; ++tick)
            ASSERT_TRUE(tickAndWait());
        EXPECT_EQ(plain.messages().size(), c.receivedAfter);
        // Sent either by the end or by the restart: 1 + 0, 0 + 0 and 0 + 1 in the three cases. The
        // sum could not match a message sent by both.
        EXPECT_EQ(emailCell(inFlight, "wassent").toInt(), c.wasSent + c.receivedAfter);
        // The engine goes before the local server it is set up for, which is destroyed at the end
        // of this round.
        engine.reset();
    }
}

TEST_F(MailDeliveryTest, MalformedGreetingsEndInARecordedFailureAndTheQueueGoesOn) {
    const QList<QByteArray> greetings = {"hello there\r\n", "999 what\r\n", "554 go away\r\n",
                                         QByteArray(5000, 'x') + "\r\n"};
    // One engine serves all the greetings, so each case also shows that the failure before it did
    // not stop the queue. The limit of 1500 ms bounds an attempt on a server that says no more.
    makeRealEngine(1500);
    for (const QByteArray& greeting : greetings) {
        SCOPED_TRACE(greeting.left(20).toStdString());
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        // The server writes its greeting as soon as a connection arrives and answers nothing after
        // it. The greeting is captured by value, so the handler has its own copy.
        QObject::connect(&server, &QTcpServer::newConnection, &server,
                         [&server, greeting] { server.nextPendingConnection()->write(greeting); });
        // Changed under a running engine: the next attempt has to go to the new port.
        configure("127.0.0.1", server.serverPort());
        const qint64 id = queueRow("a@x.com", "b", now());
        const qint64 logBefore = rowCount("t_log");

        ASSERT_TRUE(pumpAndWait());

        EXPECT_NE(emailCell(id, "servercode").toInt(), 0);
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
        EXPECT_EQ(rowCount("t_log"), logBefore + 1);
        EXPECT_TRUE(logLines().last().startsWith("SMTP ")) << logLines().last().toStdString();
    }
    // None of the bad greetings left a row waiting, unlike the silent server below.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE count = 0").toInt(), 0);

    // A bare code is a greeting; a server that then says nothing more is one that stopped,
    // and its message waits for the next try.
    QTcpServer quiet;
    ASSERT_TRUE(quiet.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&quiet, &QTcpServer::newConnection, &quiet,
                     [&quiet] { quiet.nextPendingConnection()->write("220\r\n"); });
    configure("127.0.0.1", quiet.serverPort());
    const qint64 id = queueRow("a@x.com", "b", now());
    ASSERT_TRUE(pumpAndWait());
    // Nothing of the message had been handed over, so trying again cannot deliver it twice. The
    // row keeps count 0 and no code, and the timeout is noted in the log alone.
    EXPECT_EQ(emailCell(id, "count").toInt(), 0);
    EXPECT_EQ(emailCell(id, "servercode").toInt(), 0);
    EXPECT_EQ(logLines().last(), "SMTP (regular) Socket Error: 28 Timeout was reached");
}

TEST_F(MailDeliveryTest, RefusedAddressOfAGroupIsLoggedAndTheOthersGetEveryNotification) {
    LoopbackSmtpServer::Options options;
    // One address out of a group of three is refused, while the HTML recipient has a row of its
    // own that is not touched by it.
    options.refuseRecipients = {"refuse@x.com"};
    startServer(options);
    makeRealEngine();
    addRecipient("ops@x.com");
    addRecipient("refuse@x.com");
    addRecipient("third@x.com");
    addRecipient("web@x.com", false, true);

    ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmEnter, 1, 0, {}); }));
    ASSERT_TRUE(pumpAndWait());
    ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmExit, 0, 1, {}); }));
    ASSERT_TRUE(pumpAndWait());
    engine->TimerEvent();

    const QStringList group{"station@x.com", "ops@x.com", "third@x.com"};
    const QStringList web{"station@x.com", "web@x.com"};
    const QList<QJsonObject> received = mServer->messages();
    ASSERT_EQ(received.size(), 4);
    for (qint64 id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        // Each notification queues the plain group first and the HTML recipient second, so the odd
        // ids 1 and 3 are the group's.
        const bool plain = id % 2 == 1;
        EXPECT_EQ(toStringList(received[id - 1].value("rcpt_tos")), plain ? group : web);
        EXPECT_EQ(received[id - 1].value("subject").toString(), emailCell(id, "subject").toString());
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        // A row can be sent and still carry a code: 550 with wassent 1 means the others got the
        // message and the refused address is named in servermessage.
        EXPECT_EQ(emailCell(id, "servercode").toInt(), plain ? 550 : 0);
        EXPECT_EQ(
            emailCell(id, "servermessage").toString(),
            plain
                ? "Refused by the server: refuse@x.com (550 5.1.1 <refuse@x.com>: Recipient address rejected)"
                : "");
    }
    const QString refused =
        "EMail recipient refused by the server: \"refuse@x.com\" Code: 550 Message: 5.1.1 "
        "<refuse@x.com>: Recipient address rejected Record ID: %1";
    const QString sent = "SMTP (regular) Socket Mail Sent";
    // The refusal is logged before the line for the sent message, and once for each notification,
    // as the address stays in the group.
    EXPECT_EQ(logLines(), QStringList({refused.arg(1), sent, sent, refused.arg(3), sent, sent}));
}

TEST_F(MailDeliveryTest, MessageWhoseEveryAddressIsRefusedIsAFinalRefusal) {
    LoopbackSmtpServer::Options options;
    // The station's address is refused too, so the server has no one left to accept the message
    // for.
    options.refuseRecipients = {"station@x.com", "a@x.com"};
    startServer(options);
    makeRealEngine();
    const qint64 id = queueRow("a@x.com", "b", now());

    ASSERT_TRUE(pumpAndWait());
    for (int tick = 0; tick < 2 * clsMail::kRetryTickLimit; ++tick)
        ASSERT_TRUE(tickAndWait());

    // Two events are the two addresses of a single attempt. A second attempt would make four.
    EXPECT_EQ(mServer->eventsNamed("rcpt refused").size(), 2) << "offered once";
    EXPECT_TRUE(mServer->messages().isEmpty());
    EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(id, "servercode").toInt(), 550);
    // The row keeps the reply to the last address refused. Each of the replies is in the log.
    EXPECT_EQ(emailCell(id, "servermessage").toString(), "5.1.1 <a@x.com>: Recipient address rejected");
    // The first arg() fills both places marked %1 with the address, and the second fills %2 with
    // the record id.
    const QString refused =
        "EMail recipient refused by the server: \"%1\" Code: 550 Message: 5.1.1 <%1>: Recipient address "
        "rejected Record ID: %2";
    EXPECT_EQ(logLines(),
              QStringList({refused.arg("station@x.com").arg(id), refused.arg("a@x.com").arg(id),
                           "SMTP Server Error:550 Message: 5.1.1 <a@x.com>: Recipient address rejected"}));
}

// Greylisting: the server asks to try some addresses again later. Each such address gets the
// message once, the server having taken it for the others, who do not get it again. The
// station's own address in the envelope is no delivery.
TEST_F(MailDeliveryTest, AddressesAskedToTryLaterGetTheMessageOnceAndTheOthersNotAgain) {
    struct Row {
        QString recipient;
        int wassent;
        int servercode;
        QString servermessage;
    };
    struct Case {
        const char* name;
        QString recipients;
        QStringList refuse;
        QMap<QString, int> deferTimes;
        QMap<QString, int> receipts;
        std::vector<Row> rows;
    };
    // %1 takes the address. A %2 in the expected row texts below stands for the id of the row
    // queued again, which is not known until the case runs.
    const QString greylisted = "451 4.7.1 <%1>: Greylisted, try again later";
    const QString refused = "550 5.1.1 <%1>: Recipient address rejected";
    // In the first case the server takes the message for a and c, so b moves to a row of its own
    // and is put off there once more before it gets through. In the second no intended address was
    // taken, so the same row simply waits and no new one is made. In the third the first row ends
    // as a refusal with code 550, though b still gets the message by the new row.
    const std::vector<Case> cases = {
        {"one of three greylisted twice",
         "a@x.com,b@y.com,c@z.com",
         {},
         {{"b@y.com", 2}},
         {{"a@x.com", 1}, {"b@y.com", 1}, {"c@z.com", 1}},
         {{"a@x.com,b@y.com,c@z.com", 1, 0,
           "Asked to try again later, queued again as Record ID %2: b@y.com (" + greylisted.arg("b@y.com") +
               ")"},
          {"b@y.com", 1, 0, ""}}},
        {"every one greylisted, the station's own address taken",
         "a@x.com,b@y.com",
         {},
         {{"a@x.com", 1}, {"b@y.com", 1}},
         {{"a@x.com", 1}, {"b@y.com", 1}},
         {{"a@x.com,b@y.com", 1, 0, ""}}},
        {"one refused for good, one greylisted",
         "a@x.com,b@y.com",
         {"a@x.com"},
         {{"b@y.com", 2}},
         {{"a@x.com", 0}, {"b@y.com", 1}},
         {{"a@x.com,b@y.com", 0, 550,
           "Refused by the server: a@x.com (" + refused.arg("a@x.com") +
               ")  Asked to try again later, queued again as Record ID %2: b@y.com (" +
               greylisted.arg("b@y.com") + ")"},
          {"b@y.com", 1, 0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleted rows do not give their ids back, so from here on ids are counted from the id of
        // the first row and not from 1.
        db().SQLExecute("DELETE FROM t_email", {});
        const QString folder = mFolder.path() + "/" + QString::fromLatin1(c.name);
        QDir().mkpath(folder);
        mServer = std::make_unique<LoopbackSmtpServer>(folder);
        LoopbackSmtpServer::Options options;
        options.refuseRecipients = c.refuse;
        options.deferRecipientTimes = c.deferTimes;
        startServer(options);
        makeRealEngine();
        const qint64 first = queueRow(c.recipients, "b", now());

        ASSERT_TRUE(pumpAndWait());
        // True once each address has at least the receipts it should get. Too many are caught by
        // the exact comparison after the extra ticks.
        const auto received = [&] {
            for (auto wanted = c.receipts.cbegin(); wanted != c.receipts.cend(); ++wanted)
                if (receipts(wanted.key()) < wanted.value())
                    return false;
            return true;
        };
        for (int tick = 0; tick < 60 && !received(); ++tick)
            ASSERT_TRUE(tickAndWait());
        // Long enough for any retry to come due.
        for (int tick = 0; tick < 2 * clsMail::kRetryTickLimit; ++tick)
            ASSERT_TRUE(tickAndWait());

        for (auto wanted = c.receipts.cbegin(); wanted != c.receipts.cend(); ++wanted)
            EXPECT_EQ(receipts(wanted.key()), wanted.value()) << wanted.key().toStdString();
        // b is put off twice in two of the cases, yet there are just two rows: an address already
        // on its own waits in that row and is not split off again.
        EXPECT_EQ(rowCount("t_email"), static_cast<qint64>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const qint64 id = first + static_cast<qint64>(i);
            SCOPED_TRACE(id);
            const Row& row = c.rows[i];
            EXPECT_EQ(emailCell(id, "recipient").toString(), row.recipient);
            EXPECT_EQ(emailCell(id, "wassent").toInt(), row.wassent);
            // Being put off does not use up the attempt. Even a row that needed several tries ends
            // with count 1.
            EXPECT_EQ(emailCell(id, "count").toInt(), 1);
            EXPECT_EQ(emailCell(id, "servercode").toInt(), row.servercode);
            EXPECT_EQ(emailCell(id, "servermessage").toString(),
                      row.servermessage.contains("%2")
                          ? QString(row.servermessage).replace("%2", QString::number(first + 1))
                          : row.servermessage);
            // The split row keeps the time of the first one, so its age runs on from the original
            // notification and being queued again does not extend its life.
            EXPECT_EQ(emailCell(id, "generated").toString(), emailCell(first, "generated").toString());
        }
        engine.reset();
    }
}

// One address answers "try again later" to every RCPT (a mailbox that stays full, a
// greylister that never lets go), the mode-change time being two minutes: everyone else gets
// each notification once and within two ticks of its row, the reminders at once; that
// address's rows end given up as old; the station's own address gets no more copies than
// there were messages. The same when the station's own mailbox is full too: its rows end
// given up as old, and its copies hold nobody, not even on a first reminder to that address.
TEST_F(MailDeliveryTest, AnAddressThatKeepsAskingToTryLaterHoldsNobodyElse) {
    // Short enough for the rows that cannot be delivered to grow too old within the ticks below.
    station.modeChangeMinutes = 2;
    addRecipient("a@x.com", false, false, false, 1);
    addRecipient("full@x.com", false, false, false, 1);
    addRecipient("web@x.com", false, true);
    // Tells reminder rows from mode-change rows when the delays are checked.
    const QString reminderSubject = gDataFile::clsT_Setup::Get()->sAlarmStateSubject;
    const struct {
        const char* name;
        bool mailboxFull;
        bool ownMailboxFull;
    } cases[] = {{"mailbox full, 452", true, false},
                 {"mailbox busy, 451", false, false},
                 {"mailbox busy, 451, the station's own full", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().SQLExecute("DELETE FROM t_email", {});
        db().SQLExecute("DELETE FROM t_log", {});
        const QString folder = mFolder.path() + "/" + QString::number(&c - cases);
        QDir().mkpath(folder);
        mServer = std::make_unique<LoopbackSmtpServer>(folder);
        LoopbackSmtpServer::Options options;
        (c.mailboxFull ? options.fullRecipients : options.deferRecipients) = QStringList{"full@x.com"};
        if (c.ownMailboxFull)
            options.fullRecipients.append("station@x.com");
        startServer(options);
        makeRealEngine();

        // The Alarm, a reminder to each every minute, and the Alarm's end after two minutes.
        ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmEnter, 1, 0, {}); }));
        // Six ticks of ten seconds make a minute, so twelve give the two minutes of the Alarm with
        // reminders after the 6th and the 12th.
        for (int tick = 1; tick <= 12; ++tick) {
            ASSERT_TRUE(tickAndWait());
            if (tick % 6 != 0)
                continue;
            for (const QString address : {"a@x.com", "full@x.com"})
                ASSERT_TRUE(runAndWait([&] { engine->AddAlarmStateMessage(address, 1, 0); }));
        }
        ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmExit, 0, 1, {}); }));
        // Rows that still hope for delivery. Rows sent, refused or given up all have a count above
        // 0.
        const auto waiting = [this] {
            return cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt();
        };
        // The loop ends when each row has been sent or given up. A hundred ticks are 1000 seconds,
        // far beyond the two minutes of mode-change time.
        for (int tick = 0; tick < 100 && waiting() > 0; ++tick)
            ASSERT_TRUE(tickAndWait());
        ASSERT_EQ(waiting(), 0);

        EXPECT_EQ(receipts("a@x.com"), 4) << "the Alarm, two reminders and the Alarm's end";
        EXPECT_EQ(receipts("web@x.com"), 2) << "the Alarm and its end";
        EXPECT_EQ(receipts("full@x.com"), 0);
        qint64 rows = 0;
        // Columns are read by position from 1: recipient, subject, generated, sent, wassent,
        // count, servermessage. Reordering the SELECT means changing the indexes below.
        for (RecordSet rs = db().SQLSelect("SELECT recipient, subject, generated, sent, wassent, count, "
                                           "servermessage FROM t_email ORDER BY email_id");
             !rs.AfterLastRow(); rs.MoveNext()) {
            ++rows;
            const QString recipient = rs.StringValue(1);
            SCOPED_TRACE(recipient.toStdString() + " " + rs.StringValue(2).toStdString());
            // Rows for these addresses alone cannot be delivered here. They end with count 5 and
            // the note about their age, and take no part in the delay check.
            if (recipient == "full@x.com" || recipient == "station@x.com") {
                EXPECT_EQ(rs.IntegerValue(6), 5);
                EXPECT_TRUE(rs.StringValue(7).startsWith("EMail not sent.  Old message time limit was "))
                    << rs.StringValue(7).toStdString();
                continue;
            }
            ASSERT_EQ(rs.IntegerValue(5), 1);
            const qint64 delay =
                SqlDateText::Parse(rs.StringValue(3)).secsTo(SqlDateText::Parse(rs.StringValue(4)));
            const bool reminder = rs.StringValue(2) == reminderSubject;
            // With a tick of ten seconds the limit is 20 seconds for a mode-change mail. A
            // reminder has to be sent in the same second of the test's clock in which it was
            // queued.
            EXPECT_LE(delay, reminder ? 0 : 2 * clsMail::kTimerPeriodMs / 1000);
        }
        // Rows split off for the addresses that waited carry no copy to the station.
        qint64 splits = 0;
        // Each row split off leaves one such line, in the two wordings for an address put off by
        // the server and for one held back behind its earlier mail.
        for (const QString& line : logLines())
            splits +=
                line.startsWith("EMail queued again as Record ID") || line.contains("waits behind") ? 1 : 0;
        // Rows less splits is the number of messages composed: two for the Alarm, four reminders
        // and two for its end. The station gets one copy of each, and a split that brought it
        // another would break the equation.
        EXPECT_EQ(receipts("station@x.com"), c.ownMailboxFull ? 0 : rows - splits);
        engine.reset();
    }
}

// The station's own mailbox answers "try again later" to every copy (it gets a copy of every
// message, so it filling up is ordinary), with or without another address doing the same. Key c,
// then key a 170 s later, the mode-change time being five minutes: everyone else gets each
// notification within a tick of its row, nothing is lost, and the station's address gets no
// more copies than there were messages; the rows that could not reach it end given up as old.
// A station address refused for good (5xx) holds nobody either, and is not tried again.
TEST_F(MailDeliveryTest, TheStationsOwnAddressAskingToTryLaterHoldsNobodyElse) {
    station.modeChangeMinutes = 5;
    addRecipient("a@x.com");
    addRecipient("full@x.com");
    addRecipient("web@x.com", false, true);
    // full holds mailboxes answering 452, busy those answering 451 for good, and busyTimes those
    // that do so a given number of times before they accept.
    const struct {
        const char* name;
        QStringList full;
        QStringList busy;
        QMap<QString, int> busyTimes;
        QStringList refused;
        // Copies the station's address gets: every message's, or none.
        bool ownCopies;
    } cases[] = {
        {"the station's 451, full@'s 452", {"full@x.com"}, {"station@x.com"}, {}, {}, false},
        {"the station's and full@'s 452", {"full@x.com", "station@x.com"}, {}, {}, {}, false},
        {"the station's 452 alone", {"station@x.com"}, {}, {}, {}, false},
        {"the station's 451 twice, then taken", {}, {}, {{"station@x.com", 2}}, {}, true},
        {"the station's 550, full@'s 452", {"full@x.com"}, {}, {}, {"station@x.com"}, false},
        {"the station's 550 alone", {}, {}, {}, {"station@x.com"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().SQLExecute("DELETE FROM t_email", {});
        db().SQLExecute("DELETE FROM t_log", {});
        const QString folder = mFolder.path() + "/own" + QString::number(&c - cases);
        QDir().mkpath(folder);
        mServer = std::make_unique<LoopbackSmtpServer>(folder);
        LoopbackSmtpServer::Options options;
        options.fullRecipients = c.full;
        options.deferRecipients = c.busy;
        options.deferRecipientTimes = c.busyTimes;
        options.refuseRecipients = c.refused;
        startServer(options);
        makeRealEngine();
        ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::CautionEnter, 3, 0, {}); }));
        // Seventeen ticks are the 170 seconds between the two notifications, less than the five
        // minutes after which a waiting row would be too old.
        for (int tick = 1; tick <= 17; ++tick)
            ASSERT_TRUE(tickAndWait());
        // The Caution's rows for the addresses put off may still be waiting now, and the Alarm
        // must reach the others in spite of them.
        ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmEnter, 1, 3, {}); }));
        const auto waiting = [this] {
            return cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt();
        };
        for (int tick = 0; tick < 100 && waiting() > 0; ++tick)
            ASSERT_TRUE(tickAndWait());
        ASSERT_EQ(waiting(), 0);

        const bool fullTakes = !c.full.contains("full@x.com");
        EXPECT_EQ(receipts("a@x.com"), 2) << "the Caution and the Alarm";
        EXPECT_EQ(receipts("web@x.com"), 2);
        EXPECT_EQ(receipts("full@x.com"), fullTakes ? 2 : 0);
        // Two notifications, each with one row for the plain group and one for the HTML recipient.
        constexpr int kMessages = 4;
        EXPECT_EQ(receipts("station@x.com"), c.ownCopies ? kMessages : 0);
        // One refusal for each message means that a 5xx for the station's address leads to no
        // retry, neither in the same row nor in one split off.
        if (!c.refused.isEmpty()) {
            EXPECT_EQ(mServer->eventsNamed("rcpt refused").size(), kMessages) << "refused once a message";
        }
        for (RecordSet rs = db().SQLSelect("SELECT recipient, subject, generated, sent, wassent, count, "
                                           "servermessage FROM t_email ORDER BY email_id");
             !rs.AfterLastRow(); rs.MoveNext()) {
            const QString recipient = rs.StringValue(1);
            SCOPED_TRACE(recipient.toStdString() + " " + rs.StringValue(2).toStdString());
            // The exceptions are rows holding just an address that is put off to the end. In the
            // case where the station's 451 stops after two, its rows must have been sent.
            if ((recipient == "full@x.com" && !fullTakes) || (recipient == "station@x.com" && !c.ownCopies)) {
                EXPECT_EQ(rs.IntegerValue(6), 5);
                EXPECT_TRUE(rs.StringValue(7).startsWith("EMail not sent.  Old message time limit was "))
                    << rs.StringValue(7).toStdString();
                continue;
            }
            ASSERT_EQ(rs.IntegerValue(5), 1);
            // A row for one of these alone may have waited its turn, so it only has to be sent and
            // not to be quick.
            if (recipient == "full@x.com" || recipient == "station@x.com")
                continue;
            const qint64 delay =
                SqlDateText::Parse(rs.StringValue(3)).secsTo(SqlDateText::Parse(rs.StringValue(4)));
            // One tick here, so ten seconds, where the test before allows two.
            EXPECT_LE(delay, clsMail::kTimerPeriodMs / 1000);
        }
        engine.reset();
    }
}

TEST_F(MailDeliveryTest, EveryIntendedAddressRefusedIsARefusalThoughTheStationsOwnWasTaken) {
    LoopbackSmtpServer::Options options;
    // The server accepts the station's address, so the exchange itself could go on. A copy to the
    // station by itself still must not count as a delivery.
    options.refuseRecipients = {"a@x.com", "b@y.com"};
    startServer(options);
    makeRealEngine();
    const qint64 id = queueRow("a@x.com,b@y.com", "b", now());

    ASSERT_TRUE(pumpAndWait());
    for (int tick = 0; tick < 2 * clsMail::kRetryTickLimit; ++tick)
        ASSERT_TRUE(tickAndWait());

    EXPECT_EQ(mServer->eventsNamed("rcpt refused").size(), 2) << "offered once";
    EXPECT_EQ(receipts("a@x.com") + receipts("b@y.com"), 0);
    EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
    // No delivery time is stored either, so the row does not look like a sent one from any of its
    // columns.
    EXPECT_TRUE(emailCell(id, "sent").isNull());
    EXPECT_EQ(emailCell(id, "servercode").toInt(), 550);
    EXPECT_EQ(emailCell(id, "servermessage").toString(), "5.1.1 <b@y.com>: Recipient address rejected");
    EXPECT_FALSE(logLines().contains("SMTP (regular) Socket Mail Sent"));
    EXPECT_EQ(logLines().last(),
              "SMTP Server Error:550 Message: 5.1.1 <b@y.com>: Recipient address rejected");
}

// A server that says "try again later" for a while: every message still arrives, once, each
// person's in order, and the log says why each attempt failed. Putting off the session (a busy
// greeting, the sender), the server holds the queue, which then goes in order; putting off one
// message (greylisting every address of it, its DATA command, no room for its data), it holds
// that message alone, and the next goes meanwhile.
TEST_F(MailDeliveryTest, ServerAskingToTryLaterGetsEveryMessageOnceAndInOrder) {
    // Each case sets one of the five counters, the number of times the server puts mail off at
    // that stage. queueWaits says whether the whole queue has to stand still meanwhile or just the
    // one message.
    struct Case {
        const char* name;
        int deferGreetings;
        int deferTransactions;
        int deferData;
        int deferSenders;
        int deferDataCommands;
        int code;
        QString text;
        bool queueWaits;
    };
    const std::vector<Case> cases = {
        {"busy at the greeting", 3, 0, 0, 0, 0, 421, "4.3.2 fixture.test Service busy, try again later",
         true},
        {"sender put off", 0, 0, 0, 2, 0, 451, "4.7.1 <station@x.com>: Sender put off, try again later",
         true},
        {"greylisted", 0, 2, 0, 0, 0, 451, "4.7.1 <short@x.com>: Greylisted, try again later", false},
        {"data command put off", 0, 0, 0, 0, 2, 451, "4.3.0 Not now, try again later", false},
        {"out of storage for the message", 0, 0, 2, 0, 0, 452,
         "4.3.1 Insufficient system storage, try again later", false},
    };
    addRecipient("short@x.com", true);
    addRecipient("plain@x.com");
    addRecipient("html@x.com", false, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().SQLExecute("DELETE FROM t_email", {});
        db().SQLExecute("DELETE FROM t_log", {});
        const QString folder = mFolder.path() + "/" + QString::fromLatin1(c.name);
        QDir().mkpath(folder);
        mServer = std::make_unique<LoopbackSmtpServer>(folder);
        LoopbackSmtpServer::Options options;
        options.deferGreetings = c.deferGreetings;
        options.deferTransactions = c.deferTransactions;
        options.deferData = c.deferData;
        options.deferSenders = c.deferSenders;
        options.deferDataCommands = c.deferDataCommands;
        startServer(options);
        makeRealEngine();
        // Rows were deleted but SQLite's sequence goes on, so the next id is read from there. If
        // the table has no entry yet, MAX gives NULL and COALESCE makes the first id 1.
        const qint64 first = cell("SELECT COALESCE(MAX(seq), 0) + 1 FROM sqlite_sequence "
                                  "WHERE name = 't_email'")
                                 .toLongLong();
        const QString failure = "SMTP Server Error:" + QString::number(c.code) + " Message: ";

        ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmEnter, 1, 0, {}); }));
        // Unlike a failed connection, a put-off leaves the server's code and text in the row while
        // it waits.
        EXPECT_EQ(emailCell(first, "count").toInt(), 0) << "waits for the next try";
        EXPECT_EQ(emailCell(first, "servercode").toInt(), c.code);
        EXPECT_EQ(emailCell(first, "servermessage").toString(), c.text);
        // The Alarm's end is queued while its beginning may still be put off, so a later message
        // has the chance to overtake an earlier one to the same person.
        ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmExit, 0, 1, {}); }));
        constexpr int kRows = 6;
        ASSERT_TRUE(tickUntilReceived(kRows));

        const QList<QJsonObject> received = mServer->messages();
        ASSERT_EQ(received.size(), kRows);
        // Each row once; each person's rows in the order they were queued.
        QMap<QString, QStringList> subjectsOf;
        QStringList subjects;
        for (const QJsonObject& m : received) {
            const QStringList envelope = toStringList(m.value("rcpt_tos"));
            // Each group here has one recipient, so an envelope is the station and one other.
            // envelope.last() below depends on that.
            ASSERT_EQ(envelope.size(), 2) << envelope.join(",").toStdString();
            EXPECT_EQ(envelope.first(), "station@x.com");
            subjectsOf[envelope.last()].append(m.value("subject").toString());
            subjects.append(envelope.last() + " " + m.value("subject").toString());
        }
        QStringList queued;
        for (int i = 0; i < kRows; ++i) {
            const qint64 id = first + i;
            SCOPED_TRACE(id);
            const QString recipient = emailCell(id, "recipient").toString();
            const QString subject = emailCell(id, "subject").toString();
            queued.append(recipient + " " + subject);
            EXPECT_EQ(subjectsOf.value(recipient).count(subject), 1);
            EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
            EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        }
        // Even where messages overtake each other in the queue, each person has to read of the
        // Alarm before its end.
        for (const QString recipient : {"short@x.com", "plain@x.com", "html@x.com"}) {
            QStringList expected;
            for (const QString& row : queued)
                if (row.startsWith(recipient + " "))
                    expected.append(row.mid(recipient.size() + 1));
            EXPECT_EQ(subjectsOf.value(recipient), expected) << recipient.toStdString();
        }
        if (c.queueWaits) {
            EXPECT_EQ(subjects, queued);
        } else {
            // If the message put off holds itself alone, the one behind it arrives first. The
            // first message received is then not the first one queued.
            EXPECT_NE(subjects.first(), queued.first()) << "the message put off held the next";
        }
        const QStringList log = logLines();
        // Four of the five counters are 0 in each case, so the largest is the one that was set.
        // For "greylisted" that is 2, and two failures have to be logged.
        EXPECT_EQ(std::count_if(log.cbegin(), log.cend(),
                                [&](const QString& line) { return line.startsWith(failure); }),
                  std::max({c.deferGreetings, c.deferTransactions, c.deferData, c.deferSenders,
                            c.deferDataCommands}))
            << log.join("\n").toStdString();
        EXPECT_EQ(log.count("SMTP (regular) Socket Mail Sent"), kRows);
        engine.reset();
    }
}

// Stopped (SIGSTOP), the server still takes connections but answers nothing; continued, it
// gets every message that waited, once and in order.
TEST_F(MailDeliveryTest, ServerStoppedAndContinuedGetsEveryMessageOnceAndInOrder) {
    startServer();
    ASSERT_TRUE(mServer->pause());
    // The limit is short because the attempts on the stopped server have to run into it.
    makeRealEngine(1500);
    addRecipient("short@x.com", true);
    addRecipient("plain@x.com");
    addRecipient("html@x.com", false, true);
    const QString timeout = "SMTP (regular) Socket Error: 28 Timeout was reached";

    ASSERT_TRUE(runAndWait([this] { engine->AddMessage(clsMail::AlarmEnter, 1, 0, {}); }));
    constexpr int kRows = 3;
    // Three rows and one timeout line: the first failure holds back the other two rows as well,
    // and all three keep count 0.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt(), kRows);
    EXPECT_EQ(logLines(), QStringList{timeout});
    // One more try while it is stopped.
    for (int tick = 0; tick < 2; ++tick)
        ASSERT_TRUE(tickAndWait());
    // Two ticks bring one further attempt, so the engine does not try at each chance it gets.
    EXPECT_EQ(logLines(), QStringList({timeout, timeout}));

    ASSERT_TRUE(mServer->resume());
    // From here no attempt is meant to time out, however loaded the machine.
    SmtpSettings patient;
    patient.caFile = sServerCert.certFile;
    patient.connectTimeoutMs = 5000;
    patient.transferTimeoutMs = 8000;
    // Given to the running engine, so the queue it holds and its wait for the next try are carried
    // over.
    engine->setTransportDefaults(patient);
    ASSERT_TRUE(tickUntilReceived(kRows));

    const QList<QJsonObject> received = mServer->messages();
    ASSERT_EQ(received.size(), kRows);
    for (qint64 id = 1; id <= kRows; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(toStringList(received[id - 1].value("rcpt_tos")),
                  QStringList{"station@x.com"} + emailCell(id, "recipient").toString().split(','));
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    }
    // No timeout was added after the server went on, so the remaining attempts each delivered a
    // message.
    EXPECT_EQ(logLines().count(timeout), 2);
    EXPECT_EQ(logLines().count("SMTP (regular) Socket Mail Sent"), kRows);
}

// The child's answer, given only as the program ends: whatever the case left behind is torn
// down first, as at any end of the program.
bool sChildHeld = false;
// Registered with atexit, so it runs as the process ends, after whatever was registered later has
// been torn down. _exit sets the exit status here: kCaseHeld if the case held, otherwise 1, which
// is also the answer if the test stopped early.
void answerAtTheEnd() {
    _exit(sChildHeld ? LimitedChild::kCaseHeld : 1);
}

// With no new thread able to start, as when the address space is used up, the Alarm e-mail
// waits in the queue as a composer left it, with no error shown; once threads can start again
// it reaches the server once and its row is sent.
TEST_F(MailDeliveryTest, AlarmMailQueuedWhileNoThreadCanStartArrivesOnceThreadsCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    // The limit applies to a whole process, so the case runs in a child of its own. Its DISABLED_
    // prefix keeps it out of an ordinary run.
    EXPECT_TRUE(
        LimitedChild::runCase(QStringLiteral("MailDeliveryTest.DISABLED_AlarmMailWithoutThreads"), {}));
}

// The child's side of the test above.
TEST_F(MailDeliveryTest, DISABLED_AlarmMailWithoutThreads) {
    constexpr long kRoom = 64;
    constexpr rlim_t kHangSeconds = 20;
    // One tick more than a message may be in flight. A message wrongly taken as under way would
    // run into that limit and change its row.
    constexpr int kRefusedTicks = clsMail::kInFlightTickLimit + 1;
    std::atexit(answerAtTheEnd);
    // The server is a process of its own, started while this one may still start threads.
    startServer();
    makeRealEngine();
    addRecipient("a@x.com");
    QStringList handled;
    // The handler holds a reference to the local list, so it has to be removed again before this
    // function returns.
    UnhandledExceptions::setHandler([&handled](const std::exception* error) {
        handled.append(error ? QString::fromUtf8(error->what()) : QStringLiteral("?"));
    });
    QStringList errors;
    QObject::connect(engine.get(), &clsMail::MailError,
                     [&errors](const QString& text) { errors.append(text); });
    // Status 2 marks a limit that could not be set or lifted, apart from 1 for a case that did not
    // hold.
    if (!LimitedChild::limitWithoutNewThreads(kRoom, kHangSeconds))
        _exit(2);

    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
    // waited starts as false if the composer queued nothing, so an empty queue cannot pass for a
    // message that waits.
    const qint64 id = cell("SELECT MAX(email_id) FROM t_email").toLongLong();
    // Well past the limits of a message in flight, in ticks and in time.
    bool waited = id > 0;
    for (int i = 0; i < kRefusedTicks; ++i) {
        // tickAndWait() stands first so that each round still ticks after a check has failed. The
        // rest asks that the row looks untouched: not in flight, no attempt counted, no code and
        // no message.
        waited = tickAndWait() && waited && !engine->isMessageInFlight() &&
                 emailCell(id, "count").toInt() == 0 && emailCell(id, "wassent").toInt() == 0 &&
                 emailCell(id, "servercode").toInt() == 0 &&
                 emailCell(id, "servermessage").toString().isEmpty();
    }
    // Read before the limit is lifted. Anything received by now would have been sent while no
    // thread could start.
    const qsizetype receivedWhileRefused = mServer->messages().size();
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);

    // The same engine goes on with the same row, so nothing has to be queued again for the message
    // to leave.
    const bool ticked = tickUntilReceived(1);
    const qsizetype received = mServer->messages().size();
    const QStringList log = logLines();
    const bool sent = emailCell(id, "wassent").toInt() == 1 && emailCell(id, "count").toInt() == 1;
    // A refused thread is nothing to bother the user with: no error signal, no unhandled exception
    // and no box of any kind.
    const bool quiet = errors.isEmpty() && handled.isEmpty() && dialogs.asked.isEmpty() &&
                       dialogs.selfClosing.isEmpty() && dialogs.plain.isEmpty();
    // The refusal is logged once, although it was met over many ticks. With the line for the sent
    // message that makes exactly two.
    const bool loggedOnce = log.count(clsMail::ThreadRefusedMessage().arg(id)) == 1 &&
                            log.count("SMTP (regular) Socket Mail Sent") == 1 && log.size() == 2;
    // The lists above are still alive here, so the handler goes before what it refers to.
    UnhandledExceptions::setHandler({});
    const bool held =
        waited && receivedWhileRefused == 0 && ticked && received == 1 && sent && quiet && loggedOnce;
    if (!held)
        fprintf(stderr,
                "waited %d, received while refused %lld, ticked %d, received %lld, sent %d, errors [%s], "
                "exceptions [%s], boxes %lld, log [%s]\n",
                waited, qlonglong(receivedWhileRefused), ticked, qlonglong(received), sent,
                qPrintable(errors.join(" | ")), qPrintable(handled.join(" | ")),
                qlonglong(dialogs.asked.size() + dialogs.selfClosing.size() + dialogs.plain.size()),
                qPrintable(log.join(" | ")));
    // HasFailure() brings in assertions that failed in the fixture or its helpers, which the flags
    // above do not cover.
    sChildHeld = held && !HasFailure();
}

} // namespace
