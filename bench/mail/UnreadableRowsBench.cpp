// E-mail rows another program left that the record layer cannot read (a real beyond the 64-bit
// range in an integer column), 10,000 of them against none, where the main thread meets them:
//  - the start of the engine, which puts back what the last run left in flight, meets and ages
//    the queue, and says each such row once (all in one write): the time of that start;
//  - a tick of the pump once they are known: the time of one TimerEvent with nothing to send.
// The station must not wait on them: both stay close to the case with none.

#include "datafile/gDataFile.h"
#include "mail/IMailHost.h"
#include "mail/SmtpClient.h"
#include "mail/clsMail.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

class QuietStation final : public IMailHost {
public:
    QString Location() const override { return {}; }
    qint64 ModeChangeTimerMinutes() const override { return 30; }
    QString LocationName() const override { return QStringLiteral("Field 7"); }
    qint64 DataMode() const override { return 1; }
    bool IsDataIsInsufficient() const override { return false; }
    int GetSensorCommunicationState() const override { return 1; }
    int GetSensorTestState() const override { return 1; }
    int Get_SensorBatteryState() const override { return 1; }
};

class NoClient final : public SmtpClient {
public:
    Start send(const SmtpMessage&, const SmtpSettings&) override { return Start::Started; }
    bool isBusy() const override { return false; }
};

// A private data home whose queue holds `unreadable` waiting rows no integer member can take.
class QueueHome {
public:
    explicit QueueHome(int unreadable) {
        qputenv("FULGARA_DATA_HOME", mDir.path().toLocal8Bit());
        gDataFile::ResetForTesting();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        SQLiteDatabase& db = *gDataFile::gDB();
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        db.SQLExecute(QStringLiteral("BEGIN"));
        for (int i = 0; i < unreadable; ++i)
            db.SQLExecute(
                QStringLiteral("INSERT INTO t_email (fromaddress, recipient, generated, subject, "
                               "textbody, wassent, count, servercode) VALUES (?, ?, ?, ?, ?, 0, 0, 1e300)"),
                {QStringLiteral("station@x.com"), QStringLiteral("a@x.com"), now,
                 QStringLiteral("Kestrow Alarm"), QStringLiteral("Message %E")});
        db.SQLExecute(QStringLiteral("COMMIT"));
    }
    ~QueueHome() {
        gDataFile::ResetForTesting();
        qunsetenv("FULGARA_DATA_HOME");
    }

private:
    QTemporaryDir mDir;
};

// An engine whose own timer is stopped and whose sends never leave the process.
void readyEngine(clsMail& engine, QuietStation& station) {
    engine.timer()->stop();
    engine.setClientFactoryForTesting([] { return std::unique_ptr<SmtpClient>(new NoClient); });
    engine.setOMain(&station);
}

void BM_EngineStartWithUnreadableRows(benchmark::State& state) {
    QueueHome home(int(state.range(0)));
    QuietStation station;
    clsMail engine;
    readyEngine(engine, station);
    for (auto _ : state) {
        state.PauseTiming();
        // Each start is a new run's: nothing is known of the rows yet.
        PXR_ActiveRecord::UnreadableRows::Forget();
        engine.bEMailCheckedForOldMessaged = false;
        state.ResumeTiming();
        engine.SendNextMessage();
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_EngineStartWithUnreadableRows)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PumpTickWithUnreadableRows(benchmark::State& state) {
    QueueHome home(int(state.range(0)));
    QuietStation station;
    clsMail engine;
    readyEngine(engine, station);
    // The start has met and said them.
    engine.SendNextMessage();
    for (auto _ : state)
        engine.TimerEvent();
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_PumpTickWithUnreadableRows)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
