// Goals, each reported as a ratio counter measured side by side in one run (median of
// five repetitions, the process's default allocator and settings):
//   load_ratio: loading 100,000 rows into records takes at most 2x the time of stepping
//     the same SELECT through the C API into the same typed values (QString, QDateTime,
//     bool, double, 64-bit key) kept in a plain struct per row;
//   save_ratio: saving 10,000 new records inside one outer transaction takes at most
//     1.5x the time of raw prepared inserts binding the same typed values.
// The other benchmarks break the load and the save down; handled_save_ratio is the save of a
// class that handles an event, whose records each still need a savepoint (no goal).

#include "platform/ProcessEnvironment.h"
#include "records/PXR_ActiveRecord.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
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

// What a hand-written reader builds per row: the values a record holds.
struct RawRow {
    qint64 id = 0;
    QDateTime logDate;
    QString logMessage;
    QString location;
    bool isTest = false;
    double value = 0;
};

QString rawText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

std::vector<RawRow> loadRaw() {
    sqlite3* h = files().db->Handle();
    std::vector<RawRow> rows;
    rows.reserve(kLoadRows);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(h, kSelect, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        RawRow& row = rows.emplace_back();
        row.id = sqlite3_column_int64(stmt, 0);
        const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        row.logDate = SqlDateText::ParseUtf8(QByteArrayView(date, sqlite3_column_bytes(stmt, 1)));
        row.logMessage = rawText(stmt, 2);
        row.location = rawText(stmt, 3);
        row.isTest = sqlite3_column_int64(stmt, 4) != 0;
        row.value = sqlite3_column_type(stmt, 5) == SQLITE_NULL ? 1.7e308 : sqlite3_column_double(stmt, 5);
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::vector<clsT_Log> loadRecords() {
    auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsT_Log::StaticType());
    std::vector<clsT_Log> records;
    records.reserve(kLoadRows);
    for (RecordSet rs = adapter->SelectList("t_log"); !rs.AfterLastRow(); rs.MoveNext())
        records.emplace_back().Read(rs);
    return records;
}

using Clock = std::chrono::steady_clock;

// Seconds taken by `work`, the destruction of what it returns included.
template <class Work> double timed(Work work) {
    const auto start = Clock::now();
    {
        auto result = work();
        benchmark::DoNotOptimize(result.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs both works in every iteration, in turn, so that a busy machine slows both alike.
// The iteration's time is the second work's; the counters give each one's mean and the
// ratio of the second to the first.
template <class Raw, class Ours>
void sideBySide(benchmark::State& state, Raw raw, Ours ours, const char* oursName, const char* ratioName) {
    double rawTotal = 0, oursTotal = 0;
    for (auto _ : state) {
        const double r = raw();
        const double o = ours();
        rawTotal += r;
        oursTotal += o;
        state.SetIterationTime(o);
    }
    const double iterations = double(state.iterations());
    state.counters["raw_ms"] = benchmark::Counter(rawTotal * 1000 / iterations);
    state.counters[oursName] = benchmark::Counter(oursTotal * 1000 / iterations);
    state.counters[ratioName] = benchmark::Counter(oursTotal / rawTotal);
}

void BM_LoadRecordsVsRaw(benchmark::State& state) {
    files();
    sideBySide(
        state, [] { return timed(loadRaw); }, [] { return timed(loadRecords); }, "records_ms", "load_ratio");
}
BENCHMARK(BM_LoadRecordsVsRaw)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Breakdown of the load: the rows stepped through the C API without building values,
// the rows read into one record (no records kept), and the rows stepped through the
// record set reading only the key.
void BM_StepRawNoValues(benchmark::State& state) {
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
BENCHMARK(BM_StepRawNoValues)->Unit(benchmark::kMillisecond);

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

const QDateTime kWhen(QDate(2024, 3, 1), QTime(10, 20, 30));

int bindUtf8(sqlite3_stmt* stmt, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Seconds taken by raw prepared inserts of the values a record would hold, in one transaction;
// with `savepoints`, each insert inside a savepoint of its own, as each record's Save nests.
double insertRaw(bool savepoints = false) {
    clearInsertTable();
    sqlite3* h = files().db->Handle();
    const auto start = Clock::now();
    sqlite3_exec(h, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO t_insert (logdate,logmessage,location,isTest,value)  VALUES  (?,?,?,?,?)",
                       -1, &stmt, nullptr);
    sqlite3_stmt* savepoint = nullptr;
    sqlite3_stmt* release = nullptr;
    sqlite3_prepare_v2(h, "SAVEPOINT level1", -1, &savepoint, nullptr);
    sqlite3_prepare_v2(h, "RELEASE SAVEPOINT level1", -1, &release, nullptr);
    for (int i = 0; i < kInsertRows; ++i) {
        if (savepoints) {
            sqlite3_step(savepoint);
            sqlite3_reset(savepoint);
        }
        RawRow row;
        row.logDate = kWhen;
        row.logMessage = QStringLiteral("Lightning detected");
        row.location = QStringLiteral("Station mast");
        row.isTest = i % 2;
        row.value = i * 0.25;
        bindUtf8(stmt, 1, SqlDateText::DateTimeText(row.logDate));
        bindUtf8(stmt, 2, row.logMessage);
        bindUtf8(stmt, 3, row.location);
        sqlite3_bind_int(stmt, 4, row.isTest ? 1 : 0);
        sqlite3_bind_double(stmt, 5, row.value);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
        row.id = sqlite3_last_insert_rowid(h);
        benchmark::DoNotOptimize(row.id);
        if (savepoints) {
            sqlite3_step(release);
            sqlite3_reset(release);
        }
    }
    sqlite3_finalize(savepoint);
    sqlite3_finalize(release);
    sqlite3_finalize(stmt);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A record class that handles an event: its save cannot do without a savepoint of its own.
class clsT_HandledInsert : public clsT_Insert {
    PXR_ACTIVE_RECORD(clsT_HandledInsert, "gBench.clsT_HandledInsert", clsT_Insert)
public:
    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_HandledInsert>&) {}

protected:
    void AfterSave() override { benchmark::ClobberMemory(); }
};

// Seconds taken by saving new records, each its own level inside one outer transaction.
template <class Record = clsT_Insert> double insertRecords() {
    clearInsertTable();
    const auto start = Clock::now();
    PXR_ActiveRecord::BeginTransaction();
    for (int i = 0; i < kInsertRows; ++i) {
        Record record;
        record.dtmLogDate = kWhen;
        record.sLogMessage = QStringLiteral("Lightning detected");
        record.sLocation = QStringLiteral("Station mast");
        record.bIsTest = i % 2;
        record.dValue = i * 0.25;
        record.Save();
    }
    PXR_ActiveRecord::CommitTransaction();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SaveRecordsVsRaw(benchmark::State& state) {
    PXR_ActiveRecord::Table(*files().db, "t_insert", clsT_Insert::StaticType());
    sideBySide(
        state, [] { return insertRaw(); }, insertRecords<>, "records_ms", "save_ratio");
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_SaveRecordsVsRaw)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same for a class that handles an event, whose saves each open a savepoint.
void BM_SaveHandledRecordsVsRaw(benchmark::State& state) {
    PXR_ActiveRecord::Table(*files().db, "t_insert", clsT_HandledInsert::StaticType());
    sideBySide(
        state, [] { return insertRaw(); }, insertRecords<clsT_HandledInsert>, "records_ms",
        "handled_save_ratio");
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_SaveHandledRecordsVsRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Breakdown of the save: what the savepoint of each record's own level costs by itself.
void BM_InsertRawWithSavepoints(benchmark::State& state) {
    sideBySide(
        state, [] { return insertRaw(); }, [] { return insertRaw(true); }, "savepoints_ms",
        "savepoint_ratio");
}
BENCHMARK(BM_InsertRawWithSavepoints)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
