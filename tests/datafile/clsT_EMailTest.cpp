#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "datafile/clsT_EMail.h"

using gDataFile::clsT_EMail;

namespace {

class EMailTest : public DataFileFixture {
protected:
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
    const qint64 later = Queue("2026-03-01 10:00:00");
    const qint64 older = Queue("2026-03-01 09:59:59");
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
    next->Save();
    next = clsT_EMail::GetNextMessage();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->iemail_id, later);
    next->iCount = clsT_EMail::kTaken;
    next->bWasSent = true;
    next->dtmSent = At("2026-03-01 10:00:05");
    next->Save();
    EXPECT_EQ(clsT_EMail::GetNextMessage(), nullptr);
    EXPECT_EQ(clsT_EMail::Count(), 5);
}

TEST_F(EMailTest, ExpiryGivesUpEveryUnsentRowBeforeTheCutOff) {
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
    EXPECT_EQ(clsT_EMail::GetNextMessage()->iemail_id, atCutOff);
}

TEST_F(EMailTest, FindAndCountOnAnEmptyQueue) {
    EXPECT_EQ(clsT_EMail::Count(), 0);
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
    EXPECT_FALSE(mail.dtmGenerated.isValid());
    EXPECT_FALSE(mail.dtmSent.isValid());
}

TEST_F(EMailTest, PumpQueriesSearchAnIndex) {
    const std::function<void()> calls[] = {
        [] { clsT_EMail::GetNextMessage(); },
        [] { clsT_EMail::CheckForExpiredMessages(At("2026-03-01 10:00:00")); },
    };
    for (const auto& call : calls) {
        const QueryPlans plans(db(), call);
        ASSERT_EQ(plans.Plans().size(), 1);
        EXPECT_TRUE(
            plans.Plans().front().startsWith(QStringLiteral("SEARCH t_email USING INDEX emailPendingIDX")))
            << plans.Plans().front().toStdString();
    }
}

} // namespace
