/*
 * Checks how an overview request is cut into labelled periods and which messages and mode times
 * land in each one. Most tests store flash and mode rows through the fixture, pass a request map
 * to Build and inspect the periods, which come back in time order; rows must be stored before the
 * build, since it counts what is there at that moment. The message kinds nest: UC raises the
 * caution count alone, UW caution and warning, UA all three. Period ends are inclusive seconds, so
 * 10:00:00 to 11:59:59 holds two full hours. The last tests cover bad requests, a kill during the
 * build and a build on a second thread.
 */
#include "OverviewFixture.h"

#include "core/PXR_Thread.h"
#include "core/RuntimeException.h"
#include "datafile/gDataFile.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "support/TimeRoom.h"

#include <QStringList>

#include <thread>

namespace {

using Periods = std::vector<std::shared_ptr<clsReport_OverView_Data>>;

QStringList Labels(const Periods& periods) {
    QStringList labels;
    for (const auto& period : periods)
        labels << period->sLabel;
    return labels;
}

QString Text(const QDateTime& moment) {
    return SqlDateText::DateTimeText(moment);
}

// Each period ends on the second before the next one starts: no second in two, none in none.
void ExpectAdjacent(const Periods& periods) {
    for (size_t i = 1; i < periods.size(); ++i)
        EXPECT_EQ(Text(periods[i - 1]->dtmEnd.addSecs(1)), Text(periods[i]->dtmStart)) << "period " << i;
}

// UW and UA raise iCaution as well as UC, so this sum equals the number of flashes inside the
// range, whatever their kind. A flash counted in two periods makes it too high, a lost one too
// low.
qint64 CautionSum(const Periods& periods) {
    qint64 sum = 0;
    for (const auto& period : periods)
        sum += period->iCaution;
    return sum;
}

class OverviewPeriodsTest : public OverviewFixture {};

TEST_F(OverviewPeriodsTest, TodaySharesAModePeriodBetweenAdjacentRows) {
    AddFlash("UA", "2024-07-03 10:30:00");
    // Mode 1 feeds the alarm time and leaves the caution time alone: its 90 seconds do not appear
    // in the 30m expected for the same row.
    AddMode(1, "2024-07-03 10:30:00", "2024-07-03 10:31:30");
    // Crosses the cut at 12:00, so it is split: 11:30:00 up to and including 11:59:59 gives 30
    // minutes to the 10:00 row, and 12:00 to 12:45 gives 45 minutes to the 12:00 row.
    AddMode(3, "2024-07-03 11:30:00", "2024-07-03 12:45:00");

    const Periods periods =
        Build(Request(QStringLiteral("Today"), At("2024-07-03 00:00:00"), At("2024-07-03 23:59:59")));

    // Has to be fatal: front() and back() below are undefined on an empty vector.
    ASSERT_EQ(periods.size(), 12u);
    EXPECT_EQ(Labels(periods), (QStringList{"00:00", "02:00", "04:00", "06:00", "08:00", "10:00", "12:00",
                                            "14:00", "16:00", "18:00", "20:00", "22:00"}));
    EXPECT_EQ(Text(periods.front()->dtmStart), "2024-07-03 00:00:00");
    EXPECT_EQ(Text(periods.back()->dtmEnd), "2024-07-03 23:59:59");
    ExpectAdjacent(periods);
    for (size_t i = 0; i < periods.size(); ++i) {
        const auto& p = *periods[i];
        const QStringList counts{QString::number(p.iCaution), QString::number(p.iWarning),
                                 QString::number(p.iAlarm)};
        const QStringList times{p.sCautionTime, p.sWarningTime, p.sAlarmTime};
        if (p.sLabel == "10:00") {
            // The single UA flash shows up in all three counts.
            EXPECT_EQ(counts, (QStringList{"1", "1", "1"}));
            // The time texts drop the part minute, so 90 seconds read "01m", while dAlarmTime
            // keeps the full figure in seconds. A time of zero reads "-".
            EXPECT_EQ(times, (QStringList{"30m", "-", "01m"}));
            EXPECT_DOUBLE_EQ(p.dAlarmTime, 90.0);
        } else if (p.sLabel == "12:00") {
            // Mode time alone adds no message: this row has 45 minutes of caution time and still
            // counts 0.
            EXPECT_EQ(counts, (QStringList{"0", "0", "0"}));
            EXPECT_EQ(times, (QStringList{"45m", "-", "-"}));
        } else {
            EXPECT_EQ(counts, (QStringList{"0", "0", "0"})) << p.sLabel.toStdString();
            EXPECT_EQ(times, (QStringList{"-", "-", "-"})) << p.sLabel.toStdString();
        }
    }
}

// One request and the periods expected from it. start and end are what the request asks for;
// firstStart and lastEnd are what the periods really cover, which can be wider, as in the "This
// Year" case, where a range from May to July yields January to December.
struct RangeCase {
    const char* range;
    const char* start;
    const char* end;
    QStringList labels;
    const char* firstStart;
    const char* lastEnd;
};

class OverviewRangeTest : public OverviewFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(OverviewRangeTest, CutsTheRangeIntoLabelledPeriods) {
    const RangeCase& c = GetParam();
    const Periods periods = Build(Request(QString::fromLatin1(c.range), At(c.start), At(c.end)));
    EXPECT_EQ(Labels(periods), c.labels);
    // A range name the report does not know, such as "Fortnight", yields no periods. The labels
    // have been compared by now, so an unexpectedly empty result has already failed, and front()
    // must not be reached.
    if (periods.empty())
        return;
    EXPECT_EQ(Text(periods.front()->dtmStart), c.firstStart);
    EXPECT_EQ(Text(periods.back()->dtmEnd), c.lastEnd);
    ExpectAdjacent(periods);
}

// Two-hour rows of a whole day, expected for "YESTERDAY" and also for a custom range that stays
// within one date.
const QStringList kHours{"00:00", "02:00", "04:00", "06:00", "08:00", "10:00",
                         "12:00", "14:00", "16:00", "18:00", "20:00", "22:00"};
const QStringList kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Months are cut into blocks of seven days from the 1st, and what is left becomes "Week 5": 28
// days in February 2023 leave nothing, 29 in February 2024 leave one day. Quarters take three
// months from the month of the start, and years take the calendar year of the start. The odd
// spellings "this month" and "YESTERDAY" check that case in the range name does not matter.
INSTANTIATE_TEST_SUITE_P(
    Ranges, OverviewRangeTest,
    ::testing::Values(RangeCase{"This Month",
                                "2024-03-01 00:00:00",
                                "2024-03-31 23:59:59",
                                {"01Mar-07Mar", "08Mar-14Mar", "15Mar-21Mar", "22Mar-28Mar", "Week 5"},
                                "2024-03-01 00:00:00",
                                "2024-03-31 23:59:59"},
                      RangeCase{"Last Month",
                                "2023-02-01 00:00:00",
                                "2023-02-28 23:59:59",
                                {"01Feb-07Feb", "08Feb-14Feb", "15Feb-21Feb", "22Feb-28Feb"},
                                "2023-02-01 00:00:00",
                                "2023-02-28 23:59:59"},
                      RangeCase{"this month",
                                "2024-02-01 00:00:00",
                                "2024-02-29 23:59:59",
                                {"01Feb-07Feb", "08Feb-14Feb", "15Feb-21Feb", "22Feb-28Feb", "Week 5"},
                                "2024-02-01 00:00:00",
                                "2024-02-29 23:59:59"},
                      // December: the month after it lies in the next year and still ends the weeks.
                      RangeCase{"This Month",
                                "2024-12-01 00:00:00",
                                "2024-12-31 23:59:59",
                                {"01Dec-07Dec", "08Dec-14Dec", "15Dec-21Dec", "22Dec-28Dec", "Week 5"},
                                "2024-12-01 00:00:00",
                                "2024-12-31 23:59:59"},
                      RangeCase{"This Quarter",
                                "2024-10-01 00:00:00",
                                "2024-12-31 23:59:59",
                                {"Oct", "Nov", "Dec"},
                                "2024-10-01 00:00:00",
                                "2024-12-31 23:59:59"},
                      // A quarter asked from November runs on into the next year.
                      RangeCase{"Last Quarter",
                                "2024-11-01 00:00:00",
                                "2025-01-31 23:59:59",
                                {"Nov", "Dec", "Jan"},
                                "2024-11-01 00:00:00",
                                "2025-01-31 23:59:59"},
                      RangeCase{"Last Year", "2023-01-01 00:00:00", "2023-12-31 23:59:59", kMonths,
                                "2023-01-01 00:00:00", "2023-12-31 23:59:59"},
                      RangeCase{"This Year", "2024-05-17 09:00:00", "2024-07-03 12:00:00", kMonths,
                                "2024-01-01 00:00:00", "2024-12-31 23:59:59"},
                      RangeCase{"YESTERDAY", "2024-07-02 00:00:00", "2024-07-02 23:59:59", kHours,
                                "2024-07-02 00:00:00", "2024-07-02 23:59:59"},
                      // The first day starts at the range start, the others at midnight.
                      RangeCase{"This Week",
                                "2024-07-01 08:15:00",
                                "2024-07-03 12:00:00",
                                {"7/1/24", "7/2/24", "7/3/24", "7/4/24", "7/5/24", "7/6/24", "7/7/24"},
                                "2024-07-01 08:15:00",
                                "2024-07-07 23:59:59"},
                      RangeCase{"Custom", "2024-07-03 09:17:00", "2024-07-03 10:00:00", kHours,
                                "2024-07-03 00:00:00", "2024-07-03 23:59:59"},
                      RangeCase{"Fortnight", "2024-07-01 00:00:00", "2024-07-14 23:59:59", {}, "", ""}));

TEST_F(OverviewPeriodsTest, ACustomRangeWithinOneDateIsReadAsADay) {
    // Built directly and not through Build, because the test also needs the report object
    // afterwards to read DateRange(), which has changed from "custom" to "Day".
    cReport_Overview report(
        Request(QStringLiteral("custom"), At("2024-07-03 09:00:00"), At("2024-07-03 11:00:00")), {}, {}, {},
        {});
    cReport_OverviewTestAccess::BuildData(report);
    EXPECT_EQ(report.DateRange(), "Day");
    // The two hours asked for, 09:00 to 11:00, are widened to the full day's rows.
    EXPECT_EQ(Labels(report.Periods()), kHours);
}

// Builds twice with the same request. The first build only yields the cuts, so that flashes can be
// placed exactly on them; the second must cut at the same seconds for the counts to mean anything.
TEST_F(OverviewPeriodsTest, CustomPeriodsCountAMessageOnABoundaryOnce) {
    const Periods empty =
        Build(Request(QStringLiteral("Custom"), At("2024-07-01 00:00:00"), At("2024-07-03 23:59:59")));
    ASSERT_EQ(empty.size(), 12u);
    // Three days in twelve periods make about six hours each, so several rows share one date and
    // the label names the same day twice.
    EXPECT_EQ(empty.front()->sLabel, "01Jul-01Jul");
    EXPECT_EQ(empty.back()->sLabel, "03Jul-03Jul");
    EXPECT_EQ(Text(empty.back()->dtmEnd), "2024-07-03 23:59:59");
    ExpectAdjacent(empty);
    // A flash on every period's first and last second, and one in the middle of the range.
    for (const auto& period : empty) {
        // AddFlash takes a plain C string. The temporary byte array behind constData() lives until
        // the end of this statement, long enough for the call but not for keeping the pointer.
        AddFlash("UC", Text(period->dtmStart).toLatin1().constData());
        AddFlash("UW", Text(period->dtmEnd).toLatin1().constData());
    }
    AddFlash("UA", "2024-07-02 12:00:00");
    // This flash and the next lie one second outside the range on either side and must not be
    // counted.
    AddFlash("UC", "2024-06-30 23:59:59");
    AddFlash("UC", "2024-07-04 00:00:00");

    const Periods periods =
        Build(Request(QStringLiteral("Custom"), At("2024-07-01 00:00:00"), At("2024-07-03 23:59:59")));
    // Twelve UC on the first seconds, twelve UW on the last seconds and one UA in the middle make
    // 25.
    EXPECT_EQ(CautionSum(periods), 25);
    // At least 2 and not exactly 2, because the period that holds the UA flash at noon has three.
    for (const auto& period : periods)
        EXPECT_GE(period->iCaution, 2) << period->sLabel.toStdString();
}

TEST_F(OverviewPeriodsTest, ACustomRangeOf119SecondsAcrossMidnightCountsNothingOutsideIt) {
    // The first and last of these six lie one second outside the range; the other four, two of
    // them exactly on its limits, are the expected sum.
    for (const char* time : {"2024-07-02 23:58:59", "2024-07-02 23:59:00", "2024-07-02 23:59:30",
                             "2024-07-03 00:00:00", "2024-07-03 00:00:59", "2024-07-03 00:01:00"})
        AddFlash("UC", time);
    // The mode runs past the range on both sides, so its time has to be clipped at both limits.
    AddMode(3, "2024-07-02 23:50:00", "2024-07-03 00:10:00");

    const Periods periods =
        Build(Request(QStringLiteral("Custom"), At("2024-07-02 23:59:00"), At("2024-07-03 00:00:59")));
    ASSERT_EQ(periods.size(), 12u);
    EXPECT_EQ(CautionSum(periods), 4);
    double seconds = 0;
    for (const auto& period : periods) {
        EXPECT_LE(period->dtmEnd, At("2024-07-03 00:00:59"));
        seconds += period->dCautionTime;
    }
    // From 23:59:00 to 00:00:59 is a difference of 119 seconds, but the last second belongs to the
    // range too, which makes 120. The sum also shows that no second is given to two periods.
    EXPECT_DOUBLE_EQ(seconds, 120.0);
    // The last period would start after the range's end: it holds nothing.
    EXPECT_GT(periods.back()->dtmStart, periods.back()->dtmEnd);
    EXPECT_EQ(periods.back()->iCaution, 0);
    EXPECT_EQ(periods.back()->sCautionTime, "-");
}

TEST_F(OverviewPeriodsTest, AllTimeOverFifteenYearsCountsEveryMessageOnce) {
    const char* times[] = {"2009-07-03 12:00:00", "2012-01-01 00:00:00", "2016-02-29 12:00:00",
                           "2020-10-25 02:30:00", "2024-07-03 11:59:59"};
    for (const char* time : times)
        AddFlash("UW", time);
    const Periods periods =
        Build(Request(QStringLiteral("all time"), At("2009-07-03 12:00:00"), At("2024-07-03 12:00:00")));
    ASSERT_EQ(periods.size(), 12u);
    ExpectAdjacent(periods);
    // A twelfth of fifteen years is about fifteen months, so this period runs from July 2009 to
    // October 2010. The label carries no year and looks like three months.
    EXPECT_EQ(periods.front()->sLabel, "03Jul-03Oct");
    EXPECT_EQ(CautionSum(periods), 5);
    qint64 warnings = 0;
    for (const auto& period : periods)
        warnings += period->iWarning;
    // The same five UW flashes are found again here, since each raises both the caution and the
    // warning count.
    EXPECT_EQ(warnings, 5);
}

TEST_F(OverviewPeriodsTest, BothDaylightSavingDaysCoverTheirWholeDate) {
    // 31 March 2024: 02:00 is skipped; 27 October 2024: 02:00 to 03:00 comes twice.
    AddFlash("UC", "2024-03-31 03:30:00");
    AddMode(3, "2024-03-31 01:30:00", "2024-03-31 03:30:00"); // one real hour
    const Periods spring =
        Build(Request(QStringLiteral("Today"), At("2024-03-31 00:00:00"), At("2024-03-31 23:59:59")));
    ASSERT_EQ(spring.size(), 12u);
    EXPECT_EQ(spring[1]->sLabel, "02:00");
    EXPECT_EQ(spring[1]->iCaution, 1);
    // The wall clock shows two hours between the mode's ends, but only one passes: 01:30 to
    // 01:59:59 falls in the first row, and 03:00 to 03:30 in the row labelled "02:00". Subtracting
    // clock readings would give 90 minutes there.
    EXPECT_EQ(spring[0]->sCautionTime, "30m");
    EXPECT_EQ(spring[1]->sCautionTime, "30m");
    ExpectAdjacent(spring);

    AddFlash("UA", "2024-10-27 02:30:00");
    AddFlash("UA", "2024-10-27 23:59:59");
    const Periods autumn =
        Build(Request(QStringLiteral("Today"), At("2024-10-27 00:00:00"), At("2024-10-27 23:59:59")));
    ASSERT_EQ(autumn.size(), 12u);
    // The time 02:30 occurs twice on this date, yet the one stored flash must be counted once. The
    // flash at 23:59:59 checks that the last row reaches the end of a day that lasts 25 hours.
    EXPECT_EQ(autumn[1]->iAlarm, 1);
    EXPECT_EQ(autumn[11]->iAlarm, 1);
    ExpectAdjacent(autumn);
}

// Flashes at 07:00 on Monday and at the first second of Tuesday pin the cut between the two rows
// to midnight.
TEST_F(OverviewPeriodsTest, ThisWeekCountsAnEarlyMondayFlashInMondaysRow) {
    AddFlash("UC", "2024-07-01 07:00:00");
    AddFlash("UC", "2024-07-02 00:00:00");
    const Periods periods =
        Build(Request(QStringLiteral("This Week"), At("2024-07-01 00:00:00"), At("2024-07-03 12:00:00")));
    ASSERT_EQ(periods.size(), 7u);
    EXPECT_EQ(periods[0]->iCaution, 1);
    EXPECT_EQ(periods[1]->iCaution, 1);
}

TEST_F(OverviewPeriodsTest, APeriodOfAMillionFlashesCountsThemAll) {
    auto db = gDataFile::gDB();
    // Room for the indexes in memory while a million rows go in at once.
    db->SQLExecute(QStringLiteral("PRAGMA cache_size = -262144"));
    // The row number is turned into minutes and seconds, so the million rows spread over the 3600
    // seconds from 10:00:00 to 10:59:59 and all fall in the sixth row, index 5. The padding in
    // printf keeps the text in the same shape as the other stored times.
    db->SQLExecute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
                       "INSERT INTO t_comm (occurred, location, msg, isTest) "
                       "SELECT '2024-07-03 10:' || printf('%02d:%02d', (i / 60) % 60, i % 60), '', "
                       "CASE i % 3 WHEN 0 THEN 'UC' WHEN 1 THEN 'UW' ELSE 'UA' END, 0 FROM n"));
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    const Periods periods =
        Build(Request(QStringLiteral("Today"), At("2024-07-03 00:00:00"), At("2024-07-03 23:59:59")));
    ASSERT_EQ(periods.size(), 12u);
    EXPECT_EQ(periods[5]->iCaution, 1000000);
    // Of the numbers 0 to 999999, 333334 leave remainder 0 and become UC, while UW and UA get
    // 333333 each. Warnings count UW and UA together, hence 666666.
    EXPECT_EQ(periods[5]->iWarning, 666666);
    EXPECT_EQ(periods[5]->iAlarm, 333333);
}

struct BadRequestCase {
    const char* name;
    QVariantMap request;
    const char* message;
};

class OverviewBadRequestTest : public OverviewFixture,
                               public ::testing::WithParamInterface<BadRequestCase> {};

// Starts from a complete request and takes out one entry, so each case has a single defect and the
// message can only concern that entry.
QVariantMap Without(const char* key) {
    QVariantMap request = {{"dtmStart", QDateTime(QDate(2024, 7, 3), QTime(0, 0))},
                           {"dtmEnd", QDateTime(QDate(2024, 7, 3), QTime(23, 59, 59))},
                           {"DateRange", "Today"},
                           {"iMode", -1}};
    request.remove(QString::fromLatin1(key));
    return request;
}

QVariantMap With(const char* key, const QVariant& value) {
    QVariantMap request = Without(key);
    request.insert(QString::fromLatin1(key), value);
    return request;
}

// Compares the whole message and not just the exception type, so a change of wording in the report
// has to be made here as well. An exception of another type is not caught and fails the test.
TEST_P(OverviewBadRequestTest, EndsWithAMessageThatNamesTheEntry) {
    const BadRequestCase& c = GetParam();
    try {
        Build(c.request);
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, OverviewBadRequestTest,
    ::testing::Values(
        BadRequestCase{"NoStart", Without("dtmStart"), "The overview request has no entry \"dtmStart\"."},
        BadRequestCase{"NoEnd", Without("dtmEnd"), "The overview request has no entry \"dtmEnd\"."},
        BadRequestCase{"NoRange", Without("DateRange"), "The overview request has no entry \"DateRange\"."},
        BadRequestCase{"NoMode", Without("iMode"), "The overview request has no entry \"iMode\"."},
        BadRequestCase{"StartNotADate", With("dtmStart", "yesterday"),
                       "The overview request's entry \"dtmStart\" is not a date."},
        BadRequestCase{"EndEmpty", With("dtmEnd", QDateTime()),
                       "The overview request's entry \"dtmEnd\" holds no date."},
        BadRequestCase{"ModeNotANumber", With("iMode", "all"),
                       "The overview request's entry \"iMode\" is not a number."}),
    [](const auto& param) { return std::string(param.param.name); });

// QVariantMap itself tells upper from lower case, so a plain lookup of "dtmStart" would miss
// "DTMSTART"; the report has to compare the keys without case.
TEST_F(OverviewPeriodsTest, RequestKeysAreMatchedWithoutRegardToCase) {
    AddFlash("UC", "2024-07-03 10:30:00");
    const QVariantMap request = {{"DTMSTART", At("2024-07-03 00:00:00")},
                                 {"dtmend", At("2024-07-03 23:59:59")},
                                 {"daterange", "TODAY"},
                                 {"IMODE", -1}};
    const Periods periods = Build(request);
    ASSERT_EQ(periods.size(), 12u);
    EXPECT_EQ(periods[5]->iCaution, 1);
}

TEST_F(OverviewPeriodsTest, AKillStopsTheBuildAtItsNextCheckPoint) {
    AddFlash("UC", "2024-07-03 10:30:00");
    PXR_Thread thread;
    size_t periodsMade = 0;
    // A starting value that differs from the expected empty text, so the check below cannot pass
    // if the catch block was never entered.
    QString firstTimeText = QStringLiteral("unset");
    bool killed = false;
    thread.setRunHandler([&](PXR_Thread& self) {
        cReport_Overview report(
            Request(QStringLiteral("Today"), At("2024-07-03 00:00:00"), At("2024-07-03 23:59:59")), {}, {},
            {}, {});
        report.SetThread(&self);
        // The kill is requested before the build begins, so the first check point the build
        // reaches is the one that stops it, with no dependence on timing.
        self.Kill();
        try {
            cReport_OverviewTestAccess::BuildData(report);
        } catch (...) {
            killed = true;
            // The report is local to the handler and is destroyed as the exception leaves it, so
            // its state has to be copied out here.
            periodsMade = report.Periods().size();
            firstTimeText = report.Periods().front()->sCautionTime;
            // Passed on so that the thread object sees how the run ended; lastError() staying
            // false afterwards shows that a kill is not recorded as an error.
            throw;
        }
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    ASSERT_TRUE(thread.Wait(TimeRoom::ms(60000)));
    EXPECT_TRUE(killed);
    // Stopped right after the first period was made, before any figure was read.
    EXPECT_EQ(periodsMade, 1u);
    EXPECT_EQ(firstTimeText, QString());
    EXPECT_FALSE(thread.lastError());
}

TEST_F(OverviewPeriodsTest, AWorkerThreadReadsThroughItsOwnReadOnlyConnection) {
    AddFlash("UA", "2024-07-03 10:30:00");
    AddMode(3, "2024-07-03 11:30:00", "2024-07-03 12:45:00");
    const QVariantMap request =
        Request(QStringLiteral("Today"), At("2024-07-03 00:00:00"), At("2024-07-03 23:59:59"));
    Periods onWorker;
    QString writeError;
    std::thread worker([&] {
        onWorker = Build(request);
        // The worker's connection takes writes again once the build is over.
        auto own = SQLiteDatabase::ForCurrentThread(gDataFile::gDB());
        own->SQLExecute(QStringLiteral("CREATE TEMP TABLE after_build(x)"));
        writeError = own->Error() ? own->ErrorMessage() : QString();
    });
    // onWorker and writeError are filled by the worker without a lock, so they may be read only
    // after this join.
    worker.join();
    // Meanwhile and afterwards the main thread writes as usual.
    AddFlash("UC", "2024-07-03 10:40:00");
    ASSERT_EQ(onWorker.size(), 12u);
    EXPECT_EQ(onWorker[5]->iAlarm, 1);
    // This 1 comes from the UA flash alone; the UC flash at 10:40 was stored after the build had
    // ended.
    EXPECT_EQ(onWorker[5]->iCaution, 1);
    EXPECT_EQ(onWorker[5]->sCautionTime, "30m");
    EXPECT_EQ(writeError, QString());
}

} // namespace
