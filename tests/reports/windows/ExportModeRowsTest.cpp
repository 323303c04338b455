/*
 * Checks how the rows of the Mode Report are gathered, ordered and named before anything is
 * written to a file. The data file tests store mode periods and sensor messages, call Gather for
 * one hour and compare the merged rows as texts, including what happens to unreadable dates and a
 * failing select. The remaining tests call the sort and the two name lookups directly, without
 * stored rows.
 */
#include "ExportTestFixture.h"

#include "records/UnreadableRows.h"
#include "reports/windows/ReportModeRows.h"

using namespace ExportTest;

namespace {

// What a test compares of a row: its times as the data file writes them, its texts, duration
// and kind.
QString Describe(const clsReportModeData& row) {
    // A missing time becomes a dash, so an open Warning period reads "2024-07-03
    // 10:30:00|-|Warning|0|period".
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(row.dtmStart.isValid() ? SqlDateText::DateTimeText(row.dtmStart) : QStringLiteral("-"),
             row.dtmEnd ? SqlDateText::DateTimeText(*row.dtmEnd) : QStringLiteral("-"), row.sDescription)
        .arg(row.dDuration)
        .arg(row.bFlash ? QStringLiteral("flash") : QStringLiteral("period"));
}

// Comparing whole lists checks the order and number of rows along with their content.
QStringList Describe(const std::vector<clsReportModeData>& rows) {
    QStringList out;
    for (const auto& row : rows)
        out << Describe(row);
    return out;
}

using ModeRows = DataFile;

// A period belongs to the hour if it starts no later than the hour's last second and has no stop
// or one no earlier than its first second. Six of the eight periods and four of the five messages
// pass, which makes the ten rows expected below.
TEST_F(ModeRows, PeriodsOverlappingTheHourAndItsMessagesComeInTimeOrder) {
    ModePeriod("2024-07-03 09:58:00", "2024-07-03 10:05:00", 3, 420);
    ModePeriod("2024-07-03 09:00:00", "2024-07-03 12:00:00", 1, 10800);
    ModePeriod("2024-07-03 10:00:00", "2024-07-03 10:12:34", 3, 754);
    ModePeriod("2024-07-03 10:30:00", nullptr, 2, 0);                  // still open
    ModePeriod("2024-07-03 08:00:00", "2024-07-03 10:00:00", 2, 7200); // stops on the first second
    ModePeriod("2024-07-03 08:00:00", "2024-07-03 09:59:59", 2, 7199); // over before the hour
    ModePeriod("2024-07-03 11:00:00", "2024-07-03 11:30:00", 1, 1800); // after it
    ModePeriod("2024-07-03 09:00:00", nullptr, 7, 0);                  // unknown mode, open before the hour
    Message("2024-07-03 10:00:00", QStringLiteral("UC"));
    // A message from another location is gathered too. "UR" has no name in this report, so its row
    // comes with an empty description.
    Message("2024-07-03 10:59:59", QStringLiteral("UR"), QStringLiteral("elsewhere"));
    Message("2024-07-03 11:00:00", QStringLiteral("UA")); // after the hour
    Message("2024-07-03 10:20:00", QStringLiteral("uw"));
    // Codes are not trimmed here, so the blanks keep "ul" from matching Low Battery and the row
    // has no description. The Raw Comm Log export does trim them.
    Message("2024-07-03 10:21:00", QStringLiteral(" ul "));

    const clsReportModeDataArray rows =
        ReportModeRows::Gather(At("2024-07-03 10:00:00"), At("2024-07-03 10:59:59"));
    // Periods keep their full start, stop and duration and are not cut to the hour. Equal starts
    // come out in reverse: the mode 7 period, stored after the Alarm one, stands before it, and
    // the flash at 10:00:00 stands before the period of that second.
    EXPECT_EQ(Describe(*rows),
              (QStringList{
                  QStringLiteral("2024-07-03 08:00:00|2024-07-03 10:00:00|Warning|7200|period"),
                  QStringLiteral("2024-07-03 09:00:00|-||0|period"),
                  QStringLiteral("2024-07-03 09:00:00|2024-07-03 12:00:00|Alarm|10800|period"),
                  QStringLiteral("2024-07-03 09:58:00|2024-07-03 10:05:00|Caution|420|period"),
                  QStringLiteral("2024-07-03 10:00:00|-|Caution Flash|0|flash"),
                  QStringLiteral("2024-07-03 10:00:00|2024-07-03 10:12:34|Caution|754|period"),
                  QStringLiteral("2024-07-03 10:20:00|-|Warning Flash|0|flash"),
                  QStringLiteral("2024-07-03 10:21:00|-||0|flash"),
                  QStringLiteral("2024-07-03 10:30:00|-|Warning|0|period"),
                  QStringLiteral("2024-07-03 10:59:59|-||0|flash"),
              }));
}

TEST_F(ModeRows, RowsWithDamagedDatesAreLeftOutAndSaidOnce) {
    // Texts that still fall inside the period's text range but read as no date, and a missing
    // time of receipt.
    Exec(QStringLiteral("INSERT INTO t_mode (start, stop, mode, duration, location, isTest) "
                        "VALUES ('2024-07-03 10:0x:00', '2024-07-03 10:30:00', 3, 5, '', 0)"));
    // The start is good and the stop is damaged. As text "2024-07-03 1x" sorts after "2024-07-03
    // 10:00:00", so the select finds the row, and the one bad date is enough to leave the whole
    // row out.
    Exec(QStringLiteral("INSERT INTO t_mode (start, stop, mode, duration, location, isTest) "
                        "VALUES ('2024-07-03 10:10:00', '2024-07-03 1x', 1, NULL, '', 0)"));
    Exec(QStringLiteral(
        "INSERT INTO t_comm (occurred, location, msg, isTest) VALUES ('2024-07-03 10:2', '', 'UF', 0)"));
    Exec(QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (NULL, '', 'UC', 0)"));
    // The one readable row, which shows that damaged neighbours do not end the gathering.
    Message("2024-07-03 10:40:00", QStringLiteral("UP"));
    std::vector<PXR_ActiveRecord::UnreadableRow> told;
    // Clears the record of rows already told, so that rows with the same table and id from an
    // earlier test cannot silence these.
    PXR_ActiveRecord::UnreadableRows::Forget();
    PXR_ActiveRecord::UnreadableRows::SetSink(
        [&told](const std::vector<PXR_ActiveRecord::UnreadableRow>& rows) {
            told.insert(told.end(), rows.begin(), rows.end());
        });

    // The second run meets the same damaged rows and must leave them out again, but without
    // telling of them again; a repeat would show up as extra entries in said.
    for (int run = 0; run < 2; ++run) {
        const clsReportModeDataArray rows =
            ReportModeRows::Gather(At("2024-07-03 10:00:00"), At("2024-07-03 10:59:59"));
        EXPECT_EQ(Describe(*rows), QStringList{QStringLiteral("2024-07-03 10:40:00|-|Pass|0|flash")});
    }
    QStringList said;
    for (const auto& row : told)
        said << row.table + QLatin1Char(' ') + QString::number(row.id) + QLatin1Char(' ') + row.column;
    // Sorted so that the check does not depend on which table is read first. Each entry gives
    // table, id and column, and the missing time of message 2 is told like a damaged one.
    said.sort();
    EXPECT_EQ(said, (QStringList{QStringLiteral("t_comm 1 occurred"), QStringLiteral("t_comm 2 occurred"),
                                 QStringLiteral("t_mode 1 start"), QStringLiteral("t_mode 2 stop")}));
}

TEST_F(ModeRows, AFailingSelectCarriesItsStatementAndNoValue) {
    Exec(QStringLiteral("DROP TABLE t_mode"));
    try {
        ReportModeRows::Gather(At("2024-07-03 10:00:00"), At("2024-07-03 10:59:59"));
        // Reached when Gather returns in spite of the missing table, which would pass a failed
        // select off as an empty report.
        FAIL() << "no exception";
    } catch (const PXR_Database::DatabaseException& error) {
        EXPECT_TRUE(error.Message().contains(ReportModeRows::ModeSelectText()))
            << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no such table")));
        // The message may show the statement but not the dates bound to it.
        EXPECT_FALSE(error.Message().contains(QStringLiteral("2024-07-03")));
    }
}

// A null start gives an invalid time, which the sort treats as undated. The description serves as
// the row's label in the expected orders.
clsReportModeData Row(const char* start, const char* description) {
    return {start ? At(start) : QDateTime(), std::nullopt, QLatin1String(description), 0, false};
}

TEST(SortModeArray, AscendingStartsWithTiesReversedAndUndatedRowsLast) {
    struct Case {
        const char* name;
        std::vector<clsReportModeData> given;
        QStringList order;
    };
    // Equal starts must come out reversed: first, second, third becomes third, second, first. A
    // plain stable sort would keep them as given and fail here. Undated rows are not reversed; u1
    // stays ahead of u2 behind all dated rows.
    const Case cases[] = {
        {"empty", {}, {}},
        {"ascending",
         {Row("2024-07-03 10:00:02", "c"), Row("2024-07-03 10:00:00", "a"), Row("2024-07-03 10:00:01", "b")},
         {"a", "b", "c"}},
        {"equal starts reversed",
         {Row("2024-07-03 10:00:00", "first"), Row("2024-07-03 09:00:00", "early"),
          Row("2024-07-03 10:00:00", "second"), Row("2024-07-03 10:00:00", "third")},
         {"early", "third", "second", "first"}},
        {"undated last in given order",
         {Row(nullptr, "u1"), Row("2024-07-03 10:00:00", "a"), Row(nullptr, "u2"),
          Row("2024-07-03 09:00:00", "b")},
         {"b", "a", "u1", "u2"}},
    };
    for (const Case& c : cases) {
        QStringList order;
        for (const auto& row : ReportModeRows::SortModeArray(c.given))
            order << row.sDescription;
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST(ModeRowTexts, ModeNumbersAndSensorCodesHaveTheirNames) {
    // Numbers outside 1 to 3 and -1 give an empty name, not an error; 0, 4 and -2 lie just beside
    // the known ones.
    const std::pair<qint64, const char*> modes[] = {
        {1, "Alarm"}, {2, "Warning"}, {3, "Caution"}, {-1, "Failure"}, {0, ""}, {4, ""}, {-2, ""},
    };
    for (const auto& [mode, name] : modes)
        EXPECT_EQ(ReportModeRows::ModeName(mode), QLatin1String(name)) << mode;
    // Case is ignored, so "ua" and "Uf" match, but a leading blank is not, so " UC" has no name.
    // Unknown codes give an empty text, where the Raw Comm Log export writes a label and the code.
    const std::pair<const char*, const char*> codes[] = {
        {"UL", "Low Battery"},
        {"UP", "Pass"},
        {"UC", "Caution Flash"},
        {"UW", "Warning Flash"},
        {"ua", "Alarm Flash"},
        {"Uf", "Kestrow System Is Not Working"},
        {"UR", ""},
        {"UX", ""},
        {"", ""},
        {" UC", ""},
    };
    for (const auto& [code, name] : codes)
        EXPECT_EQ(ReportModeRows::CodeName(QLatin1String(code)), QLatin1String(name)) << code;
}

} // namespace
