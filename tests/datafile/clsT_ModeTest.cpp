/*
 * Checks how periods spent in a mode are stored, found and added up. Most tests write periods
 * through AddPeriod, set the fixture's clock where "now" matters, and compare the seconds returned
 * with sums worked out by hand. Three rules run through the totals: a period counts only with the
 * part inside the window, an open period adds nothing, and both bounds of a window are whole
 * seconds that belong to it. The last tests look at the query plans instead of results, because
 * these sums must find their rows through an index.
 */
#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "datafile/clsT_Mode.h"
#include "support/LocalZone.h"

using gDataFile::clsT_Mode;

namespace {

class ModeTest : public DataFileFixture {
protected:
    // A period of `mode`; no stop text leaves it open.
    qint64 AddPeriod(qint64 mode, const char* start, const char* stop, const QString& location = {}) {
        clsT_Mode period;
        period.iMode = mode;
        period.dtmstart = At(start);
        if (stop)
            period.dtmstop = At(stop);
        period.sLocation = location;
        // The duration is a stored column, so it is worked out before Save. Without a stop it
        // becomes 0, which is what an open period keeps in the table.
        period.CalcDuration();
        period.Save();
        // Read after Save, when the new row's id is known; tests use it to find the period again.
        return period.imode_id;
    }
    // Returns the first column of the first row. Without a row the result is an invalid QVariant,
    // which converts to 0 and reads as null just as a NULL cell does.
    QVariant Cell(const QString& sql, const QVariantList& values = {}) {
        RecordSet rs = db().SQLSelect(sql, values);
        return rs.AfterLastRow() ? QVariant() : rs.Value(1);
    }
};

TEST_F(ModeTest, TimeInModeTodayCountsOnlyWhatLiesAfterMidnight) {
    // "Today" runs from midnight to this time. Despite the method's name, the period from 22:00 to
    // 23:59:59 yesterday adds nothing, although it lies within the last 24 hours.
    clock.set(At("2026-03-01 10:00:00"));
    AddPeriod(3, "2026-02-28 23:50:00", "2026-03-01 00:10:00"); // 600 of it today
    AddPeriod(3, "2026-02-28 22:00:00", "2026-02-28 23:59:59"); // all yesterday
    AddPeriod(3, "2026-03-01 09:00:00", "2026-03-01 09:30:00"); // 1800
    AddPeriod(3, "2026-03-01 09:45:00", nullptr);               // open: its controller adds it
    AddPeriod(3, "2026-03-01 08:00:00", "2026-03-01 08:00:00"); // no length
    AddPeriod(2, "2026-03-01 08:00:00", "2026-03-01 08:20:00"); // another mode
    AddPeriod(3, "2026-03-01 07:00:00", "2026-03-01 07:10:00", QStringLiteral("x"));

    // 600 s from 00:00 to 00:10 plus 1800 s from 09:00 to 09:30. The empty location is a location
    // of its own, so the 600 s stored under "x" are not part of it.
    EXPECT_DOUBLE_EQ(clsT_Mode::GetLast24Hours(QString(), 3), 2400.0);
    EXPECT_DOUBLE_EQ(clsT_Mode::GetLast24Hours(QString(), 2), 1200.0);
    EXPECT_DOUBLE_EQ(clsT_Mode::GetLast24Hours(QString(), 1), 0.0);
    EXPECT_DOUBLE_EQ(clsT_Mode::GetLast24Hours(QStringLiteral("x"), 3), 600.0);
    // Numbers outside the modes used for periods give 0 and do not raise.
    for (qint64 noPeriodMode : {0, -1, 4})
        EXPECT_DOUBLE_EQ(clsT_Mode::GetLast24Hours(QString(), noPeriodMode), 0.0) << noPeriodMode;

    // Just after midnight nothing of yesterday is left.
    clock.set(At("2026-03-02 00:00:05"));
    // The period that ended at 00:10 the day before was still counted at 10:00; moving the clock
    // past midnight alone drops it.
    EXPECT_DOUBLE_EQ(clsT_Mode::GetLast24Hours(QString(), 3), 0.0);
}

TEST_F(ModeTest, TimeInModeCountsRealSecondsAcrossAClockChange) {
    // The clocks go from 02:00 to 03:00 that night: 00:00 to 03:10 is 2 h 10 min.
    LocalZone zone("Europe/Berlin");
    clock.set(At("2026-03-29 12:00:00"));
    AddPeriod(1, "2026-03-28 23:50:00", "2026-03-29 03:10:00");
    // Subtracting wall-clock times would give 3 h 10 min, or 11400 s. The hour from 02:00 to 03:00
    // does not exist that night, which leaves 7800 s. The ten minutes before midnight are cut off.
    EXPECT_DOUBLE_EQ(clsT_Mode::GetLast24Hours(QString(), 1), 7800.0);
    EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(1, At("2026-03-29 00:00:00"), At("2026-03-29 23:59:59")),
                     7800.0);
}

struct SliceCase {
    // Shown when a case fails, since the loops report only this text beside the values.
    const char* name;
    const char* from;
    // The last second that still belongs to the window: 10:00:00 to 10:59:59 covers 3600 s and
    // ends where the next slice starts, at 11:00:00.
    const char* to;
    double expected;
};

TEST_F(ModeTest, TimePeriodAddsThePartOfEachPeriodInsideTheWindow) {
    // The two neighbouring slices get 600 s and 1200 s of this period, together its full 1800 s.
    // No second is lost or counted twice at the bound.
    AddPeriod(3, "2026-03-01 10:50:00", "2026-03-01 11:20:00");
    AddPeriod(2, "2026-03-01 09:00:00", "2026-03-01 12:00:00");
    // Two seconds long with one on each side of 11:00:00, so a bound that is off by one second
    // changes a result.
    AddPeriod(1, "2026-03-01 10:59:59", "2026-03-01 11:00:01");
    AddPeriod(1, "2026-03-01 09:30:00", "2026-03-01 10:00:00");
    AddPeriod(1, "2026-03-01 10:30:00", nullptr);

    const SliceCase caution[] = {
        {"the part before the slice's end", "2026-03-01 10:00:00", "2026-03-01 10:59:59", 600},
        {"the rest in the next slice", "2026-03-01 11:00:00", "2026-03-01 11:59:59", 1200},
        {"a window around the whole period", "2026-03-01 00:00:00", "2026-03-01 23:59:59", 1800},
        {"a window inside the period", "2026-03-01 11:00:00", "2026-03-01 11:04:59", 300},
        {"a window after it", "2026-03-01 11:20:00", "2026-03-01 11:59:59", 0},
    };
    for (const SliceCase& c : caution)
        EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(3, At(c.from), At(c.to)), c.expected) << c.name;

    const SliceCase warning[] = {
        {"a period across both bounds counts the window's length", "2026-03-01 10:00:00",
         "2026-03-01 10:59:59", 3600},
        {"and again in the next slice", "2026-03-01 11:00:00", "2026-03-01 11:59:59", 3600},
    };
    // The period of three hours is longer than the slice, so each slice gets its own full hour:
    // 3600 s and not 3599 s, because the last second counts.
    for (const SliceCase& c : warning)
        EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(2, At(c.from), At(c.to)), c.expected) << c.name;

    const SliceCase alarm[] = {
        // The open period adds nothing; the one stopping at 10:00:00 ends as this window begins.
        {"only the last second of the slice", "2026-03-01 10:00:00", "2026-03-01 10:59:59", 1},
        {"the rest after the bound", "2026-03-01 11:00:00", "2026-03-01 11:59:59", 1},
        {"a one-second window on the stop's second", "2026-03-01 09:59:59", "2026-03-01 09:59:59", 1},
    };
    for (const SliceCase& c : alarm)
        EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(1, At(c.from), At(c.to)), c.expected) << c.name;

    // Mode 0 has no periods and gives 0 even for a window over the whole day.
    EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(0, At("2026-03-01 00:00:00"), At("2026-03-01 23:59:59")), 0.0);
}

TEST_F(ModeTest, TimePeriodOfOneLocationLeavesTheOthersOut) {
    AddPeriod(3, "2026-03-01 10:00:00", "2026-03-01 10:10:00");
    AddPeriod(3, "2026-03-01 10:00:00", "2026-03-01 10:20:00", QStringLiteral("O'Brien"));
    const QDateTime from = At("2026-03-01 00:00:00");
    const QDateTime to = At("2026-03-01 23:59:59");
    // The form without a location adds up every location, 600 s and 1200 s. The form with one
    // matches it exactly, and the empty text means the empty location, not all of them.
    EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(3, from, to), 1800.0);
    EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(QString(), 3, from, to), 600.0);
    EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(QStringLiteral("O'Brien"), 3, from, to), 1200.0);
    // The text is compared as a value and never becomes part of the condition, so it matches no
    // row. Were it pasted into the statement, the sum would be 1800.
    EXPECT_DOUBLE_EQ(clsT_Mode::GetTimePeriod(QStringLiteral("' OR 1=1 --"), 3, from, to), 0.0);
}

TEST_F(ModeTest, DurationOfAnOpenPeriodRunsWithTheClockAndStoresNothing) {
    clock.set(At("2026-03-01 10:00:00"));
    const qint64 id = AddPeriod(1, "2026-03-01 09:58:00", nullptr);
    auto open = clsT_Mode::Find(QString(), id);
    ASSERT_NE(open, nullptr);
    // Start 09:58:00 to the clock's 10:00:00 is 120 s. The same object gives 150 s after the clock
    // moves on by 30 s, so the running value is worked out at each call.
    EXPECT_DOUBLE_EQ(open->GetDuration(), 120.0);
    clock.advance(30);
    EXPECT_DOUBLE_EQ(open->GetDuration(), 150.0);
    // Asking for the duration of an open period must not write to its row: the duration stays 0
    // and the stop stays NULL, so the period is still open for later readers.
    EXPECT_DOUBLE_EQ(Cell(QStringLiteral("SELECT duration FROM t_mode WHERE mode_id = ?"), {id}).toDouble(),
                     0.0);
    EXPECT_TRUE(Cell(QStringLiteral("SELECT stop FROM t_mode WHERE mode_id = ?"), {id}).isNull());
}

TEST_F(ModeTest, DurationOfAClosedPeriodMendsAWrongStoredValue) {
    const qint64 id = AddPeriod(2, "2026-03-01 09:00:00", "2026-03-01 09:10:00");
    // Puts a wrong duration behind the class's back; the two ends, ten minutes apart, remain
    // right.
    db().SQLExecute(QStringLiteral("UPDATE t_mode SET duration = 5 WHERE mode_id = ?"), {id});
    auto period = clsT_Mode::Find(QString(), id);
    ASSERT_NE(period, nullptr);
    // For a closed period the two ends decide, not the stored number. The call also writes the 600
    // s back, so reading a duration can change the table.
    EXPECT_DOUBLE_EQ(period->GetDuration(), 600.0);
    EXPECT_DOUBLE_EQ(Cell(QStringLiteral("SELECT duration FROM t_mode WHERE mode_id = ?"), {id}).toDouble(),
                     600.0);
}

TEST_F(ModeTest, CalcDurationNeedsBothEnds) {
    clsT_Mode period;
    // A leftover value shows that CalcDuration resets the field to 0 when an end is missing and
    // does not keep the old number.
    period.dDuration = 42;
    period.dtmstart = At("2026-03-01 09:00:00");
    period.CalcDuration();
    EXPECT_EQ(period.dDuration, 0.0);
    period.dtmstop = At("2026-03-01 09:00:45");
    period.CalcDuration();
    EXPECT_EQ(period.dDuration, 45.0);
    period.dtmstart = QDateTime();
    period.CalcDuration();
    EXPECT_EQ(period.dDuration, 0.0);
    // GetDuration follows the same rule for a period that has a stop but no start.
    EXPECT_EQ(period.GetDuration(), 0.0);
}

TEST_F(ModeTest, FindByValuesFindsOrMakesAnUnsavedPeriod) {
    const qint64 id = AddPeriod(3, "2026-03-01 09:00:00", "2026-03-01 09:10:00");
    // Location, start, mode and test mark together pick the row. The stop is not part of the
    // search and comes back from the stored period.
    auto found = clsT_Mode::Find(QString(), At("2026-03-01 09:00:00"), 3, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->imode_id, id);
    EXPECT_EQ(found->dtmstop, At("2026-03-01 09:10:00"));
    EXPECT_FALSE(found->bRestarted);

    // The same start and mode under another location, with the test mark set, match nothing. Find
    // then returns a new object filled with the values searched for, so this form does not answer
    // with null.
    auto made = clsT_Mode::Find(QStringLiteral("x"), At("2026-03-01 09:00:00"), 3, true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsNew());
    EXPECT_EQ(made->sLocation, QStringLiteral("x"));
    EXPECT_EQ(made->iMode, 3);
    EXPECT_TRUE(made->bIsTest);
    EXPECT_EQ(made->dtmstart, At("2026-03-01 09:00:00"));
    EXPECT_FALSE(made->dtmstop.isValid());
    EXPECT_EQ(made->dDuration, 0.0);
    // The made period exists in memory only; a caller who wants to keep it has to save it.
    EXPECT_EQ(clsT_Mode::Count(), 1);
}

TEST_F(ModeTest, FindByIdKeepsToItsLocation) {
    const qint64 id = AddPeriod(3, "2026-03-01 09:00:00", nullptr, QStringLiteral("O'Brien"));
    EXPECT_NE(clsT_Mode::Find(QStringLiteral("O'Brien"), id), nullptr);
    // An id alone is not enough: with the wrong location the period is not found. Unlike the
    // search by values, this form returns null and makes nothing.
    EXPECT_EQ(clsT_Mode::Find(QString(), id), nullptr);
    EXPECT_EQ(clsT_Mode::Find(QStringLiteral("O'Brien"), id + 1), nullptr);
}

TEST_F(ModeTest, LastEntryIsTheLatestStop) {
    AddPeriod(3, "2026-03-01 09:00:00", nullptr);
    // An open period has no stop to count, so the result is the same fixed date as for a location
    // without entries.
    EXPECT_EQ(clsT_Mode::GetLastEntryDate(QString()), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    AddPeriod(3, "2026-03-01 07:00:00", "2026-03-01 07:30:00");
    AddPeriod(2, "2026-03-01 06:00:00", "2026-03-01 08:30:00");
    // The latest stop wins although its period began first, at 06:00; neither the later start at
    // 07:00 nor the open one at 09:00 matters.
    EXPECT_EQ(clsT_Mode::GetLastEntryDate(QString()), At("2026-03-01 08:30:00"));
}

TEST_F(ModeTest, ListTakesAConditionAndItsValues) {
    AddPeriod(3, "2026-03-01 09:00:00", "2026-03-01 09:10:00");
    AddPeriod(2, "2026-03-01 11:00:00", "2026-03-01 11:10:00");
    EXPECT_EQ(clsT_Mode::List().size(), 2u);
    // The values fill the question marks from left to right, so their order must follow the
    // condition. Only the 11:00 period touches the range from 10:00 to 12:00.
    const auto inRange = clsT_Mode::List(
        "start BETWEEN ? AND ? OR stop BETWEEN ? AND ?",
        {"2026-03-01 10:00:00", "2026-03-01 12:00:00", "2026-03-01 10:00:00", "2026-03-01 12:00:00"});
    ASSERT_EQ(inRange.size(), 1u);
    EXPECT_EQ(inRange.front()->iMode, 2);
    EXPECT_DOUBLE_EQ(inRange.front()->dDuration, 600.0);
}

TEST_F(ModeTest, TimeInModeQueriesSearchAnIndex) {
    struct Case {
        const char* name;
        std::function<void()> call;
        // Today's time in mode runs every second: it must find the periods by their end.
        const char* index;
    };
    const Case cases[] = {
        {"today", [] { clsT_Mode::GetLast24Hours(QString(), 3); }, "modeStopIDX"},
        {"period",
         [] { clsT_Mode::GetTimePeriod(QString(), 3, At("2026-03-01 10:00:00"), At("2026-03-01 10:59:59")); },
         ""},
        {"find", [] { clsT_Mode::Find(QString(), At("2026-03-01 10:00:00"), 3, false); }, "modeLocIDX"},
    };
    for (const Case& c : cases) {
        // Runs the call and gives the statements it sent with their plans. Exactly one is
        // expected, so an extra query inside a method fails the size check below.
        const QueryPlans plans(db(), c.call);
        ASSERT_EQ(plans.Plans().size(), 1) << c.name;
        // The empty index name accepts any index, because the text then ends after "INDEX ". A
        // full scan would begin differently and fail.
        const QString expected = QStringLiteral("SEARCH t_mode USING INDEX ") + QLatin1String(c.index);
        EXPECT_TRUE(plans.Plans().front().startsWith(expected))
            << c.name << ": " << plans.Statements().front().toStdString() << "\n  "
            << plans.Plans().front().toStdString();
    }
}

TEST_F(ModeTest, TimeInModeOfEveryLocationSearchesAnIndex) {
    // Without a location to search by, the query is expected to go through the index on the start
    // instead.
    const QueryPlans plans(
        db(), [] { clsT_Mode::GetTimePeriod(3, At("2026-03-01 10:00:00"), At("2026-03-01 10:59:59")); });
    ASSERT_EQ(plans.Plans().size(), 1);
    EXPECT_TRUE(plans.Plans().front().startsWith(QStringLiteral("SEARCH t_mode USING INDEX modeStartIDX")))
        << plans.Statements().front().toStdString() << "\n  " << plans.Plans().front().toStdString();
}

} // namespace
