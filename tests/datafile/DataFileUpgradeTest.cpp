/*
 * Builds a data file of an old layout with plain SQL, lets dbOpen upgrade it and compares columns,
 * rows and indexes with what is expected. The upgrade appends missing columns at the end of their
 * tables, so the tests check positions as well as names. Results are read through the fixture's
 * own read-only connections and therefore show only committed changes. The last tests exercise
 * HasField and AddField directly on a file of the current layout, and pin the order of the upgrade
 * table.
 */
#include "DataFileFixture.h"

#include "datafile/DataFileSchema.h"
#include "datafile/gDataFile.h"

#include "records/PXR_Database.h"

#include <QDir>

namespace {

// The layout an older version of the program left: recipients without the short-text, HTML,
// test and minute columns, a setup row without the short messages, a log of three columns,
// an e-mail table that already has its HTML body, no index beyond the first three. It kept
// its journal beside the file rather than in a write-ahead log.
const char* const kOldLayout[] = {
    "PRAGMA journal_mode=DELETE",
    "CREATE TABLE t_sysvar(sysvar_id integer PRIMARY KEY AUTOINCREMENT, VarName text UNIQUE NOT NULL, "
    "VarValue text)",
    "INSERT INTO t_sysvar (varname, varvalue) VALUES('table_version', '4')",
    "CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, logdate DateTime NOT NULL, logmessage "
    "text)",
    "INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-01 10:00:00', 'Serial port opened')",
    "INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-01 10:05:00', 'O''Brien''s station')",
    "INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-02 11:00:00', 'Insert Test')",
    "CREATE TABLE t_comm(comm_id integer PRIMARY KEY AUTOINCREMENT, occurred DATETIME, location text, msg "
    "text, "
    "isTest BOOLEAN)",
    "CREATE INDEX msgIDX ON t_comm (msg);",
    "CREATE INDEX locationIDX ON t_comm (location);",
    "INSERT INTO t_comm (occurred, location, msg, isTest) VALUES ('2019-03-01 10:01:00', '', 'AF', 1)",
    "CREATE TABLE t_email (email_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,fromAddress TEXT, recipient "
    "TEXT,"
    "generated DATETIME,sent DATETIME,subject TEXT,textbody TEXT,HTMLbody TEXT,servercode INTEGER,"
    "servermessage TEXT, wassent BOOLEAN,count INTEGER);",
    "INSERT INTO t_email (recipient, subject, HTMLbody, wassent, count) VALUES ('a@x.com', 'Alarm', "
    "'<p>A</p>', 1, 1)",
    "CREATE TABLE t_userprofiles (userprofile_ID INTEGER PRIMARY KEY AUTOINCREMENT, EMail TEXT, AlarmEnter "
    "Boolean,"
    "AlarmExit Boolean, WarningEnter Boolean, WarningExit Boolean, CautionEnter Boolean, CautionExit Boolean,"
    "FailureEnter Boolean, FailureExit Boolean, AlarmStatusFrequency INTEGER, Sunday Boolean, SundayBegin "
    "INTEGER,"
    "SundayEnd INTEGER, Monday Boolean, MondayBegin INTEGER, MondayEnd INTEGER, Tuesday Boolean, "
    "TuesdayBegin "
    "INTEGER, TuesdayEnd INTEGER, Wednesday Boolean, WednesdayBegin INTEGER, WednesdayEnd INTEGER, Thursday "
    "Boolean, ThursdayBegin INTEGER, ThursdayEnd INTEGER, Friday Boolean, FridayBegin INTEGER, FridayEnd "
    "INTEGER,"
    "Saturday Boolean, SaturdayBegin INTEGER, SaturdayEnd INTEGER);",
    "INSERT INTO t_userprofiles (EMail, AlarmEnter, Monday, MondayBegin, MondayEnd) VALUES ('a@x.com', 1, 1, "
    "8, 17)",
    "CREATE TABLE t_setup (emailsetup_id INTEGER PRIMARY KEY AUTOINCREMENT, EMailEnabled BOOLEAN, "
    "EMailTestMode BOOLEAN, EMailFromAddress TEXT, EMailServer TEXT, EMailPort INTEGER, "
    "EMailAuthenticationRequired BOOLEAN, EMailSecureConnection BOOLEAN, EMailSecureConnectionType TEXT, "
    "EMailUserName TEXT, EMailPassword TEXT, AlarmEnterSubject TEXT, AlarmEnterMessage TEXT, "
    "AlarmExitSubject TEXT, AlarmExitMessage TEXT, WarningEnterSubject TEXT, WarningEnterMessage TEXT, "
    "WarningExitSubject TEXT, WarningExitMessage TEXT, CautionEnterSubject TEXT, CautionEnterMessage TEXT, "
    "CautionExitSubject TEXT, CautionExitMessage TEXT, FailureEnterSubject TEXT, FailureEnterMessage TEXT, "
    "FailureExitSubject TEXT, FailureExitMessage TEXT, AlarmStateSubject TEXT, AlarmStateMessage TEXT);",
    "INSERT INTO t_setup (EMailEnabled, EMailServer, AlarmStateMessage) VALUES (1, 'smtp.x', 'old text')",
};

// Starts each test with the old layout on disk and no connection in the program, so the first
// dbOpen in a test is the one that upgrades.
class DataFileUpgradeTest : public DataFileClosedFixture {
protected:
    void SetUp() override {
        // The closed fixture's SetUp resets the connection and preferences without opening; a
        // dbOpen here would create a file of the current layout and the CREATE statements below
        // would fail.
        DataFileClosedFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
        auto old = SQLiteDatabase::Open(dataFilePath());
        for (const char* sql : kOldLayout) {
            // Run one by one, so a failure names its own statement. The connection closes at the
            // end of SetUp, before any test opens the file.
            old->SQLExecute(QString::fromLatin1(sql));
            ASSERT_FALSE(old->Error()) << sql << ": " << old->ErrorMessage().toStdString();
        }
    }

    QStringList columns(const QString& table) const {
        return cell(QStringLiteral(
                        "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info(?) "
                        "ORDER BY cid)"),
                    {table})
            .toString()
            .split(QLatin1Char(','));
    }
    // Every row of every table, and the schema: what a second open must leave as it is.
    QString contents() const {
        // Indexes SQLite makes itself, such as the one for UNIQUE, have no sql text. Without
        // ifnull the whole concatenation would be NULL and group_concat would skip the entry.
        QString all = cell(QStringLiteral("SELECT group_concat(type || name || ifnull(sql, ''), ';') FROM "
                                          "(SELECT * FROM sqlite_master ORDER BY name)"))
                          .toString();
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        // The rows come from the six tables of the old layout; a table the upgrade adds is covered
        // by its schema entry above.
        for (const char* table : {"t_sysvar", "t_log", "t_comm", "t_email", "t_userprofiles", "t_setup"}) {
            RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
                *reader, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            // NULL is written out as a word so that it differs from an empty text, and the bar
            // keeps neighbouring values apart: 1 and 23 do not read like 12 and 3.
            for (; !rs.AfterLastRow(); rs.MoveNext())
                for (int i = 1; i <= rs.FieldCount(); ++i)
                    all += (rs.IsNull(i) ? QStringLiteral("NULL") : rs.StringValue(i)) + QLatin1Char('|');
        }
        return all;
    }
};

TEST_F(DataFileUpgradeTest, MissingColumnsAreAppendedInTheirOrderAndEveryRowIsKept) {
    ASSERT_TRUE(gDataFile::dbOpen());

    QStringList profileColumns = columns(QStringLiteral("t_userprofiles"));
    // The old table has 32 columns: id, address, eight event marks, the frequency and three for
    // each of seven days. The upgrade adds 17, which makes 49, and the new ones start at index 32.
    ASSERT_EQ(profileColumns.size(), 49);
    EXPECT_EQ(profileColumns.mid(32),
              (QStringList{"UseShortVersion", "SundayBeginMinutes", "SundayEndMinutes", "MondayBeginMinutes",
                           "MondayEndMinutes", "TuesdayBeginMinutes", "TuesdayEndMinutes",
                           "WednesdayBeginMinutes", "WednesdayEndMinutes", "ThursdayBeginMinutes",
                           "ThursdayEndMinutes", "FridayBeginMinutes", "FridayEndMinutes",
                           "SaturdayBeginMinutes", "SaturdayEndMinutes", "UseHTML", "TestEmail"}));
    EXPECT_EQ(cell(QStringLiteral("SELECT EMail || MondayBegin || MondayEnd || quote(UseShortVersion) || "
                                  "quote(MondayBeginMinutes) || quote(TestEmail) FROM t_userprofiles")),
              QVariant(QStringLiteral("a@x.com817NULLNULLNULL")));

    // The old setup table has 29 columns, so index 29 is the first of the nine added.
    EXPECT_EQ(
        columns(QStringLiteral("t_setup")).mid(29),
        (QStringList{"AlarmEnterMessage_Short", "AlarmExitMessage_Short", "WarningEnterMessage_Short",
                     "WarningExitMessage_Short", "CautionEnterMessage_Short", "CautionExitMessage_Short",
                     "FailureEnterMessage_Short", "FailureExitMessage_Short", "AlarmStateMessage_Short"}));
    EXPECT_EQ(cell(QStringLiteral("SELECT EMailServer || AlarmStateMessage FROM t_setup")),
              QVariant(QStringLiteral("smtp.xold text")));

    // Old log rows are real rows, with no location.
    EXPECT_EQ(columns(QStringLiteral("t_log")),
              (QStringList{"log_id", "logdate", "logmessage", "isTest", "location"}));
    // A newly added isTest reads 0 on old rows, while location stays NULL. isTest is not quoted
    // here, so a NULL in it would drop the row from the result. Row 3 has the text 'Insert Test'
    // and must survive the open like any other row.
    EXPECT_EQ(
        cell(QStringLiteral("SELECT group_concat(log_id || '|' || logmessage || '|' || isTest || '|' || "
                            "quote(location), ';') FROM t_log")),
        QVariant(
            QStringLiteral("1|Serial port opened|0|NULL;2|O'Brien's station|0|NULL;3|Insert Test|0|NULL")));

    // HTMLbody is found whatever its letter case; what a waiting row keeps for its next attempt
    // and for its age is added, empty on the old rows.
    EXPECT_EQ(columns(QStringLiteral("t_email")).mid(11),
              (QStringList{"count", "queueplace", "retrywait", "retryat", "owncopydone", "firstmet"}));
    // The old HTML body is still there under its own column, which the upgrade table spells
    // HTMLBody.
    EXPECT_EQ(cell(QStringLiteral("SELECT HTMLbody FROM t_email")), QVariant(QStringLiteral("<p>A</p>")));
    EXPECT_EQ(cell(QStringLiteral("SELECT quote(queueplace) || quote(retrywait) || quote(retryat) || "
                                  "quote(owncopydone) || quote(firstmet) FROM t_email")),
              QVariant(QStringLiteral("NULLNULLNULLNULLNULL")));

    // The sql condition leaves out the index SQLite makes for the UNIQUE VarName. msgIDX and
    // locationIDX were in the old file; the other seven come from the open.
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE "
                                  "type = 'index' AND sql IS NOT NULL ORDER BY name)")),
              QVariant(QStringLiteral("commLocMsgOccIDX,emailPendingIDX,locationIDX,modeLocIDX,modeStartIDX,"
                                      "modeStopIDX,msgIDX,occurredIDX,"
                                      "transitionLocIDX")));
    // Still the only row and still 4: the upgrade goes by the columns it finds and leaves the
    // stored version as it was.
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(VarName || '=' || VarValue) FROM t_sysvar")),
              QVariant(QStringLiteral("table_version=4")));
    EXPECT_EQ(rowCount(QStringLiteral("t_comm")), 1);
}

TEST_F(DataFileUpgradeTest, SecondOpenChangesNothing) {
    ASSERT_TRUE(gDataFile::dbOpen());
    // Taken after the first open, since that one does the upgrade. The second runs while the first
    // connection is still held.
    const QString once = contents();

    ASSERT_TRUE(gDataFile::dbOpen());

    EXPECT_EQ(contents(), once);
}

// The column is there before the upgrade, with one row marked and two left NULL. Unlike a newly
// added isTest, which reads 0 on old rows, an existing one must not be filled in.
TEST_F(DataFileUpgradeTest, LogThatHasItsTestMarkKeepsItsValues) {
    auto old = SQLiteDatabase::Open(dataFilePath());
    old->SQLExecute(QStringLiteral("ALTER TABLE t_log ADD isTest BOOLEAN"));
    old->SQLExecute(QStringLiteral("UPDATE t_log SET isTest = 1 WHERE log_id = 1"));
    // Lets go of the test's connection, so the open below has the file to itself.
    old.reset();

    ASSERT_TRUE(gDataFile::dbOpen());

    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(quote(isTest), ',') FROM t_log")),
              QVariant(QStringLiteral("1,NULL,NULL")));
    // Only location was missing, so it comes after the isTest added by hand.
    EXPECT_EQ(columns(QStringLiteral("t_log")).last(), QStringLiteral("location"));
}

// A file of the last layout, whose waiting rows keep what their next attempt needs: the first
// meeting is added after it, empty, and every value, dates that are none included, stays.
TEST_F(DataFileUpgradeTest, WaitingRowsOfTheLastLayoutKeepTheirValues) {
    auto old = SQLiteDatabase::Open(dataFilePath());
    for (const char* column :
         {"queueplace INTEGER", "retrywait INTEGER", "retryat DOUBLE", "owncopydone BOOLEAN"})
        old->SQLExecute(QStringLiteral("ALTER TABLE t_email ADD ") + QLatin1String(column));
    // The generated value is deliberately no date, and retryat has a fraction, so a conversion or
    // rounding during the upgrade would show.
    old->SQLExecute(
        QStringLiteral("INSERT INTO t_email (recipient, generated, wassent, count, queueplace, "
                       "retrywait, retryat, owncopydone) VALUES ('b@x.com', 'next Tuesday', 0, 0, "
                       "1, 40, 3855900000.5, 1)"));
    // One check covers the four ALTER statements too: the insert names all of their columns and
    // would fail if one were missing.
    ASSERT_FALSE(old->Error()) << old->ErrorMessage().toStdString();
    old.reset();

    ASSERT_TRUE(gDataFile::dbOpen());

    // Index 12 is the first column after count. Four were added by hand above, so the open adds
    // firstmet alone.
    EXPECT_EQ(columns(QStringLiteral("t_email")).mid(12),
              (QStringList{"queueplace", "retrywait", "retryat", "owncopydone", "firstmet"}));
    // The old row has none of these six values. The waiting row reads 'next Tuesday', 1, 40,
    // 3855900000.5, 1 and NULL, run together without separators.
    EXPECT_EQ(
        cell(QStringLiteral("SELECT group_concat(quote(generated) || quote(queueplace) || quote(retrywait) "
                            "|| quote(retryat) || quote(owncopydone) || quote(firstmet), ';') FROM t_email")),
        QVariant(QStringLiteral("NULLNULLNULLNULLNULLNULL;'next Tuesday'1403855900000.51NULL")));
}

// What each row of the upgrade table does, with the letter case of the name ignored.
struct FieldCase {
    const char* table;
    const char* column;
    // The answer HasField must give for this table and column.
    bool present;
};

// The open data file comes from the base fixture, so the names are looked up in the current
// layout.
class HasFieldTest : public DataFileFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(HasFieldTest, FindsColumnsWhateverTheirLetterCase) {
    EXPECT_EQ(gDataFile::HasField(db(), QString::fromLatin1(GetParam().table),
                                  QString::fromLatin1(GetParam().column)),
              GetParam().present);
}

// Letter case is ignored in table names as well as in column names. A part of a name, such as
// isTes, does not count as a match, and an empty name or an unknown table gives false and no
// exception.
INSTANTIATE_TEST_SUITE_P(
    Columns, HasFieldTest,
    ::testing::Values(FieldCase{"t_email", "HTMLBody", true}, FieldCase{"t_email", "htmlbody", true},
                      FieldCase{"T_EMAIL", "HTMLbody", true}, FieldCase{"t_log", "ISTEST", true},
                      FieldCase{"t_log", "isTes", false}, FieldCase{"t_log", "", false},
                      FieldCase{"t_nothing", "isTest", false}, FieldCase{"t_userprofiles", "usehtml", true}));

// Not a parameterized test although its class can take parameters, so GetParam must not be called
// here.
TEST_F(HasFieldTest, AddFieldAppendsOnceAndRaisesWithTheStatementOnFailure) {
    gDataFile::AddField(db(), QStringLiteral("t_comm"), QStringLiteral("extra"), QStringLiteral("TEXT"));
    gDataFile::AddField(db(), QStringLiteral("t_comm"), QStringLiteral("EXTRA"), QStringLiteral("TEXT"));
    // t_comm has five columns before the calls. The first adds extra, the second finds it despite
    // the capitals and does nothing, which makes six.
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('t_comm')")).toInt(), 6);

    // HasField gives false for a missing table, so AddField goes on to run the ALTER, which SQLite
    // refuses; the exception must quote that statement.
    try {
        gDataFile::AddField(db(), QStringLiteral("t_nothing"), QStringLiteral("extra"),
                            QStringLiteral("TEXT"));
        FAIL() << "no exception";
    } catch (const PXR_Database::DatabaseException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ALTER TABLE t_nothing ADD extra TEXT")))
            << e.Message().toStdString();
    }
}

// The order matters because each column is appended at the end of its table: swapping two rows of
// one table would swap the columns in upgraded files.
TEST(UpgradeTable, HasItsRowsInOrder) {
    const auto table = gDataFile::Schema::UpgradeTable();
    // 17 profile columns, 9 short messages, the HTML body and 5 columns for waiting mail make 32,
    // matching the columns checked in the upgrade test.
    ASSERT_EQ(table.size(), 32u);
    EXPECT_STREQ(table[0].column, "UseShortVersion");
    EXPECT_STREQ(table[16].column, "TestEmail");
    // Index 17 is the first row after the 17 profile rows, which take 0 to 16; the setup rows then
    // run up to the HTML body at 26.
    EXPECT_STREQ(table[17].table, "t_setup");
    EXPECT_STREQ(table[26].column, "HTMLBody");
    EXPECT_STREQ(table[27].column, "queueplace");
    EXPECT_STREQ(table[30].column, "owncopydone");
    EXPECT_STREQ(table[31].table, "t_email");
    // firstmet is last, after owncopydone, so a file that already has the four columns before it
    // gets it in the same place as a file that has none of them.
    EXPECT_STREQ(table[31].column, "firstmet");
}

} // namespace
