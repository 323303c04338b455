/*
 * Runs active records against a real SQLite database and checks the statements sent, the values
 * stored and the exceptions raised. The tests come in through a record's Save, Load and Delete or
 * straight through the DatabaseAdapter; SqlTrace collects the texts sent and cell() reads back
 * what was stored. Save and Delete each run in a transaction of their own, so after a failure the
 * tests look for transaction level 0 and for no trace of the row. Table names differ in case
 * between the queries here and the generated statements, which SQLite treats as equal.
 */
#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_ActiveRecord_Exceptions.h"

#include <functional>

using namespace PXR_ActiveRecord;

namespace {

// A 64-bit integer kept in a text column.
class clsT_Code : public Base {
    PXR_ACTIVE_RECORD(clsT_Code, "gTest.clsT_Code", Base)
public:
    qint64 icode_id = 0;
    qint64 scode = 0;
    static void DeclareFields(FieldDeclarations<clsT_Code>& f) {
        // The prefix and the column name together spell the member's name, as "i" and "code_id"
        // give icode_id. The "s" that stands before text members such as sLogMessage stands here
        // before a qint64.
        f.Add("i", "code_id", &clsT_Code::icode_id).Add("s", "code", &clsT_Code::scode);
    }
};

class StatementsTest : public RecordsTest {
protected:
    DatabaseAdapter& adapter() { return *GetContext().ConnectionAdapter_Get(&Base::StaticType()); }
    // Leaves out the queries for column and table names, so that the list compared holds record
    // statements and transactions alone, whether or not the schema had to be looked up in between.
    QStringList recordStatements(const SqlTrace& trace) const {
        QStringList list;
        for (const QString& sql : trace.statements())
            if (!sql.startsWith("SELECT name AS ColumnName") &&
                !sql.startsWith("SELECT name FROM sqlite_master"))
                list << sql;
        return list;
    }
    static QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s));
    }
};

TEST_F(StatementsTest, RecordStatementTextsAreExact) {
    SqlTrace trace(*db);
    clsT_Log record;
    record.dtmLogDate = at(2024, 3, 1, 10, 20, 30);
    record.sLogMessage = "started";
    record.Save();
    record.sLocation = "mast";
    record.Save();
    ASSERT_TRUE(record.Load(record.ID()));
    record.Delete();
    // Each write stands between BEGIN IMMEDIATE and COMMIT, while the read has no transaction. The
    // first Save inserts and the second updates, naming all four columns although only the
    // location changed. The doubled blanks are part of the texts compared.
    EXPECT_EQ(recordStatements(trace),
              QStringList({"BEGIN IMMEDIATE TRANSACTION",
                           "INSERT INTO t_Log (logdate,logmessage,location,isTest)  VALUES  (?,?,?,?)",
                           "COMMIT", "BEGIN IMMEDIATE TRANSACTION",
                           "UPDATE t_Log SET  logdate=?,logmessage=?,location=?,isTest=?  WHERE log_id=?",
                           "COMMIT", "SELECT * FROM t_Log WHERE log_id=?", "BEGIN IMMEDIATE TRANSACTION",
                           "DELETE FROM t_Log WHERE log_id=?", "COMMIT"}));
}

TEST_F(StatementsTest, SelectListTextsAndBoundCondition) {
    for (int i = 1; i <= 3; ++i) {
        clsT_Log record;
        record.sLogMessage = QString::number(i);
        // True for rows 1 and 3, so a condition on isTest picks out "1,3".
        record.bIsTest = i != 2;
        record.Save();
    }
    // Starts after the rows are saved, so that it holds the list queries alone.
    SqlTrace trace(*db);
    const auto messages = [](RecordSet rs) {
        QStringList list;
        for (; !rs.AfterLastRow(); rs.MoveNext())
            list << rs.StringValue(rs.FieldIndex("logmessage"));
        return list.join(',');
    };
    EXPECT_EQ(messages(adapter().SelectList("t_Log")), "1,2,3");
    EXPECT_EQ(messages(adapter().SelectList("t_Log", {}, {}, "log_id DESC")), "3,2,1");
    EXPECT_EQ(messages(adapter().SelectList("t_Log", "isTest=?", {true})), "1,3");
    // The condition is joined from constant pieces and the values are bound in the order of the
    // placeholders: isTest=1 leaves rows 1 and 3, and log_id>1 then leaves 3.
    EXPECT_EQ(messages(adapter().SelectList("t_Log", ConstantSql("isTest=?") + ConstantSql(" AND log_id>?"),
                                            {true, 1}, "log_id")),
              "3");
    // The trace is compared unfiltered, so these calls send nothing else. Without a condition or
    // an order, the blank before the semicolon stays.
    EXPECT_EQ(trace.statements(),
              QStringList({"SELECT * FROM t_Log ;", "SELECT * FROM t_Log  ORDER BY log_id DESC;",
                           "SELECT * FROM t_Log WHERE isTest=?;",
                           "SELECT * FROM t_Log WHERE isTest=? AND log_id>? ORDER BY log_id;"}));
    try {
        adapter().SelectList("t_Nope");
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        // The message is the code, SQLite's text, a line break and the statement as sent, with its
        // placeholders unfilled.
        EXPECT_EQ(e.Message(), "1: no such table: t_Nope\r\n   SELECT * FROM t_Nope ;");
    }
}

TEST_F(StatementsTest, InsertStoresTheRowAndTheValuesWritten) {
    clsT_Log record;
    record.dtmLogDate = at(2024, 3, 1, 10, 20, 30);
    record.sLogMessage = "a";
    record.Save();
    // The ID that the record received is the rowid SQLite gave the new row.
    EXPECT_EQ(record.ID(), cell("SELECT MAX(rowid) FROM t_log").toLongLong());
    EXPECT_FALSE(record.IsNew());
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(cell("SELECT logdate FROM t_log").toString(), "2024-03-01 10:20:30");
    // typeof shows the storage class, which the value alone would not: false is stored as the
    // integer 0 and not as a text.
    EXPECT_EQ(cell("SELECT typeof(isTest) || ':' || isTest FROM t_log").toString(), "integer:0");
    const SavedValues* saved = record.SavedPropertyValues();
    ASSERT_NE(saved, nullptr);
    // The key and the four written columns. They are looked up by member name, such as "ilog_id",
    // and not by column name.
    EXPECT_EQ(saved->Count(), 5);
    EXPECT_EQ(saved->Value("ilog_id").toLongLong(), record.ID());
    EXPECT_EQ(saved->Value("dtmLogDate").toDateTime(), record.dtmLogDate) << "the date object itself is kept";
    EXPECT_EQ(saved->Value("sLogMessage").toString(), "a");
}

TEST_F(StatementsTest, UpdateWritesEveryColumnAndKeepsTheKey) {
    clsT_Log record;
    // Nothing is set before this Save; it makes the row that the second Save then updates under
    // the same key.
    record.Save();
    const qint64 key = record.ID();
    record.sLocation = "roof";
    record.bIsTest = true;
    EXPECT_TRUE(record.IsModified());
    record.Save();
    EXPECT_EQ(record.ID(), key);
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(cell("SELECT location || '/' || isTest FROM t_log WHERE log_id=?", {key}).toString(), "roof/1");
    EXPECT_EQ(record.SavedPropertyValues()->Value("ilog_id").toLongLong(), key);
}

struct BindCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*set)(clsT_Sample&);
    const char* column;
    const char* stored; // typeof(column) ':' value
};

// Has a time of day, so that a column that keeps only the day stores a visibly different text.
QDateTime moment() {
    return QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
}

// 1.7e308 in a double member means "no value" and is stored as NULL, but the largest double, which
// lies above it, is kept, so the mark is not a lower limit. SQLite prints that double with 15
// digits, which is why the expected text is shorter than the number set. An empty QString is
// stored as an empty text, and only an invalid variant or date becomes NULL.
const BindCase kBindCases[] = {
    {"NoValueDoubleIsNull", [](clsT_Sample& r) { r.dAmount = 1.7e308; }, "amount", "null:"},
    {"LargestDoubleIsKept", [](clsT_Sample& r) { r.dAmount = 1.7976931348623157e308; }, "amount",
     "real:1.79769313486232e+308"},
    {"ZeroDoubleIsKept", [](clsT_Sample& r) { r.dAmount = 0; }, "amount", "real:0.0"},
    {"DateColumnGetsTheDay", [](clsT_Sample& r) { r.dtDay = moment(); }, "day", "text:2024-03-01"},
    {"DateTimeColumnGetsTheTime", [](clsT_Sample& r) { r.dtmStamp = moment(); }, "stamp",
     "text:2024-03-01 10:20:30"},
    {"NoDateIsNull", [](clsT_Sample& r) { r.dtmStamp = QDateTime(); }, "stamp", "null:"},
    {"VariantDateIsADate", [](clsT_Sample& r) { r.vExtra = moment(); }, "extra", "text:2024-03-01 10:20:30"},
    {"VariantNumberIsKept", [](clsT_Sample& r) { r.vExtra = 42; }, "extra", "text:42"},
    {"EmptyVariantIsNull", [](clsT_Sample& r) { r.vExtra = QVariant(); }, "extra", "null:"},
    {"BooleanIsOneOrZero", [](clsT_Sample& r) { r.bFlag = true; }, "flag", "integer:1"},
    {"EmptyTextIsNotNull", [](clsT_Sample& r) { r.vExtra = QString(""); }, "extra", "text:"},
    {"TextThatLooksLikeSqlIsVerbatim",
     [](clsT_Sample& r) { r.vExtra = QStringLiteral("x'); DROP TABLE t_sample; --"); }, "extra",
     "text:x'); DROP TABLE t_sample; --"},
    {"NonAsciiText", [](clsT_Sample& r) { r.vExtra = QStringLiteral("Blitz \u26A1 \u00e9t\u00e9"); }, "extra",
     "text:Blitz \u26A1 \u00e9t\u00e9"},
};

// StatementsTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in the Test base a second time.
class BindingRules : public StatementsTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindingRules, StoredAsTheRulesSay) {
    clsT_Sample record;
    record.sName = "n";
    GetParam().set(record);
    record.Save();
    const QString column = QString::fromLatin1(GetParam().column);
    // A column name cannot be bound, so it is put into the text. ifnull is needed because joining
    // with a NULL gives NULL: a NULL column then reads "null:" and an empty text "text:", told
    // apart by typeof.
    EXPECT_EQ(cell(QStringLiteral("SELECT typeof(%1) || ':' || ifnull(%1, '') FROM t_sample").arg(column))
                  .toString(),
              QString::fromUtf8(GetParam().stored));
    EXPECT_FALSE(record.IsModified()) << "values written are the values saved";
    clsT_Sample reread;
    ASSERT_TRUE(reread.Load(record.ID()));
    // Values just loaded count as saved, so turning a stored value back into a member must not
    // make the record look changed.
    EXPECT_FALSE(reread.IsModified());
    EXPECT_EQ(reread.SavedPropertyValues()->Value("isample_id").toLongLong(), record.ID());
    EXPECT_EQ(rowCount("t_sample"), 1) << "the table is still there";
}

INSTANTIATE_TEST_SUITE_P(Values, BindingRules, ::testing::ValuesIn(kBindCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(StatementsTest, ReadBackOfBoundValues) {
    clsT_Sample record;
    record.sName = "n";
    record.dAmount = 1.7e308;
    // One second before midnight, so that cutting off the time and rounding to the nearest day
    // give different dates.
    record.dtDay = QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59));
    record.dtmStamp = QDateTime();
    record.Save();
    clsT_Sample reread;
    ASSERT_TRUE(reread.Load(record.ID()));
    // NULL in the column comes back as the same "no value" number that was written as NULL.
    EXPECT_EQ(reread.dAmount, 1.7e308);
    EXPECT_FALSE(reread.dtmStamp.isValid());
    EXPECT_EQ(reread.dtDay, QDateTime(QDate(2024, 3, 1), QTime(0, 0))) << "a date column keeps the day only";
    EXPECT_FALSE(reread.IsModified());
}

TEST_F(StatementsTest, Int64InTextColumnIsWrittenAsItsDigits) {
    db->SQLExecute("CREATE TABLE t_code (code_id INTEGER PRIMARY KEY, code TEXT)");
    Table(*db, "t_code", clsT_Code::StaticType());
    clsT_Code record;
    // Too large for 32 bits, so a narrowing anywhere on the way to the column or back would change
    // the digits.
    record.scode = 12345678901234;
    record.Save();
    EXPECT_EQ(cell("SELECT typeof(code) || ':' || code FROM t_code").toString(), "text:12345678901234");
    clsT_Code reread;
    ASSERT_TRUE(reread.Load(record.ID()));
    EXPECT_EQ(reread.scode, 12345678901234);
}

// A key at or below zero is written as NULL, so that SQLite gives the row its own; a row that
// holds such a key (another program wrote it) is found by it all the same.
TEST_F(StatementsTest, KeysAtOrBelowZeroAreWrittenAsNullAndFoundAsThemselves) {
    clsT_Log record;
    record.sLogMessage = "m";
    std::optional<SavedValues> saved;
    // With true, the trace holds the texts with their values filled in, where the other tests see
    // question marks. That is how the bound key becomes visible.
    SqlTrace trace(*db, true);
    for (qint64 key : {0, -3, 7}) {
        record.ID(key);
        // No row is ever inserted here. An update or delete that matches nothing raises no error,
        // so the statements can be checked alone.
        adapter().UpdateRecord(record, saved);
        adapter().DeleteRecord(record);
    }
    // Called directly, the adapter sends no BEGIN or COMMIT; a caller that needs a transaction has
    // to open it. The keys 0 and -3 stand in the condition as they are, since a comparison with
    // NULL would match no row.
    EXPECT_EQ(
        trace.statements(),
        QStringList({"UPDATE t_Log SET  logdate=NULL,logmessage='m',location='',isTest=0  WHERE log_id=0",
                     "DELETE FROM t_Log WHERE log_id=0",
                     "UPDATE t_Log SET  logdate=NULL,logmessage='m',location='',isTest=0  WHERE log_id=-3",
                     "DELETE FROM t_Log WHERE log_id=-3",
                     "UPDATE t_Log SET  logdate=NULL,logmessage='m',location='',isTest=0  WHERE log_id=7",
                     "DELETE FROM t_Log WHERE log_id=7"}));
    // Each pass of the loop replaces the saved values, so the last key, 7, is left.
    EXPECT_EQ(saved->Value("ilog_id").toLongLong(), 7) << "the key as read, not as bound";
}

TEST_F(StatementsTest, SelectRecordOfAMissingKeyIsEmpty) {
    clsT_Log record;
    RecordSet rs = adapter().SelectRecord(record, 999);
    // A missing key is reported by an empty set and not by an exception.
    EXPECT_TRUE(rs.AfterLastRow());
}

TEST_F(StatementsTest, ConstraintViolationRaisesWithoutTheValueAndStoresNothing) {
    clsT_Sample first;
    first.sName = "secret-name";
    first.Save();
    clsT_Sample second;
    second.sName = "secret-name";
    try {
        second.Save();
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        // 19 is SQLite's code for a constraint violation. Its message names the table and column
        // but not the value.
        EXPECT_EQ(e.ErrorCode, 19);
        EXPECT_EQ(e.Message(), "19: UNIQUE constraint failed: t_sample.name");
        EXPECT_FALSE(e.Message().contains("secret"));
    }
    // After the failed insert the record is as it was before: still new, without saved values and
    // with no transaction left open.
    EXPECT_TRUE(second.IsNew());
    EXPECT_EQ(second.SavedPropertyValues(), nullptr);
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(rowCount("t_sample"), 1);
}

TEST_F(StatementsTest, LockedFileRaisesAfterTheBusyTimeoutAndStoresNothing) {
    // In milliseconds; keeps the wait for the lock short.
    db->SetBusyTimeout(50);
    auto holder = openSecond();
    // BEGIN IMMEDIATE takes the write lock without writing anything, so the other connection
    // cannot begin its own write until the ROLLBACK below.
    holder->SQLExecute("BEGIN IMMEDIATE");
    ASSERT_FALSE(holder->Error());
    clsT_Log record;
    record.sLogMessage = "waiting";
    try {
        record.Save();
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        // 5 is SQLite's code for a busy database.
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_TRUE(e.Message().startsWith("5: database is locked")) << e.Message().toStdString();
    }
    EXPECT_TRUE(record.IsNew());
    EXPECT_EQ(db->TransactionLevel(), 0);
    holder->SQLExecute("ROLLBACK");
    // The same record can be saved once the lock is gone. The single row counted afterwards shows
    // that the first attempt stored none.
    record.Save();
    EXPECT_EQ(rowCount("t_log"), 1);
}

TEST_F(StatementsTest, MissingColumnAndMissingTable) {
    db->SQLExecute("ALTER TABLE t_log DROP COLUMN location");
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    // The class still declares location, so the INSERT names a column that the table no longer
    // has.
    clsT_Log record;
    try {
        record.Save();
        FAIL() << "no exception";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        EXPECT_EQ(e.Message(), "1: table t_Log has no column named location");
    }
    // The row is made by plain SQL because Save cannot insert into this table any more.
    db->SQLExecute("INSERT INTO t_log (logmessage) VALUES ('old')");
    clsT_Log reread;
    // Set before loading to show that a member whose column is missing keeps its value instead of
    // being cleared.
    reread.sLocation = "kept";
    // Has to be in place before Load, which only logs the missing column and still succeeds,
    // unlike Save, which raises.
    AssertLog log;
    ASSERT_TRUE(reread.Load(db->LastRowID()));
    EXPECT_EQ(log.messages(),
              QStringList{"A field needed to populate this record wasn't provided: location"});
    EXPECT_EQ(reread.sLogMessage, "old");
    EXPECT_EQ(reread.sLocation, "kept");

    db->SQLExecute("DROP TABLE t_sample");
    clsT_Sample sample;
    EXPECT_THROW(sample.Save(), PXR_ActiveRecord::DatabaseException);
    EXPECT_EQ(db->TransactionLevel(), 0);
}

// The record statements report the database's error alone; only the free-form list
// query adds its statement (see SelectListTextsAndBoundCondition).
TEST_F(StatementsTest, RecordStatementErrorsCarryTheDatabaseErrorWithoutTheStatement) {
    clsT_Sample first;
    first.sName = "a";
    first.Save();
    clsT_Sample second;
    second.sName = "b";
    second.Save();
    // Makes the delete fail with a message of its own; RAISE(ABORT) in a trigger is reported as
    // constraint code 19.
    db->SQLExecute(
        "CREATE TRIGGER t_keep BEFORE DELETE ON t_sample BEGIN SELECT RAISE(ABORT, 'rows are kept'); END");
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();

    struct Case {
        const char* statement;
        std::function<void()> run;
        qint64 code;
        const char* message;
    };
    // The order matters: the last case drops t_sample, which the others need. The insert repeats
    // the name "a" held by first, the update renames second from "b" to "a", and the delete runs
    // into the trigger. The delete has to fail for first to keep its row.
    const Case cases[] = {
        {"insert",
         [] {
             clsT_Sample record;
             record.sName = "a";
             record.Save();
         },
         19, "19: UNIQUE constraint failed: t_sample.name"},
        {"update",
         [&] {
             second.sName = "a";
             second.Save();
         },
         19, "19: UNIQUE constraint failed: t_sample.name"},
        {"delete", [&] { first.Delete(); }, 19, "19: rows are kept"},
        {"select by key",
         [&] {
             db->SQLExecute("DROP TABLE t_sample");
             clsT_Sample record;
             record.Load(first.ID());
         },
         1, "1: no such table: t_sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        try {
            c.run();
            // ADD_FAILURE records the failure and goes on with the next case, where FAIL would
            // leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const PXR_ActiveRecord::DatabaseException& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_EQ(e.Message(), c.message);
        }
        // Checked after each case, so that a transaction left open is reported under the statement
        // that caused it.
        EXPECT_EQ(db->TransactionLevel(), 0);
    }
}

} // namespace
