/*
 * Checks the error log report: row geometry, trimming, growing rows, font sizes, the empty log and
 * the splitting of very long messages. Log turns plain strings into records with a fixed date, the
 * report lays them out in CreateReport, and Cell fetches a column's text item from a placed row.
 * Positions of cells are relative to their row, so tests add the row's top when they need a place
 * on the page.
 */
#include "ReportTestSupport.h"

#include "reports/cReport_ErrorLog.h"

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {

const QStringList kErrorColumns{QStringLiteral("log_id"), QStringLiteral("logdate"), QStringLiteral("logmessage")};

cReportRecords Log(const QStringList& messages) {
    std::vector<QVariantList> rows;
    qint64 id = 0;
    for (const QString& m : messages)
        rows.push_back({++id, QStringLiteral("2014-06-30 14:05:09"), m});
    return Records(kErrorColumns, rows);
}

// Column 0 is item 1 of the row, because one other item comes before the cells. An index past the
// end raises std::out_of_range from at, and an item that is not text gives a null pointer.
TextItem* Cell(const GroupItem& row, int index) {
    return dynamic_cast<TextItem*>(row.Items().at(size_t(index) + 1).get());
}

using cReport_ErrorLogTest = ReportFixture;

// Rows start at 55 and take 22 each, so 30 rows end at 55 + 30 × 22 = 715. A 31st would end at
// 737, past the 733 that the last test here allows, and therefore opens page two.
TEST_F(cReport_ErrorLogTest, OneLineMessagesGiveTwentyTwoPointRowsThirtyAPage) {
    QStringList messages;
    for (int i = 0; i < 31; ++i)
        messages << QStringLiteral("  Sent a test message %1  ").arg(i);
    cReport_ErrorLog report(Log(messages), QString(), QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    const auto rows = Rows(*pages[0], report.oRowStyle);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[1]->Top(), 55 + 22);
    EXPECT_EQ(rows[0]->Bounds().Height(), 22);
    // The background is 2 lower than the row, which leaves a gap between neighbouring rows.
    EXPECT_EQ(Background(*rows[0])->Height(), 20);
    const TextItem* time = Cell(*rows[0], 0);
    const TextItem* message = Cell(*rows[0], 1);
    EXPECT_EQ(time->Text(), QStringLiteral("2014-06-30 14:05:09"));
    // The spaces around the logged message are trimmed.
    EXPECT_EQ(message->Text(), QStringLiteral("Sent a test message 0"));
    // Rect serves only to compare four numbers at once. The time cell starts at 4 and is 143 wide,
    // so the message cell starts at 147.
    EXPECT_EQ(Rect(time->Left(), time->Top(), time->Width(), time->Height()), Rect(4, 2, 143, 15));
    EXPECT_EQ(Rect(message->Left(), message->Top(), message->Width(), message->Height()),
              Rect(147, 2, 287, 15));
    EXPECT_FALSE(time->WrapLines());
    EXPECT_TRUE(message->WrapLines());
    EXPECT_EQ(message->Style(), report.oDefaultStyle);
    EXPECT_EQ(report.msTitle, QStringLiteral("Error Log"));
}

// A message with line breaks is kept whole, and its row grows to hold it, pushing the next row
// down.
TEST_F(cReport_ErrorLogTest, AThreeLineMessageIsWholeAndTheNextRowStandsBelowIt) {
    const QString three = QStringLiteral("first line\r\nsecond line\r\nthird line");
    cReport_ErrorLog report(Log({three, QStringLiteral("next")}), QString(), QString(), QString(), QString());
    const auto rows = Rows(*report.CreateReport()[0], report.oRowStyle);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cell(*rows[0], 1)->Text(), three);
    const double messageBottom =
        rows[0]->Top() + Cell(*rows[0], 1)->Top() + Cell(*rows[0], 1)->Bounds().Height();
    EXPECT_GT(Cell(*rows[0], 1)->Bounds().Height(), 20);
    // The 1 allows for the row step below: the next row starts after the height cut to a whole
    // number, so it may stand a fraction of a point higher than the message's exact bottom.
    EXPECT_GE(rows[1]->Top() + Cell(*rows[1], 0)->Top(), messageBottom - 1);
    EXPECT_EQ(rows[1]->Top(), 55 + std::trunc(rows[0]->Bounds().Height()));
}

TEST_F(cReport_ErrorLogTest, SmallerFontShrinksTitleAndBodyByTwoPoints) {
    Preferences::setBooleanValue(QString(PreferenceKeys::UseSmallerFont), true);
    cReport_ErrorLog report(Log({QStringLiteral("x")}), QString(), QString(), QString(), QString());
    report.CreateReport();
    EXPECT_EQ(report.oTitleStyle->TextSize(), 10);
    EXPECT_EQ(report.oDefaultStyle->TextSize(), 8);
    EXPECT_EQ(report.oRowStyle->TextSize(), 7);
    // This report leaves the header style unset even after a build, so code that reads it here
    // must expect null.
    EXPECT_EQ(report.oHeaderStyle, nullptr);
}

// An empty log still gives one page with title, page number and the text of the last argument, but
// the column titles are left out.
TEST_F(cReport_ErrorLogTest, NoRowsGiveAHeaderWithoutColumnTitles) {
    cReport_ErrorLog report(Log({}), QString(), QStringLiteral("7/1/24 12:00 AM - 7/1/24 11:59 PM"),
                            QString(), QStringLiteral("Field 3"));
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Error Log")));
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Field 3")));
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Page 1/1")));
    EXPECT_FALSE(Find(*pages[0], QStringLiteral("Date/Time")));
    EXPECT_FALSE(Find(*pages[0], QStringLiteral("Error/Message")));
}

// Mixes an empty message, non-Latin text, a 5000-character word without a break, 600 lines with
// tabs and markup, and text that looks like SQL. Each row on each page has to end by 733.
TEST_F(cReport_ErrorLogTest, HardInputsPrintAsTheyCameAndLongOnesAreCutNotLost) {
    QStringList huge;
    for (int i = 0; i < 600; ++i)
        huge << QStringLiteral("entry line %1 with\ttab <b>markup</b> \"quotes\"").arg(i);
    const QStringList messages{
        QString(),
        QString::fromUtf8(
            "\xF0\x9F\x98\x80 Blitz \xE2\x9A\xA1 \xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB8\xD1\x8F"),
        QString(5000, QLatin1Char('x')), huge.join(QStringLiteral("\r\n")),
        QStringLiteral("SELECT * FROM t_log; --")};
    cReport_ErrorLog report(Log(messages), QString(), QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    QString printed;
    for (const auto& page : pages)
        for (const auto& row : Rows(*page, report.oRowStyle)) {
            EXPECT_LE(row->Top() + std::trunc(row->Bounds().Height()), 733);
            const QString text = Cell(*row, 1)->Text();
            // Only the 600-line message is put together again. Each piece has to begin at the
            // start of a line, and the line break at the cut is not printed, so it is added back
            // between pieces.
            if (text.startsWith(QStringLiteral("entry line")))
                printed += (printed.isEmpty() ? QString() : QStringLiteral("\r\n")) + text;
        }
    EXPECT_EQ(printed, huge.join(QStringLiteral("\r\n")));
}

} // namespace
