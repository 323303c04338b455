/*
 * Runs the report queries against a real SQLite data file and checks which columns, rows, counts
 * and durations come back for a period. The tests write rows through the fixture's history table
 * helpers, call ReportQueries directly and compare the returned record copy or dictionary as text.
 * Most use the hour from 10:00:00 to 10:59:59 on 2024-07-03, so that rows at its edges show
 * exactly where the bounds lie. The translations are shared by the whole process, so the test
 * class clears them when it is destroyed.
 */
#include "ExportTestFixture.h"

#include "core/RuntimeException.h"
#include "records/PXR_Database.h"
#include "reports/windows/ReportQueries.h"
#include "strings/Localized.h"

using namespace ExportTest;
using ReportQueries::RecordKind;

namespace {

class Queries : public DataFile {
protected:
    // Undone here and not in the test that sets the translation, so that it happens even when that
    // test stops early.
    ~Queries() override {
        LocalizedStrings::clearTranslations();
        LocalizedStrings::setCurrentLanguage({});
    }
    // Both bounds belong to the period, so the hour ends at its last whole second: a row at
    // 10:59:59 is in, one at 11:00:00 is out.
    static cReportRecords Hour(RecordKind kind) {
        return ReportQueries::SelectCopy(kind, At("2024-07-03 10:00:00"), At("2024-07-03 10:59:59"));
    }
    // Keeps the rows in the order of the record copy, so comparing the list checks the sort order
    // as well as the values.
    static QStringList Column(const cReportRecords& rs, const char* name) {
        QStringList values;
        const int column = rs->FieldIndex(QLatin1String(name));
        for (int row = 0; row < rs->RecordCount(); ++row)
            values << rs->StringValue(row, column);
        return values;
    }
};

// Each record kind over rows one second outside, on and inside the bounds, written in
// reverse time order: the copy holds the bounds' rows in time order with the kind's columns.
TEST_F(Queries, RecordKindsNameTheirColumnsAndIncludeBothBoundsInTimeOrder) {
    // Rows returned in the order of insertion would give 10:59:59 before 10:00:00 and fail the
    // comparison at the end.
    const char* const times[] = {"2024-07-03 11:00:00", "2024-07-03 10:59:59", "2024-07-03 10:00:00",
                                 "2024-07-03 09:59:59"};
    for (const char* time : times) {
        Message(time, QStringLiteral("UC"));
        // ErrorLog and SystemSettings read the same table. With these words in each message, the
        // same four rows serve both kinds.
        LogLine(time, QStringLiteral("System Settings at ") + QLatin1String(time));
        Transition(time, QLatin1String(time));
        gDataFile::clsT_EMail mail;
        mail.dtmGenerated = At(time);
        mail.sSubject = QLatin1String(time);
        mail.Save();
    }
    struct Case {
        RecordKind kind;
        QStringList columns;
        const char* dateColumn;
    };
    const Case cases[] = {
        {RecordKind::CommLog, {"comm_id", "occurred", "msg"}, "occurred"},
        {RecordKind::ErrorLog, {"log_id", "logdate", "logmessage"}, "logdate"},
        {RecordKind::SystemSettings, {"log_id", "logdate", "logmessage"}, "logdate"},
        {RecordKind::TransitionLog, {"transition_id", "occurred", "description"}, "occurred"},
        {RecordKind::EMailLog,
         {"email_id", "fromAddress", "recipient", "generated", "sent", "subject", "textbody", "HTMLbody",
          "servercode", "servermessage", "wassent", "count"},
         "generated"},
    };
    for (const Case& c : cases) {
        // A period without rows still names the columns, for the lists' and the files' headers.
        const cReportRecords none =
            ReportQueries::SelectCopy(c.kind, At("2024-07-04 00:00:00"), At("2024-07-04 23:59:59"));
        EXPECT_EQ(none->RecordCount(), 0);
        QStringList noneColumns;
        for (int i = 0; i < none->FieldCount(); ++i)
            noneColumns << none->FieldName(i);
        EXPECT_EQ(noneColumns, c.columns) << int(c.kind);

        const cReportRecords rs = Hour(c.kind);
        QStringList columns;
        for (int i = 0; i < rs->FieldCount(); ++i)
            columns << rs->FieldName(i);
        EXPECT_EQ(columns, c.columns) << int(c.kind);
        EXPECT_EQ(Column(rs, c.dateColumn),
                  (QStringList{QStringLiteral("2024-07-03 10:00:00"), QStringLiteral("2024-07-03 10:59:59")}))
            << int(c.kind);
    }
}

TEST_F(Queries, SystemSettingsMatchesItsTextLiterallyWhateverItHolds) {
    // A translation with every character LIKE or SQL could take for its own.
    LocalizedStrings::setCurrentLanguage(QStringLiteral("xx"));
    // The SystemSettings query searches for this translated text. Each line below departs from it
    // in one way, and just the first and the last may be found. The apostrophe would also end an
    // SQL text literal early if the text were pasted into the statement.
    LocalizedStrings::setTranslation(QStringLiteral("xx"), QStringLiteral("mStrings.System_Settings"),
                                     QStringLiteral("O'Neil 50%_\\Set"));
    LogLine("2024-07-03 10:00:01", QStringLiteral("before O'Neil 50%_\\Set after"));
    LogLine("2024-07-03 10:00:02", QStringLiteral("O'Neil 50%X\\Set"));        // "_" is no wildcard
    LogLine("2024-07-03 10:00:03", QStringLiteral("O'Neil 50 percent_\\Set")); // nor is "%"
    LogLine("2024-07-03 10:00:04", QStringLiteral("O'Neil 50%_Set"));          // the backslash counts
    LogLine("2024-07-03 10:00:05", QStringLiteral("o'neil 50%_\\set"));        // letter case does not
    EXPECT_EQ(
        Column(Hour(RecordKind::SystemSettings), "logmessage"),
        (QStringList{QStringLiteral("before O'Neil 50%_\\Set after"), QStringLiteral("o'neil 50%_\\set")}));
}

// A flash counts for its own level and for the milder ones: UA adds to all three, UW to Warning
// and Caution, UC to Caution alone. One of each inside the hour gives Caution 3, Warning 2, Alarm
// 1, and the UC at 11:00:00 is left out.
TEST_F(Queries, FlashCountsNestInCautionWarningAlarmOrder) {
    const QDateTime start = At("2024-07-03 10:00:00");
    const QDateTime end = At("2024-07-03 10:59:59");
    // Without rows the three keys are still there, each with the text "0".
    EXPECT_EQ(ReportQueries::FlashCounts(start, end),
              (cReportDictionary{{"Caution", "0"}, {"Warning", "0"}, {"Alarm", "0"}}));
    Message("2024-07-03 10:30:00", QStringLiteral("UA"));
    EXPECT_EQ(ReportQueries::FlashCounts(start, end),
              (cReportDictionary{{"Caution", "1"}, {"Warning", "1"}, {"Alarm", "1"}}));
    Message("2024-07-03 10:30:01", QStringLiteral("UW"));
    Message("2024-07-03 10:59:59", QStringLiteral("UC"));
    Message("2024-07-03 11:00:00", QStringLiteral("UC"));
    EXPECT_EQ(ReportQueries::FlashCounts(start, end),
              (cReportDictionary{{"Caution", "3"}, {"Warning", "2"}, {"Alarm", "1"}}));
}

TEST_F(Queries, TimeInModeCountsOnlyThePartsInsideThePeriod) {
    ModePeriod("2024-07-03 09:30:00", "2024-07-03 10:30:00", 3, 3600); // half inside
    ModePeriod("2024-07-03 10:10:00", "2024-07-03 11:12:05", 1, 3725); // 50 minutes inside
    ModePeriod("2024-07-03 10:40:00", nullptr, 2, 0);                  // open: nothing yet
    // Mode 3 is cut to 10:00:00 to 10:30:00, which is 30 minutes. Mode 1 runs from 10:10:00 past
    // the end; the last second counts in full, so its part reaches to 11:00:00 and gives 50m 00s,
    // not 49m 59s.
    EXPECT_EQ(ReportQueries::TimeInMode(At("2024-07-03 10:00:00"), At("2024-07-03 10:59:59")),
              (cReportDictionary{{"Caution", "30m 00s"}, {"Warning", "00s"}, {"Alarm", "50m 00s"}}));
    // Over the whole day nothing is cut: 3725 seconds are 3600 + 120 + 5, shown as 01h 02m 05s.
    // Leading units that are zero are dropped, so no time at all reads 00s.
    EXPECT_EQ(ReportQueries::TimeInMode(At("2024-07-03 00:00:00"), At("2024-07-03 23:59:59")),
              (cReportDictionary{{"Caution", "01h 00m 00s"}, {"Warning", "00s"}, {"Alarm", "01h 02m 05s"}}));
}

TEST_F(Queries, AFailedSelectCarriesItsStatementWithPlaceholdersOnly) {
    // Both kinds in the loop select from this table, so each select has to fail.
    Exec(QStringLiteral("DROP TABLE t_log"));
    for (RecordKind kind : {RecordKind::ErrorLog, RecordKind::SystemSettings}) {
        try {
            Hour(kind);
            // Reached when the select did not throw; without it the test would pass with nothing
            // checked.
            ADD_FAILURE() << "no exception";
        } catch (const PXR_Database::DatabaseException& error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("no such table: t_log")))
                << error.Message().toStdString();
            // The message quotes the statement as it was prepared, while the bound values, the
            // period's dates and the search pattern, must not show up in it.
            EXPECT_TRUE(error.Message().contains(ReportQueries::SelectText(kind)));
            EXPECT_FALSE(error.Message().contains(QStringLiteral("2024-07-03")));
            EXPECT_FALSE(error.Message().contains(QStringLiteral("%System Settings%")));
        }
    }
}

// A default QDateTime stands for the missing bound. The first call lacks the start and the second
// the end, so neither side may go unchecked.
TEST_F(Queries, AMissingBoundIsRefusedBeforeAnyStatement) {
    EXPECT_THROW(ReportQueries::Select(RecordKind::CommLog, QDateTime(), At("2024-07-03 10:59:59")),
                 NilObjectException);
    EXPECT_THROW(ReportQueries::FlashCounts(At("2024-07-03 10:00:00"), QDateTime()), NilObjectException);
}

// The short time form has no seconds, so an end of 23:59:59 reads 11:59 PM.
TEST_F(Queries, ThePeriodLineUsesTheLocalesShortForms) {
    EXPECT_EQ(ReportQueries::PeriodLine(At("2024-07-03 10:00:00"), At("2024-12-31 23:59:59")),
              QStringLiteral("7/3/24 10:00 AM - 12/31/24 11:59 PM"));
}

} // namespace
