// Goal: loading rows through the record layer takes at most 3x the time of stepping the
// same SELECT through the C API. Inserts inside one outer transaction are reported as
// records per second next to raw prepared inserts.

#include "platform/ProcessEnvironment.h"
#include "records/PXR_ActiveRecord.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace {

class clsT_Log : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsT_Log, "gBench.clsT_Log", PXR_ActiveRecord::Base)
public:
    qint64 ilog_id = 0;
    QDateTime dtmLogDate;
    QString sLogMessage;
    QString sLocation;
    bool bIsTest = false;
    double dValue = 0;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Log>& f) {
        f.Add("i", "log_id", &clsT_Log::ilog_id)
            .Add("dtm", "LogDate", &clsT_Log::dtmLogDate)
            .Add("s", "LogMessage", &clsT_Log::sLogMessage)
            .Add("s", "Location", &clsT_Log::sLocation)
            .Add("b", "IsTest", &clsT_Log::bIsTest)
            .Add("d", "Value", &clsT_Log::dValue);
    }
    void Read(const RecordSet& rs) { ReadRecord(rs); }
};

constexpr int kLoadRows = 100000;
constexpr int kInsertRows = 10000;
const char* const kCreate = "CREATE TABLE %1 (log_id INTEGER PRIMARY KEY AUTOINCREMENT, logdate DATETIME, "
                            "logmessage TEXT, location TEXT, isTest BOOLEAN, value DOUBLE)";
const char* const kSelect = "SELECT * FROM t_log ;";

struct Files {
    QTemporaryDir dir;
    std::shared_ptr<SQLiteDatabase> db;

    Files() {
        db = SQLiteDatabase::Open(dir.filePath("bench.sqlite"));
        db->SQLExecute(QString::fromLatin1(kCreate).arg("t_log"));
        db->SQLExecute(QString::fromLatin1(kCreate).arg("t_insert"));
        sqlite3* h = db->Handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(
            h, "INSERT INTO t_log (logdate, logmessage, location, isTest, value) VALUES (?,?,?,?,?)", -1,
            &stmt, nullptr);
        for (int i = 0; i < kLoadRows; ++i) {
            const QByteArray date = QStringLiteral("2024-%1-%2 %3:%4:%5")
                                        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                        .arg(i % 24, 2, 10, QLatin1Char('0'))
                                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                                        .arg((i * 7) % 60, 2, 10, QLatin1Char('0'))
                                        .toUtf8();
            const QByteArray message = QStringLiteral("Lightning detected at %1 km").arg(i % 40).toUtf8();
            sqlite3_bind_text(stmt, 1, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, message.constData(), int(message.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, "Station mast", -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 4, i % 2);
            sqlite3_bind_double(stmt, 5, i * 0.25);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        PXR_ActiveRecord::Connect(db);
        PXR_ActiveRecord::Table(*db, "t_log", clsT_Log::StaticType());
    }
};

Files& files() {
    static Files f;
    return f;
}

void BM_LoadRaw(benchmark::State& state) {
    sqlite3* h = files().db->Handle();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(h, kSelect, -1, &stmt, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += sqlite3_column_int64(stmt, 0);
            sum += sqlite3_column_bytes(stmt, 1) + (sqlite3_column_text(stmt, 1) ? 1 : 0);
            sum += sqlite3_column_bytes(stmt, 2) + (sqlite3_column_text(stmt, 2) ? 1 : 0);
            sum += sqlite3_column_bytes(stmt, 3) + (sqlite3_column_text(stmt, 3) ? 1 : 0);
            sum += sqlite3_column_int(stmt, 4);
            sum += qint64(sqlite3_column_double(stmt, 5));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLoadRows);
}
BENCHMARK(BM_LoadRaw)->Unit(benchmark::kMillisecond);

void BM_LoadRecords(benchmark::State& state) {
    files();
    auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsT_Log::StaticType());
    for (auto _ : state) {
        std::vector<clsT_Log> records;
        records.reserve(kLoadRows);
        for (RecordSet rs = adapter->SelectList("t_log"); !rs.AfterLastRow(); rs.MoveNext())
            records.emplace_back().Read(rs);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kLoadRows);
}
BENCHMARK(BM_LoadRecords)->Unit(benchmark::kMillisecond);

// Breakdown of the load: the rows read into one record (no records kept), and the rows
// stepped through the record set reading only the key.
void BM_LoadOneRecordReused(benchmark::State& state) {
    files();
    auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsT_Log::StaticType());
    for (auto _ : state) {
        clsT_Log record;
        for (RecordSet rs = adapter->SelectList("t_log"); !rs.AfterLastRow(); rs.MoveNext())
            record.Read(rs);
        benchmark::DoNotOptimize(&record);
    }
    state.SetItemsProcessed(state.iterations() * kLoadRows);
}
BENCHMARK(BM_LoadOneRecordReused)->Unit(benchmark::kMillisecond);
void BM_StepOnly(benchmark::State& state) {
    files();
    auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsT_Log::StaticType());
    for (auto _ : state) {
        qint64 n = 0;
        for (RecordSet rs = adapter->SelectList("t_log"); !rs.AfterLastRow(); rs.MoveNext())
            n += rs.Value(1).toLongLong();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kLoadRows);
}
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMillisecond);

void clearInsertTable() {
    sqlite3_exec(files().db->Handle(), "DELETE FROM t_insert", nullptr, nullptr, nullptr);
}

class clsT_Insert : public clsT_Log {
    PXR_ACTIVE_RECORD(clsT_Insert, "gBench.clsT_Insert", clsT_Log)
public:
    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Insert>&) {}
};

void BM_InsertRaw(benchmark::State& state) {
    sqlite3* h = files().db->Handle();
    for (auto _ : state) {
        state.PauseTiming();
        clearInsertTable();
        state.ResumeTiming();
        sqlite3_exec(h, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(
            h, "INSERT INTO t_insert (logdate,logmessage,location,isTest,value)  VALUES  (?,?,?,?,?)", -1,
            &stmt, nullptr);
        for (int i = 0; i < kInsertRows; ++i) {
            sqlite3_bind_text(stmt, 1, "2024-03-01 10:20:30", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, "Lightning detected", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, "Station mast", -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 4, i % 2);
            sqlite3_bind_double(stmt, 5, i * 0.25);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_InsertRaw)->Unit(benchmark::kMillisecond);

void BM_InsertRecords(benchmark::State& state) {
    PXR_ActiveRecord::Table(*files().db, "t_insert", clsT_Insert::StaticType());
    const QDateTime when(QDate(2024, 3, 1), QTime(10, 20, 30));
    for (auto _ : state) {
        state.PauseTiming();
        clearInsertTable();
        state.ResumeTiming();
        PXR_ActiveRecord::BeginTransaction();
        for (int i = 0; i < kInsertRows; ++i) {
            clsT_Insert record;
            record.dtmLogDate = when;
            record.sLogMessage = QStringLiteral("Lightning detected");
            record.sLocation = QStringLiteral("Station mast");
            record.bIsTest = i % 2;
            record.dValue = i * 0.25;
            record.Save();
        }
        PXR_ActiveRecord::CommitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_InsertRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // As the program's main() does: every date loaded is a local-time conversion.
    ProcessEnvironment::init();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
