/*
 * Checks the data file's text and maintenance helpers against SQLite itself: quoting text into
 * SQL, building LIKE patterns, appending log rows and deleting demo rows. The quoting and pattern
 * tests each use a private in-memory database, while the log and demo tests run on the data file
 * their fixture provides and read the result back with queries. The demo tests also pin down the
 * order in which the tables are cleaned, because a failure partway leaves the earlier deletions in
 * place.
 */
#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

#include "core/RuntimeException.h"
#include "records/PXR_Database.h"

namespace {

struct QuoteCase {
    // One input with the two texts expected for it: the plain literal, and the same literal with a
    // percent sign added inside each end.
    const char* text;
    const char* literal;
    const char* like;
};

class QuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, LiteralsDoubleQuotesOnly) {
    EXPECT_EQ(gDataFile::SQLizeText(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().literal));
    // SQL_like doubles quotes but does not escape wildcards: 50% becomes '%50%%', where the user's
    // own percent sign still matches anything. LikePattern, tested below, is the one that takes
    // wildcards literally.
    EXPECT_EQ(gDataFile::SQL_like(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().like));
}

INSTANTIATE_TEST_SUITE_P(Texts, QuoteTest,
                         ::testing::Values(QuoteCase{"", "''", "'%%'"}, QuoteCase{"'", "''''", "'%''%'"},
                                           QuoteCase{"O'Brien", "'O''Brien'", "'%O''Brien%'"},
                                           QuoteCase{"50%", "'50%'", "'%50%%'"},
                                           QuoteCase{"a_b\\c\r\n", "'a_b\\c\r\n'", "'%a_b\\c\r\n%'"},
                                           QuoteCase{"abc", "'abc'", "'%abc%'"}));

// The literals are real SQL: what they quote comes back from SQLite unchanged.
TEST(QuoteRoundTrip, SQLiteReadsTheLiteralBackAsTheText) {
    auto db = SQLiteDatabase::Open(QStringLiteral(":memory:"));
    for (const char* text : {"", "'", "O'Brien", "''; DROP TABLE t; --", "ä'ß"}) {
        const QString original = QString::fromUtf8(text);
        // The literal is pasted into the statement instead of being bound, so a wrongly doubled
        // quote would end it early and give a syntax error or a different text.
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*db, QStringLiteral("SELECT ") +
                                                                    gDataFile::SQLizeText(original));
        EXPECT_EQ(rs.StringValue(1), original) << text;
    }
}

// User text searched with the pattern matches only where it really occurs.
struct LikeCase {
    // The search text as a user would type it, and the rows it must find, listed in the order the
    // query sorts them.
    const char* search;
    std::vector<const char*> matches;
};

class LikePatternTest : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikePatternTest, WildcardsInTheTextAreTakenLiterally) {
    auto db = SQLiteDatabase::Open(QStringLiteral(":memory:"));
    db->SQLExecute(QStringLiteral("CREATE TABLE t (v TEXT)"));
    // The rows come in pairs that tell a literal from a wildcard: an unescaped 50% would also find
    // "500 off", and an unescaped a_b would also find "axb".
    for (const char* v : {"50% off", "500 off", "a_b", "axb", "back\\slash", "O'Brien", "plain"})
        db->SQLExecute(QStringLiteral("INSERT INTO t VALUES (?)"), {QString::fromUtf8(v)});
    QStringList found;
    // The pattern is bound as a value, but the escape clause has to be part of the statement text.
    // Without kLikeEscape SQLite would have no escape character, and the escapes in the pattern
    // would count as ordinary characters.
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        *db,
        QStringLiteral("SELECT v FROM t WHERE v LIKE ?") + QString::fromLatin1(gDataFile::kLikeEscape) +
            QStringLiteral(" ORDER BY v"),
        {gDataFile::LikePattern(QString::fromUtf8(GetParam().search))});
    for (; !rs.AfterLastRow(); rs.MoveNext())
        found << rs.StringValue(1);
    QStringList expected;
    for (const char* m : GetParam().matches)
        expected << QString::fromUtf8(m);
    // Lists are compared in order, so expected rows must follow SQLite's binary sorting: "50% off"
    // before "500 off", and "O'Brien" before the lower-case words.
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, LikePatternTest,
    ::testing::Values(LikeCase{"50%", {"50% off"}}, LikeCase{"a_b", {"a_b"}}, LikeCase{"\\", {"back\\slash"}},
                      LikeCase{"'", {"O'Brien"}},
                      LikeCase{"", {"50% off", "500 off", "O'Brien", "a_b", "axb", "back\\slash", "plain"}},
                      LikeCase{"none", {}}));

using LogInsertTest = DataFileFixture;

TEST_F(LogInsertTest, AppendsARealRowAtTheClocksMoment) {
    clock.advance(90.5);
    gDataFile::dbLog_Insert(QStringLiteral("Serial port 'COM1' opened"), QString());
    // A null QString has to be stored as empty text. In SQL, joining NULL with || gives NULL and
    // group_concat skips it, so a NULL message or location would make the whole row vanish from
    // the text compared below.
    gDataFile::dbLog_Insert(QString(), QStringLiteral("north"));

    EXPECT_EQ(
        cell(QStringLiteral("SELECT group_concat(logdate || '|' || logmessage || '|' || location || '|' || "
                            "isTest, ';') FROM t_log")),
        QVariant(QStringLiteral("2024-06-03 12:01:30|Serial port 'COM1' opened||0;"
                                "2024-06-03 12:01:30||north|0")));
}

TEST(LogInsertClosed, WithoutADataFileRaisesNilObject) {
    // Drops any data file an earlier test left open, so that both calls really run without one.
    gDataFile::ResetForTesting();
    EXPECT_THROW(gDataFile::dbLog_Insert(QStringLiteral("x"), QString()), NilObjectException);
    EXPECT_THROW(gDataFile::DeleteAllDemoData(), NilObjectException);
}

class DeleteDemoDataTest : public DataFileFixture {
protected:
    void insert(const QString& sql, const QVariantList& values) {
        db().SQLExecute(sql, values);
        ASSERT_FALSE(db().Error()) << db().ErrorMessage().toStdString();
    }
};

TEST_F(DeleteDemoDataTest, RemovesOnlyMarkedRowsAndOnlyTheControllerKeys) {
    // The ids count up from 1, so the marks 1, 0, 1 leave only row 2 unmarked in both tables.
    for (int mark : {1, 0, 1}) {
        insert(QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, '', 'AF', ?)"),
               {QStringLiteral("2024-06-03 11:00:00"), mark});
        insert(QStringLiteral("INSERT INTO t_mode (start, mode, location, isTest) VALUES (?, 1, '', ?)"),
               {QStringLiteral("2024-06-03 11:00:00"), mark});
    }
    // The first three rows are marked controller keys and must go. Each of the other four fails
    // one condition: not marked, wrong letter case, another key, or a text in place of the mark.
    const QVariantList settings[] = {
        {QStringLiteral("AlarmLastModeID"), 1},
        {QStringLiteral("WarningModeToEnd"), 1},
        {QStringLiteral("LastAlarm"), 1},
        {QStringLiteral("LastCautionFlash"), 0},
        {QStringLiteral("lastalarmflash"), 1},
        {QStringLiteral("AlarmRange"), 1},
        {QStringLiteral("CautionModeToEnd"), QStringLiteral("False")},
    };
    for (const QVariantList& row : settings)
        insert(QStringLiteral(
                   "INSERT INTO t_settings (VarName, Location, VarValue, isTest) VALUES (?, '', 'v', ?)"),
               row);

    gDataFile::DeleteAllDemoData();

    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(comm_id) FROM t_comm")),
              QVariant(QStringLiteral("2")));
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(mode_id) FROM t_mode")),
              QVariant(QStringLiteral("2")));
    // Letter case counts, other keys stay, and the text mark of the settings accessors is no mark.
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(VarName) FROM t_settings")),
              QVariant(QStringLiteral("LastCautionFlash,lastalarmflash,AlarmRange,CautionModeToEnd")));

    // A second run finds nothing left to delete and must not touch the four remaining settings.
    gDataFile::DeleteAllDemoData();
    EXPECT_EQ(rowCount(QStringLiteral("t_settings")), 4);
}

TEST_F(DeleteDemoDataTest, StopsAtTheFirstFailingStatement) {
    insert(QStringLiteral("INSERT INTO t_comm (msg, isTest) VALUES ('AF', 1)"), {});
    insert(QStringLiteral("INSERT INTO t_settings (VarName, Location, isTest) VALUES ('LastAlarm', '', 1)"),
           {});
    // With t_mode gone its delete fails. The counts below show the order: t_comm is already
    // emptied and stays so, while t_settings has not been reached.
    insert(QStringLiteral("DROP TABLE t_mode"), {});

    EXPECT_THROW(gDataFile::DeleteAllDemoData(), PXR_Database::DatabaseException);

    EXPECT_EQ(rowCount(QStringLiteral("t_comm")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("t_settings")), 1);
}

} // namespace
