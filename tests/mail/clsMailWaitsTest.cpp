// Messages the server puts off wait on their own, against the real loopback server: a
// message put off holds nobody else's mail, and a restart, a quit or a kill, goes on where
// the last run stood.
#include "mail/MailDeliveryFixture.h"

#include "datafile/gDataFile.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr char kChildCase[] = "MailWaitsTest.DISABLED_StationRunsUntilKilled";

constexpr qint64 kTick = clsMail::kTimerPeriodMs / 1000;

class MailWaitsTest : public MailDeliveryFixture {
protected:
    struct Row {
        qint64 id = 0;
        QString recipient;
        QString subject;
        bool sent = false;
        qint64 count = 0;
        // Seconds from its queueing to its sending.
        qint64 delay = 0;
        QString servermessage;
    };

    QList<Row> rows() const {
        QList<Row> all;
        for (RecordSet rs =
                 db().SQLSelect("SELECT email_id, recipient, subject, generated, sent, wassent, count, "
                                "servermessage FROM t_email ORDER BY email_id");
             !rs.AfterLastRow(); rs.MoveNext()) {
            Row row{rs.IntegerValue(1),      rs.StringValue(2),  rs.StringValue(3),
                    rs.IntegerValue(6) != 0, rs.IntegerValue(7), 0,
                    rs.StringValue(8)};
            if (row.sent)
                row.delay =
                    SqlDateText::Parse(rs.StringValue(4)).secsTo(SqlDateText::Parse(rs.StringValue(5)));
            all.append(row);
        }
        return all;
    }

    // Rows still waiting, but for the station's own copies.
    qint64 waitingForOthers() const {
        return cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0 AND recipient <> "
                    "'station@x.com'")
            .toLongLong();
    }

    // A fresh queue, log and server for the next case.
    void startCase(const QString& name, const LoopbackSmtpServer::Options& options) {
        db().SQLExecute("DELETE FROM t_email", {});
        db().SQLExecute("DELETE FROM t_log", {});
        mCaseFolder = mFolder.path() + "/" + name;
        QDir().mkpath(mCaseFolder);
        mServer = std::make_unique<LoopbackSmtpServer>(mCaseFolder);
        startServer(options);
    }

    // Key a: the Alarm, then the ends of Alarm, Warning and Caution.
    void notify(int event) {
        static const struct {
            clsMail::EmailType kind;
            qint64 mode;
            qint64 otherMode;
        } events[] = {{clsMail::AlarmEnter, 1, 0},
                      {clsMail::AlarmExit, 2, 1},
                      {clsMail::WarningExit, 3, 2},
                      {clsMail::CautionExit, 0, 3}};
        const auto& e = events[event];
        engine->AddMessage(e.kind, e.mode, e.otherMode, {});
    }

    // How often the server put off the address in that row's attempts.
    qsizetype triesOf(qint64 id, const QString& address) const {
        qsizetype tries = 0;
        for (const QString& line : logLines())
            tries +=
                line.startsWith("EMail recipient asked to try again later by the server: \"" + address) &&
                        line.endsWith(QString(" Record ID: %1").arg(id))
                    ? 1
                    : 0;
        return tries;
    }

    // Every message each address got: none twice (the body names the row it came from).
    void expectNoAddressGotAMessageTwice() const {
        QMap<QString, QSet<QString>> bodies;
        for (const QJsonObject& m : mServer->messages()) {
            const QString body = bodyOfType(m, "text/plain");
            for (const QString& address : toStringList(m.value("rcpt_tos"))) {
                EXPECT_FALSE(bodies[address].contains(body)) << address.toStdString() << " twice";
                bodies[address].insert(body);
            }
        }
    }

    // The rows of the four notifications reach the address once each, in their order.
    void expectEveryNotificationInOrder(const QString& address) const {
        QStringList queued;
        for (const Row& row : rows())
            if (row.recipient == address)
                queued.append(row.subject);
        QStringList received;
        for (const QJsonObject& m : mServer->messages())
            if (toStringList(m.value("rcpt_tos")).contains(address))
                received.append(m.value("subject").toString());
        EXPECT_EQ(queued.size(), 4) << address.toStdString();
        EXPECT_EQ(received, queued) << address.toStdString();
    }

    // The station of the restart cases: the Alarm reached web@ and a@, full@'s message was put
    // off, and waits on its own; with `inFlight`, its next try has just been handed over.
    void runUntilAnotherMessageWaits(bool inFlight) {
        makeRealEngine();
        ASSERT_TRUE(runAndWait([this] { notify(0); }));
        const auto fullWaits = [this] {
            return cell("SELECT COUNT(*) FROM t_email WHERE recipient = 'full@x.com' AND count = 0 AND "
                        "retrywait > 0")
                       .toInt() == 1;
        };
        for (int tick = 0; tick < 10 && !(receipts("a@x.com") == 1 && fullWaits()); ++tick)
            ASSERT_TRUE(tickAndWait());
        ASSERT_EQ(receipts("web@x.com"), 1);
        ASSERT_EQ(receipts("a@x.com"), 1);
        ASSERT_TRUE(fullWaits());
        if (!inFlight)
            return;
        // The station's own copies put off wait on their own too; their tries end as they come.
        const auto fullInFlight = [this] {
            return cell("SELECT count FROM t_email WHERE recipient = 'full@x.com'").toInt() == 1;
        };
        for (int tick = 0; tick < clsMail::kRetryTickLimit && !fullInFlight(); ++tick) {
            clock.advance(kTick);
            engine->TimerEvent();
            if (engine->isMessageInFlight() && !fullInFlight()) {
                ASSERT_TRUE(runAndWait([] {}));
            }
        }
        ASSERT_TRUE(engine->isMessageInFlight());
        ASSERT_TRUE(fullInFlight());
    }

    QString mCaseFolder;
};

// full@ alone in its group, its mailbox full (452) or busy (451) at every try, and the
// station's own mailbox busy at every try as well; a@ alone in the other group. Key a, the
// mode-change time two minutes: every notification reaches a@ within a tick or two of its
// row and none is given up; full@'s messages wait on their own schedule, each offered in its
// turn, and end given up for their age alone.
TEST_F(MailWaitsTest, AMessagePutOffAtEveryTryHoldsNobodyElse) {
    station.modeChangeMinutes = 2;
    addRecipient("full@x.com");
    addRecipient("a@x.com", false, true);
    const struct {
        const char* name;
        bool mailboxFull;
    } cases[] = {{"full", true}, {"busy", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSmtpServer::Options options;
        (c.mailboxFull ? options.fullRecipients : options.deferRecipients) = QStringList{"full@x.com"};
        options.deferRecipients.append("station@x.com");
        startCase(c.name, options);
        makeRealEngine();

        // A notification a minute, each on its tick.
        for (int tick = 0; tick < 100; ++tick) {
            if (tick % 6 == 0 && tick / 6 < 4)
                ASSERT_TRUE(runAndWait([&] { notify(tick / 6); }));
            else if (tick > 18 &&
                     cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt() == 0)
                break;
            ASSERT_TRUE(tickAndWait());
        }
        EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt(), 0);

        expectEveryNotificationInOrder("a@x.com");
        EXPECT_EQ(receipts("full@x.com"), 0);
        EXPECT_EQ(receipts("station@x.com"), 0);
        qint64 firstOfFull = 0;
        for (const Row& row : rows()) {
            SCOPED_TRACE(row.recipient.toStdString() + " " + row.subject.toStdString());
            if (row.recipient == "a@x.com") {
                EXPECT_TRUE(row.sent);
                EXPECT_LE(row.delay, 2 * kTick);
                continue;
            }
            EXPECT_EQ(row.count, 5);
            EXPECT_TRUE(row.servermessage.startsWith("EMail not sent.  Old message time limit was "))
                << row.servermessage.toStdString();
            if (row.recipient != "full@x.com")
                continue;
            EXPECT_GE(triesOf(row.id, "full@x.com"), 1) << "given up without its turn";
            if (firstOfFull == 0)
                firstOfFull = row.id;
        }
        // Tried after one tick, two and four, and given up once older than two minutes.
        EXPECT_EQ(triesOf(firstOfFull, "full@x.com"), 4);
        engine.reset();
    }
}

// Rows to full@, put off at every try, whose date cannot tell their age: none at all, a text
// that is no date, or a date ahead of the clock (they were queued before it was set back).
// Three of them, then a row dated a minute before the start, wait as the station starts; the
// mode-change time is two minutes. Each is given up by age, counted from its date or, when that
// cannot count, from the start, once older than two minutes and not before, and a restart
// meanwhile does not make them young again. The third is given up while it still waits behind
// the second, which had its one try once the first was given up. Rows whose date is no date
// come first in the queue, before the dated row, which then waits behind them until it is given
// up by its own age; rows dated ahead come after it.
TEST_F(MailWaitsTest, RowsWhoseDateCannotTellTheirAgeAreGivenUpByAgeFromWhenTheStationMetThem) {
    station.modeChangeMinutes = 2;
    constexpr qint64 kLimit = 2 * 60;
    const struct {
        const char* name;
        const char* generated;
        // Dated this many seconds ahead of the clock instead.
        qint64 ahead;
        // The station restarts after this many ticks; 0: it runs on.
        int restartAt;
        // How often the server put off the dated row; -1: once or more.
        qsizetype datedTries;
    } cases[] = {{"no date", "", 0, 0, 0},
                 {"not a date", "next Tuesday", 0, 0, 0},
                 {"dated ahead", nullptr, 3600, 0, -1},
                 {"no date, restarted", "", 0, 10, 0},
                 {"not a date, restarted", "next Tuesday", 0, 10, 0},
                 {"dated ahead, restarted", nullptr, 3600, 10, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSmtpServer::Options options;
        options.deferRecipients = {"full@x.com", "station@x.com"};
        startCase(QString::number(&c - cases), options);
        const QDateTime start = now();
        const QString generated =
            c.generated ? QString(c.generated) : SqlDateText::DateTimeText(start.addSecs(c.ahead));
        QList<qint64> undated;
        for (const char* body : {"first", "second", "third"}) {
            const qint64 id = queueRow("full@x.com", body, start);
            db().SQLExecute("UPDATE t_email SET generated = ? WHERE email_id = ?", {generated, id});
            undated.append(id);
        }
        const qint64 dated = queueRow("full@x.com", "dated", start.addSecs(-60));

        QMap<qint64, QDateTime> givenUpAt;
        const auto noteGivenUp = [&] {
            for (const Row& row : rows())
                if (row.count == 5 && !givenUpAt.contains(row.id))
                    givenUpAt.insert(row.id, now());
        };
        const auto startStation = [&] {
            makeRealEngine();
            engine->bEMailCheckedForOldMessaged = false;
            const bool started = runAndWait([this] { engine->TimerEvent(); });
            noteGivenUp();
            return started;
        };
        ASSERT_TRUE(startStation());
        for (int tick = 0; tick < 2 * kLimit / kTick && waitingForOthers() > 0; ++tick) {
            if (tick == c.restartAt && tick > 0) {
                engine.reset();
                ASSERT_TRUE(startStation());
            }
            ASSERT_TRUE(tickAndWait());
            noteGivenUp();
        }

        EXPECT_EQ(receipts("full@x.com"), 0);
        // Each row's date is the message's, byte for byte as it was queued; when the station
        // first met the rows is kept beside it, the same across a restart.
        for (const qint64 id : undated) {
            SCOPED_TRACE(id);
            EXPECT_EQ(emailCell(id, "quote(generated)").toString(),
                      cell("SELECT quote(?)", {generated}).toString());
            EXPECT_EQ(emailCell(id, "firstmet").toDouble(), TotalSeconds::fromDateTime(start));
        }
        EXPECT_EQ(emailCell(dated, "generated").toString(), SqlDateText::DateTimeText(start.addSecs(-60)));
        EXPECT_TRUE(emailCell(dated, "firstmet").isNull());
        const QStringList log = logLines();
        const struct {
            qint64 id;
            QDateTime metAt;
            qsizetype tries;
        } expected[] = {{undated[0], start, -1},
                        {undated[1], start, 1},
                        {undated[2], start, 0},
                        {dated, start.addSecs(-60), c.datedTries}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.id);
            if (!givenUpAt.contains(e.id)) {
                ADD_FAILURE() << "never given up";
                continue;
            }
            const qint64 age = e.metAt.secsTo(givenUpAt[e.id]);
            EXPECT_GT(age, kLimit) << "given up before its time";
            EXPECT_LE(age, kLimit + 3 * kTick);
            const QString reason = emailCell(e.id, "servermessage").toString();
            EXPECT_TRUE(reason.startsWith("EMail not sent.  Old message time limit was "))
                << reason.toStdString();
            // The row's own reason may be written again by a later start; the log keeps each.
            const QString logged =
                QString(" Record ID: %1 EMail not sent.  Old message time limit was ").arg(e.id);
            const auto line = std::find_if(log.cbegin(), log.cend(), [&](const QString& l) {
                return l.startsWith("Recipient: full@x.com Date: ") && l.contains(logged);
            });
            if (line == log.cend() || line == log.cbegin()) {
                ADD_FAILURE() << "not logged as given up";
                continue;
            }
            EXPECT_EQ(*(line - 1), "EMail failed to send.   Details to follow (if any).");
            if (e.tries < 0)
                EXPECT_GE(triesOf(e.id, "full@x.com"), 1);
            else
                EXPECT_EQ(triesOf(e.id, "full@x.com"), e.tries);
        }
        engine.reset();
    }
}

// A greylister puts a@ off at its first five tries, the station's own address at every try;
// web@ it never puts off. Each in a group of its own; key a, the mode-change time ten minutes.
// web@ gets each notification within a tick of its row; a@ gets all four once it is let
// through, in their order.
TEST_F(MailWaitsTest, AnAddressGreylistedAtItsFirstTriesWaitsAloneAndTheOthersGoAsTheyCome) {
    station.modeChangeMinutes = 10;
    addRecipient("a@x.com");
    addRecipient("web@x.com", false, true);
    LoopbackSmtpServer::Options options;
    options.deferRecipientTimes = {{"a@x.com", 5}};
    options.deferRecipients = {"station@x.com"};
    startCase("greylisted", options);
    makeRealEngine();

    for (int tick = 0; tick < 100; ++tick) {
        if (tick % 6 == 0 && tick / 6 < 4)
            ASSERT_TRUE(runAndWait([&] { notify(tick / 6); }));
        else if (tick > 18 && waitingForOthers() == 0)
            break;
        ASSERT_TRUE(tickAndWait());
    }
    EXPECT_EQ(waitingForOthers(), 0);

    expectEveryNotificationInOrder("a@x.com");
    expectEveryNotificationInOrder("web@x.com");
    qsizetype putOff = 0;
    for (const QJsonObject& event : mServer->eventsNamed("deferred"))
        putOff += event.value("address").toString() == "a@x.com" ? 1 : 0;
    EXPECT_EQ(putOff, 5);
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.recipient.toStdString() + " " + row.subject.toStdString());
        if (row.recipient == "web@x.com") {
            EXPECT_TRUE(row.sent);
            EXPECT_LE(row.delay, kTick);
        } else if (row.recipient == "a@x.com") {
            EXPECT_TRUE(row.sent);
        }
    }
}

// A restart while full@'s message waits on its own (its mailbox full at every try), after a
// quit or a kill -9 in the middle of its next try: every message to a@ and web@ still goes
// within a tick or two of its row, none is given up, and no address gets a message twice, the
// station's own neither when it takes its copies nor when it puts them off.
TEST_F(MailWaitsTest, AfterARestartNothingIsLostAndNobodyWaitsForAnothersMessage) {
    station.modeChangeMinutes = 5;
    addRecipient("web@x.com", true);
    addRecipient("full@x.com");
    addRecipient("a@x.com", false, true);
    const struct {
        const char* name;
        bool killed;
        bool stationTakes;
    } cases[] = {{"quit, the station's own put off", false, false},
                 {"quit, the station's own taken", false, true},
                 {"killed, the station's own put off", true, false},
                 {"killed, the station's own taken", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSmtpServer::Options options;
        options.fullRecipients = {"full@x.com"};
        if (!c.stationTakes)
            options.deferRecipients = {"station@x.com"};
        startCase(QString::number(&c - cases), options);

        if (c.killed) {
            runStationAndKillIt(kChildCase, mCaseFolder);
        } else {
            runUntilAnotherMessageWaits(false);
            engine.reset();
        }
        if (HasFatalFailure())
            return;

        // The start, then the Alarm's end.
        makeRealEngine();
        engine->bEMailCheckedForOldMessaged = false;
        ASSERT_TRUE(tickAndWait());
        if (c.killed) {
            const qint64 full =
                cell("SELECT email_id FROM t_email WHERE recipient = 'full@x.com'").toLongLong();
            EXPECT_TRUE(logLines().contains(
                QString("EMail tried again after an interrupted run. Record ID: %1").arg(full)))
                << "killed with full@'s try in flight";
        }
        ASSERT_TRUE(runAndWait([this] { notify(1); }));
        for (int tick = 0; tick < 30 && (receipts("a@x.com") < 2 || receipts("web@x.com") < 2); ++tick)
            ASSERT_TRUE(tickAndWait());
        // Long enough for full@'s message to be tried again more than once.
        for (int tick = 0; tick < 8; ++tick)
            ASSERT_TRUE(tickAndWait());

        EXPECT_EQ(receipts("a@x.com"), 2);
        EXPECT_EQ(receipts("web@x.com"), 2);
        EXPECT_EQ(receipts("full@x.com"), 0);
        expectNoAddressGotAMessageTwice();
        for (const Row& row : rows()) {
            SCOPED_TRACE(row.recipient.toStdString() + " " + row.subject.toStdString());
            EXPECT_NE(row.count, 5) << row.servermessage.toStdString();
            if (row.recipient == "a@x.com" || row.recipient == "web@x.com") {
                EXPECT_TRUE(row.sent);
                EXPECT_LE(row.delay, 2 * kTick);
            }
        }
        engine.reset();
    }
}

// The station of the kill case, in a process of its own: it opens the test's data file, runs
// until full@'s message waits and its next try is in flight, says so, and waits to be killed.
TEST_F(MailWaitsTest, DISABLED_StationRunsUntilKilled) {
    if (!enterKilledStation())
        GTEST_SKIP() << "run by the restart test only";
    runUntilAnotherMessageWaits(true);
    if (HasFatalFailure())
        return;
    waitToBeKilled();
}

} // namespace
