#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_ActiveRecord_ValidationErrors.h"

using namespace PXR_ActiveRecord;

namespace {

class LifecycleTest : public RecordsTest {
protected:
    clsT_Sample storedSample(const QString& name) {
        clsT_Sample record;
        record.sName = name;
        record.Save();
        record.events.clear();
        return record;
    }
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
    EXPECT_EQ(trace.statements(), QStringList({"BEGIN IMMEDIATE TRANSACTION", "COMMIT"}));
    record.sName = "changed";
    trace.clear();
    record.Save();
    EXPECT_EQ(trace.statements().size(), 3);
    EXPECT_TRUE(trace.statements()[1].startsWith("UPDATE t_sample SET  name=?"));
    EXPECT_EQ(nameInFile(record.ID()), "changed");
}

// A handler failing at any point of an insert leaves no row and the record new.
class FailingCreate : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailingCreate, NothingStoredAndRecordStillNew) {
    clsT_Sample record;
    record.sName = "doomed";
    record.failIn = GetParam();
    EXPECT_THROW(record.Save(), HandlerFailure);
    EXPECT_EQ(rowCount("t_sample"), 0);
    EXPECT_TRUE(record.IsNew());
    EXPECT_EQ(record.SavedPropertyValues(), nullptr);
    EXPECT_EQ(db->TransactionLevel(), 0);
    record.failIn.clear();
    record.Save();
    EXPECT_EQ(nameInFile(record.ID()), "doomed");
}

INSTANTIATE_TEST_SUITE_P(Events, FailingCreate,
                         ::testing::Values("BeforeSave", "BeforeCreate", "AfterSave", "AfterCreate"));

// A handler failing at any point of an update leaves the row and keeps the record modified.
class FailingUpdate : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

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
    CommitTransaction();
    EXPECT_EQ(rowCount("t_sample"), 1);
    EXPECT_EQ(nameInFile(kept.ID()), "kept");
}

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
        clsT_Sample record = storedSample(event);
        record.failIn = event;
        EXPECT_THROW(record.Delete(), HandlerFailure) << event;
        EXPECT_EQ(nameInFile(record.ID()), event);
        EXPECT_EQ(db->TransactionLevel(), 0);
    }
}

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
    EXPECT_FALSE(other.Load(record.ID() + 100));
    EXPECT_EQ(other.sName, "untouched");
    EXPECT_EQ(other.SavedPropertyValues(), nullptr);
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

TEST_F(LifecycleTest, WithoutAnAdapterNothingRuns) {
    clsT_Sample record = storedSample("x");
    GetContext().ConnectionAdapter_Remove(&Base::StaticType());
    EXPECT_THROW(record.Save(), NilObjectException);
    EXPECT_THROW(record.Delete(), NilObjectException);
    EXPECT_THROW(record.Load(1), NilObjectException);
    connect(db);
}

} // namespace
