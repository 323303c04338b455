/*
 * Checks how the messages in t_comm are counted by location, range and time, and how they are
 * found, listed and committed. Several tests begin with the four rows of AddBurst and compare the
 * answers with counts worked out by hand from their times. Range 1 takes UA, range 2 adds UW,
 * range 3 adds UC, and UL falls in none of them. Later tests cover a null date, a dropped table, a
 * second thread and the plans SQLite picks for the queries.
 */
#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "datafile/clsT_Comm.h"
#include "records/PXR_Database.h"

#include <limits>
#include <thread>

using gDataFile::clsT_Comm;

namespace {

class CommTest : public DataFileFixture {
protected:
    // The messages of one flash burst at the station, and one at another location.
    void AddBurst() {
        // The station is the empty location. The offsets are UA 0 s, UL 10 s, UC 30 s and, at
        // location x, UW 20 s; UW is added last although it is earlier than UC, so order of
        // insertion and order of time differ.
        clsT_Comm::AddComm(QString(), QStringLiteral("UA"), At("2026-03-01 10:00:00"), true);
        clsT_Comm::AddComm(QString(), QStringLiteral("UL"), At("2026-03-01 10:00:10"), true);
        clsT_Comm::AddComm(QString(), QStringLiteral("UC"), At("2026-03-01 10:00:30"), false);
        clsT_Comm::AddComm(QStringLiteral("x"), QStringLiteral("UW"), At("2026-03-01 10:00:20"), true);
    }
};

// One window to count: it ends at time, reaches minutes back and includes both end seconds, while
// range selects the message codes. The name is printed when a count differs.
struct WindowCase {
    const char* name;
    const char* location;
    qint64 range;
    qint64 minutes;
    const char* time;
    qint64 expected;
};

// Thirty minutes back from 10:30:00 is 10:00:00, which still takes in UA; from 10:30:01 it is
// 10:00:01 and UA is lost. Zero minutes at 10:00:30 leave that one second, hence UC alone.
// 99999999999 minutes are about 190,000 years, and the largest qint64 times 60 no longer fits in
// 64 bits; both have to act as a window without a start instead of wrapping round to a wrong one.
const WindowCase kWindowCases[] = {
    {"widest range counts UA and UC, never UL", "", 3, 30, "2026-03-01 10:00:30", 2},
    {"warning range counts UA only here", "", 2, 30, "2026-03-01 10:00:30", 1},
    {"alarm range counts UA", "", 1, 30, "2026-03-01 10:00:30", 1},
    {"window end second is counted", "", 3, 1, "2026-03-01 10:00:30", 2},
    {"window start second is counted", "", 1, 30, "2026-03-01 10:30:00", 1},
    {"one second past the window is not", "", 1, 30, "2026-03-01 10:30:01", 0},
    {"one second before the first message", "", 3, 30, "2026-03-01 09:59:59", 0},
    {"zero minutes counts only the time's own second", "", 3, 0, "2026-03-01 10:00:30", 1},
    {"negative minutes give an empty window", "", 3, -5, "2026-03-01 10:00:30", 0},
    {"another location counts only its own rows", "x", 3, 30, "2026-03-01 10:00:30", 1},
    {"a location without rows", "y", 3, 30, "2026-03-01 10:00:30", 0},
    {"a warning message counts in the warning range", "x", 2, 30, "2026-03-01 10:00:30", 1},
    {"but not in the alarm range", "x", 1, 30, "2026-03-01 10:00:30", 0},
    {"range 5 is no range", "", 5, 30, "2026-03-01 10:00:30", 0},
    {"range 0 is no range", "", 0, 30, "2026-03-01 10:00:30", 0},
    {"range -1 is no range", "", -1, 30, "2026-03-01 10:00:30", 0},
    {"a window reaching before year 1 counts every earlier row", "", 3, 99999999999, "2026-03-01 10:00:30",
     2},
    {"minutes whose seconds pass 64 bits count every earlier row", "", 3, 153722867280912930,
     "2026-03-01 10:00:30", 2},
    {"the largest minutes count every earlier row", "", 3, std::numeric_limits<qint64>::max(),
     "2026-03-01 10:00:30", 2},
    {"the lowest minutes give an empty window", "", 3, std::numeric_limits<qint64>::min(),
     "2026-03-01 10:00:30", 0},
};

TEST_F(CommTest, CountLastXMinutesFollowsRangesAndWindowBounds) {
    AddBurst();
    for (const WindowCase& c : kWindowCases) {
        // The burst mixes test and real messages, yet one expected count serves all three data
        // modes: the mode must not change the result.
        for (qint64 dataMode : {0, 1, 3}) {
            EXPECT_EQ(clsT_Comm::CountLastXMinutes(QString::fromLatin1(c.location), c.range, c.minutes,
                                                   At(c.time), dataMode),
                      c.expected)
                << c.name << " (data mode " << dataMode << ")";
        }
        // TotalCountForPeriod takes no range and has to agree with range 3, so only those cases
        // can be compared.
        if (c.range == 3) {
            EXPECT_EQ(
                clsT_Comm::TotalCountForPeriod(QString::fromLatin1(c.location), c.minutes, At(c.time), 1),
                c.expected)
                << c.name;
        }
    }
}

TEST_F(CommTest, CountForPeriodIncludesBothBounds) {
    AddBurst();
    struct Case {
        qint64 range;
        const char* start;
        const char* end;
        qint64 expected;
    };
    // UA and UC lie exactly on the bounds of the first case and both count; moving each bound one
    // second inwards drops both, and UL at 10:00:10 does not make up for them. A start later than
    // the end gives 0, not an error, and so does the unknown range 7.
    const Case cases[] = {
        {3, "2026-03-01 10:00:00", "2026-03-01 10:00:30", 2},
        {3, "2026-03-01 10:00:01", "2026-03-01 10:00:29", 0},
        {1, "2026-03-01 10:00:00", "2026-03-01 10:00:00", 1},
        {2, "2026-03-01 00:00:00", "2026-03-01 23:59:59", 1},
        {3, "2026-03-01 10:00:30", "2026-03-01 10:00:00", 0},
        {7, "2026-03-01 00:00:00", "2026-03-01 23:59:59", 0},
    };
    for (const Case& c : cases)
        for (qint64 dataMode : {0, 2})
            EXPECT_EQ(clsT_Comm::CountForPeriod(c.range, At(c.start), At(c.end), dataMode, QString()),
                      c.expected)
                << c.range << " " << c.start << " - " << c.end;
}

TEST_F(CommTest, WindowReachesBackAcrossMonthEnd) {
    // Thirty minutes before 00:10:00 on 1 March is 23:40:00 on 28 February, as 2026 has no leap
    // day. The second row sits on that start and counts; this one is a second too early.
    clsT_Comm::AddComm(QString(), QStringLiteral("UA"), At("2026-02-28 23:39:59"), false);
    clsT_Comm::AddComm(QString(), QStringLiteral("UA"), At("2026-02-28 23:40:00"), false);
    EXPECT_EQ(clsT_Comm::CountLastXMinutes(QString(), 1, 30, At("2026-03-01 00:10:00"), 0), 1);
}

TEST_F(CommTest, LocationsAreMatchedExactlyWhateverTheyHold) {
    // Spliced into a statement, a quote would end the literal and OR 1=1 would match every row;
    // under LIKE, % would match any location. Each text has to find exactly its own row.
    const QString hostile[] = {QStringLiteral("O'Brien"), QStringLiteral("' OR 1=1 --"), QStringLiteral("%"),
                               QStringLiteral("Ünïcode \"quoted\"")};
    for (const QString& location : hostile)
        clsT_Comm::AddComm(location, QStringLiteral("UA"), At("2026-03-01 10:00:00"), false);
    for (const QString& location : hostile) {
        EXPECT_EQ(clsT_Comm::CountLastXMinutes(location, 3, 30, At("2026-03-01 10:00:00"), 0), 1)
            << location.toStdString();
        EXPECT_EQ(clsT_Comm::GetLastEntryDate(location), At("2026-03-01 10:00:00")) << location.toStdString();
    }
    // The empty location is a value like the others and does not mean any location, so none of the
    // four rows counts for it.
    EXPECT_EQ(clsT_Comm::CountLastXMinutes(QString(), 3, 30, At("2026-03-01 10:00:00"), 0), 0);
}

TEST_F(CommTest, EmptyTableAnswersWithNothing) {
    EXPECT_EQ(clsT_Comm::Count(), 0);
    EXPECT_EQ(
        clsT_Comm::CountForPeriod(3, At("2000-01-01 00:00:00"), At("2099-01-01 00:00:00"), 0, QString()), 0);
    // Without a row the answer is midnight of 1 January 2000, a valid date. A caller cannot detect
    // an empty table with isValid().
    EXPECT_EQ(clsT_Comm::GetLastEntryDate(QString()), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(clsT_Comm::List().empty());
    EXPECT_TRUE(clsT_Comm::List({}).empty());
    EXPECT_EQ(clsT_Comm::Find(QString(), At("2026-03-01 10:00:00"), true, QStringLiteral("UA")), nullptr);
}

TEST_F(CommTest, FindMatchesEveryValue) {
    AddBurst();
    auto found = clsT_Comm::Find(QString(), At("2026-03-01 10:00:00"), true, QStringLiteral("UA"));
    ASSERT_NE(found, nullptr);
    // The id is 1 because AddBurst inserts UA first into an empty table.
    EXPECT_EQ(found->icomm_id, 1);
    EXPECT_EQ(found->smsg, QStringLiteral("UA"));
    EXPECT_TRUE(found->bIsTest);
    EXPECT_EQ(found->dtmOccurred, At("2026-03-01 10:00:00"));

    // From here each call changes one of the four values of the row just found, so a search that
    // ignored the test flag, the time, the location or the code would return a row in one of them.
    EXPECT_EQ(clsT_Comm::Find(QString(), At("2026-03-01 10:00:00"), false, QStringLiteral("UA")), nullptr);
    EXPECT_EQ(clsT_Comm::Find(QString(), At("2026-03-01 10:00:01"), true, QStringLiteral("UA")), nullptr);
    EXPECT_EQ(clsT_Comm::Find(QStringLiteral("x"), At("2026-03-01 10:00:00"), true, QStringLiteral("UA")),
              nullptr);
    EXPECT_EQ(clsT_Comm::Find(QString(), At("2026-03-01 10:00:00"), true, QStringLiteral("UW")), nullptr);
}

TEST_F(CommTest, ListsAllOldestFirstOrWhatTheConditionSelects) {
    AddBurst();
    // UP is inserted last but carries the earliest time, so it leads the list only if the rows are
    // sorted by time and not by id.
    clsT_Comm::AddComm(QString(), QStringLiteral("UP"), At("2026-03-01 09:00:00"), false);
    const auto all = clsT_Comm::List();
    ASSERT_EQ(all.size(), 5u);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1]->dtmOccurred, all[i]->dtmOccurred);
    EXPECT_EQ(all.front()->smsg, QStringLiteral("UP"));

    // An argument of {} selects everything, just as no argument does.
    EXPECT_EQ(clsT_Comm::List({}).size(), 5u);
    const auto selected = clsT_Comm::List("location = ? AND isTest = ?", {QStringLiteral("x"), 1});
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->smsg, QStringLiteral("UW"));
    // A value is a value, never SQL.
    EXPECT_TRUE(clsT_Comm::List("location = ?", {QStringLiteral("' OR '1'='1")}).empty());
}

TEST_F(CommTest, CreateTableAgainKeepsTheRows) {
    AddBurst();
    // The first call already meets an existing table; neither call may recreate it, or the four
    // rows would be gone.
    clsT_Comm::CreateTable();
    clsT_Comm::CreateTable();
    EXPECT_EQ(clsT_Comm::Count(), 4);
}

TEST_F(CommTest, AddedRowIsCommittedAtOnce) {
    clsT_Comm::AddComm(QString(), QStringLiteral("UA"), At("2026-03-01 10:00:00"), true);
    // A second connection sees committed data only. Read through db() itself, a row in a
    // transaction still open would look the same.
    auto reader = SQLiteDatabase::Open(db().Path(), SQLiteDatabase::Mode::ReadOnly);
    RecordSet rs = reader->SQLSelect(QStringLiteral("SELECT occurred, location, msg, isTest FROM t_comm"));
    ASSERT_FALSE(rs.AfterLastRow());
    EXPECT_EQ(rs.StringValue(1), QStringLiteral("2026-03-01 10:00:00"));
    EXPECT_EQ(rs.StringValue(2), QString());
    // The location must be stored as an empty text: in SQL a NULL is not equal to '', so a
    // condition such as location = ? would miss the row. RecordSet columns are numbered from 1.
    EXPECT_FALSE(rs.IsNull(2));
    EXPECT_EQ(rs.StringValue(3), QStringLiteral("UA"));
    EXPECT_EQ(rs.IntegerValue(4), 1);
}

TEST_F(CommTest, MissingDateRaisesBeforeAnyStatement) {
    // A default-built QDateTime is null. It has to raise, since a count of 0 would look like a
    // quiet spell with no messages.
    EXPECT_THROW(clsT_Comm::CountLastXMinutes(QString(), 3, 30, QDateTime(), 0), NilObjectException);
    EXPECT_THROW(clsT_Comm::CountForPeriod(3, QDateTime(), At("2026-03-01 10:00:00"), 0, QString()),
                 NilObjectException);
}

TEST_F(CommTest, FailedQueryRaisesWithItsStatementAndNoValue) {
    db().SQLExecute(QStringLiteral("DROP TABLE t_comm"));
    // The message is examined as well as the type, hence no EXPECT_THROW: it must carry SQLite's
    // reason and the statement, but not the bound location, so that places do not end up in error
    // texts.
    try {
        clsT_Comm::CountLastXMinutes(QStringLiteral("secret-place"), 3, 30, At("2026-03-01 10:00:00"), 0);
        FAIL() << "no exception";
    } catch (const PXR_Database::DatabaseException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no such table")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FROM t_comm")));
        EXPECT_FALSE(e.Message().contains(QStringLiteral("secret-place")));
    }
}

TEST_F(CommTest, WorkerThreadCountsOnAConnectionOfItsOwn) {
    AddBurst();
    // No count can be -1, so a worker that stopped early is not mistaken for one that counted
    // nothing.
    qint64 counted = -1;
    std::string failure;
    std::thread worker([&] {
        // An exception leaving a thread's function ends the whole process through std::terminate,
        // so its text is carried out in failure and checked after the join. The join also comes
        // before either variable is read, which is why they need no lock.
        try {
            counted = clsT_Comm::CountForPeriod(3, At("2026-03-01 10:00:00"), At("2026-03-01 10:00:30"), 0,
                                                QString());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    worker.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(counted, 2);
    // The main thread's connection is still its own and still works.
    EXPECT_EQ(clsT_Comm::Count(), 4);
}

TEST_F(CommTest, EveryCountSearchesAnIndex) {
    // CountLastXMinutes appears once per range, as each range selects other message codes and
    // could lead SQLite to another plan.
    const std::function<void()> calls[] = {
        [] { clsT_Comm::CountLastXMinutes(QString(), 3, 30, At("2026-03-01 10:00:00"), 0); },
        [] { clsT_Comm::CountLastXMinutes(QString(), 2, 30, At("2026-03-01 10:00:00"), 0); },
        [] { clsT_Comm::CountLastXMinutes(QString(), 1, 30, At("2026-03-01 10:00:00"), 0); },
        [] { clsT_Comm::TotalCountForPeriod(QString(), 30, At("2026-03-01 10:00:00"), 0); },
        [] {
            clsT_Comm::CountForPeriod(3, At("2026-03-01 10:00:00"), At("2026-03-01 11:00:00"), 0, QString());
        },
        [] {
            clsT_Comm::CountForPeriod(1, At("2026-03-01 10:00:00"), At("2026-03-01 11:00:00"), 0, QString());
        },
        [] { clsT_Comm::Find(QString(), At("2026-03-01 10:00:00"), true, QStringLiteral("UA")); },
    };
    for (const auto& call : calls) {
        const QueryPlans plans(db(), call);
        ASSERT_EQ(plans.Plans().size(), 1) << plans.Statements().join(QLatin1Char('\n')).toStdString();
        const QString plan = plans.Plans().front();
        // SEARCH means that SQLite seeks in the index, SCAN that it walks through the rows. A
        // covering index answers without touching the table; the plain form passes too, because it
        // also seeks.
        EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH t_comm USING COVERING INDEX commLocMsgOccIDX")) ||
                    plan.contains(QStringLiteral("SEARCH t_comm USING INDEX commLocMsgOccIDX")))
            << plans.Statements().front().toStdString() << "\n  " << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN"))) << plan.toStdString();
    }
}

} // namespace
