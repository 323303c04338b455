/*
 * Checks how record classes find their database connection and their table. A connection is
 * registered for Base or for one class, and a table is either registered by hand or found from the
 * class name on first use. The context keeps both, so these tests change it and then compare what
 * GetTableInfo and Db() return. The fixture has already connected the database and registered the
 * log and sample classes.
 */
#include "TestRecordTypes.h"

#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_ActiveRecord_TableInfo.h"

#include <thread>

using namespace PXR_ActiveRecord;

namespace {

// Classes that are never registered by hand: they find their table by name.
#define NAMED_RECORD(Class, Key)                                                                             \
    class Class : public Base {                                                                              \
        PXR_ACTIVE_RECORD(Class, "gTest." #Class, Base)                                                      \
    public:                                                                                                  \
        qint64 i##Key = 0;                                                                                   \
        static void DeclareFields(FieldDeclarations<Class>& f) { f.Add("i", #Key, &Class::i##Key); }         \
    };
// Expands to a class with the type name "gTest.clsT_Foo" and one field, ifoo_id, mapped to column
// foo_id.
NAMED_RECORD(clsT_Foo, foo_id)
NAMED_RECORD(Widget, widget_id)
NAMED_RECORD(clsT_Nothing, nothing_id)
#undef NAMED_RECORD

using RegistrationTest = RecordsTest;

// Connect without a class registers for Base, and clsT_Log has no adapter of its own, so its next
// Db() call already gives the new connection.
TEST_F(RegistrationTest, ConnectTwiceReplacesTheAdapterForEveryClass) {
    auto first = GetContext().ConnectionAdapter_Get(&Base::StaticType());
    auto second = openSecond();
    Connect(second);
    EXPECT_NE(GetContext().ConnectionAdapter_Get(&Base::StaticType()), first);
    clsT_Log record;
    EXPECT_EQ(record.Db(), second.get());
}

// Both refusals must happen before anything is registered, so that the connection from SetUp stays
// in use.
TEST_F(RegistrationTest, ConnectRefusesNilAndForeignConnections) {
    EXPECT_THROW(Connect(nullptr), NilObjectException);
    EXPECT_THROW(Connect(nullptr, db), NilObjectException);
    try {
        Connect(std::make_shared<OtherDatabase>());
        FAIL() << "no exception";
    } catch (const UnsupportedOperationException& e) {
        EXPECT_EQ(e.Message(), "Unsupported database type: OtherDatabase");
    }
    clsT_Log record;
    EXPECT_EQ(record.Db(), db.get()) << "a refused connection must register nothing";
}

TEST_F(RegistrationTest, ClassMayHaveAnAdapterOfItsOwn) {
    auto second = openSecond();
    // The entry for the class itself wins over the one for Base. Once it is removed, the lookup
    // falls back to Base, even for a record that already exists.
    Connect(&clsT_Log::StaticType(), second);
    clsT_Log log;
    clsT_Sample sample;
    EXPECT_EQ(log.Db(), second.get());
    EXPECT_EQ(sample.Db(), db.get());
    GetContext().ConnectionAdapter_Remove(&clsT_Log::StaticType());
    EXPECT_EQ(log.Db(), db.get());
}

TEST_F(RegistrationTest, FindMatchingTableTriesTheNameCandidatesInOrder) {
    // SetUp has already created t_log, which the last case relies on.
    for (const char* table : {"t_foo", "tblWidget", "foo", "tblBar"})
        db->SQLExecute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(table));
    auto adapter = GetContext().ConnectionAdapter_Get(&Base::StaticType());
    const struct {
        const char* className;
        const char* table;
    } cases[] = {
        {"clsT_Foo", "T_Foo"}, {"Widget", "tblWidget"}, {"clsFoo", "Foo"},  {"clsBar", "tblBar"},
        {"clsfoo", ""},        {"cls1foo", ""},         {"t_FOO", "t_FOO"}, {"cls", ""},
        {"clsT_Log", "T_Log"},
    };
    // "clsT_Foo" loses its "cls" and matches t_foo regardless of case; the result keeps the
    // candidate's spelling, "T_Foo". "clsBar" finds no table Bar and goes on to "tblBar". "clsfoo"
    // gives nothing although foo exists, because the prefix is dropped only before a capital
    // letter.
    for (const auto& c : cases)
        EXPECT_EQ(FindMatchingTable(*adapter, c.className), QString::fromLatin1(c.table)) << c.className;
}

TEST_F(RegistrationTest, UnregisteredClassIsRegisteredOnTheFlyByItsName) {
    db->SQLExecute("CREATE TABLE t_foo (foo_id INTEGER PRIMARY KEY)");
    db->SQLExecute("CREATE TABLE tblWidget (widget_id INTEGER PRIMARY KEY)");
    // The first request does the registration. The second must return the same object, not an
    // equal one built again.
    auto foo = GetTableInfo(clsT_Foo::StaticType());
    EXPECT_EQ(foo->sTableName, "T_Foo");
    EXPECT_EQ(foo->sPrimaryKey, "foo_id");
    EXPECT_EQ(GetTableInfo(clsT_Foo::StaticType()), foo) << "registered once, then kept";
    EXPECT_EQ(GetTableInfo(Widget::StaticType())->sTableName, "tblWidget");
}

TEST_F(RegistrationTest, RegisteringAgainReplacesTheTableInformationEverywhere) {
    const auto first = GetTableInfo(clsT_Log::StaticType());
    EXPECT_EQ(GetTableInfo(clsT_Log::StaticType()), first);
    // Registering again builds a new object even though class and table are the same, and later
    // requests must return that one instead of a remembered older one.
    Table(*db, "t_Log", clsT_Log::StaticType());
    const auto second = GetTableInfo(clsT_Log::StaticType());
    EXPECT_NE(second, first);
    EXPECT_EQ(GetTableInfo(clsT_Log::StaticType()), second);
    // A registration on another thread, through that thread's own connection, is seen here too.
    std::thread([] {
        clsT_Log record;
        Table(*record.Db(), "t_Log", clsT_Log::StaticType());
    }).join();
    // Read after the join, so the other thread's registration is complete. GetTableInfo and the
    // context must agree on the newest object.
    const auto third = GetTableInfo(clsT_Log::StaticType());
    EXPECT_NE(third, second);
    EXPECT_EQ(third, GetContext().TableInfo_Get(&clsT_Log::StaticType()));
}

TEST_F(RegistrationTest, ClassWithoutTableRaisesWithItsFullName) {
    try {
        GetTableInfo(clsT_Nothing::StaticType());
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), "Class does not have a table registered for it: gTest.clsT_Nothing");
    }
    clsT_Nothing record;
    // The missing table also stops a save, and the error must not leave a transaction level open.
    EXPECT_THROW(record.Save(), RuntimeException);
    EXPECT_EQ(db->TransactionLevel(), 0);
}

TEST_F(RegistrationTest, ClassWithoutAnyAdapterRaisesTheSameError) {
    // The table exists this time, so the missing adapter alone causes the error.
    db->SQLExecute("CREATE TABLE t_nothing (nothing_id INTEGER PRIMARY KEY)");
    GetContext().ConnectionAdapter_Remove(&Base::StaticType());
    try {
        GetTableInfo(clsT_Nothing::StaticType());
        // Unlike FAIL, this does not return from the test, so the connection is restored below in
        // either case.
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), "Class does not have a table registered for it: gTest.clsT_Nothing");
    }
    connect(db);
}

} // namespace
