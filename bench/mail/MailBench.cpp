// The e-mail engine at the sizes a station meets. Reported:
//  - composing and queueing the e-mails of one mode change for 1,000 recipients (a third
//    each wanting the short, plain and HTML form): the time of one AddMessage;
//  - delivering 100 queued messages to the loopback SMTP server, one at a time as the pump
//    sends them: messages per second.

#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/gDataFile.h"
#include "mail/IMailHost.h"
#include "mail/LoopbackSmtpServer.h"
#include "mail/SmtpClient.h"
#include "mail/clsMail.h"
#include "platform/ProcessEnvironment.h"
#include "records/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Runs a real clsMail against a temporary data file, with the station behind it replaced by
// constants. Both benchmarks stop the engine's own timer, so nothing but the measured loop drives
// it. One calls AddMessage with a client that swallows everything; the other writes rows straight
// into t_email and lets SendNextMessage carry them to the loopback server, waiting for a report
// after each. DataHome is built before the engine in both, so the data file is open for the
// engine's whole life and is reset after the engine is gone.
class Station final : public IMailHost {
public:
    QString Location() const override { return {}; }
    qint64 ModeChangeTimerMinutes() const override { return 30; }
    QString LocationName() const override { return QStringLiteral("Field 7"); }
    qint64 DataMode() const override { return 1; }
    bool IsDataIsInsufficient() const override { return true; }
    int GetSensorCommunicationState() const override { return 1; }
    int GetSensorTestState() const override { return 1; }
    int Get_SensorBatteryState() const override { return 1; }
};

// Takes every message and never reports: composing is measured, not sending.
class SilentClient final : public SmtpClient {
public:
    Start send(const SmtpMessage&, const SmtpSettings&) override { return Start::Started; }
    bool isBusy() const override { return false; }
};

// A private data home with an enabled e-mail setup and `recipients` recipients.
class DataHome {
public:
    DataHome(int recipients, int port) {
        // Set before dbOpen, so that the file opened is the one in the temporary folder.
        qputenv("FULGARA_DATA_HOME", mDir.path().toLocal8Bit());
        gDataFile::ResetForTesting();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        auto setup = gDataFile::clsT_Setup::Get();
        setup->bEMailEnabled = true;
        setup->sEMailServer = QStringLiteral("127.0.0.1");
        setup->iEMailPort = port;
        setup->sEMailFromAddress = QStringLiteral("station@x.com");
        setup->Save();
        for (int i = 0; i < recipients; ++i) {
            gDataFile::clsT_UserProfile r;
            r.sEmail = QStringLiteral("recipient%1@x.com").arg(i, 4, 10, QLatin1Char('0'));
            // The remainder picks the form: 0 is short, 1 is HTML, 2 leaves both flags off and
            // gets plain text. For 1,000 recipients that makes 334, 333 and 333.
            r.bUseShortVersion = i % 3 == 0;
            r.bUseHTML = i % 3 == 1;
            r.Save();
        }
    }
    // The body runs before mDir is destroyed, so the data file is let go before its folder is
    // removed.
    ~DataHome() {
        gDataFile::ResetForTesting();
        qunsetenv("FULGARA_DATA_HOME");
    }

private:
    QTemporaryDir mDir;
};

void BM_ComposeModeChange1000Recipients(benchmark::State& state) {
    // Port 25 is never contacted, because the factory below hands the engine a SilentClient.
    DataHome home(1000, 25);
    Station station;
    clsMail engine;
    engine.timer()->stop();
    engine.setClientFactoryForTesting([] { return std::unique_ptr<SmtpClient>(new SilentClient); });
    engine.setOMain(&station);
    // Marks the start-up pass over old messages as done, which keeps it out of the measured time.
    engine.bEMailCheckedForOldMessaged = true;
    for (auto _ : state)
        engine.AddMessage(clsMail::AlarmEnter, 1, 0, {});
    // A fixed figure, not read back from the table.
    state.counters["rows_per_change"] = 3;
}
BENCHMARK(BM_ComposeModeChange1000Recipients)->Unit(benchmark::kMillisecond);

void BM_Deliver100ToLoopback(benchmark::State& state) {
    QTemporaryDir serverFolder;
    LoopbackSmtpServer server(serverFolder.path());
    if (!server.start({})) {
        state.SkipWithError(
            ("the loopback SMTP server did not start: " + server.error()).toStdString().c_str());
        return;
    }
    // The port is known only once the server has started, so the data home comes after it. It
    // needs no recipients, as each row below names its own.
    DataHome home(0, server.port());
    Station station;
    clsMail engine;
    engine.timer()->stop();
    engine.setOMain(&station);
    engine.bEMailCheckedForOldMessaged = true;

    constexpr int kMessages = 100;
    double seconds = 0;
    for (auto _ : state) {
        // Filling the queue is kept out of the iteration time, and `seconds` starts later still.
        state.PauseTiming();
        SQLiteDatabase& db = *gDataFile::gDB();
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // One transaction for all the rows spares a commit per insert.
        db.SQLExecute(QStringLiteral("BEGIN"));
        for (int i = 0; i < kMessages; ++i)
            db.SQLExecute(QStringLiteral("INSERT INTO t_email (fromaddress, recipient, generated, subject, "
                                         "textbody, wassent, count) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                          {QStringLiteral("station@x.com"), QStringLiteral("a@x.com,b@y.com"), now,
                           QStringLiteral("Kestrow Alarm"), QStringLiteral("Message %E")});
        db.SQLExecute(QStringLiteral("COMMIT"));
        state.ResumeTiming();

        // Counts reports of either kind, so a failed send moves the loop on just as a delivered
        // one does.
        int done = 0;
        QEventLoop loop;
        QObject::connect(&engine, &clsMail::MailSent, &loop, [&] {
            ++done;
            loop.quit();
        });
        QObject::connect(&engine, &clsMail::MailError, &loop, [&] {
            ++done;
            loop.quit();
        });
        // Bounded: a server that stops answering ends the run instead of holding it.
        const QDeadlineTimer deadline(120000);
        const auto start = std::chrono::steady_clock::now();
        // The deadline is looked at only between waits, so a run can outlast it by one wait of up
        // to 15 seconds.
        while (done < kMessages && !deadline.hasExpired()) {
            engine.SendNextMessage();
            if (!engine.isMessageInFlight())
                break;
            // Ends a wait that gets no report. `done` then stays as it was, and the loop condition
            // decides whether to go on.
            QTimer::singleShot(15000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The handlers capture this iteration's locals by reference, so they must not outlive it.
        QObject::disconnect(&engine, nullptr, &loop, nullptr);
        if (done < kMessages)
            state.SkipWithError("not every message got a report in time");
    }
    // Uses the time summed around the send loops: 100 messages in 2 seconds would show as 50.
    state.counters["messages_per_second"] =
        benchmark::Counter(kMessages * double(state.iterations()) / seconds);
}
BENCHMARK(BM_Deliver100ToLoopback)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
