/*
 * Checks five short list reports: mode changes, system settings, modes, time in mode and flash
 * counts. Three of the classes take record sets or a vector of mode data, the other two a shared
 * dictionary, and each test builds the input, calls CreateReport and compares the rows found by
 * the report's row style. CellTexts reduces a row to its visible texts, while Find looks up titles
 * and page numbers by their text on a page. Default titles are there after construction, but
 * styles and pages are read after the build.
 */
#include "ReportTestSupport.h"

#include "core/RuntimeException.h"
#include "reports/cReport_Mode.h"
#include "reports/cReport_ModeMinutes.h"
#include "reports/cReport_StrikeCounts.h"
#include "reports/cReport_SystemSettings.h"
#include "reports/cReport_TransitionLog.h"

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {

// Items that are not text, such as the row background, are skipped, so index 0 is the first column
// here, whereas Items() has that column at index 1.
QStringList CellTexts(const GroupItem& row) {
    QStringList texts;
    for (const auto& item : row.Items())
        if (auto* text = dynamic_cast<TextItem*>(item.get()))
            texts << text->Text();
    return texts;
}

// The spaces around "Alarm" are there on purpose: the mode change test expects them to be trimmed.
cReportRecords Transitions(int count) {
    std::vector<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({qint64(i + 1), QStringLiteral("2024-07-03 14:05:09"), QStringLiteral("  Alarm  ")});
    return Records(
        {QStringLiteral("transition_id"), QStringLiteral("occurred"), QStringLiteral("description")}, rows);
}

using cReport_ShortListsTest = ReportFixture;

// A page takes 38 rows of 17 each. The last one on page one starts at 75 + 37 × 17 = 704, and the
// 39th goes back to the top of page two.
TEST_F(cReport_ShortListsTest, ThirtyNineModeChangesMakeTwoPagesOfThirtyEightAndOne) {
    cReport_TransitionLog report(Transitions(39), QStringLiteral("Mode Change Report"), QString(), QString(),
                                 QString());
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    const auto first = Rows(*pages[0], report.oRowStyle);
    ASSERT_EQ(first.size(), 38u);
    for (size_t n = 0; n < first.size(); ++n)
        EXPECT_EQ(first[n]->Top(), 75 + 17.0 * double(n));
    EXPECT_EQ(Background(*first[0])->Height(), 15);
    const auto second = Rows(*pages[1], report.oRowStyle);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->Top(), 75);
    EXPECT_EQ(Background(*second[0])->Style()->FillColor(), cReportBase::kRowWhite);
    EXPECT_EQ(CellTexts(*second[0]),
              (QStringList{QStringLiteral("2024-07-03 14:05:09"), QStringLiteral("Alarm")}));
    // Column titles, page number and print date have to be repeated on both pages.
    for (size_t p = 0; p < 2; ++p) {
        const auto date = Find(*pages[p], QStringLiteral("Date/Time"));
        const auto change = Find(*pages[p], QStringLiteral("Mode Change"));
        // Both results are dereferenced below, so the test must stop here if either is missing.
        ASSERT_TRUE(date && change);
        EXPECT_EQ(date->top, 65);
        EXPECT_EQ(change->left, 19 + 4 + 172);
        EXPECT_TRUE(Find(*pages[p], QStringLiteral("Page %1/2").arg(p + 1)));
        EXPECT_TRUE(Find(*pages[p], PrintDateText()));
    }
}

// The titles are read without a build, so the constructor alone has to replace an empty title.
// That is also why Transitions(0) can serve for the settings report, although its columns have
// other names.
TEST_F(cReport_ShortListsTest, DefaultTitlesOfTheShortLists) {
    EXPECT_EQ(cReport_TransitionLog(Transitions(0), {}, {}, {}, {}).msTitle,
              QStringLiteral("Mode Change Log"));
    EXPECT_EQ(cReport_SystemSettings(Transitions(0), {}, {}, {}, {}).msTitle, QStringLiteral("Error Log"));
    EXPECT_EQ(cReport_Mode(std::make_shared<std::vector<clsReportModeData>>(), {}, {}, {}, {}).msTitle,
              QStringLiteral("Mode Log"));
    EXPECT_EQ(cReport_ModeMinutes(std::make_shared<cReportDictionary>(), {}, {}, {}, {}).msTitle,
              QStringLiteral("Time In Mode"));
    EXPECT_EQ(cReport_StrikeCounts(std::make_shared<cReportDictionary>(), {}, {}, {}, {}).msTitle,
              QStringLiteral("Flash Counts"));
}

// The message is trimmed at the front, then one "System Settings " with a single space is removed
// if the text starts with it. In the second case three spaces follow the lead, one goes with it
// and two remain. A later repeat, or the words at the end of the text, are left alone.
TEST_F(cReport_ShortListsTest, SettingsLoseOnlyTheirFirstLeadingText) {
    const std::pair<const char*, const char*> cases[] = {
        {"System Settings Demo: Mode Change Timer:  45", "Demo: Mode Change Timer:  45"},
        {"  System Settings   spaced", "  spaced"},
        {"System Settings A System Settings B", "A System Settings B"},
        {"Changed System Settings", "Changed System Settings"},
        {"no lead at all", "no lead at all"},
        {"", ""},
    };
    std::vector<QVariantList> rows;
    for (const auto& c : cases)
        rows.push_back({qint64(1), QVariant(), QString::fromUtf8(c.first)});
    cReport_SystemSettings report(
        Records({QStringLiteral("log_id"), QStringLiteral("logdate"), QStringLiteral("logmessage")}, rows),
        QStringLiteral("System Settings"), QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    const auto placed = Rows(*pages[0], report.oRowStyle);
    ASSERT_EQ(placed.size(), std::size(cases));
    // The null logdate gives an empty first cell here, not an error text.
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(CellTexts(*placed[i]), (QStringList{QString(), QString::fromUtf8(cases[i].second)})) << i;
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Settings")));
    // The widths are 0.25 and 0.5 of 575 and keep their fractions.
    EXPECT_EQ(report.ardColWidth, (std::vector<double>{143.75, 287.5}));
}

// Each entry holds start, optional end, mode text, seconds and a flag. The flag blanks both the
// end and the duration, even when the entry has them, as the third entry shows.
TEST_F(cReport_ShortListsTest, ModeRowsShowTheirCellsAndDurations) {
    const QDateTime ten(QDate(2024, 7, 3), QTime(10, 0, 0));
    auto data = std::make_shared<std::vector<clsReportModeData>>();
    data->emplace_back(ten, std::nullopt, QStringLiteral("Caution Flash"), 0, true);
    data->emplace_back(ten, ten.addSecs(754), QStringLiteral("Caution"), 754, false);
    data->emplace_back(ten, ten.addSecs(60), QStringLiteral("Flash with end"), 60, true);
    // Fractions of a second are dropped, so 119.9 prints as 01m 59s, and larger units appear only
    // when needed. Days are not limited to two digits. Below zero, -60 is still printed as it is,
    // while -61 gives "*error*".
    const double durations[] = {59.4, 119.9, 86400, -61, -60, 400 * 86400.0};
    const char* texts[] = {"59s", "01m 59s", "01d 00h 00m 00s", "*error*", "-60s", "400d 00h 00m 00s"};
    for (const double d : durations)
        data->emplace_back(ten, std::nullopt, QStringLiteral("Alarm"), d, false);
    cReport_Mode report(data, QString(), QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    const auto rows = Rows(*pages[0], report.oRowStyle);
    ASSERT_EQ(rows.size(), data->size());
    const QString start = QLocale().toString(QDate(2024, 7, 3), QLocale::ShortFormat) + QLatin1Char(' ') +
                          QLocale().toString(QTime(10, 0), QLocale::ShortFormat);
    // 754 seconds are 12 minutes and 34 seconds, so the end is 10:12:34.
    const QString end = QLocale().toString(QDate(2024, 7, 3), QLocale::ShortFormat) + QLatin1Char(' ') +
                        QLocale().toString(QTime(10, 12, 34), QLocale::ShortFormat);
    EXPECT_EQ(CellTexts(*rows[0]),
              (QStringList{start, QString(), QStringLiteral("Caution Flash"), QString()}));
    EXPECT_EQ(CellTexts(*rows[1]),
              (QStringList{start, end, QStringLiteral("Caution"), QStringLiteral("12m 34s")}));
    EXPECT_EQ(CellTexts(*rows[2]),
              (QStringList{start, QString(), QStringLiteral("Flash with end"), QString()}));
    // The first three rows belong to the entries added before the durations, hence the offset of
    // 3.
    for (size_t i = 0; i < std::size(durations); ++i)
        EXPECT_EQ(CellTexts(*rows[3 + i]).at(3), QString::fromUtf8(texts[i])) << durations[i];
    // Column titles at exact widths, cells at whole ones: 575 × (0.2, 0.2, 0.3, 0.25).
    const auto description = Find(*pages[0], QStringLiteral("Description"));
    ASSERT_TRUE(description);
    EXPECT_NEAR(description->left, 19 + 4 + 230, 1e-9);
    EXPECT_EQ(description->top, 60);
    // This position is relative to the row, so the 19 that the column title needs on the page is
    // not part of it.
    EXPECT_EQ(dynamic_cast<TextItem*>(rows[0]->Items()[3].get())->Left(), 4 + 115 + 115);
}

// An invalid start time stops the whole build. Only NilObjectException is caught, so any other
// exception type fails the test too.
TEST_F(cReport_ShortListsTest, AModeRowWithoutStartEndsTheBuildWithAMessage) {
    auto data = std::make_shared<std::vector<clsReportModeData>>();
    data->emplace_back(QDateTime(), std::nullopt, QStringLiteral("Alarm"), 0, false);
    cReport_Mode report(data, QString(), QString(), QString(), QString());
    try {
        report.CreateReport();
        ADD_FAILURE();
    } catch (const NilObjectException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no start time")));
    }
}

// The keys are not in alphabetical order: a sorted container would put Alarm first, and this test
// would fail. An entry with an empty value still gets its row, with an empty second cell.
TEST_F(cReport_ShortListsTest, DictionaryReportsKeepInsertionOrderAndTheirTitles) {
    auto times = std::make_shared<cReportDictionary>(
        cReportDictionary{{QStringLiteral("Caution"), QStringLiteral("12m 34s")},
                          {QStringLiteral("Warning"), QStringLiteral("00s")},
                          {QStringLiteral("Alarm"), QString()}});
    cReport_ModeMinutes minutes(times, QString(), QString(), QString(), QString());
    const auto& pages = minutes.CreateReport();
    const auto rows = Rows(*pages[0], minutes.oRowStyle);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(CellTexts(*rows[0]), (QStringList{QStringLiteral("Caution"), QStringLiteral("12m 34s")}));
    EXPECT_EQ(CellTexts(*rows[1]).at(0), QStringLiteral("Warning"));
    EXPECT_EQ(CellTexts(*rows[2]), (QStringList{QStringLiteral("Alarm"), QString()}));
    EXPECT_EQ(rows[0]->Top(), 70);
    // The step from row to row is 17, as in the mode change report.
    EXPECT_EQ(rows[1]->Top(), 87);
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Mode")));
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Time In Mode")));

    // The same dictionary fits both reports, since they differ here in their column titles and not
    // in how they read entries.
    cReport_StrikeCounts counts(times, QString(), QString(), QString(), QString());
    const auto& countPages = counts.CreateReport();
    EXPECT_TRUE(Find(*countPages[0], QStringLiteral("Flash Type")));
    EXPECT_TRUE(Find(*countPages[0], QStringLiteral("Count")));
    EXPECT_EQ(CellTexts(*Rows(*countPages[0], counts.oRowStyle)[0]).at(0), QStringLiteral("Caution"));
}

// Both reports are built with the preference on and an empty dictionary. Flash counts stay at 10
// for default text and 9 for the header, while time in mode drops to 8 and 7. The styles are
// compared after CreateReport.
TEST_F(cReport_ShortListsTest, FlashCountsIgnoreTheSmallerFontAndTheOthersFollowIt) {
    Preferences::setBooleanValue(QString(PreferenceKeys::UseSmallerFont), true);
    auto dict = std::make_shared<cReportDictionary>();
    cReport_StrikeCounts counts(dict, QString(), QString(), QString(), QString());
    counts.CreateReport();
    EXPECT_EQ(counts.oDefaultStyle->TextSize(), 10);
    EXPECT_EQ(counts.oTitleStyle->TextSize(), 12);
    EXPECT_EQ(counts.oHeaderStyle->TextSize(), 9);
    EXPECT_TRUE(counts.oHeaderStyle->TextUnderline());
    EXPECT_EQ(counts.oRowStyle->TextSize(), 9);
    cReport_ModeMinutes minutes(dict, QString(), QString(), QString(), QString());
    minutes.CreateReport();
    EXPECT_EQ(minutes.oDefaultStyle->TextSize(), 8);
    EXPECT_EQ(minutes.oHeaderStyle->TextSize(), 7);
}

} // namespace
