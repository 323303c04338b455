/*
 * Exercises the transition records: the texts of the changes, the two ways a row comes into being,
 * and the reads by period and by condition. AddTransition stamps the time of the clock and adds a
 * row each time, while Find takes a moment and inserts when no equal row is there. The last test
 * runs a period read under QueryPlans to see that SQLite reaches the rows through an index.
 */
#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "datafile/clsT_Transition.h"

using gDataFile::clsT_Transition;

namespace {

using TransitionTest = DataFileFixture;

TEST_F(TransitionTest, DescriptionsAreTheLocalizedChangeNames) {
    using Change = clsT_Transition::Change;
    // The exit texts are the enter text with Exit added, but the all-clear text does not follow
    // from its name.
    const std::pair<Change, const char*> names[] = {
        {Change::AlarmEnter, "Alarm"},
        {Change::WarningEnter, "Warning"},
        {Change::CautionEnter, "Caution"},
        {Change::FailureEnter, "Failure"},
        {Change::AllClearEnter, "No Lightning Detected"},
        {Change::AlarmExit, "Alarm Exit"},
        {Change::WarningExit, "Warning Exit"},
        {Change::CautionExit, "Caution Exit"},
    };
    for (const auto& [change, text] : names)
        EXPECT_EQ(clsT_Transition::Description(change), QString::fromLatin1(text));
}

TEST_F(TransitionTest, AddTransitionStampsNowAndIsDurableAtOnce) {
    clock.set(At("2026-03-01 10:15:30"));
    clsT_Transition::AddTransition(QStringLiteral("Alarm"), true, QString());
    clsT_Transition::AddTransition(QStringLiteral("Alarm Exit"), false, QString()); // same second

    // A second connection sees committed rows alone, so finding them here shows that AddTransition
    // left nothing pending.
    auto reader = SQLiteDatabase::Open(db().Path(), SQLiteDatabase::Mode::ReadOnly);
    // Both rows carry the same moment, so the id has to decide their order.
    RecordSet rs = reader->SQLSelect(QStringLiteral(
        "SELECT occurred, description, location, isTest FROM t_transition ORDER BY transition_id"));
    ASSERT_FALSE(rs.AfterLastRow());
    EXPECT_EQ(rs.StringValue(1), QStringLiteral("2026-03-01 10:15:30"));
    EXPECT_EQ(rs.StringValue(2), QStringLiteral("Alarm"));
    EXPECT_EQ(rs.IntegerValue(4), 1);
    rs.MoveNext();
    ASSERT_FALSE(rs.AfterLastRow());
    EXPECT_EQ(rs.StringValue(1), QStringLiteral("2026-03-01 10:15:30"));
    EXPECT_EQ(rs.IntegerValue(4), 0);
    EXPECT_EQ(clsT_Transition::Count(), 2);
}

TEST_F(TransitionTest, FindInsertsOnceAndMatchesToTheSecond) {
    const QString description = QStringLiteral("Warning 'quoted'");
    const QString location = QStringLiteral("O'Brien");
    // Both calls give the same four values, so the second has to find the row of the first. The
    // quotes would end an SQL literal if the texts were pasted into the statement.
    auto first = clsT_Transition::Find(location, At("2026-03-01 10:15:30"), true, description);
    auto second = clsT_Transition::Find(location, At("2026-03-01 10:15:30"), true, description);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->IsNew());
    EXPECT_EQ(first->itransition_id, second->itransition_id);
    EXPECT_EQ(second->sdescription, description);
    EXPECT_EQ(second->sLocation, location);
    EXPECT_EQ(clsT_Transition::Count(), 1);

    // One differing value is enough for a new row: here the second of the time, then the test
    // flag, which makes three rows in total.
    auto later = clsT_Transition::Find(location, At("2026-03-01 10:15:31"), true, description);
    EXPECT_NE(later->itransition_id, first->itransition_id);
    auto live = clsT_Transition::Find(location, At("2026-03-01 10:15:30"), false, description);
    EXPECT_NE(live->itransition_id, first->itransition_id);
    EXPECT_EQ(clsT_Transition::Count(), 3);
}

TEST_F(TransitionTest, TimePeriodIncludesBothBoundsOfItsLocation) {
    // The rows come in through Find because it takes the moment as an argument. Three of the five
    // times lie in 10:00:00 to 11:00:00, bounds included; the row at x lies inside too but has
    // another location.
    for (const char* time : {"2026-03-01 09:59:59", "2026-03-01 10:00:00", "2026-03-01 10:30:00",
                             "2026-03-01 11:00:00", "2026-03-01 11:00:01"})
        clsT_Transition::Find(QString(), At(time), false, QStringLiteral("Caution"));
    clsT_Transition::Find(QStringLiteral("x"), At("2026-03-01 10:30:00"), false, QStringLiteral("Caution"));

    const auto rows = clsT_Transition::GetTimePeriod(QString(), 3, -1, At("2026-03-01 10:00:00"),
                                                     At("2026-03-01 11:00:00"));
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_GE(row->dtmOccurred, At("2026-03-01 10:00:00"));
        EXPECT_LE(row->dtmOccurred, At("2026-03-01 11:00:00"));
        EXPECT_EQ(row->sLocation, QString());
    }
    // Different numbers in the second and third arguments still give the same three rows.
    EXPECT_EQ(
        clsT_Transition::GetTimePeriod(QString(), 0, 99, At("2026-03-01 10:00:00"), At("2026-03-01 11:00:00"))
            .size(),
        3u);
}

TEST_F(TransitionTest, ListAllOrByCondition) {
    EXPECT_EQ(clsT_Transition::Count(), 0);
    EXPECT_TRUE(clsT_Transition::List().empty());
    clsT_Transition::AddTransition(QStringLiteral("Alarm"), true, QString());
    clsT_Transition::AddTransition(QStringLiteral("Alarm Exit"), false, QString());
    EXPECT_EQ(clsT_Transition::List().size(), 2u);
    // The condition is SQL with a ? for the value from the list; true is stored as 1.
    const auto demo = clsT_Transition::List("isTest = ?", {1});
    ASSERT_EQ(demo.size(), 1u);
    EXPECT_EQ(demo.front()->sdescription, QStringLiteral("Alarm"));
}

TEST_F(TransitionTest, TimeWindowSearchesAnIndex) {
    const QueryPlans plans(db(), [] {
        clsT_Transition::GetTimePeriod(QString(), 1, 0, At("2026-03-01 10:00:00"), At("2026-03-01 11:00:00"));
    });
    // One plan means the period read ran a single SELECT or UPDATE. It has to be an ASSERT, since
    // front() needs an entry.
    ASSERT_EQ(plans.Plans().size(), 1);
    // SEARCH means that SQLite goes to the rows by the index, whereas a plan with SCAN walks
    // through the table. The plan does not depend on finding rows, so an empty table will do.
    EXPECT_TRUE(
        plans.Plans().front().startsWith(QStringLiteral("SEARCH t_transition USING INDEX transitionLocIDX")))
        << plans.Plans().front().toStdString();
}

} // namespace
