#include "mail/MailEngineFixture.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "datafile/SecretProtector.h"
#include "datafile/clsT_Setup.h"
#include "mail/SmtpErrorCodes.h"
#include "platform/Clock.h"
#include "records/SQLiteDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>

namespace {

// The pump with a scripted transport: what is handed over, and what each report leaves in
// the queue and the log.
class MailPumpTest : public MailEngineFixture {
protected:
    void SetUp() override {
        MailEngineFixture::SetUp();
        makeEngine();
        engine->bEMailCheckedForOldMessaged = true;
    }
    QDateTime now() const { return Clock::currentDateTime(); }
    // One tick of the queue timer, the fake clock moved on by its period.
    void tick() {
        clock.advance(clsMail::kTimerPeriodMs / 1000.0);
        engine->TimerEvent();
    }
    // Ticks until a message is handed over, at most that many times: its client, or null.
    ScriptedClient* tickUntilHandedOver(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            tick();
            if (ScriptedClient* client = busyClient())
                return client;
        }
        return nullptr;
    }
    // Over that many ticks, the server takes every message handed over: what went, each as
    // "body to recipients" (the blind copies, or the whole envelope).
    QStringList sendOverTicks(int ticks, bool wholeEnvelope = false) {
        QStringList handed;
        for (int i = 0; i < ticks; ++i) {
            tick();
            if (ScriptedClient* client = busyClient()) {
                const SmtpMessage& m = client->messages.last();
                handed.append(m.textBody() + " to " +
                              (wholeEnvelope ? m.envelopeRecipients() : m.bcc()).join(","));
                client->reportSent();
            }
        }
        return handed;
    }
};

TEST_F(MailPumpTest, RowGoesOutWithEnvelopeAndIdAndIsRecordedAsSent) {
    const qint64 id = queueRow("a@x.com, b@y.com", "id %E and %e", now(), "<p>%E</p>");
    engine->SendNextMessage();

    ScriptedClient* client = busyClient();
    ASSERT_NE(client, nullptr);
    const SmtpMessage& m = client->messages.last();
    EXPECT_EQ(m.from(), "station@x.com");
    EXPECT_EQ(m.to(), "station@x.com");
    EXPECT_EQ(m.bcc(), QStringList({"a@x.com", "b@y.com"}));
    EXPECT_EQ(m.textBody(), QString("id %1 and %1").arg(id));
    EXPECT_EQ(m.htmlBody(), QString("<p>%1</p>").arg(id));
    EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);

    clock.advance(5);
    client->reportSent();
    EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(id, "sent").toString(), "2024-06-03 12:00:05");
    EXPECT_EQ(emailCell(id, "textbody").toString(), "id %E and %e");
    EXPECT_EQ(logLines(), QStringList{"SMTP (regular) Socket Mail Sent"});
    EXPECT_FALSE(engine->isMessageInFlight());
}

TEST_F(MailPumpTest, ReportsAreRecordedWithTheTextsOfTheirChannel) {
    struct Case {
        const char* name;
        bool secure;
        std::function<void(ScriptedClient&)> report;
        int code;
        QString message;
        QString logLine;
    };
    const std::vector<Case> cases = {
        {"name resolution, plain", false, [](ScriptedClient& c) { c.reportSocketError(103); }, 103,
         "Name Resolution Error", "SMTP (regular) Socket Error: 103 Name Resolution Error"},
        {"name resolution, secure", true, [](ScriptedClient& c) { c.reportSocketError(103); }, 103,
         "Name Resolution Error", "SMTP Secure Socket Error: 103 Name Resolution Error"},
        {"code without a text", false, [](ScriptedClient& c) { c.reportSocketError(104); }, 104,
         "Unknown Error", "SMTP (regular) Socket Error: 104 Unknown Error"},
        {"server refusal", true,
         [](ScriptedClient& c) { c.reportServerError(550, "5.7.1 Message content rejected"); }, 550,
         "5.7.1 Message content rejected", "SMTP Server Error:550 Message: 5.7.1 Message content rejected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto setup = gDataFile::clsT_Setup::Get();
        setup->bEMailSecureConnection = c.secure;
        setup->Save();
        const qint64 id = queueRow("a@x.com", "b", now());
        engine->SendNextMessage();
        ScriptedClient* client = busyClient();
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->lastSettings.secure, c.secure);
        QStringList errors;
        const auto spy = QObject::connect(engine.get(), &clsMail::MailError,
                                          [&errors](const QString& text) { errors.append(text); });
        const qint64 logBefore = rowCount("t_log");
        c.report(*client);
        EXPECT_EQ(emailCell(id, "servercode").toInt(), c.code);
        EXPECT_EQ(emailCell(id, "servermessage").toString(), c.message);
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
        EXPECT_EQ(rowCount("t_log"), logBefore + 1);
        EXPECT_EQ(logLines().last(), c.logLine);
        QObject::disconnect(spy);
        EXPECT_EQ(errors, QStringList{c.logLine});
        EXPECT_FALSE(engine->isMessageInFlight());
        // Never tried again.
        engine->SendNextMessage();
        EXPECT_EQ(busyClient(), nullptr);
    }
}

TEST_F(MailPumpTest, MessageWithNoReportIsGivenUpByTimeNotByPumpRuns) {
    const qint64 first = queueRow("a@x.com", "b", now());
    const qint64 second = queueRow("c@x.com", "b", now().addSecs(1));
    engine->SendNextMessage();
    ScriptedClient* client = busyClient();
    ASSERT_NE(client, nullptr);
    client->goQuiet();
    EXPECT_TRUE(engine->isMessageInFlight()) << "a transport that ended without a report leaves it in flight";

    // A burst of composer runs within the two minutes skips nothing.
    for (int run = 0; run < 30; ++run)
        engine->SendNextMessage();
    clock.advance(119);
    engine->TimerEvent();
    EXPECT_TRUE(engine->isMessageInFlight());
    EXPECT_EQ(emailCell(first, "count").toInt(), 1);

    clock.advance(1);
    engine->TimerEvent();
    EXPECT_FALSE(engine->isMessageInFlight());
    EXPECT_EQ(emailCell(first, "count").toInt(), 5);
    EXPECT_EQ(emailCell(first, "servermessage").toString(), "EMail Socket Timeout.  This email was skipped.");
    const QStringList log = logLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], "EMail failed to send.   Details to follow (if any).");
    EXPECT_EQ(log.last(), QString("Recipient: a@x.com Date: 2024-06-03 12:00:00 Record ID: %1").arg(first));
    EXPECT_EQ(emailCell(second, "count").toInt(), 0) << "the run that gives up sends nothing";

    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"c@x.com"});
}

TEST_F(MailPumpTest, ClockJumpsNeitherHoldNorSkipAMessage) {
    // Set back: the two minutes count from the jump.
    const qint64 lost = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    busyClient()->goQuiet();
    clock.advance(-3600);
    engine->TimerEvent();
    EXPECT_TRUE(engine->isMessageInFlight());
    clock.advance(120);
    engine->TimerEvent();
    EXPECT_FALSE(engine->isMessageInFlight());
    EXPECT_EQ(emailCell(lost, "count").toInt(), 5);

    // Moved forward while the transport is still at work: its report still counts.
    const qint64 working = queueRow("b@x.com", "b", now());
    engine->TimerEvent();
    ScriptedClient* client = busyClient();
    ASSERT_NE(client, nullptr);
    clock.advance(6 * 3600);
    engine->TimerEvent();
    EXPECT_TRUE(engine->isMessageInFlight());
    client->reportSent();
    EXPECT_EQ(emailCell(working, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(working, "count").toInt(), 1);
}

// The mail library's number for a server that refused the connection.
constexpr int kCouldNotConnectCode = 7;

TEST_F(MailPumpTest, UnreachableServerKeepsTheQueueInOrderAndIsTriedLessAndLessOften) {
    const qint64 first = queueRow("a@x.com", "b", now());
    const qint64 second = queueRow("c@x.com", "b", now().addSecs(1));
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportConnectionFailed(kCouldNotConnectCode);
    EXPECT_FALSE(engine->isMessageInFlight());
    EXPECT_EQ(emailCell(first, "count").toInt(), 0);
    EXPECT_EQ(emailCell(first, "servercode").toInt(), 0);
    EXPECT_EQ(emailCell(first, "servermessage").toString(), "");

    std::vector<int> attempts;
    for (int tick = 1; tick <= 100; ++tick) {
        // A composer's run between two ticks brings no attempt of its own.
        engine->SendNextMessage();
        ASSERT_EQ(busyClient(), nullptr) << "tick " << tick;
        clock.advance(clsMail::kTimerPeriodMs / 1000.0);
        engine->TimerEvent();
        if (ScriptedClient* client = busyClient()) {
            attempts.push_back(tick);
            EXPECT_EQ(client->messages.last().bcc(), QStringList{"a@x.com"}) << "the oldest row goes first";
            client->reportConnectionFailed(kCouldNotConnectCode);
        }
    }
    EXPECT_EQ(attempts, (std::vector<int>{1, 3, 7, 15, 31, 61, 91}));
    EXPECT_EQ(emailCell(first, "count").toInt(), 0);
    EXPECT_EQ(emailCell(second, "count").toInt(), 0);
    const QStringList log = logLines();
    EXPECT_EQ(log,
              QStringList(8, QStringLiteral("SMTP (regular) Socket Error: 7 Couldn't connect to server")));

    // The server is back: the rows leave in order, and the next one without waiting longer.
    ScriptedClient* client = tickUntilHandedOver(21);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().bcc(), QStringList{"a@x.com"});
    client->reportSent();
    EXPECT_EQ(emailCell(first, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(first, "count").toInt(), 1);
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"c@x.com"});

    // A later outage starts again from the shortest wait.
    busyClient()->reportConnectionFailed(kCouldNotConnectCode);
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(emailCell(second, "count").toInt(), 1);
}

TEST_F(MailPumpTest, RowHeldBackByAnUnreachableServerIsGivenUpOnceOld) {
    const qint64 held = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportConnectionFailed(kCouldNotConnectCode);

    // Past the mode-change time (30 minutes); a row queued since is still fresh.
    clock.advance(31 * 60);
    const qint64 fresh = queueRow("c@x.com", "b", now());
    engine->TimerEvent();
    EXPECT_EQ(emailCell(held, "count").toInt(), 5);
    EXPECT_EQ(emailCell(held, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(held, "servermessage").toString(),
              "EMail not sent.  Old message time limit was 2024-06-03 12:01:00");
    const QStringList log = logLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], "EMail failed to send.   Details to follow (if any).");
    EXPECT_EQ(log.last(), QString("Recipient: a@x.com Date: 2024-06-03 12:00:00 Record ID: %1 "
                                  "EMail not sent.  Old message time limit was 2024-06-03 12:01:00")
                              .arg(held));
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"c@x.com"});
    EXPECT_EQ(emailCell(fresh, "count").toInt(), 1);
}

TEST_F(MailPumpTest, TryLaterReplyKeepsTheRowQueuedWithTheWaitsAndTimeLimitOfAnUnreachableServer) {
    const qint64 first = queueRow("a@x.com", "b", now());
    const qint64 second = queueRow("c@x.com", "b", now().addSecs(1));
    const QString text = "4.7.1 Greylisted, try again later";
    const QString logLine = "SMTP Server Error:451 Message: " + text;
    QStringList errors;
    QObject::connect(engine.get(), &clsMail::MailError, [&errors](const QString& e) { errors.append(e); });
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportTemporaryServerError(451, text);

    EXPECT_FALSE(engine->isMessageInFlight());
    EXPECT_EQ(emailCell(first, "count").toInt(), 0);
    EXPECT_EQ(emailCell(first, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(first, "servercode").toInt(), 451);
    EXPECT_EQ(emailCell(first, "servermessage").toString(), text);
    EXPECT_EQ(logLines(), QStringList{logLine});
    EXPECT_EQ(errors, QStringList{logLine});

    std::vector<int> attempts;
    for (int tick = 1; tick <= 20; ++tick) {
        engine->SendNextMessage();
        ASSERT_EQ(busyClient(), nullptr) << "tick " << tick;
        clock.advance(clsMail::kTimerPeriodMs / 1000.0);
        engine->TimerEvent();
        if (ScriptedClient* client = busyClient()) {
            attempts.push_back(tick);
            EXPECT_EQ(client->messages.last().bcc(), QStringList{"a@x.com"}) << "the oldest row goes first";
            client->reportTemporaryServerError(451, text);
        }
    }
    EXPECT_EQ(attempts, (std::vector<int>{1, 3, 7, 15}));
    EXPECT_EQ(logLines(), QStringList(5, logLine));
    EXPECT_EQ(emailCell(second, "count").toInt(), 0);

    // Past the mode-change time the held rows are given up, as those of an unreachable server.
    clock.advance(31 * 60);
    for (int tick = 0; tick <= clsMail::kRetryTickLimit && emailCell(first, "count").toInt() != 5; ++tick) {
        clock.advance(clsMail::kTimerPeriodMs / 1000.0);
        engine->TimerEvent();
    }
    EXPECT_EQ(emailCell(first, "count").toInt(), 5);
    EXPECT_EQ(emailCell(second, "count").toInt(), 5);
    EXPECT_EQ(busyClient(), nullptr);
}

TEST_F(MailPumpTest, RefusedRecipientsAreLoggedAndNotedOnTheSentRow) {
    const qint64 id = queueRow("a@x.com, b@y.com, c@z.com", "b %E", now(), "<p>%E</p>");
    engine->SendNextMessage();
    ScriptedClient* client = busyClient();
    ASSERT_NE(client, nullptr);
    client->reportRecipientRefused("a@x.com", 550, "5.1.1 No such user");
    client->reportRecipientRefused("c@z.com", 452, "4.2.2 Mailbox full");
    client->reportSent();

    // The address asked to try again later waits in a row of its own; the others are done.
    const qint64 again = id + 1;
    EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(id, "count").toInt(), 1);
    EXPECT_EQ(emailCell(id, "servercode").toInt(), 550);
    EXPECT_EQ(
        emailCell(id, "servermessage").toString(),
        QString("Refused by the server: a@x.com (550 5.1.1 No such user)  Asked to try again later, queued "
                "again as Record ID %1: c@z.com (452 4.2.2 Mailbox full)")
            .arg(again));
    EXPECT_EQ(emailCell(again, "recipient").toString(), "c@z.com");
    EXPECT_EQ(emailCell(again, "count").toInt(), 0);
    EXPECT_EQ(emailCell(again, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(again, "servercode").toInt(), 452);
    EXPECT_EQ(emailCell(again, "servermessage").toString(), "4.2.2 Mailbox full");
    for (const QString column : {"generated", "subject", "textbody", "HTMLbody", "fromAddress"})
        EXPECT_EQ(emailCell(again, column), emailCell(id, column)) << column.toStdString();
    EXPECT_EQ(
        logLines(),
        QStringList({QString("EMail recipient refused by the server: \"a@x.com\" Code: 550 Message: 5.1.1 "
                             "No such user Record ID: %1")
                         .arg(id),
                     QString("EMail recipient asked to try again later by the server: \"c@z.com\" Code: 452 "
                             "Message: 4.2.2 Mailbox full Record ID: %1")
                         .arg(id),
                     QString("EMail queued again as Record ID %1 for: c@z.com").arg(again),
                     "SMTP (regular) Socket Mail Sent"}));

    // It waits on its own: the next message goes as it comes, with no refusals of its own.
    clock.advance(1);
    const qint64 next = queueRow("d@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"d@x.com"});
    busyClient()->reportSent();
    EXPECT_EQ(emailCell(next, "servercode").toInt(), 0);
    EXPECT_EQ(emailCell(next, "servermessage").toString(), "");

    // Composers' runs bring no attempt of its own; the tick does, to that address alone.
    engine->SendNextMessage();
    EXPECT_EQ(busyClient(), nullptr);
    tick();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"c@z.com"});
    EXPECT_EQ(busyClient()->messages.last().envelopeRecipients(), QStringList{"c@z.com"});
    EXPECT_EQ(busyClient()->messages.last().textBody(), QString("b %1").arg(again));
    busyClient()->reportSent();
    EXPECT_EQ(emailCell(again, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(again, "servercode").toInt(), 0) << "the earlier reply is no outcome";
    EXPECT_EQ(emailCell(again, "servermessage").toString(), "");
}

// An address that keeps answering "try again later" while the server takes the message for
// the others: its rows wait on their own schedule, to it alone, in their order, and hold
// nobody else.
TEST_F(MailPumpTest, AnAddressAskedToTryLaterWaitsOnItsOwnAndInItsOrder) {
    const QString full = "4.2.2 <full@x.com>: Mailbox full";
    const auto deferFull = [&](bool taken) {
        busyClient()->reportRecipientRefused("full@x.com", 452, full);
        if (taken)
            busyClient()->reportMessageTaken();
    };
    const qint64 alarm = queueRow("a@x.com,full@x.com", "alarm", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().envelopeRecipients(),
              QStringList({"station@x.com", "a@x.com", "full@x.com"}));
    deferFull(true);
    busyClient()->reportSent();
    const qint64 fullAlarm = alarm + 1;
    EXPECT_EQ(emailCell(fullAlarm, "recipient").toString(), "full@x.com");

    // A later notification to both reaches a@ at once; full@'s share waits behind its first.
    clock.advance(1);
    const qint64 exit = queueRow("a@x.com,full@x.com", "exit", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().envelopeRecipients(), QStringList({"station@x.com", "a@x.com"}));
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    const qint64 fullExit = exit + 1;
    EXPECT_EQ(emailCell(exit, "recipient").toString(), "a@x.com");
    EXPECT_EQ(emailCell(exit, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(fullExit, "recipient").toString(), "full@x.com");
    EXPECT_EQ(emailCell(fullExit, "generated"), emailCell(exit, "generated"));
    EXPECT_EQ(emailCell(fullExit, "count").toInt(), 0);
    EXPECT_TRUE(logLines().contains(QString("EMail for full@x.com waits behind an earlier message to the "
                                            "same address, queued as Record ID %1 out of Record ID %2")
                                        .arg(fullExit)
                                        .arg(exit)));

    // Its first row is tried after one tick, then after two, four and eight, to full@ alone;
    // the later one never before it. A row for someone else meanwhile goes at once.
    std::vector<int> attempts;
    for (int n = 1; n <= 20; ++n) {
        tick();
        if (ScriptedClient* client = busyClient()) {
            attempts.push_back(n);
            EXPECT_EQ(client->messages.last().envelopeRecipients(), QStringList{"full@x.com"});
            EXPECT_EQ(client->messages.last().textBody(), "alarm");
            deferFull(false);
            client->reportTemporaryServerError(452, full);
        }
        if (n == 5) {
            const qint64 reminder = queueRow("a@x.com", "reminder", now());
            engine->SendNextMessage();
            ASSERT_NE(busyClient(), nullptr);
            busyClient()->reportSent();
            EXPECT_EQ(emailCell(reminder, "sent"), emailCell(reminder, "generated"));
        }
    }
    EXPECT_EQ(attempts, (std::vector<int>{1, 3, 7, 15}));
    EXPECT_EQ(emailCell(fullAlarm, "count").toInt(), 0);
    EXPECT_EQ(emailCell(fullAlarm, "servercode").toInt(), 452);
    EXPECT_EQ(emailCell(fullExit, "count").toInt(), 0);

    // Taken at last, and the later one follows on the next tick.
    ScriptedClient* client = tickUntilHandedOver(11);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().textBody(), "alarm");
    client->reportMessageTaken();
    client->reportSent();
    EXPECT_EQ(emailCell(fullAlarm, "wassent").toInt(), 1);
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().textBody(), "exit");
    EXPECT_EQ(busyClient()->messages.last().envelopeRecipients(), QStringList{"full@x.com"});
    busyClient()->reportSent();
    EXPECT_EQ(emailCell(fullExit, "wassent").toInt(), 1);
}

// A mode change queues its exit and its entry in the same second. The exit's share for an
// address asked to try again later gets a later id than the entry, yet keeps the exit's place:
// that address hears of the exit first.
TEST_F(MailPumpTest, AShareQueuedAgainKeepsItsPlaceBeforeARowOfTheSameSecond) {
    queueRow("a@x.com,b@x.com", "exit", now());
    queueRow("a@x.com,b@x.com", "entry", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("a@x.com", 452, "4.2.2 Mailbox full");
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();

    EXPECT_EQ(sendOverTicks(10), QStringList({"entry to b@x.com", "exit to a@x.com", "entry to a@x.com"}));
}

// Its rows end given up once older than the mode-change time, by the rule for rows found at
// start-up. A row that waited behind another is tried first, old as it may be: it never had
// its turn.
TEST_F(MailPumpTest, RowsOfAnAddressThatNeverTakesTheMessageEndGivenUpOnceOld) {
    station.modeChangeMinutes = 2;
    const QString full = "4.2.2 <full@x.com>: Mailbox full";
    const qint64 alarm = queueRow("a@x.com,full@x.com", "alarm", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("full@x.com", 452, full);
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    const qint64 exit = queueRow("a@x.com,full@x.com", "exit", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportSent();
    const qint64 fullAlarm = alarm + 1;
    const qint64 fullExit = exit + 1;
    ASSERT_EQ(emailCell(fullExit, "recipient").toString(), "full@x.com");

    std::vector<std::pair<int, QString>> attempts;
    for (int n = 1; n <= 20; ++n) {
        tick();
        if (ScriptedClient* client = busyClient()) {
            attempts.emplace_back(n, client->messages.last().textBody());
            client->reportRecipientRefused("full@x.com", 452, full);
            client->reportTemporaryServerError(452, full);
        }
    }
    // Old from the thirteenth tick on (more than two minutes before it).
    EXPECT_EQ(attempts,
              (std::vector<std::pair<int, QString>>{{1, "alarm"}, {3, "alarm"}, {7, "alarm"}, {13, "exit"}}));
    const QString note = "EMail not sent.  Old message time limit was 2024-06-03 12:00:";
    EXPECT_EQ(emailCell(fullAlarm, "count").toInt(), 5);
    EXPECT_EQ(emailCell(fullAlarm, "servermessage").toString(), note + "10");
    EXPECT_EQ(emailCell(fullExit, "count").toInt(), 5);
    EXPECT_EQ(emailCell(fullExit, "servermessage").toString(), note + "20");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt(), 0);
}

// Two rows with no date, each to a@ and full@, which asks to try again later: the station meets
// them as it first sends. The share of the first for full@, queued again, and the share of the
// second held behind it grow old from that meeting, not from their own, as their rows would;
// every row keeps the date it was queued with.
TEST_F(MailPumpTest, SharesOfRowsMetWithoutADateGrowOldFromThatMeeting) {
    station.modeChangeMinutes = 2;
    const QString full = "4.2.2 <full@x.com>: Mailbox full";
    const qint64 alarm = queueRow("a@x.com,full@x.com", "alarm", now());
    const qint64 exit = queueRow("a@x.com,full@x.com", "exit", now());
    db().SQLExecute("UPDATE t_email SET generated = ''", {});
    const double met = Clock::totalSecondsNow();
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("full@x.com", 452, full);
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    tick();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().textBody(), "exit");
    busyClient()->reportSent();
    const qint64 fullAlarm = exit + 1;
    const qint64 fullExit = exit + 2;
    ASSERT_EQ(emailCell(fullAlarm, "recipient").toString(), "full@x.com");
    ASSERT_EQ(emailCell(fullExit, "recipient").toString(), "full@x.com");

    std::map<qint64, int> givenUpAt;
    for (int n = 2; n <= 20; ++n) {
        tick();
        if (ScriptedClient* client = busyClient()) {
            client->reportRecipientRefused("full@x.com", 452, full);
            client->reportTemporaryServerError(452, full);
        }
        for (const qint64 share : {fullAlarm, fullExit})
            if (emailCell(share, "count").toInt() == 5 && !givenUpAt.contains(share))
                givenUpAt[share] = n;
    }
    // Old from the thirteenth tick on (more than two minutes after the meeting); the second
    // share, freed then, has its one try first.
    EXPECT_EQ(givenUpAt, (std::map<qint64, int>{{fullAlarm, 13}, {fullExit, 14}}));
    for (const qint64 row : {alarm, exit, fullAlarm, fullExit})
        EXPECT_EQ(emailCell(row, "firstmet").toDouble(), met) << row;
    for (const qint64 row : {alarm, exit})
        EXPECT_EQ(emailCell(row, "quote(generated)").toString(), "''") << row;
}

// A row with no date, met and put off, and then the clock set back a day: the meeting, ahead of
// the clock now, counts from when it is found so, not a day later.
TEST_F(MailPumpTest, ARowMetBeforeTheClockWentBackGrowsOldFromWhenItWasFoundSo) {
    station.modeChangeMinutes = 2;
    const QString later = "4.7.1 Greylisted, try again later";
    const qint64 row = queueRow("a@x.com", "b", now());
    db().SQLExecute("UPDATE t_email SET generated = ''", {});
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportTemporaryServerError(451, later);
    clock.advance(-24 * 3600);
    double foundAhead = 0;
    int givenUpAt = 0;
    for (int n = 1; n <= 60 && givenUpAt == 0; ++n) {
        tick();
        if (n == 1)
            foundAhead = Clock::totalSecondsNow();
        if (ScriptedClient* client = busyClient())
            client->reportTemporaryServerError(451, later);
        if (emailCell(row, "count").toInt() == 5)
            givenUpAt = n;
    }
    // Found at the first tick; the queue's turns come at the third, seventh and fifteenth, the
    // first of them more than two minutes later.
    EXPECT_EQ(givenUpAt, 15);
    EXPECT_EQ(emailCell(row, "firstmet").toDouble(), foundAhead);
    EXPECT_EQ(emailCell(row, "quote(generated)").toString(), "''");
}

// The server goes away while the queue is still long: the rows queued while it could be
// reached waited for other rows, not for it, and are tried however old; only rows queued
// since wait to be given up.
TEST_F(MailPumpTest, RowsQueuedBeforeAnOutageAreTriedHoweverOld) {
    station.modeChangeMinutes = 2;
    constexpr int kRows = 15;
    for (int i = 1; i <= kRows; ++i)
        queueRow(QString("r%1@x.com").arg(i), "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportSent();
    for (int n = 1; n < kRows - 1; ++n) {
        tick();
        ASSERT_NE(busyClient(), nullptr) << n;
        if (n < kRows - 2)
            busyClient()->reportSent();
        else
            busyClient()->reportConnectionFailed(kCouldNotConnectCode);
    }
    ASSERT_EQ(emailCell(kRows - 1, "count").toInt(), 0);

    tick();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{QString("r%1@x.com").arg(kRows - 1)});
    busyClient()->reportSent();
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportSent();
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 1").toInt(), kRows);
}

// An outage longer than the mode-change time: a row queued before it began waited for the
// server from the outage's start, and is given up once that is old, not tried for ever.
TEST_F(MailPumpTest, RowQueuedBeforeALongOutageIsGivenUpOnceTheOutageIsOld) {
    station.modeChangeMinutes = 2;
    const qint64 row = queueRow("a@x.com", "b", now());
    std::vector<int> attempts;
    for (int n = 0; n <= 40; ++n) {
        tick();
        if (ScriptedClient* client = busyClient()) {
            attempts.push_back(n);
            client->reportConnectionFailed(kCouldNotConnectCode);
        }
    }
    // The outage began at 12:00:10; the fifteenth tick after it is the first past two minutes.
    EXPECT_EQ(attempts, (std::vector<int>{0, 1, 3, 7}));
    EXPECT_EQ(emailCell(row, "count").toInt(), 5);
    EXPECT_EQ(emailCell(row, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(row, "servermessage").toString(),
              "EMail not sent.  Old message time limit was 2024-06-03 12:00:40");
}

// The server took none of the intended addresses: the station's own address in the envelope is
// no delivery. Refused for good, the row is a refusal; asked to try later, it waits.
// The same outage with the clock set back a day just after it began: the outage and the row,
// both dated ahead of the clock now, grow old from when the station found them so, not a day
// later.
TEST_F(MailPumpTest, AnOutageFromBeforeTheClockWentBackGrowsOldFromWhenItWasFound) {
    station.modeChangeMinutes = 2;
    const qint64 row = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportConnectionFailed(kCouldNotConnectCode);
    clock.advance(-24 * 3600);
    std::vector<int> attempts;
    for (int n = 1; n <= 60; ++n) {
        tick();
        if (ScriptedClient* client = busyClient()) {
            attempts.push_back(n);
            client->reportConnectionFailed(kCouldNotConnectCode);
        }
    }
    // Found at 12:00:10 the day before; the fifteenth tick is the first past two minutes.
    EXPECT_EQ(attempts, (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(emailCell(row, "count").toInt(), 5);
    EXPECT_EQ(emailCell(row, "servermessage").toString(),
              "EMail not sent.  Old message time limit was 2024-06-02 12:00:30");
}

TEST_F(MailPumpTest, MessageNoIntendedAddressGotIsNotRecordedAsSent) {
    const qint64 refused = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("a@x.com", 550, "5.1.1 No such user");
    busyClient()->reportServerError(550, "5.1.1 No such user");
    EXPECT_EQ(emailCell(refused, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(refused, "count").toInt(), 1);
    EXPECT_EQ(emailCell(refused, "servercode").toInt(), 550);

    // Refused for good and asked to try later: the refused one is done with, the other waits.
    const qint64 mixed = queueRow("a@x.com, b@y.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("a@x.com", 550, "5.1.1 No such user");
    busyClient()->reportRecipientRefused("b@y.com", 451, "4.7.1 Greylisted");
    busyClient()->reportTemporaryServerError(451, "4.7.1 Greylisted");
    const qint64 again = mixed + 1;
    EXPECT_EQ(emailCell(mixed, "wassent").toInt(), 0);
    EXPECT_EQ(emailCell(mixed, "count").toInt(), 1);
    EXPECT_EQ(emailCell(mixed, "servercode").toInt(), 550);
    EXPECT_EQ(
        emailCell(mixed, "servermessage").toString(),
        QString("Refused by the server: a@x.com (550 5.1.1 No such user)  Asked to try again later, queued "
                "again as Record ID %1: b@y.com (451 4.7.1 Greylisted)")
            .arg(again));
    EXPECT_EQ(emailCell(again, "recipient").toString(), "b@y.com");
    EXPECT_EQ(emailCell(again, "count").toInt(), 0);
    EXPECT_EQ(logLines().last(), "SMTP Server Error:451 Message: 4.7.1 Greylisted");
    clock.advance(clsMail::kTimerPeriodMs / 1000.0);
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"b@y.com"});
}

// A 421 is the server closing the connection, whatever command it answered: on a try again
// for deferred addresses, whose envelope holds no address of the station's own, a 421 to the
// address is still the server's trouble, and the whole queue waits for it.
TEST_F(MailPumpTest, ServerClosingAtTheAddressOfATryAgainHoldsTheQueue) {
    const qint64 first = queueRow("a@x.com,full@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("full@x.com", 452, "4.2.2 Mailbox full");
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    ASSERT_EQ(emailCell(first + 1, "recipient").toString(), "full@x.com");

    ScriptedClient* client = tickUntilHandedOver(1);
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->messages.last().envelopeRecipients(), QStringList{"full@x.com"});
    const QString closing = "4.3.2 Service shutting down, closing transmission channel";
    client->reportRecipientRefused("full@x.com", 421, closing);
    client->reportTemporaryServerError(421, closing);

    clock.advance(1);
    queueRow("b@x.com", "b", now());
    engine->SendNextMessage();
    EXPECT_EQ(busyClient(), nullptr) << "handed over before the back-off's tick";
    client = tickUntilHandedOver(1);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().bcc(), QStringList{"b@x.com"});
}

// The station's own address answers "try again later" (its mailbox gets a copy of every
// message, so it filling up is ordinary) while the server takes the message for others. That
// is its own deferral: neither a try again that carries its copy, nor a later first try whose
// every address is put off, the station's own among them, holds anyone else's message.
TEST_F(MailPumpTest, TheStationsOwnAddressAskingToTryLaterHoldsNobodyElse) {
    const QString ownFull = "4.2.2 <station@x.com>: Mailbox full";
    const QString full = "4.2.2 <full@x.com>: Mailbox full";
    const auto putOff = [&](const QStringList& addresses) {
        for (const QString& address : addresses)
            busyClient()->reportRecipientRefused(address, 452, address == "station@x.com" ? ownFull : full);
        busyClient()->reportTemporaryServerError(452, full);
    };
    // Someone else's message queued right after goes at once.
    const auto nextGoesAtOnce = [&](const QString& address) {
        clock.advance(1);
        queueRow(address, "other", now());
        engine->SendNextMessage();
        ASSERT_NE(busyClient(), nullptr) << "held behind the station's own address";
        EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{address});
        busyClient()->reportRecipientRefused("station@x.com", 452, ownFull);
        busyClient()->reportMessageTaken();
        busyClient()->reportSent();
    };
    const qint64 alarm = queueRow("a@x.com,full@x.com", "alarm", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("station@x.com", 452, ownFull);
    busyClient()->reportRecipientRefused("full@x.com", 452, full);
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    const qint64 again = alarm + 1;
    ASSERT_EQ(emailCell(again, "recipient").toString(), "full@x.com");

    // The try again carries the station's copy, which had not gone; both are put off.
    ScriptedClient* client = tickUntilHandedOver(1);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().envelopeRecipients(), QStringList({"station@x.com", "full@x.com"}));
    putOff({"station@x.com", "full@x.com"});
    EXPECT_EQ(emailCell(again, "count").toInt(), 0);
    nextGoesAtOnce("b@x.com");

    // A first message to another full mailbox: every address of its envelope is put off.
    clock.advance(1);
    const qint64 reminder = queueRow("c@x.com", "reminder", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().envelopeRecipients(), QStringList({"station@x.com", "c@x.com"}));
    putOff({"station@x.com", "c@x.com"});
    EXPECT_EQ(emailCell(reminder, "count").toInt(), 0);
    nextGoesAtOnce("d@x.com");

    // Both wait on their own schedules, as do the station's copies of the others' messages,
    // and go once the station's mailbox takes mail again.
    QStringList handed;
    for (int n = 0; n < 8; ++n) {
        if (ScriptedClient* c = tickUntilHandedOver(1)) {
            handed.append(c->messages.last().textBody());
            c->reportMessageTaken();
            c->reportSent();
        }
    }
    handed.sort();
    EXPECT_EQ(handed, QStringList({"alarm", "other", "other", "reminder"}));
    EXPECT_EQ(emailCell(again, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(reminder, "wassent").toInt(), 1);
}

// With everyone else served, the station's own copy that was put off goes on alone, on its own
// schedule, as a copy of that message and no other; once it has gone it never goes again.
TEST_F(MailPumpTest, TheStationsOwnCopyPutOffGoesOnAloneOnceEveryoneElseHasIt) {
    const QString busy = "4.2.1 <station@x.com>: Mailbox busy";
    const qint64 alarm = queueRow("a@x.com,b@x.com", "alarm %E", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("station@x.com", 451, busy);
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    const qint64 own = alarm + 1;
    EXPECT_EQ(emailCell(alarm, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(alarm, "servermessage").toString(),
              QString("Asked to try again later, queued again as Record ID %1: station@x.com (451 %2)")
                  .arg(own)
                  .arg(busy));
    EXPECT_EQ(emailCell(own, "recipient").toString(), "station@x.com");
    EXPECT_EQ(emailCell(own, "count").toInt(), 0);

    // It holds no one: the next message goes at once, and the next tick is its own.
    clock.advance(1);
    queueRow("c@x.com", "other", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"c@x.com"});
    busyClient()->reportSent();
    std::vector<int> attempts;
    for (int n = 1; n <= 8; ++n) {
        tick();
        ScriptedClient* client = busyClient();
        if (!client)
            continue;
        attempts.push_back(n);
        EXPECT_EQ(client->messages.last().envelopeRecipients(), QStringList{"station@x.com"});
        EXPECT_EQ(client->messages.last().textBody(), QString("alarm %1").arg(own));
        if (n < 3) {
            client->reportRecipientRefused("station@x.com", 451, busy);
            client->reportTemporaryServerError(451, busy);
            // Put off again, it still holds no one.
            clock.advance(1);
            queueRow(QString("d%1@x.com").arg(n), "other", now());
            engine->SendNextMessage();
            ASSERT_NE(busyClient(), nullptr) << n;
            busyClient()->reportSent();
        } else {
            client->reportMessageTaken();
            client->reportSent();
        }
    }
    EXPECT_EQ(attempts, (std::vector<int>{1, 3}));
    EXPECT_EQ(emailCell(own, "wassent").toInt(), 1);

    // A try again that carried the station's copy: the address it was for takes the message
    // and the station's copy is put off again, so it goes on alone.
    const qint64 exit = queueRow("a@x.com,full@x.com", "exit", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("station@x.com", 451, busy);
    busyClient()->reportRecipientRefused("full@x.com", 452, "4.2.2 Mailbox full");
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    ScriptedClient* client = tickUntilHandedOver(1);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().envelopeRecipients(), QStringList({"station@x.com", "full@x.com"}));
    client->reportRecipientRefused("station@x.com", 451, busy);
    client->reportMessageTaken();
    client->reportSent();
    const qint64 ownExit = exit + 2;
    EXPECT_EQ(emailCell(ownExit, "recipient").toString(), "station@x.com");
    client = tickUntilHandedOver(2);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().envelopeRecipients(), QStringList{"station@x.com"});
    EXPECT_EQ(client->messages.last().textBody(), "exit");
    client->reportMessageTaken();
    client->reportSent();
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0").toInt(), 0);
    EXPECT_EQ(tickUntilHandedOver(2 * clsMail::kRetryTickLimit), nullptr);
}

// The program restarted while a share of the exit waits, queued again for an address put off:
// the new engine keeps its place before the entry of the same second and its wait, so that
// address still hears of the exit first.
TEST_F(MailPumpTest, AWaitingShareKeepsItsPlaceAcrossARestart) {
    queueRow("a@x.com,b@x.com", "exit", now());
    queueRow("a@x.com,b@x.com", "entry", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("a@x.com", 452, "4.2.2 Mailbox full");
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();

    engine.reset();
    makeEngine();
    EXPECT_EQ(sendOverTicks(10, true),
              QStringList({"entry to station@x.com,b@x.com", "exit to a@x.com", "entry to a@x.com"}));
}

// A message put off at every try waits one tick, then two, four, eight...: a restart does not
// shorten that wait, and a clock set back by an hour does not lengthen it by the hour.
TEST_F(MailPumpTest, AMessagesOwnWaitOutlastsARestartButNotAClockSetBack) {
    const QString full = "4.2.2 <full@x.com>: Mailbox full";
    queueRow("full@x.com", "alarm", now());
    const auto putOff = [&](ScriptedClient* client) {
        client->reportRecipientRefused("full@x.com", 452, full);
        client->reportMessageTaken();
        client->reportTemporaryServerError(452, full);
    };
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    putOff(busyClient());

    std::vector<int> attempts;
    for (int n = 1; n <= 20; ++n) {
        if (n == 8) {
            engine.reset();
            makeEngine();
        }
        if (n == 16)
            clock.advance(-3600);
        tick();
        if (ScriptedClient* client = busyClient()) {
            attempts.push_back(n);
            // The station's own address had its copy with the first try, before the restart too.
            EXPECT_EQ(client->messages.last().envelopeRecipients(), QStringList{"full@x.com"}) << n;
            putOff(client);
        }
    }
    EXPECT_EQ(attempts, (std::vector<int>{1, 3, 7, 15, 16}));
}

// A wait whose end is no number of seconds (none, a text or a blob in its column) names no
// moment to wait for: the message goes at its turn rather than waiting for ever.
TEST_F(MailPumpTest, AWaitWhoseEndIsNoNumberIsOver) {
    const QVariant ends[] = {QVariant(), QString(""), QString("abc"), QByteArray("\x00", 1)};
    QStringList queued;
    for (const QVariant& end : ends) {
        const QString body = QString("wait %1").arg(queued.size() + 1);
        const qint64 id = queueRow(QString("r%1@x.com").arg(queued.size() + 1), body, now());
        db().SQLExecute("UPDATE t_email SET retrywait = 40, retryat = ? WHERE email_id = ?", {end, id});
        queued.append(body + QString(" to r%1@x.com").arg(queued.size() + 1));
    }
    EXPECT_EQ(sendOverTicks(int(queued.size())), queued);
}

// A share moved out of a row for an address that waits behind an earlier message to it has
// waited for that address: it goes after a first message of someone else, however queued.
TEST_F(MailPumpTest, AShareThatWaitedGoesAfterAnotherPersonsFirstMessage) {
    const QString full = "4.2.2 <full@x.com>: Mailbox full";
    queueRow("a@x.com,full@x.com", "alarm", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportRecipientRefused("full@x.com", 452, full);
    busyClient()->reportMessageTaken();
    busyClient()->reportSent();
    clock.advance(1);
    const qint64 exit = queueRow("a@x.com,full@x.com", "exit", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportSent();
    ASSERT_EQ(emailCell(exit + 1, "recipient").toString(), "full@x.com");

    // full@ takes its first message; its share of the exit may go now, but a message to
    // web@ queued meanwhile goes first.
    ScriptedClient* client = tickUntilHandedOver(1);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().textBody(), "alarm");
    client->reportMessageTaken();
    client->reportSent();
    clock.advance(1);
    queueRow("web@x.com", "web", now());
    EXPECT_EQ(sendOverTicks(3), QStringList({"web to web@x.com", "exit to full@x.com"}));
}

// The same for a later row whose only address waits behind an earlier row: it waited whole,
// and once free goes after a message to someone else queued meanwhile, before a restart as
// after one.
TEST_F(MailPumpTest, ARowThatWaitedWholeGoesAfterAnotherPersonsFirstMessage) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restarted while it waits" : "one run");
        const QString full = "4.2.2 <full@x.com>: Mailbox full";
        const qint64 alarm = queueRow("full@x.com", "alarm", now());
        engine->SendNextMessage();
        ASSERT_NE(busyClient(), nullptr);
        busyClient()->reportRecipientRefused("station@x.com", 451, "4.3.0 Try again later");
        busyClient()->reportRecipientRefused("full@x.com", 452, full);
        busyClient()->reportTemporaryServerError(452, full);
        clock.advance(1);
        const qint64 exit = queueRow("full@x.com", "exit", now());
        engine->SendNextMessage();
        ASSERT_EQ(busyClient(), nullptr) << "the exit went before the alarm to the same address";
        if (restart) {
            engine.reset();
            makeEngine();
        }

        ScriptedClient* client = tickUntilHandedOver(3);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->messages.last().textBody(), "alarm");
        client->reportMessageTaken();
        client->reportSent();
        EXPECT_EQ(emailCell(alarm, "wassent").toInt(), 1);
        clock.advance(1);
        queueRow("web@x.com", "web", now());
        EXPECT_EQ(sendOverTicks(3), QStringList({"web to web@x.com", "exit to full@x.com"}));
        EXPECT_EQ(emailCell(exit, "wassent").toInt(), 1);
    }
}

// A row sent after "try again later" replies shows no failure: the attempts are in the log.
TEST_F(MailPumpTest, RowSentAfterTryLaterRepliesShowsNoFailure) {
    const qint64 id = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportTemporaryServerError(451, "4.7.1 Greylisted");
    clock.advance(clsMail::kTimerPeriodMs / 1000.0);
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportSent();
    EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(id, "servercode").toInt(), 0);
    EXPECT_EQ(emailCell(id, "servermessage").toString(), "");
    EXPECT_EQ(logLines(), QStringList({"SMTP Server Error:451 Message: 4.7.1 Greylisted",
                                       "SMTP (regular) Socket Mail Sent"}));
}

// A break, or silence, after the whole message went out: the server may have taken it. The
// attempt ends at once, the queue goes on, and the message is not sent again.
TEST_F(MailPumpTest, OutcomeUnknownEndsTheAttemptAtOnceAndIsNeverSentAgain) {
    const struct {
        const char* name;
        bool secure;
        std::function<void(ScriptedClient&)> report;
        int code;
        QString description;
        QString channel;
    } cases[] = {
        {"silence after the message, plain", false, [](ScriptedClient& c) { c.reportOutcomeUnknown(28); }, 28,
         "Timeout was reached", "SMTP (regular) Socket Error: "},
        {"break after the message, secure", true,
         [](ScriptedClient& c) { c.reportOutcomeUnknown(SmtpErrorCodes::kLostConnection); }, 102,
         "Lost Connection", "SMTP Secure Socket Error: "},
        // A lost connection the transport could not place: it may have come after the message.
        {"lost connection", false,
         [](ScriptedClient& c) { c.reportSocketError(SmtpErrorCodes::kLostConnection); }, 102,
         "Lost Connection", "SMTP (regular) Socket Error: "},
    };
    const QString note = " after the message was sent: the server may have taken it. Not sent again.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto setup = gDataFile::clsT_Setup::Get();
        setup->bEMailSecureConnection = c.secure;
        setup->Save();
        const qint64 id = queueRow("a@x.com", "b", now());
        const qint64 next = queueRow("b@x.com", "b", now().addSecs(1));
        engine->SendNextMessage();
        ScriptedClient* client = busyClient();
        ASSERT_NE(client, nullptr);
        QStringList errors;
        const auto spy = QObject::connect(engine.get(), &clsMail::MailError,
                                          [&errors](const QString& text) { errors.append(text); });
        c.report(*client);
        QObject::disconnect(spy);

        EXPECT_FALSE(engine->isMessageInFlight());
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
        EXPECT_EQ(emailCell(id, "servercode").toInt(), c.code);
        EXPECT_EQ(emailCell(id, "servermessage").toString(), c.description + note);
        const QString logLine = c.channel + QString::number(c.code) + " " + c.description + note +
                                QString(" Record ID: %1").arg(id);
        EXPECT_EQ(logLines().last(), logLine);
        EXPECT_EQ(errors, QStringList{logLine});

        // The next tick sends the next row, no time having passed.
        engine->TimerEvent();
        ASSERT_NE(busyClient(), nullptr);
        EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"b@x.com"});
        busyClient()->reportSent();
        EXPECT_EQ(emailCell(next, "wassent").toInt(), 1);
        engine->TimerEvent();
        EXPECT_EQ(busyClient(), nullptr) << "not sent again";
    }
}

// Rows an earlier run of the program left: the one it had in flight is queued again while
// fresh and given up once old; those it had finished with stay as they are.
TEST_F(MailPumpTest, RowLeftInFlightByAnEarlierRunIsQueuedAgainUnlessOld) {
    // In flight at the end, after a "try again later" on an earlier attempt.
    const qint64 retried = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    busyClient()->reportTemporaryServerError(451, "4.7.1 Greylisted");
    clock.advance(clsMail::kTimerPeriodMs / 1000.0);
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    engine.reset();
    // In flight at the end, on its first attempt.
    const qint64 fresh = queueRow("b@x.com", "b", now());
    db().SQLExecute("UPDATE t_email SET count = 1 WHERE email_id = ?", {fresh});
    const qint64 old = queueRow("c@x.com", "b", now().addSecs(-31 * 60));
    db().SQLExecute("UPDATE t_email SET count = 1 WHERE email_id = ?", {old});
    const qint64 failed = queueRow("d@x.com", "b", now());
    db().SQLExecute("UPDATE t_email SET count = 1, servercode = 550, servermessage = 'no' WHERE email_id = ?",
                    {failed});
    const qint64 sent = queueRow("e@x.com", "b", now());
    db().SQLExecute("UPDATE t_email SET count = 1, wassent = 1 WHERE email_id = ?", {sent});
    db().SQLExecute("DELETE FROM t_log", {});

    makeEngine();
    engine->TimerEvent();
    EXPECT_EQ(busyClient(), nullptr) << "the first run sends nothing";
    EXPECT_EQ(emailCell(retried, "count").toInt(), 0);
    EXPECT_EQ(emailCell(fresh, "count").toInt(), 0);
    EXPECT_EQ(emailCell(old, "count").toInt(), 5);
    EXPECT_EQ(emailCell(old, "servermessage").toString(),
              "EMail not sent.  Old message time limit was 2024-06-03 11:30:10");
    EXPECT_EQ(emailCell(failed, "count").toInt(), 1);
    EXPECT_EQ(emailCell(failed, "servercode").toInt(), 550);
    EXPECT_EQ(emailCell(sent, "count").toInt(), 1);
    EXPECT_EQ(logLines(),
              QStringList({QString("EMail tried again after an interrupted run. Record ID: %1").arg(retried),
                           QString("EMail tried again after an interrupted run. Record ID: %1").arg(fresh)}));

    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"a@x.com"});
    busyClient()->reportSent();
    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->messages.last().bcc(), QStringList{"b@x.com"});
}

TEST_F(MailPumpTest, DeliveredMessageWhoseRowCannotBeWrittenIsNeverRecordedAsFailed) {
    QStringList handled;
    UnhandledExceptions::setHandler([&handled](const std::exception* error) {
        handled.append(error ? QString::fromUtf8(error->what()) : QStringLiteral("?"));
    });
    const qint64 delivered = queueRow("a@x.com", "b", now());
    const qint64 next = queueRow("c@x.com", "b", now().addSecs(1));
    engine->SendNextMessage();
    ScriptedClient* client = busyClient();
    ASSERT_NE(client, nullptr);
    db().SQLExecute("CREATE TRIGGER refuse_sent BEFORE UPDATE ON t_email WHEN NEW.wassent = 1 "
                    "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    client->reportSent();
    db().SQLExecute("DROP TRIGGER refuse_sent");
    EXPECT_EQ(handled.size(), 1);
    EXPECT_FALSE(engine->isMessageInFlight());

    // Past the time after which a message still in flight would be given up.
    clock.advance(clsMail::kInFlightLimitSeconds);
    engine->TimerEvent();
    EXPECT_EQ(emailCell(delivered, "count").toInt(), 1);
    EXPECT_EQ(emailCell(delivered, "servermessage").toString(), "");
    EXPECT_FALSE(logLines().contains("EMail failed to send.   Details to follow (if any)."));
    EXPECT_EQ(emailCell(next, "count").toInt(), 1) << "the queue goes on";
    UnhandledExceptions::setHandler({});
}

TEST_F(MailPumpTest, TransportThatNeverReportsIsGivenUpAfterTwelveTicks) {
    const qint64 id = queueRow("a@x.com", "b", now());
    engine->SendNextMessage();
    ASSERT_NE(busyClient(), nullptr);
    for (int tick = 1; tick < clsMail::kInFlightTickLimit; ++tick)
        engine->TimerEvent();
    EXPECT_TRUE(engine->isMessageInFlight());
    engine->TimerEvent();
    EXPECT_FALSE(engine->isMessageInFlight());
    EXPECT_EQ(emailCell(id, "count").toInt(), 5);
}

// The system refuses new threads for a while when its limits are used up: the thread that
// sends a message, or the one on which the transport looks up the server's name. The row then
// waits as it was before it was taken, however long the refusal lasts, with no try counted,
// nothing given up and nothing shown; the pump tries it at every tick and sends it, first in
// the queue, once threads can start.
TEST_F(MailPumpTest, RowWhoseThreadIsRefusedWaitsAsItWasAndGoesOnceThreadsCanStart) {
    struct Case {
        const char* name;
        // Refused after the transport started, as it looks up the server's name.
        bool atLookup;
    };
    const Case cases[] = {{"the transport's own thread", false}, {"the name lookup's thread", true}};
    QStringList handled;
    UnhandledExceptions::setHandler([&handled](const std::exception* error) {
        handled.append(error ? QString::fromUtf8(error->what()) : QStringLiteral("?"));
    });
    QStringList errors;
    QObject::connect(engine.get(), &clsMail::MailError,
                     [&errors](const QString& text) { errors.append(text); });
    // Well past the limits of a message in flight, in ticks and in time.
    constexpr int kRefusedTicks = clsMail::kInFlightTickLimit + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().SQLExecute("DELETE FROM t_log", {});
        // What an earlier try left on the row while it waits.
        const qint64 id = queueRow("a@x.com", "first", now());
        db().SQLExecute(
            "UPDATE t_email SET servercode = 451, servermessage = '4.3.0 try later' WHERE email_id = ?",
            {id});
        const qint64 next = queueRow("b@x.com", "second", now());
        const auto triesSoFar = [this] {
            int tries = 0;
            for (const auto& client : clients)
                tries += client ? client->tries : 0;
            return tries;
        };
        const int triesBefore = triesSoFar();
        for (int i = 0; i < kRefusedTicks; ++i) {
            threadsRefused = !c.atLookup;
            tick();
            if (c.atLookup) {
                ScriptedClient* client = busyClient();
                ASSERT_NE(client, nullptr);
                client->reportThreadRefused();
            } else {
                EXPECT_EQ(busyClient(), nullptr);
            }
            EXPECT_FALSE(engine->isMessageInFlight());
            EXPECT_EQ(emailCell(id, "count").toInt(), 0);
            EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
            EXPECT_EQ(emailCell(id, "servercode").toInt(), 451);
            EXPECT_EQ(emailCell(id, "servermessage").toString(), "4.3.0 try later");
            EXPECT_EQ(emailCell(next, "count").toInt(), 0);
        }
        EXPECT_EQ(triesSoFar() - triesBefore, kRefusedTicks) << "tried at every tick";
        EXPECT_EQ(logLines(), QStringList{clsMail::ThreadRefusedMessage().arg(id)});

        threadsRefused = false;
        tick();
        ScriptedClient* client = busyClient();
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->messages.last().textBody(), "first");
        client->reportSent();
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 1);
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        EXPECT_EQ(sendOverTicks(1), QStringList{"second to b@x.com"});
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    EXPECT_TRUE(handled.isEmpty()) << handled.join(" | ").toStdString();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    EXPECT_TRUE(dialogs.plain.isEmpty());
    UnhandledExceptions::setHandler({});
}

TEST_F(MailPumpTest, ExceptionsOfATickGoToTheApplicationAndTheNextTickTriesAgain) {
    QStringList handled;
    UnhandledExceptions::setHandler([&handled](const std::exception* error) {
        handled.append(error ? QString::fromUtf8(error->what()) : QStringLiteral("?"));
    });
    engine->bEMailCheckedForOldMessaged = false;
    db().SQLExecute("ALTER TABLE t_email RENAME TO t_email_away");
    engine->TimerEvent();
    EXPECT_EQ(handled.size(), 1);
    EXPECT_FALSE(engine->bEMailCheckedForOldMessaged);

    db().SQLExecute("ALTER TABLE t_email_away RENAME TO t_email");
    engine->TimerEvent();
    EXPECT_TRUE(engine->bEMailCheckedForOldMessaged);
    UnhandledExceptions::setHandler({});
}

TEST_F(MailPumpTest, ComposerWithoutAStationRaisesAndQueuesNothing) {
    addRecipient("a@x.com");
    engine->setOMain(nullptr);
    EXPECT_THROW(engine->AddMessage(clsMail::AlarmEnter, 1, 0, {}), NilObjectException);
    EXPECT_EQ(rowCount("t_email"), 0);
}

TEST_F(MailPumpTest, OldRowsAreGivenUpOnTheFirstRunAndTheRestLeaveOnTheNext) {
    engine->bEMailCheckedForOldMessaged = false;
    const qint64 old = queueRow("a@x.com", "b", now().addSecs(-31 * 60));
    const qint64 recent = queueRow("b@x.com", "b", now().addSecs(-5 * 60));

    engine->TimerEvent();
    EXPECT_EQ(emailCell(old, "count").toInt(), 5);
    EXPECT_EQ(emailCell(old, "servermessage").toString(),
              "EMail not sent.  Old message time limit was 2024-06-03 11:30:00");
    EXPECT_EQ(emailCell(recent, "count").toInt(), 0);
    EXPECT_EQ(busyClient(), nullptr);

    engine->TimerEvent();
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(emailCell(recent, "count").toInt(), 1);
}

TEST_F(MailPumpTest, OddAddressesAreLeftOutAndLogged) {
    const qint64 id =
        queueRow("a@x.com,, bad address ,x@y.com\r\nRCPT TO:<evil@z.com>, <c@z.com>", "b", now());
    engine->SendNextMessage();
    ScriptedClient* client = busyClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->messages.last().bcc(), QStringList{"a@x.com"});
    const QStringList log = logLines();
    EXPECT_EQ(log.size(), 3);
    for (const QString& line : log) {
        EXPECT_TRUE(line.startsWith("EMail recipient left out")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString("Record ID: %1").arg(id)));
        EXPECT_FALSE(line.contains('\r') || line.contains('\n'));
    }
}

TEST_F(MailPumpTest, RowWithoutAValidRecipientIsRecordedAsNotSent) {
    const qint64 empty = queueRow("", "b", now());
    const qint64 invalid = queueRow(" , not-an-address", "b", now().addSecs(1));
    engine->SendNextMessage();
    engine->SendNextMessage();
    EXPECT_EQ(busyClient(), nullptr);
    for (qint64 id : {empty, invalid}) {
        EXPECT_EQ(emailCell(id, "count").toInt(), 1);
        EXPECT_EQ(emailCell(id, "wassent").toInt(), 0);
        EXPECT_EQ(emailCell(id, "servermessage").toString(), "EMail not sent.  No valid recipient address.");
    }
    EXPECT_TRUE(logLines().contains("EMail failed to send.   Details to follow (if any)."));
}

TEST_F(MailPumpTest, TestMessageWithNoTestRecipientIsNotOfferedToTheServer) {
    engine->AddTestMessage();
    EXPECT_EQ(busyClient(), nullptr);
    EXPECT_EQ(emailCell(1, "servermessage").toString(), "EMail not sent.  No valid recipient address.");
}

TEST_F(MailPumpTest, NothingRunsWithoutAStation) {
    queueRow("a@x.com", "b", now());
    engine->setOMain(nullptr);
    engine->TimerEvent();
    EXPECT_EQ(busyClient(), nullptr);
}

// Held, the e-mail settings cost nothing: the ticks and the checks of the setup open no
// password, which may be megabytes long; a send opens it once, for its login.
TEST_F(MailPumpTest, OnlyALoginOpensThePassword) {
    const QString password(100000, u'p');
    auto setup = gDataFile::clsT_Setup::Get();
    setup->bEMailAuthenticationRequired = true;
    setup->sEMailUserName = "station";
    setup->sEMailPassword = password;
    setup->Save();
    addRecipient("a@x.com", false, false, false, 1);
    engine->Initialize();
    const qint64 before = gDataFile::SecretProtector::OpenCount();

    for (int n = 0; n < 50; ++n) {
        tick();
        EXPECT_TRUE(engine->IsServerSetup());
        EXPECT_TRUE(engine->ValidateSettings());
    }
    EXPECT_EQ(gDataFile::SecretProtector::OpenCount(), before);

    engine->AddAlarmStateMessage("a@x.com", 1, 0);
    ASSERT_NE(busyClient(), nullptr);
    EXPECT_EQ(busyClient()->lastSettings.password, password);
    EXPECT_EQ(gDataFile::SecretProtector::OpenCount(), before + 1);
}

// ---- the setup checks ----

struct SetupCase {
    const char* name;
    bool enabled, testMode, secure, authentication;
    QString server;
    int port;
    QString from, user, password;
    bool valid;
    QString missing; // the setting the box names; empty: no box
    bool serverSetup;
};

class MailSetupCheckTest : public MailEngineFixture, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(MailSetupCheckTest, ValidateSettingsAndIsServerSetup) {
    const SetupCase& c = GetParam();
    auto setup = gDataFile::clsT_Setup::Get();
    setup->bEMailEnabled = c.enabled;
    setup->bEMailTestMode = c.testMode;
    setup->bEMailSecureConnection = c.secure;
    setup->bEMailAuthenticationRequired = c.authentication;
    setup->sEMailServer = c.server;
    setup->iEMailPort = c.port;
    setup->sEMailFromAddress = c.from;
    setup->sEMailUserName = c.user;
    setup->sEMailPassword = c.password;
    setup->Save();
    makeEngine();

    EXPECT_EQ(engine->ValidateSettings(), c.valid);
    // The check runs inside mode decisions: it may tell, never ask.
    EXPECT_TRUE(dialogs.asked.isEmpty());
    if (c.missing.isEmpty()) {
        EXPECT_TRUE(dialogs.selfClosing.isEmpty());
    } else {
        ASSERT_EQ(dialogs.selfClosing.size(), 1);
        EXPECT_EQ(dialogs.selfClosing.first().header, "Email Configuration Error");
        EXPECT_EQ(dialogs.selfClosing.first().message,
                  c.missing +
                      " is not configured properly.  You cannot send Email until this is fixed in the "
                      "Notification settings.");
    }
    EXPECT_EQ(engine->IsServerSetup(), c.serverSetup);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailSetupCheckTest,
    ::testing::Values(
        SetupCase{"complete", true, false, false, false, "mail.x.com", 25, "s@x.com", "", "", true, "", true},
        SetupCase{"off", false, false, false, false, "", 0, "", "", "", false, "", false},
        SetupCase{"test mode counts as on", false, true, false, false, "m", 25, "s@x.com", "", "", true, "",
                  true},
        SetupCase{"no server", true, false, false, false, "", 25, "s@x.com", "", "", false, "Server", false},
        SetupCase{"port 0", true, false, false, false, "m", 0, "s@x.com", "", "", false, "Port", false},
        SetupCase{"no sender", true, false, false, false, "m", 25, "", "", "", false, "From Address", false},
        SetupCase{"secure asks for a user", true, false, true, false, "m", 465, "s@x.com", "", "", false,
                  "Username", true},
        SetupCase{"login without password", true, false, false, true, "m", 25, "s@x.com", "u", "", false,
                  "Password", false},
        SetupCase{"login complete", true, false, false, true, "m", 25, "s@x.com", "u", "p", true, "", true}),
    [](const ::testing::TestParamInfo<SetupCase>& param) {
        QString name = QString::fromLatin1(param.param.name);
        name.replace(' ', '_');
        return name.toStdString();
    });

// Reminders and mode changes keep coming while a setting is missing: the user hears of each
// missing setting once, and again only after the setup was complete in between.
TEST_F(MailPumpTest, EachMissingSettingIsToldAndLoggedOnce) {
    configure("", 25);
    for (int i = 0; i < 5; ++i)
        engine->AddAlarmStateMessage("a@x.com", 1, 0);
    configure("mail.x.com", 0);
    engine->AddAlarmStateMessage("a@x.com", 1, 0);
    engine->AddAlarmStateMessage("a@x.com", 1, 0);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    ASSERT_EQ(dialogs.selfClosing.size(), 2);
    EXPECT_TRUE(dialogs.selfClosing[0].message.startsWith("Server is not configured properly"));
    EXPECT_TRUE(dialogs.selfClosing[1].message.startsWith("Port is not configured properly"));
    EXPECT_EQ(rowCount("t_email"), 0);

    configure("mail.x.com", 25);
    EXPECT_TRUE(engine->ValidateSettings());
    configure("", 25);
    EXPECT_FALSE(engine->ValidateSettings());
    EXPECT_EQ(dialogs.selfClosing.size(), 3);
}

} // namespace
