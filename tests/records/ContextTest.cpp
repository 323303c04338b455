/*
 * Tests the registry that leads from a record type to its database adapter and table info, and the
 * module-wide transactions that find their connection through it. Some tests build a context of
 * their own and need no database. The fixture's tests work on the shared one from GetContext(), so
 * the test that takes away the adapter of Base connects again before it ends.
 */
#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_ActiveRecord_TableInfo.h"

#include <atomic>
#include <thread>

using namespace PXR_ActiveRecord;

namespace {

using ContextTest = RecordsTest;

TEST(Context, FreshContextIsEmpty) {
    P::Context context;
    EXPECT_EQ(context.ConnectionAdapter_Count(), 0);
    EXPECT_TRUE(context.TableInfo_List().empty());
    EXPECT_EQ(context.ConnectionAdapter_Get(&clsT_Log::StaticType()), nullptr);
    EXPECT_EQ(context.TableInfo_Get(&clsT_Log::StaticType()), nullptr);
}

TEST(Context, RefusesTypesOutsideTheRecordLayer) {
    P::Context context;
    const RecordType stranger(QStringLiteral("gTest.Stranger"), nullptr, {}, nullptr);
    OtherDatabase other;
    auto adapter = std::make_shared<PlainAdapter>(&other);
    try {
        context.ConnectionAdapter_Set(&stranger, adapter);
        FAIL() << "no exception";
    } catch (const ActiveRecordException& e) {
        EXPECT_EQ(e.Message(), "Invalid type. Expected a subclass of PXR_ActiveRecord.Base");
    }
    // The refused call must leave no entry behind.
    EXPECT_EQ(context.ConnectionAdapter_Count(), 0);
    EXPECT_THROW(context.ConnectionAdapter_Set(nullptr, adapter), NilObjectException);
    EXPECT_THROW(context.ConnectionAdapter_Set(&clsT_Log::StaticType(), nullptr), NilObjectException);
    EXPECT_THROW(context.ConnectionAdapter_Remove(nullptr), NilObjectException);
    // Base itself is accepted, although the message above speaks of a subclass.
    context.ConnectionAdapter_Set(&Base::StaticType(), adapter);
    EXPECT_EQ(context.ConnectionAdapter_Count(), 1);
    context.ConnectionAdapter_Remove(&clsT_Log::StaticType()); // no entry: nothing happens
    EXPECT_EQ(context.ConnectionAdapter_Count(), 1);
}

TEST(Context, ScopedLockNeedsASection) {
    try {
        P::ScopedLock lock(nullptr);
        FAIL() << "no exception";
    } catch (const ActiveRecordException& e) {
        EXPECT_EQ(e.Message(), "Lock is set to Nil");
    }
}

TEST_F(ContextTest, AdapterIsFoundThroughBaseClassesButTableInfoIsNot) {
    P::Context& context = GetContext();
    // The search for an adapter climbs from the class to its bases, so one connection on Base
    // serves them all. Table info is looked up for the exact class: a child class has to be
    // registered itself.
    EXPECT_EQ(context.ConnectionAdapter_Get(&clsT_LogChild::StaticType()),
              context.ConnectionAdapter_Get(&Base::StaticType()));
    EXPECT_NE(context.TableInfo_Get(&clsT_Log::StaticType()), nullptr);
    EXPECT_EQ(context.TableInfo_Get(&clsT_LogChild::StaticType()), nullptr);
}

TEST_F(ContextTest, ModuleTransactionsNeedAConnection) {
    GetContext().ConnectionAdapter_Remove(&Base::StaticType());
    EXPECT_THROW(BeginTransaction(), NilObjectException);
    EXPECT_THROW(CommitTransaction(), NilObjectException);
    EXPECT_THROW(RollbackTransaction(), NilObjectException);
    // Puts back the adapter removed above, so the shared context has a connection again when the
    // test ends.
    connect(db);
}

TEST_F(ContextTest, OuterModuleLevelDecidesOverARecordsSave) {
    BeginTransaction();
    clsT_Log record;
    record.sLogMessage = "kept only if committed";
    // Save runs inside the open module level, so its own success is not final: the record already
    // has a key, but the rollback below takes the row away again.
    record.Save();
    EXPECT_FALSE(record.IsNew());
    RollbackTransaction();
    EXPECT_EQ(rowCount("t_log"), 0);

    BeginTransaction();
    clsT_Log second;
    second.Save();
    CommitTransaction();
    EXPECT_EQ(rowCount("t_log"), 1);
}

TEST_F(ContextTest, SavesFollowTheAdapterSetOrRemovedLast) {
    QTemporaryDir otherDir{dataFileTempTemplate()};
    auto other = SQLiteDatabase::Open(otherDir.filePath("other.sqlite"));
    other->SQLExecute(QString::fromLatin1(kCreateLog));
    ASSERT_FALSE(other->Error());
    const auto saveOne = [] {
        clsT_Log record;
        record.Save();
    };
    saveOne();
    // An adapter set on the class itself goes before the one on Base. The three saves go to db, to
    // other and, once that entry is removed, to db again, which gives 2 rows and 1.
    Connect(&clsT_Log::StaticType(), other);
    saveOne();
    GetContext().ConnectionAdapter_Remove(&clsT_Log::StaticType());
    saveOne();
    EXPECT_EQ(rowCount("t_log"), 2);
    EXPECT_EQ(other->SQLSelect("SELECT COUNT(*) FROM t_log").IntegerValue(1), 1);
}

TEST_F(ContextTest, LookupsWhileAnotherThreadRegisters) {
    std::atomic<bool> stop = false;
    std::atomic<int> failures = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            // Each reader asks without pause while the main thread connects 200 times. Replacing
            // an entry must not leave a moment in which a lookup finds nothing.
            while (!stop) {
                if (!GetContext().ConnectionAdapter_Get(&clsT_Log::StaticType()) ||
                    !GetContext().TableInfo_Get(&clsT_Log::StaticType()))
                    ++failures;
            }
        });
    for (int i = 0; i < 200; ++i)
        connect(db);
    // Has to come before the joins, or the readers would loop forever.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
