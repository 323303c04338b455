/*
 * Runs the log class against the fixture's database and reads t_log back with plain SQL, so the
 * table is checked apart from the class's own reading code. The upgrade tests first swap in an
 * older table and then call CreateTable; the others work on the table the fixture provides.
 * Entries take their date from the fixture's clock, so a test sets the clock before an Append
 * whose date matters.
 */
#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "datafile/clsT_Log.h"

using gDataFile::clsT_Log;

namespace {

class LogTest : public DataFileFixture {
protected:
    QStringList Columns() {
        QStringList names;
        RecordSet rs = db().SQLSelect(QStringLiteral("SELECT name FROM pragma_table_info('t_log')"));
        for (; !rs.AfterLastRow(); rs.MoveNext())
            names << rs.StringValue(1);
        return names;
    }
    // Replaces t_log by an older layout holding two rows.
    void MakeOldLog(const char* create, const char* insert) {
        db().SQLExecute(QStringLiteral("DROP TABLE t_log"));
        db().SQLExecute(QString::fromLatin1(create));
        db().SQLExecute(QString::fromLatin1(insert));
        // A failed ASSERT returns from this helper only; the calling test carries on after it.
        ASSERT_FALSE(db().Error()) << db().ErrorMessage().toStdString();
    }
    // Values stay QVariants so that a test can tell NULL from 0 or an empty text. SQL columns
    // count from 1 but list entries from 0, so the first selected column is row[0].
    QList<QVariantList> Rows(const char* sql) {
        QList<QVariantList> rows;
        RecordSet rs = db().SQLSelect(QString::fromLatin1(sql));
        for (; !rs.AfterLastRow(); rs.MoveNext()) {
            QVariantList row;
            for (int i = 1; i <= rs.FieldCount(); ++i)
                row << rs.Value(i);
            rows << row;
        }
        return rows;
    }
};

TEST_F(LogTest, FreshTableHasItsFiveColumnsAndCreatingAgainChangesNothing) {
    const QStringList fresh = {"log_id", "logdate", "logmessage", "location", "isTest"};
    EXPECT_EQ(Columns(), fresh);
    clsT_Log::Append(QStringLiteral("kept"));
    // With the flag set to NULL, a second CreateTable that filled the column again would show up
    // as a changed value.
    db().SQLExecute(QStringLiteral("UPDATE t_log SET isTest = NULL"));
    clsT_Log::CreateTable();
    EXPECT_EQ(Columns(), fresh);
    EXPECT_TRUE(Rows("SELECT isTest FROM t_log").front().front().isNull());
}

TEST_F(LogTest, OldThreeColumnTableIsUpgradedWithItsRowsMarkedLive) {
    MakeOldLog("CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, logdate DateTime NOT NULL, "
               "logmessage text)",
               "INSERT INTO t_log (logdate, logmessage) VALUES ('2020-01-01 08:00:00', 'a'), "
               "('2020-01-02 08:00:00', 'b')");
    clsT_Log::CreateTable();
    // An upgraded table has isTest before location and a fresh one the reverse, so statements on
    // t_log have to name their columns and not rely on position.
    EXPECT_EQ(Columns(), (QStringList{"log_id", "logdate", "logmessage", "isTest", "location"}));
    const auto rows = Rows("SELECT logmessage, isTest, location FROM t_log ORDER BY log_id");
    ASSERT_EQ(rows.size(), 2);
    for (const QVariantList& row : rows) {
        EXPECT_EQ(row[1].toLongLong(), 0) << row[0].toString().toStdString();
        EXPECT_TRUE(row[2].isNull());
    }
}

TEST_F(LogTest, TableWithTestFlagGetsOnlyItsLocation) {
    MakeOldLog("CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, logdate DateTime NOT NULL, "
               "logmessage text, isTest BOOLEAN)",
               "INSERT INTO t_log (logdate, logmessage, isTest) VALUES ('2020-01-01 08:00:00', 'a', NULL), "
               "('2020-01-02 08:00:00', 'b', 1)");
    clsT_Log::CreateTable();
    EXPECT_EQ(Columns(), (QStringList{"log_id", "logdate", "logmessage", "isTest", "location"}));
    const auto rows = Rows("SELECT isTest FROM t_log ORDER BY log_id");
    ASSERT_EQ(rows.size(), 2);
    // The NULL flag survives because the column was already there: the upgrade leaves the values
    // of an existing isTest alone.
    EXPECT_TRUE(rows[0][0].isNull());
    EXPECT_EQ(rows[1][0].toLongLong(), 1);
}

TEST_F(LogTest, AppendStampsNowWithEmptyLocationAndNoTestFlag) {
    clock.set(At("2026-03-01 10:15:30"));
    clsT_Log::Append(QStringLiteral("Monitor started"));
    const auto rows = Rows("SELECT logdate, logmessage, location, isTest FROM t_log");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("2026-03-01 10:15:30"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Monitor started"));
    // The next comparison would also pass for NULL, since a null QString equals an empty one; this
    // line proves that an empty text was stored.
    EXPECT_FALSE(rows[0][2].isNull());
    EXPECT_EQ(rows[0][2].toString(), QString());
    EXPECT_EQ(rows[0][3].toLongLong(), 0);
}

TEST_F(LogTest, ListIsNewestFirstAndTiesGoToTheLaterRow) {
    clock.set(At("2026-03-01 10:00:00"));
    clsT_Log::Append(QStringLiteral("first"));
    clsT_Log::Append(QStringLiteral("second, same second"), QStringLiteral("elsewhere"));
    // The last row added gets the oldest date, so the order must come from logdate first and from
    // insertion only between equal dates.
    clock.set(At("2026-03-01 09:00:00"));
    clsT_Log::Append(QStringLiteral("earlier"));
    const auto rows = clsT_Log::List();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->sLogMessage, QStringLiteral("second, same second"));
    EXPECT_EQ(rows[1]->sLogMessage, QStringLiteral("first"));
    EXPECT_EQ(rows[2]->sLogMessage, QStringLiteral("earlier"));
}

TEST_F(LogTest, LastEntryDatePerLocationIgnoresRowsWithoutOne) {
    EXPECT_EQ(clsT_Log::GetLastEntryDate(QString()), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // This row is later than the 10:00 entry below. If a NULL location counted as the empty one,
    // the check after the appends would give 11:00.
    db().SQLExecute(QStringLiteral("INSERT INTO t_log (logdate, logmessage, location) VALUES "
                                   "('2026-03-01 11:00:00', 'no location', NULL)"));
    EXPECT_EQ(clsT_Log::GetLastEntryDate(QString()), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    clock.set(At("2026-03-01 10:00:00"));
    clsT_Log::Append(QStringLiteral("here"));
    clock.set(At("2026-03-01 12:00:00"));
    clsT_Log::Append(QStringLiteral("there"), QStringLiteral("O'Brien"));
    EXPECT_EQ(clsT_Log::GetLastEntryDate(QString()), At("2026-03-01 10:00:00"));
    EXPECT_EQ(clsT_Log::GetLastEntryDate(QStringLiteral("O'Brien")), At("2026-03-01 12:00:00"));
}

TEST_F(LogTest, ClearLogEmptiesEveryLocation) {
    // Clearing an empty table is allowed and leaves the count at 0.
    clsT_Log::ClearLog();
    EXPECT_EQ(clsT_Log::Count(), 0);
    clsT_Log::Append(QStringLiteral("a"));
    clsT_Log::Append(QStringLiteral("b"), QStringLiteral("x"));
    EXPECT_EQ(clsT_Log::Count(), 2);
    clsT_Log::ClearLog();
    EXPECT_EQ(clsT_Log::Count(), 0);
}

} // namespace
