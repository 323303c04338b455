// A queue row holding a number that the record layer cannot read into its member (a real beyond
// the 64-bit range in an integer column; the program never writes one) stops no other row,
// against the real loopback server: at the start, where the rows an earlier run left are met,
// queued again and aged, and at every turn of the pump after it. The row is left as it is,
// never sent, and said once in the log however often it is met.

#include "mail/MailDeliveryFixture.h"

#include "core/UnhandledExceptions.h"
#include "records/SqlDateText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MailUnreadableRowTest : public MailDeliveryFixture {
protected:
    struct Bad {
        const char* name;
        // The integer column holding the number.
        const char* column;
        double value;
        qint64 count;
        qint64 serverCode;
        const char* serverMessage;
        // Older than the mode-change time: it would be given up, could it be read.
        bool old;
        // Left taken by an interrupted run: the start, which reads it as its record does, leaves
        // it out and as it is, as any reader.
        bool interrupted;
    };
    struct Left {
        qint64 id;
        QString address;
        std::string stored;
        std::string count;
        Bad bad;
    };

    void SetUp() override {
        MailDeliveryFixture::SetUp();
        UnhandledExceptions::setHandler([this](const std::exception* error) {
            handled.append(error ? QString::fromUtf8(error->what()) : QStringLiteral("?"));
        });
    }
    void TearDown() override {
        UnhandledExceptions::setHandler({});
        MailDeliveryFixture::TearDown();
    }

    static std::vector<Bad> badRows() {
        const char* timedOut = "EMail Socket Timeout.  This email was skipped.";
        return {
            {"given up", "servercode", 1e300, 5, 0, timedOut, false, false},
            {"given up long ago", "servercode", 1e300, 5, 0, timedOut, true, false},
            {"failed", "servercode", -1e300, 1, 0, "rejected", true, false},
            {"waiting past 2^63", "servercode", 9223372036854775808.0, 0, 0, "", false, false},
            {"waiting on its own", "retrywait", 1e300, 0, 451, "try later", false, false},
            {"waiting in a place", "queueplace", -1e300, 0, 0, "", true, false},
            {"waiting by its count", "count", -1e300, 0, 0, "", false, false},
            {"unsent by its count", "count", 1e300, 0, 0, "", true, false},
            {"interrupted", "retrywait", 1e300, 1, 0, "", false, true},
        };
    }

    // Whether the pump reads the row: its record, could it be read, would be waiting, or its
    // count itself cannot be read, so that it is said rather than passed over in silence.
    static bool metByThePump(const Bad& bad) {
        return std::string(bad.column) == "count" || bad.count < 1;
    }

    // Every column but the count, with its storage class: what the engine must not write.
    std::string stored(qint64 id) const {
        return emailCell(id, "quote(fromAddress) || quote(recipient) || quote(generated) || quote(sent) || "
                             "quote(subject) || quote(textbody) || quote(HTMLbody) || quote(servercode) || "
                             "quote(servermessage) || quote(wassent) || quote(queueplace) || "
                             "quote(retrywait) || quote(retryat) || quote(owncopydone) || quote(firstmet)")
            .toString()
            .toStdString();
    }

    std::string quotedCount(qint64 id) const {
        return emailCell(id, "quote(count)").toString().toStdString();
    }

    std::vector<Left> leaveBadRows() {
        std::vector<Left> left;
        for (const Bad& bad : badRows()) {
            const QString address = QString("bad%1@x.com").arg(left.size() + 1);
            const qint64 id = queueRow(address, "b", now().addSecs(bad.old ? -3 * 3600 : -20));
            db().SQLExecute(
                "UPDATE t_email SET count = ?, servercode = ?, servermessage = ? WHERE email_id = ?",
                {bad.count, bad.serverCode, QString::fromLatin1(bad.serverMessage), id});
            db().SQLExecute(QString("UPDATE t_email SET %1 = ? WHERE email_id = ?").arg(bad.column),
                            {bad.value, id});
            left.push_back({id, address, stored(id), quotedCount(id), bad});
        }
        return left;
    }

    static QString toldLine(qint64 id, const QString& column) {
        return QString(
                   "A row of t_EMail cannot be read and is left as it is. The real number in column "
                   "%1 lies beyond the range of a 64-bit integer and cannot be read as one. Record ID: %2")
            .arg(column)
            .arg(id);
    }
    QStringList toldLines() const {
        QStringList told;
        for (const QString& line : logLines())
            if (line.startsWith("A row of t_EMail cannot be read"))
                told.append(line);
        return told;
    }
    // Each row that was read said once, however often it was met.
    void expectToldOnce(const std::vector<Left>& left, bool onlyWaiting) const {
        QStringList expected;
        for (const Left& row : left)
            if (!onlyWaiting || metByThePump(row.bad))
                expected.append(toldLine(row.id, QString::fromLatin1(row.bad.column)));
        expected.sort();
        QStringList told = toldLines();
        told.sort();
        EXPECT_EQ(told.join('\n').toStdString(), expected.join('\n').toStdString());
    }

    void expectLeftAsTheyWere(const std::vector<Left>& left) const {
        for (const Left& row : left) {
            SCOPED_TRACE(row.bad.name);
            EXPECT_EQ(stored(row.id), row.stored);
            EXPECT_EQ(quotedCount(row.id), row.count);
            EXPECT_EQ(receipts(row.address), 0);
        }
    }

    void expectNothingShown() {
        EXPECT_TRUE(handled.isEmpty()) << handled.join(" | ").toStdString();
        EXPECT_TRUE(dialogs.asked.isEmpty());
        EXPECT_TRUE(dialogs.selfClosing.isEmpty());
        EXPECT_TRUE(dialogs.plain.isEmpty());
    }

    QStringList handled;
};

// The start meets the rows an earlier run left: the bad ones are passed over, and the check
// still queues the interrupted row again and gives up the old one; the fresh row and the
// interrupted one reach the server once each, at the ticks that follow.
TEST_F(MailUnreadableRowTest, UnreadableRowsLeftByAnEarlierRunStopNoOtherRowAtTheStart) {
    startServer();
    station.modeChangeMinutes = 30;
    const std::vector<Left> left = leaveBadRows();
    const qint64 fresh = queueRow("fresh@x.com", "fresh", now().addSecs(-20));
    const qint64 old = queueRow("old@x.com", "old", now().addSecs(-3 * 3600));
    const qint64 interrupted = queueRow("again@x.com", "again", now().addSecs(-20));
    db().SQLExecute("UPDATE t_email SET count = 1 WHERE email_id = ?", {interrupted});

    makeRealEngine();
    engine->bEMailCheckedForOldMessaged = false;
    ASSERT_TRUE(tickAndWait());
    ASSERT_TRUE(engine->bEMailCheckedForOldMessaged) << handled.join(" | ").toStdString();
    EXPECT_EQ(emailCell(old, "count").toInt(), 5);
    EXPECT_EQ(emailCell(old, "servermessage").toString(),
              "EMail not sent.  Old message time limit was " +
                  SqlDateText::DateTimeText(now().addSecs(-30 * 60)));
    ASSERT_TRUE(tickUntilReceived(2));

    EXPECT_EQ(mServer->messages().size(), 2);
    EXPECT_EQ(receipts("fresh@x.com"), 1);
    EXPECT_EQ(receipts("again@x.com"), 1);
    EXPECT_EQ(emailCell(fresh, "wassent").toInt(), 1);
    EXPECT_EQ(emailCell(interrupted, "wassent").toInt(), 1);
    EXPECT_TRUE(logLines().contains(
        QString("EMail tried again after an interrupted run. Record ID: %1").arg(interrupted)));
    expectLeftAsTheyWere(left);
    expectToldOnce(left, false);
    expectNothingShown();
}

// Rows that cannot be read turn up while the station runs: the pump passes over them at each
// of its turns, and the row queued behind them goes.
TEST_F(MailUnreadableRowTest, UnreadableRowsMetByThePumpStopNoOtherRow) {
    startServer();
    makeRealEngine();
    ASSERT_TRUE(tickAndWait());
    const std::vector<Left> left = leaveBadRows();
    const qint64 fresh = queueRow("fresh@x.com", "fresh", now());

    ASSERT_TRUE(tickUntilReceived(1));

    EXPECT_EQ(mServer->messages().size(), 1);
    EXPECT_EQ(receipts("fresh@x.com"), 1);
    EXPECT_EQ(emailCell(fresh, "wassent").toInt(), 1);
    expectLeftAsTheyWere(left);
    // The pump reads only the rows that may be waiting ones.
    expectToldOnce(left, true);
    expectNothingShown();
}

} // namespace
