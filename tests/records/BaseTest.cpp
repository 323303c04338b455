/*
 * Takes records through reading, saving, copying, cloning and comparing against a real SQLite
 * table. Rows get there in two ways: as raw SQL, which can hold NULLs and malformed dates, or by
 * saving a filled record. The saved values tie most of the tests together: a fresh record has
 * none, ReadRecord and Save fill them, and IsModified() weighs the fields against them. The
 * validation error list at the end needs no database.
 */
#include "TestRecordTypes.h"

#include "core/RuntimeException.h"
#include "records/PXR_ActiveRecord_ValidationErrors.h"

using namespace PXR_ActiveRecord;

namespace {

class BaseTest : public RecordsTest {
protected:
    // Goes past the record layer, so a test can store what a record would not write itself. The
    // key is that of the connection's last insert, so the text has to be one INSERT. A failed
    // statement marks the test as failed but does not stop it.
    qint64 insertRaw(const QString& sql) {
        db->SQLExecute(sql);
        EXPECT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
        return db->LastRowID();
    }
    // The record comes back already saved, so it has a key and saved values and counts as
    // unmodified. dtDay is left alone and so holds no date.
    clsT_Sample stored(const QString& name) {
        clsT_Sample record;
        record.sName = name;
        record.dAmount = 2.5;
        record.iCount = 7;
        record.dtmStamp = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
        record.bFlag = true;
        record.vExtra = QStringLiteral("x");
        record.Save();
        return record;
    }
};

TEST_F(BaseTest, ReadingNullsGivesTheNoValueDoubleAndNoDate) {
    // The stamp is an empty text while the columns not named here are left to be NULL; both kinds
    // must read as no value.
    const qint64 key = insertRaw("INSERT INTO t_sample (name, stamp) VALUES ('n', '')");
    clsT_Sample record;
    // Values set beforehand show that reading overwrites a field even when the column has nothing
    // to give.
    record.dtmStamp = QDateTime::currentDateTime();
    record.iCount = 5;
    RecordSet rs = db->SQLSelect("SELECT * FROM t_sample WHERE sample_id=?", {key});
    record.ReadRecord(rs);
    // 1.7e308 stands for "no value" in a double; a 0 could not be told from a stored zero. The
    // saved value holds the same number, or the record would count as modified right after
    // reading.
    EXPECT_EQ(record.dAmount, 1.7e308);
    EXPECT_EQ(record.SavedPropertyValues()->Value("damount").toDouble(), 1.7e308);
    EXPECT_FALSE(record.dtmStamp.isValid());
    EXPECT_FALSE(record.SavedPropertyValues()->Value("dtmstamp").isValid());
    EXPECT_EQ(record.iCount, 0) << "a NULL integer reads as 0";
    EXPECT_EQ(record.sName, "n");
    EXPECT_EQ(record.ID(), key);
    EXPECT_FALSE(record.IsModified());
}

TEST_F(BaseTest, ReadingDatesAndInvalidDateTexts) {
    const qint64 key =
        insertRaw("INSERT INTO t_sample (name, day, stamp) VALUES ('n', '2024-02-29', '2024-03-01 "
                  "10:20:30')");
    clsT_Sample record;
    ASSERT_TRUE(record.Load(key));
    // A column with a day and no time reads as midnight of that day.
    EXPECT_EQ(record.dtDay, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(record.dtmStamp, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(record.dtmStamp.timeSpec(), Qt::LocalTime);

    // Month 13, day 45 and hour 99 make no date. The same record is loaded again, so the valid
    // stamp of the first row must give way to no date, and Load still succeeds.
    const qint64 bad = insertRaw("INSERT INTO t_sample (name, stamp) VALUES ('m', '2024-13-45 99:00:00')");
    ASSERT_TRUE(record.Load(bad));
    EXPECT_FALSE(record.dtmStamp.isValid());
}

TEST_F(BaseTest, RecordSetLackingAColumnKeepsThatProperty) {
    const qint64 key = insertRaw("INSERT INTO t_sample (name, count) VALUES ('n', 3)");
    clsT_Sample record;
    record.dAmount = 9;
    AssertLog log;
    // The list names seven columns and leaves out amount, so the 9 set above has to survive the
    // read.
    RecordSet rs = db->SQLSelect("SELECT sample_id, name, count, day, stamp, flag, extra FROM t_sample WHERE "
                                 "sample_id=?",
                                 {key});
    record.ReadRecord(rs);
    EXPECT_EQ(log.messages(), QStringList{"A field needed to populate this record wasn't provided: amount"});
    EXPECT_EQ(record.dAmount, 9);
    EXPECT_EQ(record.iCount, 3);
    // A property that was not read gets no saved value at all, rather than a zero: eight
    // properties less amount leaves 7.
    EXPECT_FALSE(record.SavedPropertyValues()->Contains("damount"));
    EXPECT_EQ(record.SavedPropertyValues()->Count(), 7);
}

TEST_F(BaseTest, CopiedRecordKeepsItsSavedValuesAndEmptyPlaces) {
    const qint64 key = insertRaw("INSERT INTO t_sample (name, count) VALUES ('n', 3)");
    clsT_Sample record;
    AssertLog log;
    RecordSet rs = db->SQLSelect("SELECT sample_id, name, count, day, stamp, flag, extra FROM t_sample WHERE "
                                 "sample_id=?",
                                 {key});
    record.ReadRecord(rs);
    clsT_Sample copy = record;
    ASSERT_NE(copy.SavedPropertyValues(), nullptr);
    // The copy owns saved values of its own, equal in content but not the same object, so a later
    // change to one record cannot reach the other.
    EXPECT_NE(copy.SavedPropertyValues(), record.SavedPropertyValues());
    EXPECT_EQ(copy.SavedPropertyValues()->Count(), 7);
    EXPECT_FALSE(copy.SavedPropertyValues()->Contains("damount"));
    EXPECT_TRUE(copy.SavedPropertyValues()->Contains("dtmstamp")) << "no date is a value";
    EXPECT_EQ(copy.SavedPropertyValues()->Value("sname").toString(), "n");
    EXPECT_EQ(copy.SavedPropertyValues()->Value("icount").toLongLong(), 3);
    // Assigning a fresh record takes the saved values away as well; keeping the old ones would
    // make the emptied record look like a changed row.
    copy = clsT_Sample();
    EXPECT_EQ(copy.SavedPropertyValues(), nullptr);
    EXPECT_EQ(record.SavedPropertyValues()->Count(), 7) << "the original is untouched";
}

TEST_F(BaseTest, ValuesSavedUnderAnEarlierRegistrationStillTellChanges) {
    clsT_Sample record = stored("Name");
    // Registering the class again replaces its table info, while the record's saved values still
    // refer to the earlier one. Comparing must go on working through that earlier info until the
    // next Save takes values under the new one.
    PXR_ActiveRecord::Table(*db, "t_sample", clsT_Sample::StaticType());
    ASSERT_NE(record.SavedPropertyValues()->Table(), GetTableInfo(clsT_Sample::StaticType()).get());
    EXPECT_FALSE(record.IsModified());
    record.dAmount = 3.5;
    EXPECT_TRUE(record.IsModified());
    record.Save();
    EXPECT_EQ(record.SavedPropertyValues()->Table(), GetTableInfo(clsT_Sample::StaticType()).get());
    EXPECT_FALSE(record.IsModified());
}

TEST_F(BaseTest, ModifiedTracksTextCaseAndChangesBack) {
    clsT_Sample record = stored("Name");
    EXPECT_FALSE(record.IsModified());
    // Only the case of a letter differs, and that already counts as a change. Putting the old text
    // back clears it, because the state is worked out from the values and not kept as a flag.
    record.sName = "name";
    EXPECT_TRUE(record.IsModified());
    record.sName = "Name";
    EXPECT_FALSE(record.IsModified());
    record.dtmStamp = record.dtmStamp.addSecs(1);
    EXPECT_TRUE(record.IsModified()) << "a date changed in place counts";
}

TEST_F(BaseTest, FreshRecordWithZeroValuesIsNotModified) {
    // Without saved values a record is compared with zero values. Each case changes one field of a
    // new record, so a property left out of the comparison shows up by its name.
    const struct {
        const char* name;
        void (*change)(clsT_Sample&);
    } changes[] = {
        {"name",
         [](clsT_Sample& r) {
             r.sName = "a";
         }},
        {"amount",
         [](clsT_Sample& r) {
             r.dAmount = 0.5;
         }},
        {"count",
         [](clsT_Sample& r) {
             r.iCount = -1;
         }},
        {"day",
         [](clsT_Sample& r) {
             r.dtDay = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
         }},
        {"flag",
         [](clsT_Sample& r) {
             r.bFlag = true;
         }},
        {"extra",
         [](clsT_Sample& r) {
             r.vExtra = 1;
         }},
        {"key",
         [](clsT_Sample& r) {
             r.isample_id = 4;
         }},
    };
    EXPECT_FALSE(clsT_Sample().IsModified());
    for (const auto& c : changes) {
        clsT_Sample record;
        c.change(record);
        EXPECT_TRUE(record.IsModified()) << c.name;
    }
}

TEST_F(BaseTest, NewWhileTheKeyIsBelowOne) {
    clsT_Log record;
    // The comma expression sets the key first and then asks IsNew(), so both happen inside one
    // check.
    for (qint64 key : {0, -1, -1000})
        EXPECT_TRUE((record.ID(key), record.IsNew())) << key;
    record.ID(1);
    EXPECT_FALSE(record.IsNew());
    // ID(1) writes through to the mapped key field; there is no second copy of the key to keep in
    // step.
    EXPECT_EQ(record.ilog_id, 1);
    EXPECT_EQ(record.GetTableName(), "t_Log");
}

TEST_F(BaseTest, CloneCopiesEverythingButTheKey) {
    clsT_Sample original = stored("orig");
    std::unique_ptr<Base> copy = original.Clone();
    ASSERT_NE(copy, nullptr);
    // Clone returns a Base pointer, so the cast shows that the object behind it is of the
    // original's own class.
    auto* sample = dynamic_cast<clsT_Sample*>(copy.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->ID(), 0);
    EXPECT_TRUE(sample->IsNew());
    // With key 0 and no saved values the clone counts as new, which is why the Save below inserts
    // a second row instead of updating the first.
    EXPECT_EQ(sample->SavedPropertyValues(), nullptr);
    EXPECT_EQ(sample->sName, "orig");
    EXPECT_EQ(sample->dAmount, 2.5);
    EXPECT_EQ(sample->iCount, 7);
    EXPECT_EQ(sample->dtmStamp, original.dtmStamp);
    EXPECT_EQ(sample->vExtra, original.vExtra);
    sample->sName = "copy";
    sample->Save();
    EXPECT_EQ(rowCount("t_sample"), 2) << "the copy is a new row";
}

TEST_F(BaseTest, CloneWithoutParameterlessConstructorIsNil) {
    db->SQLExecute("CREATE TABLE t_nodefault (nodefault_id INTEGER PRIMARY KEY, name TEXT)");
    Table(*db, "t_nodefault", clsT_NoDefault::StaticType());
    clsT_NoDefault record(1);
    AssertLog log;
    // Clone needs a constructor without parameters to make the new object. Without one it logs an
    // assertion and returns null instead of throwing, so a caller has to check the result.
    EXPECT_EQ(record.Clone(), nullptr);
    EXPECT_EQ(log.messages(), QStringList{"Class does not have a default constructor"});
}

TEST_F(BaseTest, CompareByClassAndStoredKey) {
    clsT_Log a, b, c, d;
    clsT_Sample other;
    a.ID(3);
    b.ID(3);
    c.ID(7);
    other.ID(3);
    // For two stored records of one class the keys decide: 3 against 7 gives -1, and 7 against 3
    // gives 1. Anything compared with null gives 1.
    EXPECT_EQ(a.Operator_Compare(nullptr), 1);
    EXPECT_EQ(a.Operator_Compare(&a), 0);
    EXPECT_EQ(a.Operator_Compare(&b), 0);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.Operator_Compare(&c), -1);
    EXPECT_EQ(c.Operator_Compare(&a), 1);
    EXPECT_TRUE(a < c);
    // Both have key 3 but belong to different classes, and each side answers 1. Here 1 means "not
    // the same", not "greater".
    EXPECT_EQ(a.Operator_Compare(&other), 1);
    EXPECT_EQ(other.Operator_Compare(&a), 1);
    clsT_Log fresh1, fresh2;
    // Two unsaved records both have key 0 and yet are not equal, since that key names no row.
    EXPECT_EQ(fresh1.Operator_Compare(&fresh2), 1);
    EXPECT_EQ(fresh2.Operator_Compare(&fresh1), 1);
    (void)d;
}

TEST(ValidationErrors, AppendReadClear) {
    ValidationErrors errors;
    EXPECT_EQ(errors.ErrorCount(), 0);
    errors.Append("first");
    errors.Append("second");
    EXPECT_EQ(errors.Error(1), "second");
    EXPECT_EQ(errors.Errors(), QStringList({"first", "second"}));
    // Positions count from 0, so with two errors 0 and 1 are valid, and 2 is the first one past
    // the end.
    EXPECT_THROW(errors.Error(2), OutOfBoundsException);
    EXPECT_THROW(errors.Error(-1), OutOfBoundsException);
    errors.Clear();
    EXPECT_EQ(errors.ErrorCount(), 0);
}

} // namespace
