// SQLite ending a transaction by itself, for real: a data file that cannot grow (a full disk)
// and an interrupted statement, under a caller that carries on as a careless caller would.

#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_Exceptions.h"

#include <sqlite3.h>

#include <functional>
#include <tuple>

using namespace PXR_ActiveRecord;

namespace {

// A table without AUTOINCREMENT: an INSERT into it writes one table only.
class clsT_Plain : public Base {
    PXR_ACTIVE_RECORD(clsT_Plain, "gTest.clsT_Plain", Base)
public:
    qint64 iplain_id = 0;
    QString smessage;
    static void DeclareFields(FieldDeclarations<clsT_Plain>& f) {
        f.Add("i", "plain_id", &clsT_Plain::iplain_id).Add("s", "message", &clsT_Plain::smessage);
    }
};

enum class TableKind { Log, Plain };
enum class Failure { FullDisk, Interrupt };

struct Shape {
    const char* name;
    int failAt;    // the save that fails
    int innerFrom; // the save from which on the caller works in an inner level; -1 for none
};
constexpr Shape kShapes[] = {
    {"FirstSave", 0, -1},
    {"MiddleSave", 2, -1},
    {"InnerLevelSave", 3, 1},
};
constexpr int kSaves = 5;

using Params = std::tuple<TableKind, Shape, Failure, bool>;

class TransactionFailureTest : public RecordsTest, public ::testing::WithParamInterface<Params> {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        db->SQLExecute("CREATE TABLE t_plain (plain_id INTEGER PRIMARY KEY, message TEXT)");
        ASSERT_FALSE(db->Error());
        PXR_ActiveRecord::Table(*db, "t_plain", clsT_Plain::StaticType());
    }
    void TearDown() override {
        sqlite3_progress_handler(db->Handle(), 0, nullptr, nullptr);
        sqlite3_trace_v2(db->Handle(), 0, nullptr, nullptr);
        RecordsTest::TearDown();
    }

    void save(TableKind table, const QString& message) {
        if (table == TableKind::Log) {
            clsT_Log record;
            record.sLogMessage = message;
            record.Save();
        } else {
            clsT_Plain record;
            record.smessage = message;
            record.Save();
        }
    }

    QStringList stored(TableKind table) const {
        const QString sql = table == TableKind::Log ? "SELECT logmessage FROM t_log ORDER BY logmessage"
                                                    : "SELECT message FROM t_plain ORDER BY message";
        auto reader = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::ReadOnly);
        QStringList messages;
        for (RecordSet rs = reader->SQLSelect(sql); !rs.AfterLastRow(); rs.MoveNext())
            messages << rs.StringValue(1);
        return messages;
    }

    // The file may grow by a few pages: enough for the small rows, not for the big one.
    void limitFileSize() {
        const qint64 pages = db->SQLSelect("PRAGMA page_count").IntegerValue(1);
        db->SQLSelect(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 8));
        ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    }

    // Interrupts the next INSERT while armed, as a user cancelling a long write would.
    struct Interrupter {
        bool armed = false;
        bool firing = false;
    };
    void interruptInserts() {
        sqlite3_trace_v2(
            db->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void* sql) {
                auto* interrupter = static_cast<Interrupter*>(context);
                interrupter->firing =
                    interrupter->armed && qstrncmp(static_cast<const char*>(sql), "INSERT", 6) == 0;
                return 0;
            },
            &interrupter);
        sqlite3_progress_handler(
            db->Handle(), 1, [](void* context) { return static_cast<Interrupter*>(context)->firing ? 1 : 0; },
            &interrupter);
    }

    Interrupter interrupter;
};

TEST_P(TransactionFailureTest, NothingReportsSuccessForARowThatIsNotStored) {
    const auto [table, shape, failure, callerCommits] = GetParam();
    if (failure == Failure::FullDisk)
        limitFileSize();
    else
        interruptInserts();

    QStringList reported; // rows the API reported as stored
    QStringList pending;  // rows saved in the caller's open transaction
    int failures = 0;
    bool ended = false; // SQLite ended the transaction under the caller's levels
    bool innerOpen = false;

    BeginTransaction();
    for (int i = 0; i < kSaves; ++i) {
        SCOPED_TRACE(i);
        if (i == shape.innerFrom) {
            try {
                BeginTransaction();
                innerOpen = true;
            } catch (const PXR_ActiveRecord::DatabaseException&) {
                ++failures;
            }
        }
        const bool failing = i == shape.failAt;
        const QString message = failing && failure == Failure::FullDisk ? QString(200000, QLatin1Char('x'))
                                                                        : QStringLiteral("row %1").arg(i);
        interrupter.armed = failing && failure == Failure::Interrupt;
        bool saved = false;
        try {
            save(table, message);
            saved = true;
            pending << message;
        } catch (const PXR_ActiveRecord::DatabaseException&) {
            ++failures;
        }
        interrupter = Interrupter();
        if (failing) {
            EXPECT_FALSE(saved);
            ended = !db->InTransaction();
        } else if (ended) {
            EXPECT_FALSE(saved) << "a save after the transaction ended ran outside it";
        }
    }
    // Each of these rolls the whole transaction back; the test is about that case.
    EXPECT_TRUE(ended);
    if (innerOpen) {
        try {
            CommitTransaction();
        } catch (const PXR_ActiveRecord::DatabaseException&) {
            ++failures;
        }
    }
    if (callerCommits) {
        try {
            CommitTransaction();
            reported << pending;
        } catch (const PXR_ActiveRecord::DatabaseException& e) {
            ++failures;
            EXPECT_TRUE(e.Message().endsWith("\r\n   Commit")) << e.Message().toStdString();
        }
    } else {
        EXPECT_NO_THROW(RollbackTransaction());
    }
    EXPECT_GE(failures, 1);
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_FALSE(db->TransactionBroken());

    // Back at level 0 the connection works as before.
    save(table, QStringLiteral("after"));
    reported << QStringLiteral("after");
    reported.sort();
    EXPECT_EQ(stored(table), reported);
    EXPECT_EQ(cell("PRAGMA integrity_check").toString(), "ok");
}

std::string caseName(const ::testing::TestParamInfo<Params>& info) {
    const TableKind table = std::get<0>(info.param);
    const Shape& shape = std::get<1>(info.param);
    const Failure failure = std::get<2>(info.param);
    const bool commits = std::get<3>(info.param);
    return std::string(table == TableKind::Log ? "Log" : "Plain") + shape.name +
           (failure == Failure::FullDisk ? "FullDisk" : "Interrupt") + (commits ? "Commit" : "Rollback");
}

INSTANTIATE_TEST_SUITE_P(Cases, TransactionFailureTest,
                         ::testing::Combine(::testing::Values(TableKind::Log, TableKind::Plain),
                                            ::testing::ValuesIn(kShapes),
                                            ::testing::Values(Failure::FullDisk, Failure::Interrupt),
                                            ::testing::Bool()),
                         caseName);

// What a broken level refuses, one operation at a time, with its levels left as they were.
using BrokenLevelTest = RecordsTest;

TEST_F(BrokenLevelTest, EveryStatementIsRefusedUntilTheLevelsAreClosed) {
    const qint64 pages = db->SQLSelect("PRAGMA page_count").IntegerValue(1);
    db->SQLSelect(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 4));
    BeginTransaction();
    BeginTransaction();
    clsT_Log big;
    big.sLogMessage = QString(100000, QLatin1Char('x'));
    try {
        big.Save();
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        EXPECT_EQ(e.ErrorCode, SQLITE_FULL) << e.Message().toStdString();
    }
    EXPECT_TRUE(big.IsNew());
    ASSERT_TRUE(db->TransactionBroken());
    auto adapter = GetContext().ConnectionAdapter_Get(&Base::StaticType());
    const struct {
        const char* name;
        std::function<void()> run;
    } refused[] = {
        {"SQLExecute",
         [&] {
             adapter->SQLExecute("INSERT INTO t_log (logmessage) VALUES (?)", {"x"});
         }},
        {"SQLSelect",
         [&] {
             adapter->SQLSelect("SELECT COUNT(*) FROM t_log");
         }},
        {"Save",
         [&] {
             clsT_Log small;
             small.Save();
         }},
        {"Load",
         [&] {
             clsT_Log().Load(1);
         }},
        {"BeginTransaction",
         [] {
             BeginTransaction();
         }},
        {"HasTable",
         [&] {
             adapter->HasTable("t_log");
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no exception";
        } catch (const PXR_ActiveRecord::DatabaseException& e) {
            EXPECT_EQ(e.ErrorCode, SQLITE_FULL);
            EXPECT_TRUE(e.Message().contains("database or disk is full")) << e.Message().toStdString();
        }
        EXPECT_EQ(db->TransactionLevel(), 2);
        EXPECT_FALSE(db->InTransaction()) << "nothing may start a transaction of its own";
    }
    EXPECT_THROW(CommitTransaction(), PXR_ActiveRecord::DatabaseException);
    EXPECT_EQ(db->TransactionLevel(), 1);
    AssertLog log;
    EXPECT_NO_THROW(RollbackTransaction());
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(rowCount("t_log"), 0);
}

} // namespace
