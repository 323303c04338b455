/*
 * Checks how an adapter nests transactions on one SQLite connection: the outermost level is a real
 * BEGIN IMMEDIATE with COMMIT or ROLLBACK, and inner levels are savepoints. The level count and
 * the broken mark belong to the connection, while the adapter is looked up in the shared context,
 * so a test brings in a failing connection simply by connecting it. Results are read over a second
 * connection, which sees only what was committed. The remaining tests cover raised errors, the
 * check of table names and adapters without a usable connection.
 */
#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_ActiveRecord_Exceptions.h"

using namespace PXR_ActiveRecord;

namespace {

// A connection whose commit or chosen statement can be made to fail.
class FailingDatabase : public SQLiteDatabase {
public:
    explicit FailingDatabase(const QString& path) : SQLiteDatabase(path, Mode::ReadWrite, 50) {}
    // Counts the attempt before it can fail, so commits tells how often a commit was tried. A
    // reported failure only sets the error state and returns; a raised one throws. With both asked
    // for, the reported one wins.
    void Commit() override {
        ++commits;
        if (failCommit) {
            SetError(5, QStringLiteral("database is locked"));
            return;
        }
        if (raiseOnCommit == Raise::Database)
            throw PXR_ActiveRecord::DatabaseException(QStringLiteral("disk I/O error"),
                                                      QStringLiteral("Commit"));
        if (raiseOnCommit == Raise::Other)
            throw std::runtime_error("commit refused");
        SQLiteDatabase::Commit();
    }
    // Database throws the record layer's own exception and Other a standard one, so a caller that
    // catches only the first kind is found out.
    enum class Raise { No, Database, Other };
    Raise raiseOnCommit = Raise::No;
    void SQLExecute(const QString& sql, const QVariantList& values = {}) override {
        // Compares the whole statement, so "ROLLBACK" in the list does not also refuse "ROLLBACK
        // TO SAVEPOINT fulgara_level_1". The refused statement is not run; only the error state
        // tells the adapter about it.
        if (failSql.contains(sql)) {
            SetError(1, QStringLiteral("refused"));
            return;
        }
        SQLiteDatabase::SQLExecute(sql, values);
    }
    bool failCommit = false;
    QStringList failSql;
    int commits = 0;
};

class DatabaseAdapterTest : public RecordsTest {
protected:
    // Goes through the adapter, so a refused insert raises; db->SQLExecute would only set the
    // error state.
    void insert(const QString& name) {
        adapter().SQLExecute("INSERT INTO t_sample (name) VALUES (?)", {name});
    }
    // Opens a separate read-only connection, so rows of a transaction still open do not show.
    // Sorting by name makes the result independent of the order of inserts, and an empty table
    // gives an empty text.
    QString names() const {
        QStringList list;
        auto reader = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::ReadOnly);
        for (RecordSet rs = reader->SQLSelect("SELECT name FROM t_sample ORDER BY name"); !rs.AfterLastRow();
             rs.MoveNext())
            list << rs.StringValue(1);
        return list.join(',');
    }
    // Looked up afresh on each call, because connect() puts a new adapter into the context.
    DatabaseAdapter& adapter() { return *GetContext().ConnectionAdapter_Get(&Base::StaticType()); }
    qint64 level() const { return db->TransactionLevel(); }
};

TEST_F(DatabaseAdapterTest, TwoLevelsCommitOnceAtTheOutermost) {
    SqlTrace trace(*db);
    adapter().BeginTransaction();
    adapter().BeginTransaction();
    EXPECT_EQ(level(), 2);
    insert("a");
    adapter().CommitTransaction();
    EXPECT_EQ(names(), "") << "an inner commit must not reach the database";
    adapter().CommitTransaction();
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(names(), "a");
    // Two begins and two commits reach SQLite as one BEGIN and one COMMIT; the inner pair works on
    // a savepoint.
    EXPECT_EQ(trace.count("BEGIN IMMEDIATE TRANSACTION"), 1);
    EXPECT_EQ(trace.count("COMMIT"), 1);
    EXPECT_EQ(trace.count("ROLLBACK"), 0);
}

struct NestingCase {
    const char* name;
    bool commitInner;
    bool commitOuter;
    // The names left once both levels are closed, sorted and joined by commas as names() gives
    // them.
    const char* stored;
};

class NestingOutcome : public DatabaseAdapterTest, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(NestingOutcome, OnlyWhatSurvivesEveryLevelIsStored) {
    const NestingCase& c = GetParam();
    adapter().BeginTransaction();
    insert("outer");
    adapter().BeginTransaction();
    insert("inner");
    c.commitInner ? adapter().CommitTransaction() : adapter().RollbackTransaction();
    // Inserted after the inner level is closed, to show that the outer one is still open and
    // usable whichever way the inner one ended.
    insert("outer2");
    c.commitOuter ? adapter().CommitTransaction() : adapter().RollbackTransaction();
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(names(), c.stored);
}

// Committing the inner level only hands its work to the outer one. So in CommitRollback the outer
// rollback takes "inner" away too and nothing is stored, while in RollbackCommit only "inner" is
// lost.
INSTANTIATE_TEST_SUITE_P(Levels, NestingOutcome,
                         ::testing::Values(NestingCase{"CommitCommit", true, true, "inner,outer,outer2"},
                                           NestingCase{"RollbackCommit", false, true, "outer,outer2"},
                                           NestingCase{"CommitRollback", true, false, ""},
                                           NestingCase{"RollbackRollback", false, false, ""}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DatabaseAdapterTest, ThirdLevelRollbackUndoesOnlyItsOwnWork) {
    adapter().BeginTransaction();
    insert("a");
    adapter().BeginTransaction();
    insert("b");
    adapter().BeginTransaction();
    insert("c");
    // Undoes "c" alone. The commit after it closes the second level and keeps "b", and the second
    // level is then opened anew for "d", which must not disturb what the earlier one left.
    adapter().RollbackTransaction();
    adapter().CommitTransaction();
    adapter().BeginTransaction();
    insert("d");
    adapter().CommitTransaction();
    adapter().CommitTransaction();
    EXPECT_EQ(names(), "a,b,d");
}

TEST_F(DatabaseAdapterTest, CommitOrRollbackWithNoLevelOpenDoesNothingAndIsLogged) {
    AssertLog log;
    SqlTrace trace(*db);
    adapter().CommitTransaction();
    adapter().RollbackTransaction();
    EXPECT_EQ(level(), 0);
    // A call without a level sends no SQL at all, and the count must not drop below 0, or the next
    // begin would not be taken as the outermost.
    EXPECT_TRUE(trace.statements().isEmpty());
    EXPECT_EQ(log.messages(), QStringList({"CommitTransaction without an open transaction",
                                           "RollbackTransaction without an open transaction"}));
    adapter().BeginTransaction();
    insert("a");
    adapter().CommitTransaction();
    EXPECT_EQ(names(), "a");
}

TEST_F(DatabaseAdapterTest, PendingWorkIsCommittedBeforeTheOutermostBegin) {
    // A BEGIN sent straight to the connection leaves the level count at 0. SQLite refuses a BEGIN
    // inside an open transaction, so the adapter commits the pending row first, and its own
    // rollback then undoes only "mine".
    db->SQLExecute("BEGIN");
    db->SQLExecute("INSERT INTO t_sample (name) VALUES ('pending')");
    adapter().BeginTransaction();
    insert("mine");
    adapter().RollbackTransaction();
    EXPECT_EQ(names(), "pending");
}

TEST_F(DatabaseAdapterTest, FailedCommitRollsBackAndRaisesWithCommitOnItsOwnLine) {
    auto failing = std::make_shared<FailingDatabase>(path);
    connect(failing);
    adapter().BeginTransaction();
    adapter().SQLExecute("INSERT INTO t_sample (name) VALUES (?)", {"lost"});
    // Set only now, because the outermost begin above tries a commit of its own.
    failing->failCommit = true;
    try {
        adapter().CommitTransaction();
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        // The message is the error code, a colon and SQLite's text, then the statement on an
        // indented line of its own.
        EXPECT_EQ(e.Message(), "5: database is locked\r\n   Commit");
        EXPECT_EQ(e.ErrorCode, 5);
    }
    EXPECT_EQ(failing->TransactionLevel(), 0);
    // After the failed commit the adapter rolls back, so the connection is not left inside a
    // transaction with a level count of 0.
    EXPECT_FALSE(failing->InTransaction());
    EXPECT_EQ(names(), "");
}

TEST_F(DatabaseAdapterTest, FailedPreliminaryCommitStillBegins) {
    // The commit before the outermost BEGIN may report its failure or raise it.
    const struct {
        const char* name;
        bool reports;
        FailingDatabase::Raise raises;
    } cases[] = {
        {"reports", true, FailingDatabase::Raise::No},
        {"raises database error", false, FailingDatabase::Raise::Database},
        {"raises other error", false, FailingDatabase::Raise::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto failing = std::make_shared<FailingDatabase>(path);
        connect(failing);
        failing->failCommit = c.reports;
        failing->raiseOnCommit = c.raises;
        SqlTrace trace(*failing);
        AssertLog log;
        // The preliminary commit only clears away pending work. Its failure, reported or raised,
        // must not reach the caller, and it must not be mistaken for a failure of the BEGIN that
        // follows.
        EXPECT_NO_THROW(adapter().BeginTransaction());
        EXPECT_EQ(failing->TransactionLevel(), 1);
        EXPECT_EQ(failing->commits, 1);
        EXPECT_EQ(trace.statements(), QStringList{"BEGIN IMMEDIATE TRANSACTION"});
        adapter().SQLExecute("INSERT INTO t_sample (name) VALUES (?)", {QString::fromLatin1(c.name)});
        // Ends the failure before the real commit, which has to store this case's row.
        failing->failCommit = false;
        failing->raiseOnCommit = FailingDatabase::Raise::No;
        adapter().CommitTransaction();
        EXPECT_EQ(failing->TransactionLevel(), 0);
    }
    // One row for each case, sorted by name, shows that every one of the transactions was usable
    // to its end.
    EXPECT_EQ(names(), "raises database error,raises other error,reports");
    connect(db);
}

TEST_F(DatabaseAdapterTest, RefusedBeginRaisesAndOpensNoLevel) {
    auto failing = std::make_shared<FailingDatabase>(path);
    connect(failing);
    failing->failSql = {"BEGIN IMMEDIATE TRANSACTION"};
    try {
        adapter().BeginTransaction();
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        EXPECT_TRUE(e.Message().endsWith("\r\n   BEGIN IMMEDIATE TRANSACTION")) << e.Message().toStdString();
    }
    // The caller got an exception and will not close anything, so a level counted here would stay
    // open for good.
    EXPECT_EQ(failing->TransactionLevel(), 0);
}

// An inner level that cannot be closed leaves the work around it in doubt: every level is
// ended, nothing of it is stored, and nothing after it runs outside the caller's transaction.
TEST_F(DatabaseAdapterTest, InnerLevelThatCannotBeClosedEndsEveryLevel) {
    const struct {
        const char* name;
        QStringList failSql;
        bool commitInner;
    } cases[] = {
        {"rollback to", {"ROLLBACK TO SAVEPOINT fulgara_level_1"}, false},
        {"release after rollback to", {"RELEASE SAVEPOINT fulgara_level_1"}, false},
        {"release on commit", {"RELEASE SAVEPOINT fulgara_level_1"}, true},
        {"rollback to, then the rollback of all",
         {"ROLLBACK TO SAVEPOINT fulgara_level_1", "ROLLBACK"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto failing = std::make_shared<FailingDatabase>(path);
        connect(failing);
        adapter().BeginTransaction();
        insert("outer");
        adapter().BeginTransaction();
        insert("inner");
        // Set after both levels are open and filled, so only the closing of the inner one fails.
        failing->failSql = c.failSql;
        AssertLog log;
        if (c.commitInner) {
            // A commit that fails has to raise, because the caller would take the work as kept. A
            // failed rollback is only logged.
            EXPECT_THROW(adapter().CommitTransaction(), PXR_ActiveRecord::DatabaseException);
        } else {
            EXPECT_NO_THROW(adapter().RollbackTransaction());
            EXPECT_EQ(log.messages().size(), 1);
        }
        failing->failSql.clear();
        // The statements work again from here on, yet the level stays 1 and marked as broken: the
        // outer caller still has its own close to make. Until then inserts and begins are refused,
        // since SQLite would otherwise commit them one by one, outside any transaction.
        EXPECT_EQ(failing->TransactionLevel(), 1);
        EXPECT_TRUE(failing->TransactionBroken());
        EXPECT_THROW(insert("after"), PXR_ActiveRecord::DatabaseException);
        EXPECT_THROW(adapter().BeginTransaction(), PXR_ActiveRecord::DatabaseException);
        EXPECT_EQ(failing->TransactionLevel(), 1);
        // The outer commit cannot keep its promise, so it raises; it still closes the level and
        // clears the mark, which makes the connection usable again.
        EXPECT_THROW(adapter().CommitTransaction(), PXR_ActiveRecord::DatabaseException);
        EXPECT_EQ(failing->TransactionLevel(), 0);
        EXPECT_FALSE(failing->TransactionBroken());
        EXPECT_FALSE(failing->InTransaction());
        // The next transaction starts clean: nothing of the ended levels goes in with it.
        adapter().BeginTransaction();
        insert("next");
        adapter().CommitTransaction();
        EXPECT_EQ(names(), "next");
        // Empties the table, because each case expects "next" to be the only row.
        adapter().SQLExecute("DELETE FROM t_sample");
    }
    connect(db);
}

TEST_F(DatabaseAdapterTest, OutermostCommitRaisesWhenTheTransactionWasEndedBehindItsBack) {
    adapter().BeginTransaction();
    insert("a");
    // Sent past the adapter, this stores "a" and ends SQLite's transaction while the level count
    // still says 1.
    db->SQLExecute("COMMIT");
    ASSERT_FALSE(db->InTransaction());
    try {
        adapter().CommitTransaction();
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        EXPECT_EQ(e.Message(), "1: cannot commit - no transaction is active\r\n   Commit");
    }
    // The level is closed although the commit raised. Left at 1, the next begin would be taken for
    // an inner level with no transaction around it.
    EXPECT_EQ(level(), 0);
    adapter().BeginTransaction();
    insert("b");
    adapter().CommitTransaction();
    EXPECT_EQ(names(), "a,b");
}

TEST_F(DatabaseAdapterTest, GuardRollsBackUnlessCommitted) {
    {
        TransactionGuard outer(adapter());
        insert("kept");
        try {
            TransactionGuard inner(adapter());
            insert("undone");
            // Leaving the block through the exception destroys the inner guard, which rolls back
            // its own level only; the outer one stays at 1 and can still commit.
            throw HandlerFailure();
        } catch (const HandlerFailure&) {
        }
        EXPECT_EQ(level(), 1);
        outer.Commit();
        EXPECT_EQ(level(), 0);
        outer.Commit(); // closed once only
    }
    {
        // Goes out of scope without a Commit, so its row is rolled back.
        TransactionGuard left(adapter());
        insert("left open");
    }
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(names(), "kept");
}

TEST_F(DatabaseAdapterTest, LevelCountBelongsToTheConnection) {
    adapter().BeginTransaction();
    // Connecting again makes a new adapter on the same connection; it must not begin anew.
    connect(db);
    // With a count kept in the adapter, the new one would start at 0, take this for the outermost
    // begin and commit the open work first.
    adapter().BeginTransaction();
    EXPECT_EQ(level(), 2);
    insert("a");
    adapter().CommitTransaction();
    adapter().CommitTransaction();
    EXPECT_EQ(names(), "a");
}

TEST_F(DatabaseAdapterTest, FailedStatementsRaiseWithTheirSqlAndNoValue) {
    try {
        // An empty QVariant is bound as NULL, which the name column refuses. The message shows the
        // SQL with its placeholder, so bound values do not end up in error texts.
        adapter().SQLExecute("INSERT INTO t_sample (name) VALUES (?)", {QVariant()});
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        EXPECT_EQ(e.Message(), "19: NOT NULL constraint failed: t_sample.name\r\n   "
                               "INSERT INTO t_sample (name) VALUES (?)");
    }
    EXPECT_THROW(adapter().SQLSelect("SELECT nothing FROM t_sample"), PXR_ActiveRecord::DatabaseException);
}

TEST_F(DatabaseAdapterTest, SelectListTakesOnlyAnIdentifierForTheTable) {
    insert("a");
    // The last name is a valid identifier without a table: it passes the name check and is refused
    // by SQLite, with a different message from the one below.
    for (const char* name : {"t_sample", "T_SAMPLE", "_t_sample"}) {
        SCOPED_TRACE(name);
        try {
            RecordSet rs = adapter().SelectList(QString::fromLatin1(name));
            EXPECT_EQ(rs.StringValue(2), "a");
        } catch (const PXR_ActiveRecord::DatabaseException& e) {
            EXPECT_TRUE(e.Message().startsWith("1: no such table: _t_sample")) << e.Message().toStdString();
        }
    }
    // A table name cannot be bound as a parameter and becomes part of the SQL text, so only a
    // plain identifier is let through. Quoted and bracketed names are refused as well, as are a
    // leading digit, a trailing NUL and a letter outside ASCII.
    const QString refused[] = {
        "",
        "t_sample; DELETE FROM t_sample",
        "t_sample WHERE 0 --",
        "t_sample UNION SELECT * FROM t_sample",
        "1t",
        "t-sample",
        "t sample",
        "\"t_sample\"",
        "[t_sample]",
        "t_sample" + QString(QChar(0)),
        QString::fromUtf8("t_s\xc3\xa4mple"),
    };
    SqlTrace trace(*db);
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        try {
            adapter().SelectList(name);
            ADD_FAILURE() << "no exception";
        } catch (const PXR_ActiveRecord::DatabaseException& e) {
            EXPECT_EQ(e.Message(), "Invalid table name");
        }
    }
    // The names are refused before any SQL is sent.
    EXPECT_TRUE(trace.statements().isEmpty());
    EXPECT_EQ(names(), "a");
}

TEST_F(DatabaseAdapterTest, SqlHoldingANulRaises) {
    insert("a");
    // SQLite reads SQL text only up to the first NUL. Passed on as it is, this would run as a
    // DELETE without its WHERE 0 and empty the table.
    const QString sql = "DELETE FROM t_sample" + QString(QChar(0)) + " WHERE 0";
    try {
        adapter().SQLExecute(sql);
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        // 21 is SQLite's code for misuse.
        EXPECT_EQ(e.ErrorCode, 21);
    }
    EXPECT_THROW(adapter().SQLSelect("SELECT * FROM t_sample" + QString(QChar(0))),
                 PXR_ActiveRecord::DatabaseException);
    EXPECT_EQ(names(), "a");
}

TEST_F(DatabaseAdapterTest, HasTableIgnoresLetterCase) {
    // SQLite does not tell table names apart by the case of ASCII letters, so the lookup has to
    // agree. "t_logs" shows that a longer name is not matched by its beginning.
    EXPECT_TRUE(adapter().HasTable("T_LOG"));
    EXPECT_TRUE(adapter().HasTable("t_Sample"));
    EXPECT_FALSE(adapter().HasTable("t_logs"));
    EXPECT_FALSE(adapter().HasTable(""));
}

// The using-declaration makes GetLastInsertID public here, so the base class's own version can be
// called directly.
class BareAdapter : public DatabaseAdapter {
public:
    using DatabaseAdapter::GetLastInsertID;
};

TEST(DatabaseAdapterBase, HasNoConnectionAndNoInsertId) {
    AssertLog log;
    BareAdapter bare;
    EXPECT_EQ(bare.Db(), nullptr);
    EXPECT_EQ(bare.GetLastInsertID(), 0);
    // One message from Db() and one from GetLastInsertID(): the base class logs and returns an
    // empty result. Only running a statement without a connection throws.
    EXPECT_EQ(log.messages(),
              QStringList({"needs to be implemented in subclass", "needs to be implemented in subclass"}));
    EXPECT_THROW(bare.SQLExecute("SELECT 1"), NilObjectException);
}

TEST(SQLiteDatabaseAdapterConstruction, RefusesMissingOrForeignConnections) {
    // The adapter works only on a SQLiteDatabase. No connection at all and a connection of another
    // kind are told apart by the exception, and both are refused at construction, before any
    // statement can run.
    EXPECT_THROW(SQLiteDatabaseAdapter(nullptr), RuntimeException);
    EXPECT_THROW(SQLiteDatabaseAdapter(std::make_shared<OtherDatabase>()), IllegalCastException);
}

} // namespace
