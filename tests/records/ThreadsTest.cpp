// Several threads working with records of one data file, each through its own connection.

#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace PXR_ActiveRecord;

namespace {

// Classes that no test registers by hand: each finds its table by name on first use, from
// whichever thread gets there first. One per case, so that every case registers afresh.
#define FLY_RECORD(Class)                                                                                    \
    class Class : public Base {                                                                              \
        PXR_ACTIVE_RECORD(Class, "gTest." #Class, Base)                                                      \
    public:                                                                                                  \
        qint64 ifly_id = 0;                                                                                  \
        QString sworker;                                                                                     \
        qint64 iseq = 0;                                                                                     \
        static void DeclareFields(FieldDeclarations<Class>& f) {                                             \
            f.Add("i", "fly_id", &Class::ifly_id)                                                            \
                .Add("s", "worker", &Class::sworker)                                                         \
                .Add("i", "seq", &Class::iseq);                                                              \
        }                                                                                                    \
    };
// The letter ties three places together: clsT_FlyA belongs to the table t_flya, which run creates
// from the flyTable of the ThreadCase, and TEST_P picks the class by that same name.
FLY_RECORD(clsT_FlyA)
FLY_RECORD(clsT_FlyB)
FLY_RECORD(clsT_FlyC)
FLY_RECORD(clsT_FlyD)
FLY_RECORD(clsT_FlyE)
#undef FLY_RECORD

constexpr int kRecordsPerThread = 10000;
// Must divide kRecordsPerThread without remainder. With 10000 and 500 there are 20 batches, the
// last one begun at 9500 and committed at 9999; a remainder would leave a transaction open at the
// end of the loop.
constexpr int kBatch = 500; // saves per outer transaction

// One parameter set for ManyThreads. The name becomes part of the test's name, and flyTable
// decides both which table is created and which record class the workers use.
struct ThreadCase {
    const char* name;
    int threads;
    bool outerTransactions;
    const char* flyTable;
    // A file on the disk rather than in memory: every commit waits for its sync, so each
    // writer holds the file far longer and the others wait for it far more often.
    bool onDisk = false;
};

// A data file with the test tables in a temporary folder on the disk.
class DiskDataFile {
public:
    // Members are initialized before this body runs, so mDir is ready here even though it is
    // declared last. The checks are EXPECT because the fatal ASSERT macros return from the
    // function and cannot be used in a constructor.
    DiskDataFile() {
        EXPECT_TRUE(mDir.isValid());
        path = mDir.filePath(QStringLiteral("data file.sqlite"));
        db = SQLiteDatabase::Open(path);
        for (const char* create : {kCreateLog, kCreateSample}) {
            db->SQLExecute(QString::fromLatin1(create));
            EXPECT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
        }
    }

    QString path;
    std::shared_ptr<SQLiteDatabase> db;

private:
    // Qt replaces the X's with characters that make the folder name unique, so runs at the same
    // time do not share a file, and it removes the folder together with this object.
    QTemporaryDir mDir{QDir::tempPath() + QStringLiteral("/fulgara-records-XXXXXX")};
};

class ThreadsTest : public RecordsTest {
protected:
    // May be called from any thread. What the adapter then returns from Db, ThreadConnection and
    // m_iTransactionCt belongs to the calling thread. The result is null if the adapter registered
    // for Base is of another kind.
    std::shared_ptr<SQLiteDatabaseAdapter> adapter() const {
        return std::dynamic_pointer_cast<SQLiteDatabaseAdapter>(
            GetContext().ConnectionAdapter_Get(&Base::StaticType()));
    }
};

class ManyThreads : public ThreadsTest, public ::testing::WithParamInterface<ThreadCase> {
protected:
    void SetUp() override {
        ThreadsTest::SetUp();
        // A writer may wait for all the others' work; under a sanitizer that can outlast the
        // usual timeout, and the test is about what is stored, not how long a wait may be.
        db = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::ReadWrite);
        // The record layer has to be given the reopened connection as well, since run compares
        // each worker's connection with db to see that it is a different one.
        connect(db);
    }
    // The record class must be known at compile time while the case arrives as a run-time value,
    // so TEST_P chooses the instantiation.
    template <class Fly> void run();
};

// Each thread saves its own records, half of a registered class and half of one that is
// registered on the fly, registers the log class again now and then, and reads every one
// of its records back.
template <class Fly> void ManyThreads::run() {
    const ThreadCase& c = GetParam();
    // The table has to exist before the workers start, because the class looks for it on first
    // use. The UNIQUE constraint makes a second insert of the same worker and seq fail at once.
    db->SQLExecute(
        QStringLiteral("CREATE TABLE %1 (fly_id INTEGER PRIMARY KEY AUTOINCREMENT, worker TEXT, seq "
                       "INTEGER, UNIQUE (worker, seq))")
            .arg(QLatin1String(c.flyTable)));
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    // Without this the case could pass with a class that was registered earlier, and the race of
    // several threads to register it would not take place.
    ASSERT_EQ(GetContext().TableInfo_Get(&Fly::StaticType()), nullptr);

    std::mutex mutex;
    QStringList errors;
    // Sized before the threads start and not changed in size afterwards. Each worker writes just
    // the element with its own index, so this needs no lock, unlike errors, which the workers
    // share. Weak pointers are used so that the list itself does not keep a connection open.
    std::vector<std::weak_ptr<SQLiteDatabase>> connections(std::size_t(c.threads));
    const auto work = [&](int index) {
        const QString worker = QStringLiteral("w%1").arg(index);
        // The key is stored with the i it was saved under, so that the expected message text can
        // be built again when the row is read back.
        std::vector<std::pair<qint64, int>> logKeys;
        std::vector<std::pair<qint64, int>> flyKeys;
        // An exception that leaves the function of a std::thread ends the whole program, so
        // failures are caught here and reported as text after the join. A worker that fails stops
        // early, and the row counts then fall short too.
        try {
            // Held until the end of the try block. After that the connection should be kept by
            // nothing that outlives the thread, which the check on the weak pointers confirms.
            auto own = adapter()->ThreadConnection();
            connections[std::size_t(index)] = own;
            if (own.get() == db.get())
                throw std::runtime_error("a worker was handed the main thread's connection");
            for (int i = 0; i < kRecordsPerThread; ++i) {
                // Opens the outer level at 0, 500, 1000 and so on; the matching commit comes after
                // 499, 999, 1499. The saves between them then reach the file together instead of
                // one by one.
                if (c.outerTransactions && i % kBatch == 0)
                    BeginTransaction();
                // Even numbers go to the log class and odd ones to the class registered on the
                // fly, so both kinds of save alternate within the same transaction.
                if (i % 2 == 0) {
                    clsT_Log record;
                    record.sLogMessage = worker + QStringLiteral(" row %1").arg(i);
                    record.sLocation = worker;
                    record.Save();
                    logKeys.emplace_back(record.ID(), i);
                } else {
                    Fly record;
                    record.sworker = worker;
                    record.iseq = i;
                    record.Save();
                    flyKeys.emplace_back(record.ID(), i);
                }
                // True at 1250, 3750, 6250 and 8750, which lies in the middle of a batch and not
                // at its edge. The log class is thus mapped again while other threads are using
                // its description. The thread's own connection is passed because one belonging to
                // another thread would raise.
                if (i % 2500 == 1250)
                    PXR_ActiveRecord::Table(*adapter()->Db(), "t_Log", clsT_Log::StaticType());
                if (c.outerTransactions && i % kBatch == kBatch - 1)
                    CommitTransaction();
            }
            // The count is the one of this thread, so levels still open in other workers do not
            // disturb the check.
            if (adapter()->m_iTransactionCt() != 0)
                throw std::runtime_error("a level was left open");
            // The reading begins when this worker has saved everything, while the others may still
            // be writing. It compares contents as well as keys, so a key handed to the wrong
            // record is noticed.
            for (const auto& [key, i] : logKeys) {
                clsT_Log record;
                if (!record.Load(key) || record.sLogMessage != worker + QStringLiteral(" row %1").arg(i))
                    throw std::runtime_error("a log row read back wrong");
            }
            for (const auto& [key, i] : flyKeys) {
                Fly record;
                if (!record.Load(key) || record.sworker != worker || record.iseq != i)
                    throw std::runtime_error("a row of the class registered on the fly read back wrong");
            }
        } catch (const RuntimeException& e) {
            // The lock is needed because several workers may append to errors at the same time.
            std::lock_guard lock(mutex);
            errors << worker + QStringLiteral(": ") + e.className() + QStringLiteral(": ") + e.Message();
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex);
            errors << worker + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < c.threads; ++i)
        threads.emplace_back(work, i);
    // The joins must come before the checks below: they end the access of the workers to errors
    // and connections, which are captured by reference, and they let each thread's connection
    // close.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(errors, QStringList()) << errors.join(QLatin1Char('\n')).toStdString();
    // Each worker saves half its records in each table. Four threads with 10000 records make 40000
    // saves, so each table must hold 20000 rows.
    const qint64 half = qint64(c.threads) * kRecordsPerThread / 2;
    EXPECT_EQ(rowCount("t_log"), half);
    // Each message contains the worker and its i and is therefore unique. The plain count alone
    // would miss one row stored twice in place of another that was lost.
    EXPECT_EQ(cell("SELECT COUNT(DISTINCT logmessage) FROM t_log").toLongLong(), half);
    EXPECT_EQ(rowCount(QLatin1String(c.flyTable)), half);
    EXPECT_NE(GetContext().TableInfo_Get(&Fly::StaticType()), nullptr);
    for (const auto& connection : connections)
        EXPECT_TRUE(connection.expired()) << "a thread's connection outlived its thread";
    // The saves of the workers ran on their own connections, so the level of the main one must be
    // untouched.
    EXPECT_EQ(db->TransactionLevel(), 0);
}

// The last branch takes every name not listed before it. A new case therefore needs its own class
// and its own branch, or it would run with clsT_FlyE.
TEST_P(ManyThreads, EveryRowIsStoredOnceWithoutError) {
    const QString table = QLatin1String(GetParam().flyTable);
    if (table == "t_flya")
        run<clsT_FlyA>();
    else if (table == "t_flyb")
        run<clsT_FlyB>();
    else if (table == "t_flyc")
        run<clsT_FlyC>();
    else if (table == "t_flyd")
        run<clsT_FlyD>();
    else
        run<clsT_FlyE>();
}

// GoogleTest builds the full test name from the text returned by the lambda, so the names must be
// unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Threads, ManyThreads,
                         ::testing::Values(ThreadCase{"Two", 2, false, "t_flya"},
                                           ThreadCase{"TwoInOuterTransactions", 2, true, "t_flyb"},
                                           ThreadCase{"Four", 4, false, "t_flyc"},
                                           ThreadCase{"FourInOuterTransactions", 4, true, "t_flyd"},
                                           ThreadCase{"FourOnDisk", 4, false, "t_flye", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// A thread that begins its next transaction the moment it has committed the last one never
// keeps a waiting writer from its turn: each save of the other thread gets in within the
// usual busy timeout.
TEST_F(ThreadsTest, AWriterIsNotStarvedByOneThatWritesWithoutPause) {
    constexpr int kWaitingSaves = 100;
    DiskDataFile disk;
    // Turns the fixture to the file on the disk, so that the hammer, the waiting saves and the
    // counts at the end work on the same data.
    path = disk.path;
    db = disk.db;
    connect(db);
    // The promise is about the default timeout. With a longer one a writer could be kept waiting
    // far too long and the case would still pass.
    ASSERT_EQ(db->BusyTimeout(), SQLiteDatabase::kDefaultBusyTimeoutMs);
    std::atomic<bool> done = false;
    std::atomic<int> hammerSaves = 0;
    std::atomic<bool> hammerTimedOut = false;
    QString hammerError;
    std::thread hammer([&] {
        // The limit only ends a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeRoom::ms(120000));
        try {
            // No checkpoint after its commits either, in which the file would be free a while.
            adapter()->SQLExecute(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
            // Several saves a transaction: the file is held far longer than it is free.
            while (!done && std::chrono::steady_clock::now() < end) {
                // One transaction spans 100 saves and the next begins right after the commit,
                // which leaves the other writer just a short gap to get in.
                BeginTransaction();
                for (int i = 0; i < 100; ++i) {
                    clsT_Log record;
                    record.sLogMessage = QStringLiteral("hammer");
                    record.Save();
                }
                CommitTransaction();
                // Raised after the commit, so the number covers committed rows and can be compared
                // exactly with the table at the end.
                hammerSaves += 100;
            }
            // If done is still false here, the loop was ended by its time limit, and some of the
            // waiting saves may have met no competitor.
            hammerTimedOut = !done;
        } catch (const RuntimeException& e) {
            hammerError = e.Message();
        }
    });
    const auto started = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeRoom::ms(60000));
    // The count grows in steps of 100, so the first commit already passes the limit of 20. A
    // hammer that fails or does not get going ends the wait as well.
    while (hammerSaves < 20 && hammerError.isEmpty() && std::chrono::steady_clock::now() < started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Without the hammer at work the saves below would meet no one and prove nothing.
    const int hammerSavesBefore = hammerSaves;
    QString error;
    int saved = 0;
    // The step also runs after a save that failed, which is why the message below subtracts one:
    // if the third save fails, saved is 2 at that moment and 3 after the loop, and 2 saves are
    // reported.
    for (; saved < kWaitingSaves && error.isEmpty(); ++saved) {
        clsT_Log record;
        record.sLogMessage = QStringLiteral("waiting %1").arg(saved);
        try {
            record.Save();
        } catch (const PXR_ActiveRecord::DatabaseException& e) {
            error = e.Message();
        }
    }
    // Has to be set before the join, which would otherwise wait until the hammer reaches its time
    // limit.
    done = true;
    hammer.join();
    EXPECT_EQ(error.toStdString(), "") << "after " << saved - 1 << " saves";
    EXPECT_EQ(hammerError.toStdString(), "");
    EXPECT_GE(hammerSavesBefore, 20) << "the hammer had not committed when the saves began";
    EXPECT_FALSE(hammerTimedOut) << "the hammer stopped at its limit, not when the saves were done";
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE 'waiting %'").toLongLong(),
              kWaitingSaves);
    // Compares with the hammer's own count, so a committed batch that was lost or stored in part
    // shows up here.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM t_log WHERE logmessage = 'hammer'").toLongLong(),
              hammerSaves.load());
}

TEST_F(ThreadsTest, EachThreadHasItsOwnConnectionAndLevelsClosedWithTheThread) {
    // Threads of the standard library and of Qt are both covered, as the connection must be closed
    // at the end of either kind. Each starter returns after its thread has finished, so the locals
    // captured by reference stay valid and can be read without a lock.
    const std::function<void(std::function<void()>)> starters[] = {
        [](std::function<void()> body) { std::thread(body).join(); },
        [](std::function<void()> body) {
            std::unique_ptr<QThread> thread(QThread::create(body));
            thread->start();
            thread->wait();
        },
    };
    // This level stays open while the other threads run, so there is an uncommitted row and a
    // level of 1 that they could wrongly pick up.
    BeginTransaction();
    clsT_Log mine;
    mine.sLogMessage = "main";
    mine.Save();
    for (const auto& start : starters) {
        Database* seen = nullptr;
        // Starts at -1 like rowsSeen, because the expected value is 0 and a body that did not run
        // must not pass.
        qint64 levelSeen = -1;
        qint64 rowsSeen = -1;
        std::weak_ptr<SQLiteDatabase> kept;
        start([&] {
            auto a = adapter();
            seen = a->Db();
            levelSeen = a->m_iTransactionCt();
            // Kept as a weak pointer, so that holding it does not itself keep the connection alive
            // beyond the thread.
            kept = a->ThreadConnection();
            // The main thread's level is not this thread's: its uncommitted row is not seen.
            rowsSeen = a->SQLSelect("SELECT COUNT(*) FROM t_log").IntegerValue(1);
        });
        EXPECT_NE(seen, nullptr);
        // Compares addresses only. The connection behind seen is closed by now and must not be
        // used.
        EXPECT_NE(seen, db.get());
        EXPECT_EQ(levelSeen, 0);
        EXPECT_EQ(rowsSeen, 0);
        EXPECT_TRUE(kept.expired());
    }
    // Back on the main thread the adapter still gives the first connection with its one open
    // level, so the commit stores the row saved before the threads ran.
    EXPECT_EQ(adapter()->Db(), db.get());
    EXPECT_EQ(adapter()->m_iTransactionCt(), 1);
    CommitTransaction();
    EXPECT_EQ(rowCount("t_log"), 1);
}

TEST_F(ThreadsTest, AThreadsConnectionHasTheFileAndSettingsOfTheFirst) {
    const struct {
        const char* name;
        SQLiteDatabase::Mode mode;
        int busyTimeoutMs;
    } cases[] = {
        {"writing", SQLiteDatabase::Mode::ReadWrite, 1234},
        {"reading", SQLiteDatabase::Mode::ReadOnly, 4321},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode and timeout differ from case to case, so a thread's connection that was opened with
        // fixed values instead of those of the first one would be noticed.
        auto first = SQLiteDatabase::Open(path, c.mode, c.busyTimeoutMs);
        Connect(first);
        QString file;
        SQLiteDatabase::Mode mode = SQLiteDatabase::Mode::ReadWrite;
        int busyTimeoutMs = 0;
        qint64 synchronous = -1;
        QString journal;
        bool insertRefused = false;
        std::thread([&] {
            auto own = adapter()->ThreadConnection();
            file = own->Path();
            mode = own->OpenMode();
            busyTimeoutMs = own->BusyTimeout();
            // In SQLite this setting belongs to a connection and is not stored in the file, so it
            // has to be made again for each thread's connection. WAL mode, in contrast, is
            // recorded in the file itself.
            synchronous = adapter()->SQLSelect("PRAGMA synchronous").IntegerValue(1);
            journal = adapter()->SQLSelect("PRAGMA journal_mode").StringValue(1);
            try {
                // Trying a real insert shows that the mode reached SQLite and is not merely
                // reported by OpenMode.
                adapter()->SQLExecute("INSERT INTO t_log (logmessage) VALUES (?)", {"x"});
            } catch (const PXR_ActiveRecord::DatabaseException&) {
                insertRefused = true;
            }
        }).join();
        EXPECT_EQ(file, path);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(busyTimeoutMs, c.busyTimeoutMs);
        EXPECT_EQ(journal, "wal");
        if (c.mode == SQLiteDatabase::Mode::ReadWrite) {
            EXPECT_EQ(synchronous, 2);
        }
        EXPECT_EQ(insertRefused, c.mode == SQLiteDatabase::Mode::ReadOnly);
    }
    // Returns to the fixture's connection, since the loop ends with the read-only one connected.
    // The single row counted next comes from the writing case; the reading case added none.
    connect(db);
    EXPECT_EQ(rowCount("t_log"), 1);
}

TEST_F(ThreadsTest, ALevelLeftOpenByAThreadIsRolledBackWhenItEnds) {
    // The save itself succeeds and the thread then ends without a commit. The row can disappear
    // only because the open transaction is rolled back when the thread's connection closes.
    std::thread([] {
        BeginTransaction();
        clsT_Log record;
        record.sLogMessage = "never committed";
        record.Save();
    }).join();
    EXPECT_EQ(rowCount("t_log"), 0);
    clsT_Log after;
    after.Save(); // the thread's write lock went with its connection
    EXPECT_EQ(rowCount("t_log"), 1);
}

TEST_F(ThreadsTest, ConnectionAndRecordSetsOfAnotherThreadRaise) {
    db->SQLExecute("INSERT INTO t_log (logmessage) VALUES ('a'), ('b')");
    const QString select = "SELECT logmessage FROM t_log ORDER BY logmessage";
    // Both record sets and the statement are made on the main thread, which therefore owns them.
    // rs stands on "a" and must still do so after the other thread has tried to move it.
    RecordSet rs = db->SQLSelect(select);
    RecordSet moved = db->SQLSelect(select);
    PreparedStatement statement = db->Prepare("INSERT INTO t_log (logmessage) VALUES (?)");
    // Many of these calls would leave a trace if they were carried out: the DELETE, the step of
    // rs, the level of 3 and the run of the bound statement. The checks after the join look for
    // such traces.
    const struct {
        const char* name;
        std::function<void()> use;
    } uses[] = {
        {"SQLExecute",
         [&] {
             db->SQLExecute("DELETE FROM t_log");
         }},
        {"SQLSelect",
         [&] {
             db->SQLSelect(select);
         }},
        {"Prepare",
         [&] {
             db->Prepare(select);
         }},
        {"Commit",
         [&] {
             db->Commit();
         }},
        {"Rollback",
         [&] {
             db->Rollback();
         }},
        {"TableSchema",
         [&] {
             db->TableSchema();
         }},
        {"LastRowID",
         [&] {
             db->LastRowID();
         }},
        {"SetTransactionLevel",
         [&] {
             db->SetTransactionLevel(3);
         }},
        {"record set value",
         [&] {
             rs.StringValue(1);
         }},
        {"record set step",
         [&] {
             rs.MoveNext();
         }},
        {"statement bind",
         [&] {
             statement.Bind(0, QStringLiteral("x"));
         }},
        {"statement run",
         [&] {
             statement.SQLExecute();
         }},
    };
    QStringList outcomes;
    std::thread([&] {
        for (const auto& u : uses) {
            // Each use has a try block of its own, so one refusal does not keep the following ones
            // from being tried. Calls made directly on the connection raise the exception of
            // PXR_Database, not the one of PXR_ActiveRecord that Save raises.
            try {
                u.use();
                outcomes << QStringLiteral("%1: no exception").arg(QLatin1String(u.name));
            } catch (const PXR_Database::DatabaseException& e) {
                outcomes << QStringLiteral("%1: %2").arg(QLatin1String(u.name), e.Message());
            }
        }
        // Dropped here, the record set's statement is finalized, not put in the owner's cache.
        RecordSet dropped = std::move(moved);
    }).join();
    const QString refused =
        QStringLiteral(": The database connection was used from a thread other than its own");
    // Checked first because outcomes and uses are compared by the same index below.
    ASSERT_EQ(outcomes.size(), qsizetype(std::size(uses)));
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        EXPECT_TRUE(outcomes[i].startsWith(QLatin1String(uses[i].name) + refused))
            << outcomes[i].toStdString();

    // The owner goes on undisturbed.
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(rs.StringValue(1), "a");
    rs.MoveNext();
    EXPECT_EQ(rs.StringValue(1), "b");
    // Parameters are counted from 0 here, while the columns read by StringValue are counted from
    // 1.
    statement.Bind(0, QStringLiteral("c"));
    statement.SQLExecute();
    EXPECT_FALSE(db->Error());
    QStringList all;
    for (RecordSet again = db->SQLSelect(select); !again.AfterLastRow(); again.MoveNext())
        all << again.StringValue(1);
    // The rows a and b show that the DELETE was not carried out, and the absence of x shows the
    // same for the other thread's bind and run.
    EXPECT_EQ(all, QStringList({"a", "b", "c"}));
}

} // namespace
