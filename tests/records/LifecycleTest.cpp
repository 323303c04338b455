/*
 * Checks which events, SQL statements and transaction levels a record goes through when it is
 * saved, deleted, loaded and validated, and what remains when one of these steps fails. The sample
 * record logs its events and throws in a chosen one, a trace lists the statements, and the stored
 * rows are read back through a separate connection, so only committed work counts. Tests with an
 * outer transaction therefore commit before they look at the file. The later fixture repeats the
 * failures with a class that handles no events, where a save can run without a savepoint.
 */
#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_ActiveRecord_ValidationErrors.h"

using namespace PXR_ActiveRecord;

namespace {

class LifecycleTest : public RecordsTest {
protected:
    // Clears the events of the first save, so a test sees only those raised by what it does next.
    clsT_Sample storedSample(const QString& name) {
        clsT_Sample record;
        record.sName = name;
        record.Save();
        record.events.clear();
        return record;
    }
    // Gives an empty string when there is no such row, as cell() then returns a null QVariant.
    QString nameInFile(qint64 key) const {
        return cell("SELECT name FROM t_sample WHERE sample_id=?", {key}).toString();
    }
};

TEST_F(LifecycleTest, SavingANewRecordRaisesItsEventsInOrder) {
    clsT_Sample record;
    record.sName = "new";
    record.Save();
    EXPECT_EQ(record.events, QStringList({"BeforeSave", "BeforeCreate", "AfterSave", "AfterCreate"}));
    EXPECT_FALSE(record.IsNew());
    EXPECT_EQ(nameInFile(record.ID()), "new");
}

TEST_F(LifecycleTest, SavingAnUnmodifiedRecordRunsNoStatementButRaisesEvents) {
    clsT_Sample record = storedSample("same");
    SqlTrace trace(*db);
    record.Save();
    EXPECT_EQ(record.events, QStringList({"BeforeSave", "BeforeUpdate", "AfterSave", "AfterUpdate"}));
    // The level is opened even when there is nothing to write, because the handlers still run
    // inside it.
    EXPECT_EQ(trace.statements(), QStringList({"BEGIN IMMEDIATE TRANSACTION", "COMMIT"}));
    record.sName = "changed";
    trace.clear();
    record.Save();
    // BEGIN, UPDATE and COMMIT make three, so index 1 is the UPDATE.
    EXPECT_EQ(trace.statements().size(), 3);
    EXPECT_TRUE(trace.statements()[1].startsWith("UPDATE t_sample SET  name=?"));
    EXPECT_EQ(nameInFile(record.ID()), "changed");
}

// A handler failing at any point of an insert leaves no row and the record new.
class FailingCreate : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

// Each parameter names the event that throws. Whichever it is, the save must close its level and
// put the record back to new, or the second save would not insert a row.
TEST_P(FailingCreate, NothingStoredAndRecordStillNew) {
    clsT_Sample record;
    record.sName = "doomed";
    record.failIn = GetParam();
    EXPECT_THROW(record.Save(), HandlerFailure);
    EXPECT_EQ(rowCount("t_sample"), 0);
    EXPECT_TRUE(record.IsNew());
    EXPECT_EQ(record.SavedPropertyValues(), nullptr);
    EXPECT_EQ(db->TransactionLevel(), 0);
    // With no event set to fail, the same object is saved again and must now reach the file.
    record.failIn.clear();
    record.Save();
    EXPECT_EQ(nameInFile(record.ID()), "doomed");
}

INSTANTIATE_TEST_SUITE_P(Events, FailingCreate,
                         ::testing::Values("BeforeSave", "BeforeCreate", "AfterSave", "AfterCreate"));

// A handler failing at any point of an update leaves the row and keeps the record modified.
class FailingUpdate : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

// The modified state has to survive the failure. A record that counted as unmodified would pass
// through the retry without an UPDATE, and the file would keep "before".
TEST_P(FailingUpdate, RowUnchangedAndRecordStillModified) {
    clsT_Sample record = storedSample("before");
    const qint64 key = record.ID();
    record.sName = "after";
    record.failIn = GetParam();
    EXPECT_THROW(record.Save(), HandlerFailure);
    EXPECT_EQ(nameInFile(key), "before");
    EXPECT_EQ(record.ID(), key);
    EXPECT_TRUE(record.IsModified()) << "a retry must write the change";
    record.failIn.clear();
    record.Save();
    EXPECT_EQ(nameInFile(key), "after");
}

INSTANTIATE_TEST_SUITE_P(Events, FailingUpdate,
                         ::testing::Values("BeforeSave", "BeforeUpdate", "AfterSave", "AfterUpdate"));

// Three saves share one outer level. The second breaks the UNIQUE rule on name, the third throws
// from its handler, and each must take back its own work while the first row stays for the commit.
TEST_F(LifecycleTest, FailedSaveInsideAnOuterLevelUndoesOnlyItself) {
    BeginTransaction();
    clsT_Sample kept;
    kept.sName = "kept";
    kept.Save();
    clsT_Sample clash;
    clash.sName = "kept";
    EXPECT_THROW(clash.Save(), PXR_ActiveRecord::DatabaseException);
    clsT_Sample failing;
    failing.sName = "failing";
    failing.failIn = "AfterCreate";
    EXPECT_THROW(failing.Save(), HandlerFailure);
    EXPECT_TRUE(failing.IsNew());
    // Must come before the counts, since rowCount() reads through its own connection and sees
    // nothing uncommitted.
    CommitTransaction();
    EXPECT_EQ(rowCount("t_sample"), 1);
    EXPECT_EQ(nameInFile(kept.ID()), "kept");
}

// A new record has no row to remove, so Delete() returns before it raises an event or opens a
// level.
TEST_F(LifecycleTest, DeletingANewRecordDoesNothing) {
    clsT_Sample record;
    SqlTrace trace(*db);
    record.Delete();
    EXPECT_TRUE(record.events.isEmpty());
    EXPECT_TRUE(trace.statements().isEmpty());
}

TEST_F(LifecycleTest, DeletingAStoredRecord) {
    clsT_Sample record = storedSample("gone");
    const qint64 key = record.ID();
    record.Delete();
    EXPECT_EQ(record.events, QStringList({"BeforeDelete", "AfterDelete"}));
    EXPECT_EQ(rowCount("t_sample"), 0);
    EXPECT_EQ(record.ID(), key) << "a deleted record keeps its key";
}

TEST_F(LifecycleTest, FailedDeleteKeepsTheRow) {
    for (const char* event : {"BeforeDelete", "AfterDelete"}) {
        // The event name doubles as the record name. The row of the first pass survives its failed
        // delete, so the second pass needs a different name to satisfy the UNIQUE column.
        clsT_Sample record = storedSample(event);
        record.failIn = event;
        EXPECT_THROW(record.Delete(), HandlerFailure) << event;
        EXPECT_EQ(nameInFile(record.ID()), event);
        EXPECT_EQ(db->TransactionLevel(), 0);
    }
}

// Both rows are stored before the outer level begins. The failed delete is undone and the other
// one is committed, which leaves 2 - 1 = 1 row.
TEST_F(LifecycleTest, FailedDeleteInsideAnOuterLevelUndoesOnlyItself) {
    clsT_Sample kept = storedSample("kept");
    clsT_Sample gone = storedSample("gone");
    BeginTransaction();
    kept.failIn = "AfterDelete";
    EXPECT_THROW(kept.Delete(), HandlerFailure);
    gone.Delete();
    CommitTransaction();
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(nameInFile(kept.ID()), "kept") << "the outer commit must not carry the failed delete";
    EXPECT_EQ(rowCount("t_sample"), 1);
}

TEST_F(LifecycleTest, LoadReadsTheRowOrLeavesTheRecordAlone) {
    clsT_Sample record = storedSample("loaded");
    clsT_Sample other;
    other.sName = "untouched";
    // The table holds a single row, so a key 100 higher matches nothing. A miss returns false and
    // touches neither the fields nor the saved values.
    EXPECT_FALSE(other.Load(record.ID() + 100));
    EXPECT_EQ(other.sName, "untouched");
    EXPECT_EQ(other.SavedPropertyValues(), nullptr);
    // Started after the miss, so it records only the successful load: one SELECT, with no
    // transaction around it and no events.
    SqlTrace trace(*db);
    EXPECT_TRUE(other.Load(record.ID()));
    EXPECT_EQ(other.sName, "loaded");
    EXPECT_FALSE(other.IsModified());
    EXPECT_TRUE(other.events.isEmpty());
    EXPECT_EQ(trace.statements(), QStringList{"SELECT * FROM t_sample WHERE sample_id=?"});
}

TEST_F(LifecycleTest, Validate) {
    clsT_Log plain;
    ValidationErrors errors;
    EXPECT_TRUE(plain.Validate(&errors));
    // The result depends on whether the collection is empty after the call, not on what the call
    // added. An entry from earlier is enough to make a record without problems of its own fail.
    errors.Append("already there");
    EXPECT_FALSE(plain.Validate(&errors));

    clsT_Sample sample;
    sample.problems = {"bad address", "end before begin"};
    ValidationErrors mine;
    EXPECT_FALSE(sample.Validate(&mine));
    EXPECT_EQ(mine.Errors(), QStringList({"bad address", "end before begin"}));
    EXPECT_EQ(sample.events, QStringList{"Validate"});

    clsT_Sample quiet;
    EXPECT_THROW(quiet.Validate(nullptr), NilObjectException);
    EXPECT_EQ(quiet.events, QStringList{"Validate"}) << "the event is raised before the collection is read";
}

// Removing the adapter registered for Base leaves these classes without a connection, and each
// operation must then raise instead of doing nothing quietly.
TEST_F(LifecycleTest, WithoutAnAdapterNothingRuns) {
    clsT_Sample record = storedSample("x");
    GetContext().ConnectionAdapter_Remove(&Base::StaticType());
    EXPECT_THROW(record.Save(), NilObjectException);
    EXPECT_THROW(record.Delete(), NilObjectException);
    EXPECT_THROW(record.Load(1), NilObjectException);
    connect(db);
}

// A record class that handles no event, and one derived from it without a declaration of
// its own that does: inside the caller's transaction the first saves in a level of its own
// that holds only its statement, the second must still get a level that undoes its handler's
// failure.
class clsT_Note : public Base {
    PXR_ACTIVE_RECORD(clsT_Note, "gTest.clsT_Note", Base)
public:
    qint64 inote_id = 0;
    QString stext;
    static void DeclareFields(FieldDeclarations<clsT_Note>& f) {
        f.Add("i", "note_id", &clsT_Note::inote_id).Add("s", "text", &clsT_Note::stext);
    }
};

class HandledNote : public clsT_Note {
protected:
    // Runs once the row has been inserted, so a failure here has to undo a statement that
    // succeeded. Other texts pass, which lets one class show both outcomes.
    void AfterCreate() override {
        if (stext == QLatin1String("doomed"))
            throw HandlerFailure();
    }
};

class OuterLevelSaveTest : public RecordsTest {
protected:
    // The base SetUp comes first because it opens the connection that these tables are created on.
    // UNIQUE on text gives the tests a simple way to make a statement fail.
    void SetUp() override {
        RecordsTest::SetUp();
        db->SQLExecute(
            "CREATE TABLE t_note (note_id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT NULL UNIQUE)");
        ASSERT_FALSE(db->Error());
        db->SQLExecute("CREATE TABLE t_audit (text TEXT)");
        ASSERT_FALSE(db->Error());
    }
    // Left out of SetUp so that a test can decide whether the trigger exists before or after the
    // class is registered.
    void registerNote() { PXR_ActiveRecord::Table(*db, "t_note", clsT_Note::StaticType()); }
    // A trigger that writes first and then fails with FAIL, which keeps what the statement
    // wrote before it failed.
    void addFailingTrigger() {
        // For a text other than "refused" the last SELECT yields no row, so RAISE is not reached.
        // The insert goes on and leaves one audit row with the same text.
        db->SQLExecute("CREATE TRIGGER t_note_audit BEFORE INSERT ON t_note BEGIN "
                       "INSERT INTO t_audit VALUES (NEW.text); "
                       "SELECT RAISE(FAIL, 'refused') WHERE NEW.text = 'refused'; END");
        ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    }
    static qint64 save(clsT_Note& note, const QString& text) {
        note.stext = text;
        note.Save();
        return note.ID();
    }
    // Lists the committed texts in sorted order, joined by commas: rows "renamed" and "kept" give
    // "kept,renamed", and an empty table gives an empty string.
    QString column(const QString& table) const {
        QStringList list;
        auto reader = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::ReadOnly);
        for (RecordSet rs = reader->SQLSelect("SELECT text FROM " + table + " ORDER BY text");
             !rs.AfterLastRow(); rs.MoveNext())
            list << rs.StringValue(1);
        return list.join(',');
    }
};

TEST_F(OuterLevelSaveTest, FailedStatementUndoesOnlyItselfAndTheCallerCarriesOn) {
    registerNote();
    SqlTrace trace(*db);
    BeginTransaction();
    clsT_Note kept;
    save(kept, "kept");
    clsT_Note clash;
    // The failed INSERT must leave the caller's level open and usable: still level 1 and not
    // broken.
    EXPECT_THROW(save(clash, "kept"), PXR_ActiveRecord::DatabaseException);
    EXPECT_TRUE(clash.IsNew());
    EXPECT_EQ(clash.SavedPropertyValues(), nullptr);
    EXPECT_EQ(db->TransactionLevel(), 1);
    EXPECT_FALSE(db->TransactionBroken());
    // An update that fails leaves the record modified, so that a retry writes it.
    clsT_Note other;
    // Stored as "other", then refused as "kept" because that text is taken, then written as
    // "renamed". The last save reaches the file only because the record still counts as modified.
    save(other, "other");
    other.stext = "kept";
    EXPECT_THROW(other.Save(), PXR_ActiveRecord::DatabaseException);
    EXPECT_TRUE(other.IsModified());
    save(other, "renamed");
    CommitTransaction();
    EXPECT_EQ(column("t_note"), "kept,renamed");
    // What this case is about: the saves ran without a savepoint of their own.
    EXPECT_FALSE(trace.statements().join('\n').contains("SAVEPOINT"));
}

// The subclass adds a handler but registers nothing itself. Its handler must still be noticed, or
// the row "doomed" would be committed along with "kept".
TEST_F(OuterLevelSaveTest, HandlerOfASubclassWithoutItsOwnDeclarationIsUndone) {
    registerNote();
    BeginTransaction();
    HandledNote kept, doomed;
    save(kept, "kept");
    EXPECT_THROW(save(doomed, "doomed"), HandlerFailure);
    EXPECT_TRUE(doomed.IsNew());
    CommitTransaction();
    EXPECT_EQ(column("t_note"), "kept");
}

TEST_F(OuterLevelSaveTest, TriggerThatKeepsWorkOfAFailedStatement) {
    // Known at registration, the trigger gets the failed save a level that undoes it. Added
    // later, it is found when the save fails: that work can be neither kept nor undone alone,
    // so every level ends and nothing of the transaction is stored.
    for (bool triggerFirst : {true, false}) {
        SCOPED_TRACE(triggerFirst ? "trigger before registration" : "trigger after registration");
        if (triggerFirst)
            addFailingTrigger();
        registerNote();
        if (!triggerFirst)
            addFailingTrigger();
        BeginTransaction();
        clsT_Note kept, refused;
        save(kept, "kept");
        EXPECT_THROW(save(refused, "refused"), PXR_ActiveRecord::DatabaseException);
        EXPECT_TRUE(refused.IsNew());
        if (triggerFirst) {
            // The save of "kept" leaves one row in each table. The audit row written for "refused"
            // is gone, which shows that the level undid the trigger's work too.
            EXPECT_FALSE(db->TransactionBroken());
            CommitTransaction();
            EXPECT_EQ(column("t_note"), "kept");
            EXPECT_EQ(column("t_audit"), "kept");
        } else {
            EXPECT_TRUE(db->TransactionBroken());
            // The transaction has already ended, so the commit can only report it. The earlier
            // save of "kept" is lost with it, hence the two empty columns.
            EXPECT_THROW(CommitTransaction(), PXR_ActiveRecord::DatabaseException);
            EXPECT_EQ(column("t_note"), "");
            EXPECT_EQ(column("t_audit"), "");
        }
        EXPECT_EQ(db->TransactionLevel(), 0);
        // The next pass must register the class with no trigger present and start from empty
        // tables.
        db->SQLExecute("DROP TRIGGER t_note_audit");
        db->SQLExecute("DELETE FROM t_note");
        db->SQLExecute("DELETE FROM t_audit");
    }
}

} // namespace
