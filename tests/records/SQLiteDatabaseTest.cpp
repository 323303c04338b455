/*
 * Exercises the SQLite connection class on real files in temporary folders: open modes, record
 * sets, statement reuse, refused texts, transactions and per-thread connections. Errors take two
 * forms: a failed open throws, while a failed statement leaves an error flag, code and message on
 * the connection. The next operation replaces that state, so a check of Error() has to follow its
 * own statement directly. Record set columns count from 1, but PreparedStatement::Bind counts
 * placeholders from 0. The numbers compared with ErrorCode() are SQLite's own result codes.
 */
#include "records/SQLiteDatabase.h"
#include "core/RuntimeException.h"
#include "records/PXR_Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace {

class SQLiteDatabaseTest : public ::testing::Test {
protected:
    // The order of these members matters: path is built from dir and db opens path. Destruction
    // runs in reverse, so the fixture lets go of its connection before the folder is removed.
    QTemporaryDir dir;
    QString path = dir.filePath("w.sqlite");
    std::shared_ptr<SQLiteDatabase> db = SQLiteDatabase::Open(path);
};

TEST_F(SQLiteDatabaseTest, WritingConnectionUsesWalAndFullSync) {
    EXPECT_EQ(db->SQLSelect("PRAGMA journal_mode").StringValue(1), "wal");
    EXPECT_EQ(db->SQLSelect("PRAGMA synchronous").IntegerValue(1), 2);
}

TEST_F(SQLiteDatabaseTest, ReadOnlyConnectionCannotWrite) {
    // The table has to exist before the reader writes to it, or the insert would fail with code 1
    // for a missing table instead of code 8 for a read-only database.
    db->SQLExecute("CREATE TABLE t (a TEXT)");
    auto reader = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::ReadOnly);
    reader->SQLExecute("INSERT INTO t VALUES ('x')");
    EXPECT_TRUE(reader->Error());
    EXPECT_EQ(reader->ErrorCode(), 8);
    reader->SQLSelect("SELECT * FROM t");
    EXPECT_FALSE(reader->Error()) << "each operation replaces the error state";
}

TEST(SQLiteDatabaseOpen, UnopenableFileRaises) {
    // SQLite creates a missing file but not a missing folder, so even the default mode, which
    // makes new files, fails here.
    EXPECT_THROW(SQLiteDatabase::Open("/nonexistent-folder/x.sqlite"), PXR_Database::DatabaseException);
    QTemporaryDir dir;
    // Here the folder exists and just the file is missing: a read-only open must raise and not
    // create it.
    EXPECT_THROW(SQLiteDatabase::Open(dir.filePath("missing.sqlite"), SQLiteDatabase::Mode::ReadOnly),
                 PXR_Database::DatabaseException);
}

// Read as its bytes stand: nothing is made beside a file in write-ahead-log form, whatever its
// name holds that a URI would read otherwise, and nothing can be written.
TEST(SQLiteDatabaseOpen, ImmutableReaderMakesNothingBesideTheFileAndCannotWrite) {
    QTemporaryDir dir;
    // In a URI, ? starts the parameters, # the fragment and % an escape. Passed on unescaped, the
    // second name would be cut to "what" and the third to "hash", so the reader would look for
    // files that do not exist.
    for (const char* name : {"plain.sqlite", "what?immutable=0.sqlite", "hash#and%25percent.sqlite",
                             "blank and \xc3\xa9t\xc3\xa9.sqlite"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        {
            // The block closes the writer before the reader opens. Closing the last connection
            // moves the write-ahead log into the main file and removes the side files; a row still
            // in the log would be invisible to an immutable reader, which looks at the main file
            // alone.
            auto writer = SQLiteDatabase::Open(path);
            writer->SQLExecute("CREATE TABLE t (a TEXT)");
            writer->SQLExecute("INSERT INTO t VALUES ('kept')");
            ASSERT_FALSE(writer->Error());
        }
        // SQLite names its side files by adding -wal, -shm or -journal. None of the four names
        // holds a hyphen, so filtering on one finds just the side files.
        ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("-")), QStringList());

        auto reader = SQLiteDatabase::Open(path, SQLiteDatabase::Mode::Immutable);
        EXPECT_EQ(reader->SQLSelect("SELECT a FROM t").StringValue(1), "kept");
        reader->SQLExecute("INSERT INTO t VALUES ('x')");
        EXPECT_EQ(reader->ErrorCode(), 8);
        // Closing first means that the listing below also shows anything that the close itself
        // would leave behind.
        reader.reset();

        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("-")), QStringList());
    }
    // Four names give four files, so no open left a further one behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    EXPECT_THROW(SQLiteDatabase::Open(dir.filePath("missing.sqlite"), SQLiteDatabase::Mode::Immutable),
                 PXR_Database::DatabaseException);
}

TEST_F(SQLiteDatabaseTest, RecordSetValuesAndNames) {
    RecordSet rs =
        db->SQLSelect("SELECT 1 AS Num, 2.5 AS Real, 'tx' AS Txt, NULL AS Empty, x'00ff' AS Bytes");
    ASSERT_FALSE(rs.AfterLastRow());
    EXPECT_EQ(rs.FieldCount(), 5);
    EXPECT_EQ(rs.FieldName(2), "Real");
    // Names are matched without regard to case, so "txt" finds Txt in column 3. The answer 0 can
    // mean "no such field" because columns count from 1.
    EXPECT_EQ(rs.FieldIndex("txt"), 3);
    EXPECT_EQ(rs.FieldIndex("none"), 0);
    EXPECT_EQ(rs.Value(1).typeId(), QMetaType::LongLong);
    EXPECT_EQ(rs.Value(2).toDouble(), 2.5);
    EXPECT_EQ(rs.Value(3).toString(), "tx");
    // NULL comes back as an invalid QVariant but as "" when read as text, so a caller who must
    // tell NULL from an empty text has to ask IsNull.
    EXPECT_FALSE(rs.Value(4).isValid());
    EXPECT_TRUE(rs.IsNull(4));
    EXPECT_EQ(rs.StringValue(4), "");
    // The length 2 is given because the first byte is a NUL, at which a plain C string would end
    // and leave an empty array.
    EXPECT_EQ(rs.Value(5).toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_THROW(rs.Value(6), OutOfBoundsException);
    rs.MoveNext();
    EXPECT_TRUE(rs.AfterLastRow());
}

TEST_F(SQLiteDatabaseTest, RecordSetReadsEachRowsOwnValues) {
    db->SQLExecute("CREATE TABLE t (n INTEGER, s TEXT)");
    db->SQLExecute("INSERT INTO t VALUES (1, 'one'), (22, NULL), (333, 'caf\u00e9')");
    RecordSet rs = db->SQLSelect("SELECT n, s FROM t ORDER BY n");
    EXPECT_EQ(rs.IntegerValue(1), 1);
    // SQLite may convert a value in place when it is asked for as text, after which its reported
    // type can no longer be relied on. Reading number, text, kind and number again in this order
    // shows that a text read does not change what the column is taken for.
    EXPECT_EQ(rs.StringValue(1), "1") << "a number read as text";
    EXPECT_EQ(rs.ColumnKind(1), RecordSet::Kind::Integer) << "and still a number";
    EXPECT_EQ(rs.IntegerValue(1), 1);
    EXPECT_EQ(rs.Utf8Value(2), "one");
    EXPECT_EQ(rs.StringValue(2), "one");
    rs.MoveNext();
    // Row two goes the other way round: text first, then the number.
    EXPECT_EQ(rs.Utf8Value(1), "22");
    EXPECT_EQ(rs.Value(1).toLongLong(), 22);
    EXPECT_TRUE(rs.IsNull(2));
    // Utf8Value keeps NULL apart from empty text by giving a null array, while StringValue gives
    // "" for both.
    EXPECT_TRUE(rs.Utf8Value(2).isNull());
    EXPECT_EQ(rs.StringValue(2), "");
    rs.MoveNext();
    EXPECT_EQ(rs.DoubleValue(1), 333);
    EXPECT_EQ(rs.Utf8Value(2), QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(rs.StringValue(2), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_THROW(rs.Utf8Value(3), OutOfBoundsException);
    rs.MoveNext();
    EXPECT_TRUE(rs.AfterLastRow());
}

TEST_F(SQLiteDatabaseTest, RepeatedTextsAreReadAsTheyStand) {
    db->SQLExecute("CREATE TABLE t (s TEXT)");
    // 'mast' repeats with near misses between: another case, an empty text, and a text that shares
    // its first four bytes. A read that handed out an earlier row's string after comparing too
    // little would show up here.
    db->SQLExecute("INSERT INTO t VALUES ('mast'), ('mast'), ('Mast'), (''), ('mast'), ('mast\u00e9')");
    QStringList texts;
    for (RecordSet rs = db->SQLSelect("SELECT s FROM t ORDER BY rowid"); !rs.AfterLastRow(); rs.MoveNext())
        texts << rs.StringValue(1);
    EXPECT_EQ(texts, QStringList({"mast", "mast", "Mast", "", "mast", QString::fromUtf8("mast\xc3\xa9")}));
}

TEST_F(SQLiteDatabaseTest, SameStatementOpenTwiceAtOnce) {
    db->SQLExecute("CREATE TABLE t (a INTEGER)");
    for (int i = 1; i <= 3; ++i)
        db->SQLExecute("INSERT INTO t VALUES (?)", {i});
    const QString sql = "SELECT a FROM t WHERE a >= ? ORDER BY a";
    RecordSet outer = db->SQLSelect(sql, {1});
    QStringList pairs;
    // Both loops use the same SQL text, and the inner one runs while the outer is half read. If
    // they shared a position or a bound value, the outer loop would skip or repeat rows. Outer 1
    // gives 11, 12, 13, outer 2 gives 22, 23, and outer 3 gives 33.
    for (; !outer.AfterLastRow(); outer.MoveNext())
        for (RecordSet inner = db->SQLSelect(sql, {outer.IntegerValue(1)}); !inner.AfterLastRow();
             inner.MoveNext())
            pairs << QStringLiteral("%1%2").arg(outer.IntegerValue(1)).arg(inner.IntegerValue(1));
    EXPECT_EQ(pairs.join(','), "11,12,13,22,23,33");
}

// Cached statements keep their last values between runs; a placeholder that a later run
// leaves unbound must still read NULL.
TEST_F(SQLiteDatabaseTest, AReusedStatementNeverCarriesAnEarlierRunsValues) {
    db->SQLExecute("CREATE TABLE t (a TEXT, b TEXT)");
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
    db->SQLExecute(insert, {QStringLiteral("first"), QStringLiteral("kept?")});
    {
        PreparedStatement statement = db->Prepare(insert);
        // Only the first placeholder gets a value. The second must not take over "kept?" from the
        // run before, which used the same text.
        statement.Bind(0, QStringLiteral("second"));
        statement.SQLExecute();
    }
    db->SQLExecute(insert); // no values at all
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    RecordSet rs = db->SQLSelect("SELECT a IS NULL, b IS NULL, a FROM t ORDER BY rowid");
    // One entry for each insert: both values given, only the first bound, none bound. Had "kept?"
    // survived, bNull would read false in the second row.
    const std::vector<std::tuple<bool, bool, QString>> expected = {{false, false, QStringLiteral("first")},
                                                                   {false, true, QStringLiteral("second")},
                                                                   {true, true, QString("")}};
    for (const auto& [aNull, bNull, a] : expected) {
        ASSERT_FALSE(rs.AfterLastRow());
        EXPECT_EQ(rs.BooleanValue(1), aNull);
        EXPECT_EQ(rs.BooleanValue(2), bNull);
        // The text in the last entry only fills the tuple; with a NULL there is no text to
        // compare.
        if (!aNull) {
            EXPECT_EQ(rs.StringValue(3), a);
        }
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.AfterLastRow());
}

TEST_F(SQLiteDatabaseTest, FailedPreparationIsReportedOnExecution) {
    // Prepare does not throw on a bad text, and binding to the failed statement is allowed; the
    // failure shows when the statement is executed.
    PreparedStatement statement = db->Prepare("SELECT * FROM nowhere");
    statement.Bind(0, 1);
    // A query that succeeds in between clears the connection's error state, so the error seen at
    // the end has to come from executing the statement and cannot be left over from Prepare.
    db->SQLSelect("SELECT 1");
    ASSERT_FALSE(db->Error());
    statement.SQLExecute();
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorMessage(), "no such table: nowhere");
}

TEST_F(SQLiteDatabaseTest, RefusedValueStopsTheStatement) {
    db->SQLExecute("CREATE TABLE t (a TEXT)");
    // Two values for one placeholder. The second has nowhere to go, which SQLite reports as code
    // 25, an index out of range, and the insert must not run with "one" alone.
    db->SQLExecute("INSERT INTO t VALUES (?)", {"one", "two"});
    EXPECT_TRUE(db->Error()) << "a value with no placeholder must not pass unnoticed";
    EXPECT_EQ(db->ErrorCode(), 25);
    EXPECT_EQ(db->SQLSelect("SELECT COUNT(*) FROM t").IntegerValue(1), 0);
    RecordSet rs = db->SQLSelect("SELECT ? FROM t", {1, 2});
    EXPECT_TRUE(db->Error());
    EXPECT_TRUE(rs.AfterLastRow());
    // The same text as the refused insert, so a statement kept for reuse must not hold on to the
    // refusal.
    db->SQLExecute("INSERT INTO t VALUES (?)", {"one"});
    EXPECT_FALSE(db->Error()) << "the refusal belongs to that one use of the statement";
    EXPECT_EQ(db->SQLSelect("SELECT a FROM t").StringValue(1), "one");
}

TEST_F(SQLiteDatabaseTest, ASecondStatementInOneTextIsRefusedNotDropped) {
    db->SQLExecute("CREATE TABLE t (a TEXT)");
    // SQLite compiles just the first statement of a text and hands back where the rest begins, so
    // a second statement goes unnoticed unless that rest is examined. Code 21 is SQLite's misuse
    // code.
    db->SQLExecute("INSERT INTO t VALUES ('x'); DELETE FROM t");
    EXPECT_TRUE(db->Error()) << "the DELETE would have been dropped while the call passed";
    EXPECT_EQ(db->ErrorCode(), 21);
    EXPECT_EQ(db->SQLSelect("SELECT COUNT(*) FROM t").IntegerValue(1), 0) << "nothing of the text ran";
    // A trailing semicolon, blanks or a comment are not a second statement.
    db->SQLExecute("INSERT INTO t VALUES ('y');  -- one row\n ;");
    // The comment ends at the line break, so the last semicolon stands outside it as an empty
    // statement.
    EXPECT_FALSE(db->Error());
    EXPECT_EQ(db->SQLSelect("SELECT COUNT(*) FROM t").IntegerValue(1), 1);
}

TEST_F(SQLiteDatabaseTest, CommitOrRollbackWithoutTransactionIsReported) {
    db->Commit();
    EXPECT_TRUE(db->Error()) << "a transaction that SQLite ended by itself would pass as committed";
    EXPECT_EQ(db->ErrorMessage(), "cannot commit - no transaction is active");
    db->Rollback();
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorMessage(), "cannot rollback - no transaction is active");
    db->SQLExecute("CREATE TABLE t (a TEXT)");
    // This transaction is begun by plain SQL, so Commit has to accept one that no method of the
    // class opened.
    db->SQLExecute("BEGIN");
    db->SQLExecute("INSERT INTO t VALUES ('x')");
    db->Commit();
    EXPECT_FALSE(db->Error());
    EXPECT_FALSE(db->InTransaction());
}

TEST_F(SQLiteDatabaseTest, TextHoldingANulIsRefusedNotCutShort) {
    db->SQLExecute("CREATE TABLE t (a TEXT)");
    db->SQLExecute("INSERT INTO t VALUES ('kept')");
    const QString nul(QChar(0));
    // What would run if each text ended at its NUL: a delete of all rows, a delete without its "OR
    // 1", a select whose second statement is hidden, and an empty text. Each differs from what the
    // caller passed.
    const QString texts[] = {
        "DELETE FROM t" + nul,
        "DELETE FROM t WHERE a = 'x'" + nul + " OR 1",
        "SELECT a FROM t" + nul + "; DELETE FROM t",
        nul + "DELETE FROM t",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        db->SQLExecute(text);
        EXPECT_TRUE(db->Error());
        EXPECT_EQ(db->ErrorCode(), 21);
        EXPECT_EQ(db->ErrorMessage(), "an SQL text may not hold a NUL character");
        RecordSet rs = db->SQLSelect(text);
        EXPECT_TRUE(db->Error());
        EXPECT_TRUE(rs.AfterLastRow());
        // Unlike a text with a missing table, which is checked only on execution above, the error
        // here is seen straight after Prepare and again on execution.
        PreparedStatement statement = db->Prepare(text);
        EXPECT_TRUE(db->Error());
        statement.SQLExecute();
        EXPECT_TRUE(db->Error());
    }
    // The row 'kept' is still there, so none of the cut deletes ran.
    EXPECT_EQ(db->SQLSelect("SELECT COUNT(*) FROM t").IntegerValue(1), 1);
    // A NUL inside a bound value is only data.
    db->SQLExecute("INSERT INTO t VALUES (?)", {"a" + nul + "b"});
    EXPECT_FALSE(db->Error());
    // SQLite's length() of a text stops at the first NUL and would give 1; as a BLOB all three
    // bytes count. Row 1 is 'kept', so the new row has rowid 2.
    EXPECT_EQ(db->SQLSelect("SELECT length(CAST(a AS BLOB)) FROM t WHERE rowid = 2").IntegerValue(1), 3);
}

TEST(SQLiteDatabaseOpen, FileNameHoldingANulIsRefused) {
    QTemporaryDir dir;
    // A QString carries its own length and keeps the NUL, but a C string made from it would end
    // there and name a.sqlite.
    const QString path = dir.filePath("a.sqlite") + QChar(0) + "b";
    EXPECT_THROW(SQLiteDatabase::Open(path), PXR_Database::DatabaseException);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.sqlite"))) << "a file of the cut name was made";
}

TEST_F(SQLiteDatabaseTest, FieldSchemaReportsCodesAndKeys) {
    db->SQLExecute("CREATE TABLE t (id INTEGER PRIMARY KEY, at DATETIME, ok BOOLEAN)");
    QStringList rows;
    // The table was created as t and is asked for as T. Each row gives the column name, a type
    // code and whether the column is the primary key.
    for (RecordSet rs = db->FieldSchema("T"); !rs.AfterLastRow(); rs.MoveNext())
        rows << QStringLiteral("%1:%2:%3")
                    .arg(rs.StringValue(1))
                    .arg(rs.IntegerValue(2))
                    .arg(rs.BooleanValue(3));
    EXPECT_EQ(rows, QStringList({"id:3:1", "at:10:0", "ok:12:0"}));
    // An unknown table gives an empty set, not an exception.
    EXPECT_TRUE(db->FieldSchema("missing").AfterLastRow());
}

} // namespace

namespace {

// A worker in a read-only scope reads what the file's own connection wrote, cannot write,
// and gives its connection back when the scope ends.
TEST_F(SQLiteDatabaseTest, ReadOnlyScopeGivesTheWorkerAReaderOfItsOwn) {
    db->SQLExecute("CREATE TABLE t (a INTEGER)");
    db->SQLExecute("INSERT INTO t VALUES (1)");
    // The start values all differ from what is expected below, so a step that the worker did not
    // reach fails the test.
    SQLiteDatabase::Mode scopedMode = SQLiteDatabase::Mode::ReadWrite;
    SQLiteDatabase::Mode afterMode = SQLiteDatabase::Mode::ReadOnly;
    qint64 seen = -1;
    int writeError = 0;
    bool nestedSame = false;
    bool closedAtEnd = false;
    std::thread worker([&] {
        // Declared outside the block so that it outlives both the reader and the scope. It expires
        // only when no shared pointer is left, neither the local one nor any held for the scope.
        std::weak_ptr<SQLiteDatabase> scoped;
        {
            SQLiteDatabase::ReadOnlyThreadScope scope;
            auto reader = SQLiteDatabase::ForCurrentThread(db);
            scoped = reader;
            scopedMode = reader->OpenMode();
            seen = reader->SQLSelect("SELECT count(*) FROM t").IntegerValue(1);
            reader->SQLExecute("INSERT INTO t VALUES (2)");
            writeError = reader->ErrorCode();
            {
                SQLiteDatabase::ReadOnlyThreadScope inner;
                nestedSame = SQLiteDatabase::ForCurrentThread(db) == reader;
            }
        }
        closedAtEnd = scoped.expired();
        // Once the scope is gone, the same call gives a connection in the mode of db again.
        afterMode = SQLiteDatabase::ForCurrentThread(db)->OpenMode();
    });
    // The join comes before any check, so the plain variables that the worker wrote can be read
    // here without a lock.
    worker.join();
    EXPECT_EQ(scopedMode, SQLiteDatabase::Mode::ReadOnly);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(writeError, 8) << "SQLITE_READONLY";
    EXPECT_TRUE(nestedSame) << "an inner scope reuses the outer one's connection";
    EXPECT_TRUE(closedAtEnd);
    EXPECT_EQ(afterMode, SQLiteDatabase::Mode::ReadWrite) << "outside a scope the file's own mode";
    // The count is still 1, so the worker's insert left nothing in the file.
    EXPECT_EQ(db->SQLSelect("SELECT count(*) FROM t").IntegerValue(1), 1);
}

// The file's own thread keeps its connection inside a scope: the scope is for workers.
TEST_F(SQLiteDatabaseTest, ReadOnlyScopeLeavesTheOwningThreadsConnection) {
    SQLiteDatabase::ReadOnlyThreadScope scope;
    // The fixture opened db on this same thread. Comparing the pointers shows that it is the same
    // connection and not another one on the same file.
    EXPECT_EQ(SQLiteDatabase::ForCurrentThread(db), db);
}

} // namespace
