// The program ends while its mail server holds the answer to the message in flight: whichever
// way the operator ends it (a termination signal, the main window's close, File > Exit), the
// end records what the exchange reached, as the running program records it. What each record
// then means at the next start, and the other states an exchange can reach, the mail engine's
// own tests show against the same loopback server.

#include "ProgramOnDisplayTest.h"
#include "WindowManagerRequests.h"
#include "mail/LoopbackSmtpServer.h"
#include "support/TimeRoom.h"

#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Setup.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
using e2e::kWaitMs;
using e2e::waitUntil;

enum class End { TerminationSignal, MainWindowClosed, FileExit };

const char* nameOf(End end) {
    switch (end) {
    case End::TerminationSignal:
        return "TerminationSignal";
    case End::MainWindowClosed:
        return "MainWindowClosed";
    case End::FileExit:
        return "FileExit";
    }
    return "";
}

// The queue timer ticks every ten seconds, and the first tick after the start only looks at
// what the last run left: the message goes out at the second.
const int kSendWaitMs = TimeRoom::ms(200000);

class MailAtTheEndUnderXvfbTest : public e2e::ProgramOnDisplayTest,
                                  public ::testing::WithParamInterface<End> {
protected:
    void SetUp() override {
        if (!findDisplayTools())
            return;
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(1));
        ASSERT_TRUE(mFolder.isValid());
    }

    // The e-mail setup pointed at the server, and one message waiting in the queue; its id.
    qint64 queueMessageFor(int port) {
        gDataFile::ResetForTesting();
        EXPECT_TRUE(gDataFile::dbOpen());
        auto setup = gDataFile::clsT_Setup::Get();
        setup->sEMailServer = QStringLiteral("127.0.0.1");
        setup->iEMailPort = port;
        setup->sEMailFromAddress = QStringLiteral("station@x.com");
        setup->bEMailEnabled = true;
        setup->Save();
        gDataFile::clsT_EMail row;
        row.sFromAddress = QStringLiteral("station@x.com");
        row.sRecipient = QStringLiteral("a@x.com");
        row.sSubject = QStringLiteral("Kestrow Alarm");
        row.sTextBody = QStringLiteral("Alarm at field 7");
        row.dtmGenerated = Clock::currentDateTime();
        row.Save();
        const qint64 id = row.iemail_id;
        gDataFile::ResetForTesting();
        return id;
    }

    // The columns of the queue row, joined by "|".
    QString emailRow(qint64 id, const QString& columns) const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader, QStringLiteral("SELECT %1 FROM t_email WHERE email_id = ?").arg(columns), {id});
        QStringList fields;
        for (int i = 1; !rs.AfterLastRow() && i <= rs.FieldCount(); ++i)
            fields << rs.Value(i).toString();
        return fields.join(QLatin1Char('|'));
    }

    QStringList logLines() const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader, QStringLiteral("SELECT LogMessage FROM t_log ORDER BY log_id"));
        QStringList lines;
        for (; !rs.AfterLastRow(); rs.MoveNext())
            lines << rs.Value(1).toString();
        return lines;
    }

    void end(End how, const QString& mainWindow) {
        switch (how) {
        case End::TerminationSignal:
            program.terminate();
            break;
        case End::MainWindowClosed:
            ASSERT_TRUE(e2e::askToClose(display.name(), mainWindow.toULong()));
            break;
        case End::FileExit:
            keysTo(mainWindow, {QStringLiteral("alt+f"), QStringLiteral("x")});
            break;
        }
    }

    QTemporaryDir mFolder;
};

TEST_P(MailAtTheEndUnderXvfbTest, TheEndRecordsTheMessageWhoseAnswerTheServerHolds) {
    LoopbackSmtpServer server(mFolder.path());
    LoopbackSmtpServer::Options stalling;
    stalling.stallData = true;
    ASSERT_TRUE(server.start(stalling)) << server.error().toStdString();
    const qint64 id = queueMessageFor(server.port());
    ASSERT_GT(id, 0);

    startProgram(environment());
    const QString main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    // The whole message and its final dot have arrived; the server never answers them.
    ASSERT_TRUE(
        waitUntil([&] { return server.eventsNamed(QStringLiteral("stalled")).size() == 1; }, kSendWaitMs))
        << programOutput().toStdString();

    ASSERT_NO_FATAL_FAILURE(end(GetParam(), main));
    ASSERT_TRUE(program.waitForFinished(kWaitMs)) << programOutput().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();

    const QString unknown =
        QStringLiteral("No answer before the program ended after the message was sent: the "
                       "server may have taken it. Not sent again.");
    // Taken, not sent, and never offered again: the server may have it.
    EXPECT_EQ(emailRow(id, QStringLiteral("count, wassent, servermessage")),
              QStringLiteral("1|0|") + unknown);
    EXPECT_TRUE(logLines().contains(QStringLiteral("SMTP (regular) Socket Error: 42 ") + unknown +
                                    QStringLiteral(" Record ID: ") + QString::number(id)))
        << logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.messages().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachWay, MailAtTheEndUnderXvfbTest,
                         ::testing::Values(End::TerminationSignal, End::MainWindowClosed, End::FileExit),
                         [](const ::testing::TestParamInfo<End>& way) {
                             return std::string(nameOf(way.param));
                         });

} // namespace
