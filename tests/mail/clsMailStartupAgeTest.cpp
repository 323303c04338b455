// The age of the rows an earlier run left, as the engine finds them when it starts: the check at
// start-up reads each row's generation time as the engine reads it for the rest of the run, a
// row still taken by an interrupted run included, and what the engine saves of a row keeps the
// generation time as it was stored.

#include "mail/MailDeliveryFixture.h"

#include "platform/Clock.h"
#include "records/SqlDateText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MailStartupAgeTest : public MailDeliveryFixture {
protected:
    struct Generated {
        const char* name;
        QVariant value;
        // Older than the cut-off as the engine reads it.
        bool old;
    };
    struct Row {
        qint64 id;
        QString address;
        std::string stored;
        bool old;
        bool interrupted;
        std::string trace;
    };

    // The generation times of rows left 20 s and 3 h before the start.
    std::vector<Generated> generatedTimes() const {
        const QString young = SqlDateText::DateTimeText(now().addSecs(-20));
        const QString old = SqlDateText::DateTimeText(now().addSecs(-3 * 3600));
        return {
            {"none", QVariant(), false},
            {"empty", QString(""), false},
            {"integer", QVariant(qint64(20240603)), false},
            {"real", QVariant(3855900000.25), false},
            {"blob", QVariant(QByteArray("\x00\xff", 2)), false},
            {"empty blob", QVariant(QByteArray("")), false},
            {"blob of an old date", QVariant(old.toUtf8()), true},
            {"blank before a young date", QString(" " + young), false},
            {"young date with a T", QString(young).replace(' ', 'T'), false},
            {"old date with a T", QString(old).replace(' ', 'T'), true},
            {"young date", young, false},
            {"old date", old, true},
        };
    }

    // One row of each generation time (of each young one unless `oldToo`), waiting and, when
    // `interruptedToo`, also taken by a run that ended before its attempt did; each to an
    // address of its own.
    std::vector<Row> leaveRows(bool interruptedToo, bool oldToo) {
        std::vector<Row> rows;
        for (const Generated& generated : generatedTimes()) {
            if (generated.old && !oldToo)
                continue;
            for (const bool interrupted : {false, true}) {
                if (interrupted && !interruptedToo)
                    continue;
                const QString address = QString("r%1@x.com").arg(rows.size() + 1);
                const qint64 id = queueRow(address, "b", now());
                db().SQLExecute("UPDATE t_email SET generated = ?, count = ? WHERE email_id = ?",
                                {generated.value, interrupted ? 1 : 0, id});
                rows.push_back({id, address, storedGenerated(id), generated.old, interrupted,
                                std::string(generated.name) + (interrupted ? ", interrupted" : ", waiting")});
            }
        }
        return rows;
    }

    std::string storedGenerated(qint64 id) const {
        return emailCell(id, "typeof(generated) || ' ' || quote(generated)").toString().toStdString();
    }

    // The engine of the next run, and its first run of the pump, which only deals with the
    // rows left.
    void start() {
        makeRealEngine();
        engine->bEMailCheckedForOldMessaged = false;
        ASSERT_TRUE(tickAndWait());
        ASSERT_TRUE(engine->bEMailCheckedForOldMessaged);
    }
};

// Given up at the start exactly when the engine reads the row as older than the mode-change
// time: a row whose date is none counts from the start, like a waiting one; the rest reach the
// server once each.
TEST_F(MailStartupAgeTest, RowsLeftByAnEarlierRunAreAgedAsTheEngineReadsThem) {
    startServer();
    station.modeChangeMinutes = 30;
    const std::vector<Row> rows = leaveRows(true, true);
    qsizetype offered = 0;
    for (const Row& row : rows)
        offered += row.old ? 0 : 1;

    start();
    const QString note = "EMail not sent.  Old message time limit was " +
                         SqlDateText::DateTimeText(now().addSecs(-30 * 60));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(emailCell(row.id, "count").toInt(), row.old ? 5 : 0);
        EXPECT_EQ(emailCell(row.id, "servermessage").toString().toStdString(),
                  (row.old ? note : QString()).toStdString());
    }
    ASSERT_TRUE(tickUntilReceived(offered));

    EXPECT_EQ(mServer->messages().size(), offered);
    QStringList triedAgain;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(receipts(row.address), row.old ? 0 : 1);
        EXPECT_EQ(emailCell(row.id, "wassent").toInt(), row.old ? 0 : 1);
        EXPECT_EQ(emailCell(row.id, "count").toInt(), row.old ? 5 : 1);
        EXPECT_EQ(storedGenerated(row.id), row.stored);
        if (row.interrupted && !row.old)
            triedAgain.append(QString("EMail tried again after an interrupted run. Record ID: %1").arg(row.id));
    }
    QStringList logged;
    for (const QString& line : logLines())
        if (line.startsWith("EMail tried again"))
            logged.append(line);
    EXPECT_EQ(logged.join('\n').toStdString(), triedAgain.join('\n').toStdString())
        << "a row given up is not said to be tried again";
}

// Every save of the row on its way to the server (met, taken, sent) leaves its generation time
// as stored: its storage class and its bytes.
TEST_F(MailStartupAgeTest, EngineKeepsTheGenerationTimeAsStored) {
    startServer();
    makeRealEngine();
    const std::vector<Row> rows = leaveRows(false, false);

    ASSERT_TRUE(tickUntilReceived(qsizetype(rows.size())));

    EXPECT_EQ(mServer->messages().size(), qsizetype(rows.size()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(emailCell(row.id, "wassent").toInt(), 1);
        EXPECT_EQ(storedGenerated(row.id), row.stored);
    }
}

// A first meeting that is no number of seconds (a text or a blob in its column) is none, at the
// start as for the rest of the run: the row's generation time tells its age, or, where that is
// none too, the row is met at the start. Only the rows whose date is old are given up; the rest
// reach the server once each.
TEST_F(MailStartupAgeTest, FirstMeetingThatIsNoNumberIsNone) {
    startServer();
    station.modeChangeMinutes = 30;
    const struct {
        const char* name;
        QVariant value;
    } firstMets[] = {
        {"empty", QString("")},
        {"blank", QString(" ")},
        {"word", QString("abc")},
        {"blob", QVariant(QByteArray("\x00", 1))},
        {"empty blob", QVariant(QByteArray(""))},
    };
    const struct {
        const char* name;
        QVariant value;
        bool old;
    } dates[] = {
        {"young", SqlDateText::DateTimeText(now().addSecs(-20)), false},
        {"old", SqlDateText::DateTimeText(now().addSecs(-3 * 3600)), true},
        {"none", QVariant(), false},
    };
    struct Left {
        qint64 id;
        QString address;
        bool old;
        bool undated;
        std::string trace;
    };
    std::vector<Left> rows;
    for (const auto& firstMet : firstMets) {
        for (const auto& date : dates) {
            for (const bool interrupted : {false, true}) {
                const QString address = QString("r%1@x.com").arg(rows.size() + 1);
                const qint64 id = queueRow(address, "b", now());
                db().SQLExecute(
                    "UPDATE t_email SET generated = ?, firstmet = ?, count = ? WHERE email_id = ?",
                    {date.value, firstMet.value, interrupted ? 1 : 0, id});
                rows.push_back({id, address, date.old, date.value.isNull(),
                                std::string(firstMet.name) + ", " + date.name +
                                    (interrupted ? ", interrupted" : ", waiting")});
            }
        }
    }
    qsizetype offered = 0;
    for (const Left& row : rows)
        offered += row.old ? 0 : 1;

    start();
    const double startedAt = Clock::totalSecondsNow();
    for (const Left& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(emailCell(row.id, "count").toInt(), row.old ? 5 : 0);
        if (row.undated) {
            EXPECT_EQ(emailCell(row.id, "firstmet").toDouble(), startedAt) << "met at the start";
        }
    }
    ASSERT_TRUE(tickUntilReceived(offered));

    EXPECT_EQ(mServer->messages().size(), offered);
    for (const Left& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(receipts(row.address), row.old ? 0 : 1);
        EXPECT_EQ(emailCell(row.id, "wassent").toInt(), row.old ? 0 : 1);
    }
}

} // namespace
