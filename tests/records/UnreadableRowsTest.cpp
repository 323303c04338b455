// Rows another program wrote with a value their column cannot hold: each kind of such value,
// met by a list, a find and a save. The row is left out of the list and the find, left as it
// is stored, and said once per run with its table and id; every other row goes on. A row
// read from the file is saved by the key it was read with, whatever that key is.

#include "RecordsFixture.h"

#include "records/UnreadableRows.h"

#include <string>
#include <vector>

using namespace PXR_ActiveRecord;

namespace {

class clsT_Foreign : public Base {
    PXR_ACTIVE_RECORD(clsT_Foreign, "gTest.clsT_Foreign", Base)
public:
    qint64 iforeign_id = 0;
    qint64 ibig = 0;
    int iwhole = 0;
    QString sname;
    static void DeclareFields(FieldDeclarations<clsT_Foreign>& f) {
        f.Add("i", "foreign_id", &clsT_Foreign::iforeign_id)
            .Add("i", "big", &clsT_Foreign::ibig)
            .Add("i", "whole", &clsT_Foreign::iwhole)
            .Add("s", "name", &clsT_Foreign::sname);
    }
};

struct ForeignCase {
    const char* name;
    const char* column; // "big" (a 64-bit member) or "whole" (a 32-bit one)
    const char* value;  // its SQL
    const char* why;    // what the told reason says of it
};

const ForeignCase kForeignValues[] = {
    {"RealAboveTheRange", "big", "1e300", "beyond the range of a 64-bit integer"},
    {"RealBelowTheRange", "big", "-1e300", "beyond the range of a 64-bit integer"},
    {"RealJustPastTheTop", "big", "9223372036854775808.0", "beyond the range of a 64-bit integer"},
    {"RealIntoAnIntMember", "whole", "-3e19", "beyond the range of a 64-bit integer"},
    // An integer column keeps such digits as a real.
    {"DigitsPastTheRange", "big", "'99999999999999999999'", "beyond the range of a 64-bit integer"},
    {"Text", "big", "'abc'", "holds a text"},
    {"EmptyText", "whole", "''", "holds a text"},
    {"Blob", "big", "x'00'", "holds a blob"},
    {"EmptyBlob", "whole", "x''", "holds a blob"},
};

void PrintTo(const ForeignCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadableRowsTest : public RecordsTest, public ::testing::WithParamInterface<ForeignCase> {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        db->SQLExecute(
            "CREATE TABLE t_foreign (foreign_id INTEGER PRIMARY KEY, big INTEGER, whole INTEGER, name TEXT)");
        ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
        PXR_ActiveRecord::Table(*db, "t_foreign", clsT_Foreign::StaticType());
        UnreadableRows::SetSink([this](const std::vector<UnreadableRow>& rows) {
            ++tellings;
            told.insert(told.end(), rows.begin(), rows.end());
        });
    }
    void TearDown() override {
        UnreadableRows::SetSink({});
        RecordsTest::TearDown();
    }

    qint64 insert(const QString& big, const QString& whole, const QString& name) {
        db->SQLExecute(
            QStringLiteral("INSERT INTO t_foreign (big, whole, name) VALUES (%1, %2, ?)").arg(big, whole),
            {name});
        EXPECT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
        return db->LastRowID();
    }
    std::string stored(qint64 id) const {
        return cell("SELECT quote(big) || quote(whole) || quote(name) FROM t_foreign WHERE foreign_id = ?",
                    {id})
            .toString()
            .toStdString();
    }
    // The list as the data file's tables read one: every row that can be read, then the telling.
    QStringList list() {
        QStringList names;
        {
            RecordSet rs = db->SQLSelect("SELECT * FROM t_foreign ORDER BY foreign_id");
            for (; !rs.AfterLastRow(); rs.MoveNext()) {
                clsT_Foreign record;
                if (record.ReadReadable(rs))
                    names.append(record.sname);
            }
        }
        UnreadableRows::Tell();
        return names;
    }

    std::vector<UnreadableRow> told;
    int tellings = 0;
};

TEST_P(UnreadableRowsTest, RowIsLeftOutOfListAndFindLeftAsStoredAndSaidOnce) {
    const ForeignCase& c = GetParam();
    const bool inBig = QByteArrayView(c.column) == "big";
    const qint64 before = insert("1", "2", "before");
    const qint64 bad = insert(inBig ? c.value : "3", inBig ? "4" : c.value, "bad");
    const qint64 after = insert("5", "6", "after");
    const std::string asStored = stored(bad);

    EXPECT_EQ(list(), QStringList({"before", "after"}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].table, "t_foreign");
    EXPECT_EQ(told[0].id, bad);
    EXPECT_TRUE(told[0].reason.contains(QLatin1String(c.column))) << told[0].reason.toStdString();
    EXPECT_TRUE(told[0].reason.contains(QLatin1String(c.why))) << told[0].reason.toStdString();

    // Found by its key, it is none; the record asking is left as it was.
    clsT_Foreign found;
    found.sname = "untouched";
    EXPECT_FALSE(found.Load(bad));
    EXPECT_EQ(found.sname, "untouched");
    EXPECT_TRUE(found.IsNew());
    ASSERT_TRUE(found.Load(after));
    EXPECT_EQ(found.ibig, 5);

    // Met again and again, as a timer's list meets it: said once, in the first telling alone.
    EXPECT_EQ(list(), QStringList({"before", "after"}));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(tellings, 1);

    // The rows around it are saved by their keys; it stays as it is stored.
    clsT_Foreign next;
    ASSERT_TRUE(next.Load(before));
    next.sname = "changed";
    next.Save();
    EXPECT_EQ(rowCount("t_foreign"), 3);
    EXPECT_EQ(stored(before), "12'changed'");
    EXPECT_EQ(stored(bad), asStored);
    EXPECT_EQ(stored(after), "56'after'");
}

INSTANTIATE_TEST_SUITE_P(Foreign, UnreadableRowsTest, ::testing::ValuesIn(kForeignValues),
                         [](const ::testing::TestParamInfo<ForeignCase>& c) { return c.param.name; });

// Keys another program may write: read from the file, a row is saved by the key it was read
// with, never inserted again as a new one.
class ForeignKeys : public UnreadableRowsTest {};

TEST_F(ForeignKeys, RowReadWithAKeyOfZeroOrLessIsSavedByThatKey) {
    for (const qint64 key : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min()}) {
        SCOPED_TRACE(key);
        db->SQLExecute("DELETE FROM t_foreign");
        db->SQLExecute("INSERT INTO t_foreign (foreign_id, big, whole, name) VALUES (?, 1, 2, 'taken')",
                       {key});
        ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();

        // By a list and by a find alike.
        RecordSet rs = db->SQLSelect("SELECT * FROM t_foreign");
        clsT_Foreign listed;
        ASSERT_TRUE(listed.ReadReadable(rs));
        rs = RecordSet();
        EXPECT_FALSE(listed.IsNew());
        listed.sname = "sent";
        listed.Save();
        clsT_Foreign found;
        ASSERT_TRUE(found.Load(key));
        EXPECT_FALSE(found.IsNew());
        found.ibig = 7;
        found.Save();

        EXPECT_EQ(rowCount("t_foreign"), 1);
        EXPECT_EQ(
            cell("SELECT quote(big) || quote(name) FROM t_foreign WHERE foreign_id = ?", {key}).toString(),
            "7'sent'");
        EXPECT_EQ(cell("SELECT COUNT(*) FROM t_foreign WHERE foreign_id = ?", {key}).toLongLong(), 1);
    }
    // A record made here is still new until its save.
    db->SQLExecute("DELETE FROM t_foreign");
    clsT_Foreign made;
    made.sname = "new";
    EXPECT_TRUE(made.IsNew());
    made.Save();
    EXPECT_FALSE(made.IsNew());
    EXPECT_GT(made.ID(), 0);
    EXPECT_EQ(rowCount("t_foreign"), 1);
    EXPECT_TRUE(told.empty());
}

// Another file's row of the same table and key is read for itself: what is known of one file
// says nothing of another.
TEST_F(ForeignKeys, RowKnownInOneFileIsReadInAnother) {
    const qint64 bad = insert("1e300", "1", "bad");
    EXPECT_TRUE(list().isEmpty());
    ASSERT_EQ(told.size(), 1u);

    QTemporaryDir other(dataFileTempTemplate());
    auto second = SQLiteDatabase::Open(other.filePath("other.sqlite"));
    second->SQLExecute(
        "CREATE TABLE t_foreign (foreign_id INTEGER PRIMARY KEY, big INTEGER, whole INTEGER, name TEXT)");
    second->SQLExecute("INSERT INTO t_foreign (foreign_id, big, whole, name) VALUES (?, 1, 2, 'good')",
                       {bad});
    PXR_ActiveRecord::Connect(second);
    PXR_ActiveRecord::Table(*second, "t_foreign", clsT_Foreign::StaticType());
    clsT_Foreign found;
    const bool read = found.Load(bad);
    PXR_ActiveRecord::Connect(db);
    ASSERT_TRUE(read);
    EXPECT_EQ(found.sname, "good");
}

} // namespace
