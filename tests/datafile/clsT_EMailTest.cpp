/*
 * Checks the queue of outgoing mail in t_email: which row is handed out next, which rows expire,
 * which are queued again after an interrupted attempt, and how unusual stored values are read. A
 * row's state lies in its sent flag and its count, 0 for waiting, 1 for taken and 5 for given up,
 * together with the server's code and message. Tests write rows through Queue, alter them by SQL
 * where a record's member could not hold the value, run the static queue calls and read the result
 * back. Tests that loop over cases in one table first retire or delete the rows of earlier cases,
 * since the queue calls look at the whole table.
 */
#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "core/RuntimeException.h"
#include "datafile/clsT_EMail.h"
#include "platform/Clock.h"
#include "records/SqlDateText.h"

#include <algorithm>

using gDataFile::clsT_EMail;

namespace {

class EMailTest : public DataFileFixture {
protected:
    // Saves one message and returns the id that Save gave it; an unsaved record has id 0. The
    // defaults describe a waiting row without a server answer, so a test names only what differs.
    // The sent time stays unset even when sent is true.
    qint64 Queue(const char* generated, qint64 count = clsT_EMail::kWaiting, bool sent = false,
                 qint64 serverCode = 0, const QString& serverMessage = {}) {
        clsT_EMail mail;
        mail.sFromAddress = QStringLiteral("station@example.com");
        mail.sRecipient = QStringLiteral("a@x.com,b@y.com");
        mail.dtmGenerated = At(generated);
        mail.sSubject = QStringLiteral("Kestrow Alarm");
        mail.sTextBody = QStringLiteral("id %E");
        mail.iCount = count;
        mail.bWasSent = sent;
        mail.iServerCode = serverCode;
        mail.sServermessage = serverMessage;
        mail.Save();
        return mail.iemail_id;
    }
};

TEST_F(EMailTest, NextMessageIsTheOldestWaitingRow) {
    EXPECT_EQ(clsT_EMail::GetNextMessage(), nullptr);
    // The newer message is saved first and gets the lower id, so only sorting by generation time
    // hands out the other one before it.
    const qint64 later = Queue("2026-03-01 10:00:00");
    const qint64 older = Queue("2026-03-01 09:59:59");
    // These three are earlier than both waiting rows and would be handed out first if the state
    // were ignored.
    Queue("2026-03-01 08:00:00", clsT_EMail::kTaken);         // in flight or failed
    Queue("2026-03-01 08:00:00", clsT_EMail::kWaiting, true); // sent without being taken
    Queue("2026-03-01 08:00:00", clsT_EMail::kGivenUp);

    auto next = clsT_EMail::GetNextMessage();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->iemail_id, older);
    EXPECT_EQ(next->sRecipient, QStringLiteral("a@x.com,b@y.com"));
    EXPECT_EQ(next->sTextBody, QStringLiteral("id %E"));

    // Once taken it never comes back, whatever becomes of it.
    next->iCount += 1;
    // Saving the raised count is what takes the row. GetNextMessage changes nothing by itself and
    // would hand out the same row again without this step.
    next->Save();
    next = clsT_EMail::GetNextMessage();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->iemail_id, later);
    next->iCount = clsT_EMail::kTaken;
    next->bWasSent = true;
    next->dtmSent = At("2026-03-01 10:00:05");
    next->Save();
    EXPECT_EQ(clsT_EMail::GetNextMessage(), nullptr);
    // Count covers rows in every state, so the sent, taken and given-up ones are included.
    EXPECT_EQ(clsT_EMail::Count(), 5);
}

// The pump passes over rows that wait for something else; the rest keep the queue's order,
// rows of one generation time in the order they were queued.
TEST_F(EMailTest, NextMessageTakenIsTheOldestWaitingRowTheCallerWants) {
    // The first and third rows saved share a generation time, so only the order of their ids can
    // separate them, while the middle one is a second older and leads the queue.
    const qint64 second = Queue("2026-03-01 10:00:00");
    const qint64 first = Queue("2026-03-01 09:59:59");
    const qint64 third = Queue("2026-03-01 10:00:00");
    Queue("2026-03-01 08:00:00", clsT_EMail::kTaken);
    std::vector<qint64> offered;
    // Builds a filter that refuses one id and notes each row it is asked about, which shows how
    // far the search went. The refused id is captured by value because the parameter is gone by
    // the time the filter runs.
    const auto passOver = [&offered](qint64 skipped) {
        return [&offered, skipped](const clsT_EMail& row) {
            offered.push_back(row.iemail_id);
            return row.iemail_id != skipped;
        };
    };
    EXPECT_EQ(clsT_EMail::GetNextMessage(passOver(first))->iemail_id, second);
    // The third row is missing from the list: the search ends at the first row the filter accepts.
    EXPECT_EQ(offered, (std::vector<qint64>{first, second}));
    EXPECT_EQ(clsT_EMail::GetNextMessage(passOver(second))->iemail_id, first);
    // A filter that refuses every row gives the same answer as an empty queue.
    EXPECT_EQ(clsT_EMail::GetNextMessage([](const clsT_EMail&) { return false; }), nullptr);
    const auto lastOnly = [third](const clsT_EMail& row) {
        return row.iemail_id == third;
    };
    // The row accepted after two refusals still has to arrive as a complete record, body included.
    EXPECT_EQ(clsT_EMail::GetNextMessage(lastOnly)->sTextBody, QStringLiteral("id %E"));
}

TEST_F(EMailTest, ExpiryGivesUpEveryUnsentRowBeforeTheCutOff) {
    // One second separates these two rows. The limit is strict: 09:59:59 is before the cut-off and
    // expires, while 10:00:00 is on it and stays.
    const qint64 waiting = Queue("2026-03-01 09:59:59");
    const qint64 atCutOff = Queue("2026-03-01 10:00:00");
    const qint64 sent = Queue("2026-03-01 08:00:00", clsT_EMail::kTaken, true);
    const qint64 failed =
        Queue("2026-03-01 08:00:00", clsT_EMail::kTaken, false, 550, QStringLiteral("rejected"));
    const qint64 givenUp = Queue("2026-03-01 07:00:00", clsT_EMail::kGivenUp, false, 0,
                                 QStringLiteral("EMail Socket Timeout.  This email was skipped."));

    clsT_EMail::CheckForExpiredMessages(At("2026-03-01 10:00:00"));

    const QString note = QStringLiteral("EMail not sent.  Old message time limit was 2026-03-01 10:00:00");
    struct Expect {
        qint64 id;
        qint64 count;
        qint64 code;
        QString message;
    };
    // Age alone does not decide: the sent row is two hours older than the cut-off and keeps its
    // count of 1. The failed row keeps its code 550 but loses the text 'rejected' to the note, and
    // the row given up earlier has its timeout text replaced in the same way.
    const Expect expected[] = {
        {waiting, 5, 0, note},  {atCutOff, 0, 0, QString()}, {sent, 1, 0, QString()},
        {failed, 5, 550, note}, {givenUp, 5, 0, note},
    };
    for (const Expect& e : expected) {
        auto row = clsT_EMail::Find(e.id);
        ASSERT_NE(row, nullptr) << e.id;
        EXPECT_EQ(row->iCount, e.count) << e.id;
        EXPECT_EQ(row->iServerCode, e.code) << e.id;
        EXPECT_EQ(row->sServermessage, e.message) << e.id;
    }
    EXPECT_EQ(clsT_EMail::Count(), 5);
    ASSERT_NE(clsT_EMail::GetNextMessage(), nullptr);
    // A second call returns the same row, as handing it out does not take it.
    EXPECT_EQ(clsT_EMail::GetNextMessage()->iemail_id, atCutOff);
}

// What a waiting row keeps for its next attempt goes and comes back with it; a row written
// without it (by a composer, or by an older layout) has none.
TEST_F(EMailTest, WaitingRowsKeepTheirWaitAndComeInQueueOrder) {
    const qint64 later = Queue("2026-03-01 10:00:00");
    const qint64 waits = Queue("2026-03-01 09:59:59");
    Queue("2026-03-01 08:00:00", clsT_EMail::kTaken);
    auto row = clsT_EMail::Find(waits);
    row->iQueuePlace = later;
    row->iRetryWait = 40;
    // Fractions of .5 and .25 are exact in a double, so the values can be compared for equality
    // below, and a column that kept whole seconds only would be noticed.
    row->dRetryAt = 3855900000.5;
    row->bOwnCopyDone = true;
    row->dFirstMet = 3855899000.25;
    row->Save();
    db().SQLExecute("UPDATE t_email SET queueplace = NULL, retrywait = NULL, retryat = NULL, "
                    "owncopydone = NULL, firstmet = NULL WHERE email_id = ?",
                    {later});

    const auto waiting = clsT_EMail::Waiting();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0]->iemail_id, waits);
    EXPECT_EQ(waiting[0]->iQueuePlace, later);
    EXPECT_EQ(waiting[0]->iRetryWait, 40);
    EXPECT_EQ(waiting[0]->dRetryAt, 3855900000.5);
    EXPECT_TRUE(waiting[0]->bOwnCopyDone);
    EXPECT_EQ(waiting[0]->dFirstMet, 3855899000.25);
    EXPECT_EQ(waiting[1]->iemail_id, later);
    // NULL reads as 0 in the integer members and as false in the flag, but dFirstMet has a marker
    // of its own, kNoValueDouble, because 0 would itself be a number of seconds.
    EXPECT_EQ(waiting[1]->iQueuePlace, 0);
    EXPECT_EQ(waiting[1]->iRetryWait, 0) << "no wait, whenever it would end";
    EXPECT_FALSE(waiting[1]->bOwnCopyDone);
    EXPECT_EQ(waiting[1]->dFirstMet, PXR_ActiveRecord::kNoValueDouble);
    // Reading the row must not write the marker back: the column is still NULL.
    EXPECT_EQ(cell("SELECT quote(firstmet) FROM t_email WHERE email_id = ?", {later}).toString(), "NULL");
}

// A row the engine met when its date could not tell its age (none, a text that is no date, a
// date ahead) expires by that meeting; its date is left as it was.
TEST_F(EMailTest, ExpiryCountsFromTheFirstMeetingOfARowThatHasOne) {
    const QDateTime cutoff = At("2026-03-01 10:00:00");
    // These lie one second on either side of the cut-off, in the same unit of seconds that
    // firstmet holds.
    const double before = TotalSeconds::fromDateTime(cutoff) - 1;
    const double after = TotalSeconds::fromDateTime(cutoff) + 1;
    // Each kind of date comes twice, with only the first meeting differing. The date of 2 March
    // lies a day after the cut-off and could not be old by itself, yet the row expires if it was
    // met one second before the cut-off.
    const struct {
        const char* generated;
        double firstMet;
        qint64 count;
    } cases[] = {{"", after, clsT_EMail::kWaiting},
                 {"", before, clsT_EMail::kGivenUp},
                 {"next Tuesday", after, clsT_EMail::kWaiting},
                 {"next Tuesday", before, clsT_EMail::kGivenUp},
                 {"2026-03-02 10:00:00", after, clsT_EMail::kWaiting},
                 {"2026-03-02 10:00:00", before, clsT_EMail::kGivenUp}};
    QList<qint64> ids;
    for (const auto& c : cases) {
        const qint64 id = Queue("2026-03-01 10:00:00");
        // The date is written by SQL because a QDateTime cannot hold a text such as 'next
        // Tuesday'.
        db().SQLExecute("UPDATE t_email SET generated = ?, firstmet = ? WHERE email_id = ?",
                        {QString::fromLatin1(c.generated), c.firstMet, id});
        ids.append(id);
    }

    clsT_EMail::CheckForExpiredMessages(cutoff);

    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell("SELECT count FROM t_email WHERE email_id = ?", {ids[i]}).toLongLong(),
                  cases[i].count);
        // Both sides pass through quote(), so the stored form is compared: an empty text turned
        // into NULL, or a text replaced by a proper date, would fail.
        EXPECT_EQ(cell("SELECT quote(generated) FROM t_email WHERE email_id = ?", {ids[i]}).toString(),
                  cell("SELECT quote(?)", {QString::fromLatin1(cases[i].generated)}).toString());
    }
}

// The check reads each row's date as the record layer reads it, whatever its state, rather than
// comparing what is stored: '', a number or a blob sort before any date text, a blank before a
// date or a "T" in it elsewhere. A row never met whose date is none is not old; its date is
// left as it was.
TEST_F(EMailTest, ExpiryReadsEveryRowsDateAsTheEngineDoes) {
    // The dates are built around the current time, since a date ahead of the clock does not tell a
    // row's age. The young one is 20 seconds old, the old one three hours, and the cut-off of 30
    // minutes lies well between them.
    const QDateTime now = Clock::currentDateTime();
    const QDateTime cutoff = now.addSecs(-30 * 60);
    const QString young = SqlDateText::DateTimeText(now.addSecs(-20));
    const QString old = SqlDateText::DateTimeText(now.addSecs(-3 * 3600));
    // What counts is whether the value reads as a date, not its storage type. The bytes of an old
    // date in a blob make the row old, while the integer 20240603 is no date and leaves it young.
    // Leading blanks and a T between date and time do not change the age.
    const struct {
        const char* name;
        QVariant generated;
        bool givenUp;
    } dates[] = {
        {"none", QVariant(), false},
        {"empty", QString(""), false},
        {"integer", QVariant(qint64(20240603)), false},
        {"real", QVariant(3855900000.25), false},
        {"blob", QVariant(QByteArray("\x00\xff", 2)), false},
        {"blob of an old date", QVariant(old.toUtf8()), true},
        {"blank before a young date", QString(" " + young), false},
        {"blank before an old date", QString(" " + old), true},
        {"young date with a T", QString(young).replace(' ', 'T'), false},
        {"old date with a T", QString(old).replace(' ', 'T'), true},
        {"young date", young, false},
        {"old date", old, true},
    };
    const struct {
        const char* name;
        qint64 count;
        qint64 code;
        const char* message;
    } states[] = {{"waiting", clsT_EMail::kWaiting, 0, ""},
                  {"taken", clsT_EMail::kTaken, 0, ""},
                  {"failed", clsT_EMail::kTaken, 550, "rejected"}};
    // What a row must look like after the check. The stored value is noted beforehand, as one call
    // handles all rows and the comparison can only follow later.
    struct Row {
        qint64 id;
        std::string stored;
        bool givenUp;
        qint64 count;
        QString trace;
    };
    std::vector<Row> rows;
    for (const auto& date : dates) {
        for (const auto& state : states) {
            const qint64 id = Queue("2024-06-03 12:00:00", state.count, false, state.code,
                                    QString::fromLatin1(state.message));
            db().SQLExecute("UPDATE t_email SET generated = ? WHERE email_id = ?", {date.generated, id});
            // The value is read back from the table and not taken from the case, because a
            // column's affinity can change the type on storing. The type is joined to the value so
            // that a number and a text of the same digits stay distinct.
            rows.push_back({id,
                            cell("SELECT typeof(generated) || ' ' || quote(generated) FROM t_email "
                                 "WHERE email_id = ?",
                                 {id})
                                .toString()
                                .toStdString(),
                            date.givenUp, state.count,
                            QString("%1, %2").arg(QLatin1String(date.name), QLatin1String(state.name))});
        }
    }

    clsT_EMail::CheckForExpiredMessages(cutoff);

    const QString note = QStringLiteral("EMail not sent.  Old message time limit was ") +
                         SqlDateText::DateTimeText(cutoff);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace.toStdString());
        // A row that is not given up has to keep its own count: a taken one must not fall back to
        // waiting.
        EXPECT_EQ(cell("SELECT count FROM t_email WHERE email_id = ?", {row.id}).toLongLong(),
                  row.givenUp ? clsT_EMail::kGivenUp : row.count);
        if (row.givenUp) {
            EXPECT_EQ(cell("SELECT servermessage FROM t_email WHERE email_id = ?", {row.id}).toString(), note);
        }
        EXPECT_EQ(cell("SELECT typeof(generated) || ' ' || quote(generated) FROM t_email WHERE email_id = ?",
                       {row.id})
                      .toString()
                      .toStdString(),
                  row.stored);
    }
}

TEST_F(EMailTest, FindAndCountOnAnEmptyQueue) {
    EXPECT_EQ(clsT_EMail::Count(), 0);
    // An id without a row gives nullptr and raises nothing, so callers have to test the pointer
    // before they use it.
    EXPECT_EQ(clsT_EMail::Find(1), nullptr);
    const qint64 id = Queue("2026-03-01 10:00:00");
    EXPECT_NE(clsT_EMail::Find(id), nullptr);
    EXPECT_EQ(clsT_EMail::Find(id + 1), nullptr);
    clsT_EMail::CreateTable();
    EXPECT_EQ(clsT_EMail::Count(), 1);
}

TEST_F(EMailTest, NewRecordStartsWaiting) {
    clsT_EMail mail;
    EXPECT_EQ(mail.iemail_id, 0);
    EXPECT_EQ(mail.iCount, clsT_EMail::kWaiting);
    EXPECT_EQ(mail.iServerCode, 0);
    EXPECT_FALSE(mail.bWasSent);
    // Both dates start out invalid and not at the current time, so whoever fills a record has to
    // set dtmGenerated, as Queue does.
    EXPECT_FALSE(mail.dtmGenerated.isValid());
    EXPECT_FALSE(mail.dtmSent.isValid());
}

// Only a row taken with no code and no reason is one whose attempt never ended; every other
// row keeps what it records.
TEST_F(EMailTest, RowsTakenWithNoOutcomeAreQueuedAgain) {
    const char* generated = "2026-03-01 10:00:00";
    // The two rows show both forms of having no outcome: code 0 with an empty message, as Queue
    // writes it, and NULL in both columns.
    const qint64 interrupted = Queue(generated, clsT_EMail::kTaken);
    const qint64 nullOutcome = Queue(generated, clsT_EMail::kTaken);
    db().SQLExecute("UPDATE t_email SET servercode = NULL, servermessage = NULL WHERE email_id = ?",
                    {nullOutcome});
    // One sign is enough to keep a taken row as it is: a code such as 550 or 102, a reason even
    // when the code is 0, or the sent flag. Queuing such a row again could send a message twice or
    // repeat a refusal.
    const struct {
        const char* name;
        qint64 id;
        qint64 count;
    } kept[] = {
        {"waiting", Queue(generated), clsT_EMail::kWaiting},
        {"failed", Queue(generated, clsT_EMail::kTaken, false, 550, QStringLiteral("5.1.1 No such user")),
         clsT_EMail::kTaken},
        {"not offered", Queue(generated, clsT_EMail::kTaken, false, 0, QStringLiteral("No valid recipient")),
         clsT_EMail::kTaken},
        {"outcome unknown",
         Queue(generated, clsT_EMail::kTaken, false, 102, QStringLiteral("Lost Connection")),
         clsT_EMail::kTaken},
        {"sent", Queue(generated, clsT_EMail::kTaken, true), clsT_EMail::kTaken},
        {"given up", Queue(generated, clsT_EMail::kGivenUp), clsT_EMail::kGivenUp},
    };

    // The returned ids follow the order in which the rows were queued, and the list must hold no
    // other row.
    EXPECT_EQ(clsT_EMail::QueueInterruptedAgain(), (QList<qint64>{interrupted, nullOutcome}));
    for (const qint64 id : {interrupted, nullOutcome})
        EXPECT_EQ(clsT_EMail::Find(id)->iCount, clsT_EMail::kWaiting) << id;
    for (const auto& row : kept)
        EXPECT_EQ(clsT_EMail::Find(row.id)->iCount, row.count) << row.name;
    // The two rows are waiting now, so a second call finds nothing to change.
    EXPECT_TRUE(clsT_EMail::QueueInterruptedAgain().isEmpty());
}

TEST_F(EMailTest, PumpQueriesSearchAnIndex) {
    const std::function<void()> calls[] = {
        [] { clsT_EMail::GetNextMessage(); },
        [] { clsT_EMail::Waiting(); },
        [] { clsT_EMail::CheckForExpiredMessages(At("2026-03-01 10:00:00")); },
        [] { clsT_EMail::QueueInterruptedAgain(); },
    };
    for (const auto& call : calls) {
        const QueryPlans plans(db(), call);
        // A call may run several statements; each plan is checked on its own.
        ASSERT_GE(plans.Plans().size(), 1);
        for (const QString& plan : plans.Plans()) {
            // The rows another program wrote are found by branches of their own, each a search.
            EXPECT_TRUE(plan.startsWith(QStringLiteral("SEARCH t_email USING INDEX emailPendingIDX")) ||
                        plan.startsWith(QStringLiteral("MULTI-INDEX OR")))
                << plan.toStdString();
            // The plan of an OR also lists its branches, so this finds a branch that walks the
            // table even though the plan starts with MULTI-INDEX OR.
            EXPECT_FALSE(plan.contains(QStringLiteral("SCAN t_email"))) << plan.toStdString();
        }
        // The common case, the rows this program wrote, is one search of both leading columns.
        const auto common = std::find_if(plans.Plans().cbegin(), plans.Plans().cend(), [](const QString& plan) {
            // The question marks are SQLite's own way of showing the bounds of a search. Either
            // the flag and the count narrow it together, or the flag does so alone.
            return plan.contains(QStringLiteral("emailPendingIDX (wassent=? AND count<?)")) ||
                   plan.contains(QStringLiteral("emailPendingIDX (wassent=?)"));
        });
        EXPECT_NE(common, plans.Plans().cend()) << plans.Plans().join(" / ").toStdString();
    }
}

// Rows another program wrote, with a NULL or another kind of value in the columns that tell a
// row's state: every reader of the queue reads each as its record does. A row the record reads
// as waiting is handed out, one it reads as taken with no outcome is queued again at start, any
// unsent row grows old, and one the record cannot read is said; none is passed over in silence.
TEST_F(EMailTest, RowsAnotherProgramWroteAreReadAsTheirRecordReadsThem) {
    const QVariant null;
    // The last four fields are the expected outcome: waiting rows are handed out, interrupted ones
    // queued again, unsent ones given up once old, and said ones reported in the log. A row that
    // is said has the other three false. A taken row with a NULL flag and code 102 is unsent but
    // not interrupted: it may expire, yet it must not be sent again.
    const struct {
        const char* name;
        QVariant wassent;
        QVariant count;
        QVariant servercode;
        QVariant servermessage;
        bool waiting;
        bool interrupted;
        bool unsent;
        bool said;
    } cases[] = {
        {"count NULL", 0, null, 0, "", true, false, true, false},
        {"wassent NULL", null, 0, 0, "", true, false, true, false},
        {"both NULL", null, null, null, null, true, false, true, false},
        {"wassent the text False", "False", 0, 0, "", true, false, true, false},
        {"wassent an empty text", "", null, 0, "", true, false, true, false},
        {"wassent a blob false", QByteArray("false"), 0, 0, "", true, false, true, false},
        {"wassent the text True", "True", 0, 0, "", false, false, false, false},
        {"wassent the text yes", "yes", null, 0, "", false, false, false, false},
        {"count a real below one half", 0, 0.25, 0, "", true, false, true, false},
        {"taken, wassent NULL, no outcome", null, 1, null, null, false, true, true, false},
        {"taken, wassent the text false, no outcome", "false", 1, 0, "", false, true, true, false},
        {"taken, wassent NULL, an outcome", null, 1, 102, "Lost", false, false, true, false},
        {"given up, wassent NULL", null, 5, 0, "old", false, false, true, false},
        {"count a text, wassent NULL", null, "x", 0, "", false, false, false, true},
        {"count a blob", 0, QByteArray("\x01", 1), 0, "", false, false, false, true},
        {"count a real beyond 64 bits, wassent NULL", null, 1e300, 0, "", false, false, false, true},
    };
    const QDateTime cutoff = At("2026-03-01 10:00:00");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows of the cases before leave every list.
        db().SQLExecute("UPDATE t_email SET wassent = 1, count = 1", {});
        // The row is an hour older than the cut-off, so its age is settled and the columns
        // overwritten next decide the outcome.
        const qint64 id = Queue("2026-03-01 09:00:00");
        db().SQLExecute("UPDATE t_email SET wassent = ?, count = ?, servercode = ?, servermessage = ? "
                        "WHERE email_id = ?",
                        {c.wassent, c.count, c.servercode, c.servermessage, id});
        // Counts the log lines about this row. The pattern ends with the id and has no % after it,
        // so id 1 does not match a line that ends in 11.
        const auto said = [this, id] {
            return cell("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE 'A row of t_email cannot be read%' "
                        "AND logmessage LIKE ?",
                        {QStringLiteral("% Record ID: %1").arg(id)})
                .toLongLong();
        };
        const auto waiting = [] {
            std::vector<qint64> ids;
            for (const auto& row : clsT_EMail::Waiting())
                ids.push_back(row->iemail_id);
            return ids;
        };
        const std::vector<qint64> none;
        const std::vector<qint64> this_row{id};

        EXPECT_EQ(waiting(), c.waiting ? this_row : none);
        const auto next = clsT_EMail::GetNextMessage();
        // An unsaved record has id 0, so 0 can stand for no row here.
        EXPECT_EQ(next ? next->iemail_id : 0, c.waiting ? id : 0);
        EXPECT_EQ(said(), c.said ? 1 : 0) << "met by the queue";

        // This call changes rows, so it has to follow the first look at the queue. For a count of
        // 1 without an outcome the list of waiting rows is empty before it and holds the id after
        // it.
        EXPECT_EQ(clsT_EMail::QueueInterruptedAgain(), c.interrupted ? QList<qint64>{id} : QList<qint64>{});
        EXPECT_EQ(waiting(), c.waiting || c.interrupted ? this_row : none) << "after the start";

        // Noted only now, after the step that may reset the count, so that a difference further
        // down can come from the expiry check alone.
        const QString storedBefore =
            cell("SELECT quote(wassent) || quote(count) FROM t_email WHERE email_id = ?", {id}).toString();
        clsT_EMail::CheckForExpiredMessages(cutoff);
        if (c.unsent)
            EXPECT_EQ(cell("SELECT count FROM t_email WHERE email_id = ?", {id}).toLongLong(),
                      clsT_EMail::kGivenUp);
        else
            EXPECT_EQ(cell("SELECT quote(wassent) || quote(count) FROM t_email WHERE email_id = ?", {id})
                          .toString(),
                      storedBefore)
                << "left as it is";
        // Waiting, GetNextMessage, QueueInterruptedAgain and the expiry check have all met the row
        // by now, and there is still one line.
        EXPECT_EQ(said(), c.said ? 1 : 0) << "said once";
    }
}

// A value an integer member cannot hold (a real beyond the 64-bit range, a text, a blob) cannot
// be read into the row. Each reader the engine uses leaves that row out, reading and ageing
// every other row; the row itself stays as stored, however old, and is said once in the log
// with its table and id, however often it is met.
TEST_F(EMailTest, RowsThatCannotBeReadAreLeftOutAndSaidOnce) {
    // The count is the row's state before the bad value goes in; where the column is count itself,
    // that value replaces it. 9223372036854775808.0 is 2 to the power of 63, one above the largest
    // qint64 and the smallest positive double that no longer fits.
    const struct {
        const char* column;
        QVariant value;
        qint64 count;
        const char* why;
    } cases[] = {
        {"servercode", 1e300, clsT_EMail::kGivenUp, "lies beyond the range of a 64-bit integer"},
        {"servercode", 9223372036854775808.0, clsT_EMail::kWaiting,
         "lies beyond the range of a 64-bit integer"},
        {"count", -1e300, clsT_EMail::kWaiting, "lies beyond the range of a 64-bit integer"},
        {"count", 1e300, clsT_EMail::kWaiting, "lies beyond the range of a 64-bit integer"},
        {"queueplace", -1e300, clsT_EMail::kWaiting, "lies beyond the range of a 64-bit integer"},
        {"retrywait", 1e300, clsT_EMail::kTaken, "lies beyond the range of a 64-bit integer"},
        {"count", QString("x"), clsT_EMail::kWaiting, "holds a text"},
        {"servercode", QByteArray("\x01", 1), clsT_EMail::kWaiting, "holds a blob"},
    };
    const QDateTime cutoff = At("2026-03-01 10:00:00");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString());
        // The rows of the cases before leave every list.
        db().SQLExecute("UPDATE t_email SET wassent = 1", {});
        // The bad row gets an id between two good ones and shares its time with the first. A
        // reader that stopped at it would miss the row that follows.
        const qint64 before = Queue("2026-03-01 09:00:00");
        const qint64 bad = Queue("2026-03-01 09:00:00", c.count);
        const qint64 after = Queue("2026-03-01 10:30:00");
        // A column name cannot be bound, so it is put into the text; the value and the id are
        // bound.
        db().SQLExecute(QStringLiteral("UPDATE t_email SET %1 = ? WHERE email_id = ?").arg(c.column),
                        {c.value, bad});
        // Joins seven columns in quoted form, so a change of type or value in any of them is
        // noticed, including the note and the count that an expiry would write.
        const auto stored = [this, bad] {
            return cell("SELECT quote(generated) || quote(servercode) || quote(servermessage) || "
                        "quote(count) || quote(queueplace) || quote(retrywait) || quote(firstmet) "
                        "FROM t_email WHERE email_id = ?",
                        {bad})
                .toString()
                .toStdString();
        };
        const std::string storedBefore = stored();
        const auto said = [this, bad] {
            return cell("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE 'A row of t_email cannot be read%' "
                        "AND logmessage LIKE ?",
                        {QStringLiteral("% Record ID: %1").arg(bad)})
                .toLongLong();
        };

        EXPECT_EQ(clsT_EMail::Find(bad), nullptr);
        // Find is the first to meet the row and leaves the line. The same count at the end shows
        // that the later readers added none.
        EXPECT_EQ(said(), 1);
        const QString line = cell("SELECT logmessage FROM t_log WHERE logmessage LIKE ?",
                                  {QStringLiteral("A row of t_email % Record ID: %1").arg(bad)})
                                 .toString();
        // The line has to name both the column and the reason, or a maintainer could not tell
        // which value to look for in the row.
        EXPECT_TRUE(line.contains(QLatin1String(c.column)) && line.contains(QLatin1String(c.why)))
            << line.toStdString();
        ASSERT_NE(clsT_EMail::Find(after), nullptr);

        std::vector<qint64> waiting;
        for (const auto& row : clsT_EMail::Waiting())
            waiting.push_back(row->iemail_id);
        EXPECT_EQ(waiting, (std::vector<qint64>{before, after}));

        // The good row an hour before the cut-off expires and the one half an hour after it goes
        // on waiting, although the bad row lies between them.
        clsT_EMail::CheckForExpiredMessages(cutoff);
        EXPECT_EQ(cell("SELECT count FROM t_email WHERE email_id = ?", {before}).toLongLong(),
                  clsT_EMail::kGivenUp);
        EXPECT_EQ(cell("SELECT count FROM t_email WHERE email_id = ?", {after}).toLongLong(),
                  clsT_EMail::kWaiting);
        EXPECT_EQ(stored(), storedBefore) << "left as it is, old as it is";
        EXPECT_EQ(said(), 1) << "met by every reader, said once";
    }
}

// A first meeting is a number of seconds or none: a text or a blob in its column (which holds
// no text that reads as a number) is none, so the row's generation time tells its age, and
// one whose generation time is none too must be met. A real number is a meeting.
TEST_F(EMailTest, FirstMeetingThatIsNoNumberIsNone) {
    const QDateTime cutoff = At("2026-03-01 10:00:00");
    // The three times are 10:00:00 for the cut-off, 10:01:00 for the young meeting and 10:30:00
    // for now, so the meeting is past but not old.
    const QDateTime now = cutoff.addSecs(30 * 60);
    const double young = TotalSeconds::fromDateTime(cutoff) + 60;
    // The type decides, not the look: the digits of the young meeting stored as a blob are no
    // meeting, while the same moment as a real number is one.
    const struct {
        const char* name;
        QVariant firstMet;
        bool met;
    } cases[] = {
        {"empty", QString(""), false},         {"blank", QString(" "), false},
        {"word", QString("abc"), false},       {"blob", QByteArray("\x00", 1), false},
        {"empty blob", QByteArray(""), false}, {"blob of a number", QByteArray::number(young, 'f', 0), false},
        {"none", QVariant(), false},           {"a young meeting", young, true},
    };
    // The first date lies on the cut-off and is not old, the second is one second before it and
    // is, and the empty one tells no age.
    const struct {
        const char* generated;
        bool old;
    } dates[] = {{"2026-03-01 10:00:00", false}, {"2026-03-01 09:59:59", true}, {"", false}};
    for (const auto& c : cases) {
        for (const auto& date : dates) {
            SCOPED_TRACE(std::string(c.name) + ", generated '" + date.generated + "'");
            // Waiting has to return exactly one row, and rows left from earlier rounds would break
            // that.
            db().SQLExecute("DELETE FROM t_email", {});
            const qint64 id = Queue("2026-03-01 10:00:00");
            db().SQLExecute("UPDATE t_email SET generated = ?, firstmet = ? WHERE email_id = ?",
                            {QString::fromLatin1(date.generated), c.firstMet, id});
            const auto waiting = clsT_EMail::Waiting();
            ASSERT_EQ(waiting.size(), 1u);
            // The reference points into a record held by the list, so the list has to outlive its
            // use.
            const clsT_EMail& row = *waiting.front();
            EXPECT_EQ(row.HasFirstMeeting(), c.met);
            if (!c.met) {
                EXPECT_EQ(row.dFirstMet, PXR_ActiveRecord::kNoValueDouble);
            }
            const bool undated = *date.generated == '\0';
            // Only a row with neither a date nor a meeting needs to be met. With an empty date,
            // 'abc' in firstmet gives true and the young meeting gives false.
            EXPECT_EQ(row.MustBeMetAt(now), undated && !c.met);
            // A meeting outranks the date: generated at 09:59:59 the row is old, but with a
            // meeting at 10:01:00 it is not.
            const bool old = !c.met && date.old;
            EXPECT_EQ(row.IsOlderThan(cutoff), old);
            // The answer of the record in memory and the outcome of the check on the table have to
            // agree, so both are compared with the same expectation.
            clsT_EMail::CheckForExpiredMessages(cutoff);
            EXPECT_EQ(cell("SELECT count FROM t_email WHERE email_id = ?", {id}).toLongLong(),
                      old ? clsT_EMail::kGivenUp : clsT_EMail::kWaiting);
        }
    }
}

} // namespace
