// An address the server puts off at RCPT ("451 try later", as a greylister answers) was never in
// the message's transaction: whatever becomes of the message, that address is owed it, and gets
// it once, while nobody the message may have reached gets it again. Against the real loopback
// server, through the program's end, a restart and a kill.
#include "mail/MailDeliveryFixture.h"

#include "records/SQLiteDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr char kHeldAtTheDotCase[] = "MailPutOffAtRcptTest.DISABLED_StationHeldAtTheDotRunsUntilKilled";

class MailPutOffAtRcptTest : public MailDeliveryFixture {
protected:
    void SetUp() override {
        MailDeliveryFixture::SetUp();
        mServerFolder = mFolder.path() + "/server";
        QDir().mkpath(mServerFolder);
        mServer = std::make_unique<LoopbackSmtpServer>(mServerFolder);
    }

    // How the first server answers the rest of the message.
    enum class Answer { Takes, NeverAnswersTheDot, HangsUpAfterTheDot, RefusesAfterTheDot, HoldsTheDot,
                        HoldsTheDataCommand };

    // A server that takes a@ and puts off b@ at every RCPT, with that answer to the rest.
    void startPuttingOff(Answer answer) {
        LoopbackSmtpServer::Options options;
        options.deferRecipients = {"b@x.com"};
        options.stallData = answer == Answer::NeverAnswersTheDot;
        options.dropData = answer == Answer::HangsUpAfterTheDot;
        options.refuseData = answer == Answer::RefusesAfterTheDot;
        options.holdData = answer == Answer::HoldsTheDot;
        options.holdDataCommand = answer == Answer::HoldsTheDataCommand;
        startServer(options);
    }

    QString mServerFolder;
};

// Two recipients, b@ put off at RCPT. Each way the message can end, while the program runs, at
// its end or by a kill; then a server that takes everyone, the program going on or started
// again. b@ gets the message once in every case; a@ and the station's own address get it once
// where the first server took it or never had it whole, and never where it may have it.
TEST_F(MailPutOffAtRcptTest, TheAddressPutOffGetsTheMessageOnceWhateverItsOutcome) {
    enum class End { Running, ProgramEnds, AnswerDuringTheEnd, Killed };
    const struct {
        const char* name;
        Answer answer;
        End end;
        // What the first server had been sent when the message's outcome came: the waited event.
        const char* reached;
        // The row of the message as its outcome leaves it.
        int count;
        int wasSent;
        // Receipts of a@ (and of the station's own address) from each server.
        int firstServer;
        int secondServer;
    } cases[] = {
        {"sent", Answer::Takes, End::Running, nullptr, 1, 1, 1, 0},
        {"no answer to the dot before the wait ran out", Answer::NeverAnswersTheDot, End::Running, nullptr, 1, 0, 0, 0},
        {"connection lost after the dot", Answer::HangsUpAfterTheDot, End::Running, nullptr, 1, 0, 0, 0},
        {"refused after the dot", Answer::RefusesAfterTheDot, End::Running, nullptr, 1, 0, 0, 0},
        {"no answer to the dot before the program ended", Answer::HoldsTheDot, End::ProgramEnds, "held", 1, 0, 0,
         0},
        {"sent while the program ended", Answer::HoldsTheDot, End::AnswerDuringTheEnd, "held", 1, 1, 1, 0},
        {"cut short by the program's end before the dot", Answer::HoldsTheDataCommand, End::ProgramEnds,
         "held data command", 0, 0, 0, 1},
        {"killed while the server held its answer to the dot", Answer::HoldsTheDot, End::Killed, nullptr, 1, 0, 0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().SQLExecute("DELETE FROM t_email", {});
        const QString folder = mFolder.path() + "/" + QString::number(&c - cases);
        QDir().mkpath(folder + "/second");
        mServer = std::make_unique<LoopbackSmtpServer>(folder);
        ASSERT_NO_FATAL_FAILURE(startPuttingOff(c.answer));
        const qint64 id = queueRow("a@x.com,b@x.com", QString("case %1").arg(&c - cases), now());

        if (c.end == End::Killed) {
            ASSERT_NO_FATAL_FAILURE(runStationAndKillIt(kHeldAtTheDotCase, folder));
        } else {
            // Bounds of two seconds for an answer while the program runs; the program's end must
            // not wait for them.
            makeRealEngine(c.end == End::Running ? 2000 : 600000);
            if (c.end == End::Running) {
                ASSERT_TRUE(pumpAndWait());
            } else {
                engine->SendNextMessage();
                ASSERT_TRUE(engine->isMessageInFlight());
                ASSERT_TRUE(mServer->waitForEvent(c.reached, TimeRoom::ms(kReportWaitMs)));
                std::thread during;
                if (c.end == End::AnswerDuringTheEnd)
                    during = std::thread([this] { mServer->releaseAnswers(); });
                engine.reset();
                if (during.joinable())
                    during.join();
            }
        }
        EXPECT_EQ(mServer->eventsNamed("deferred").size(), 1) << "b@ put off at RCPT";
        EXPECT_EQ(emailCell(id, "count").toInt(), c.count);
        EXPECT_EQ(emailCell(id, "wassent").toInt(), c.wasSent);
        EXPECT_EQ(receipts("a@x.com"), c.firstServer);
        EXPECT_EQ(receipts("station@x.com"), c.firstServer);
        EXPECT_EQ(receipts("b@x.com"), 0);
        const QList<QJsonObject> first = mServer->messages();
        // Nothing it held is answered now.
        mServer->stop();

        mServer = std::make_unique<LoopbackSmtpServer>(folder + "/second");
        ASSERT_NO_FATAL_FAILURE(startServer());
        if (!engine) {
            makeRealEngine();
            engine->bEMailCheckedForOldMessaged = false;
        }
        ASSERT_TRUE(tickUntilReceived(1));
        EXPECT_EQ(mServer->messages().size(), 1);
        EXPECT_EQ(receipts("b@x.com"), 1);
        EXPECT_EQ(receipts("a@x.com"), c.secondServer);
        EXPECT_EQ(receipts("station@x.com"), c.secondServer);
        EXPECT_EQ(first.size() + mServer->messages().size(), c.firstServer + 1);
        EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 0").toInt(), 0)
            << "nothing left owed";
        engine.reset();
        mServer->stop();
    }
}

// The station of the kill case, in a process of its own: it sends the queued message, and once
// the server holds its answer to the message's end, says so and waits to be killed.
TEST_F(MailPutOffAtRcptTest, DISABLED_StationHeldAtTheDotRunsUntilKilled) {
    if (!enterKilledStation())
        GTEST_SKIP() << "run by the put-off case only";
    makeRealEngine(600000);
    engine->SendNextMessage();
    ASSERT_TRUE(engine->isMessageInFlight());
    ASSERT_TRUE(mServer->waitForEvent("held", TimeRoom::ms(kReportWaitMs)));
    waitToBeKilled();
}

} // namespace
