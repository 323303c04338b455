/*
 * Builds sensor message logs in memory, lets cReport_CommLog lay them out as pages, and checks the
 * placed items, styles and page counts. Data takes one path: Messages or ManyMessages makes
 * records, a report is constructed over them, CreateReport returns the pages, and Rows picks out
 * the rows by matching the report's oRowStyle. That style is read after CreateReport because each
 * build makes new styles. The last two tests run the build inside a PXR_Thread and cancel it, so
 * there SetThread has to come before CreateReport.
 */
#include "ReportTestSupport.h"

#include "core/PXR_Thread.h"
#include "core/RuntimeException.h"
#include "reports/cReport_CommLog.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {

// The order matters: Messages fills each record by position, so its values must follow this same
// sequence.
const QStringList kColumns{QStringLiteral("comm_id"), QStringLiteral("occurred"), QStringLiteral("msg")};

// Takes pairs of time and code as QVariant, so a test can pass nulls, numbers or text that is no
// date. The ids are made up here by counting from 1, so two pairs become records 1 and 2.
cReportRecords Messages(const std::vector<std::pair<QVariant, QVariant>>& rows) {
    std::vector<QVariantList> values;
    qint64 id = 0;
    for (const auto& [occurred, msg] : rows)
        values.push_back({++id, occurred, msg});
    return Records(kColumns, values);
}

// Identical valid rows, for tests where only the number of rows matters.
cReportRecords ManyMessages(int count) {
    std::vector<std::pair<QVariant, QVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.emplace_back(QStringLiteral("2014-06-30 14:05:09"), QStringLiteral("UC"));
    return Messages(rows);
}

using cReport_CommLogTest = ReportFixture;

// Codes match after trimming and without regard to case: " ul " prints as UL's words. An unknown
// code is echoed in its own case, so "ux" stays "ux" although "UX" is also tested. An empty code
// leaves no blank after the colon.
TEST_F(cReport_CommLogTest, CodesPrintAsTheirWordsWhateverTheirCaseAndBlanks) {
    const std::pair<const char*, const char*> cases[] = {
        {"UC", "Flash Detected: Caution"},
        {" ul ", "Sensor Battery: Low"},
        {"UR", "Alarm Mode Exit"},
        {"UX", "Unrecognized Sensor Data: UX"},
        {"", "Unrecognized Sensor Data:"},
        {"up", "Sensor Self Test: Pass"},
        {"uw", "Flash Detected: Warning"},
        {"  UA  ", "Flash Detected: Alarm"},
        {"Uf", "Sensor Self Test: Fail"},
        {"ux", "Unrecognized Sensor Data: ux"},
        {"'; DROP TABLE t_comm;--", "Unrecognized Sensor Data: '; DROP TABLE t_comm;--"},
        {"\xF0\x9F\x8C\xA9 Blitz", "Unrecognized Sensor Data: \xF0\x9F\x8C\xA9 Blitz"},
    };
    std::vector<std::pair<QVariant, QVariant>> rows;
    for (const auto& c : cases)
        rows.emplace_back(QStringLiteral("2014-06-30 14:05:09"), QString::fromUtf8(c.first));
    cReport_CommLog report(Messages(rows), QStringLiteral("Raw Comm Log"), QStringLiteral("period"),
                           QStringLiteral("Arial"), QString());
    const auto& pages = report.CreateReport();
    // The twelve cases fit on one page, so the rows of pages[0] can be compared with cases index
    // by index.
    ASSERT_EQ(pages.size(), 1u);
    const auto placed = Rows(*pages[0], report.oRowStyle);
    // Has to be an ASSERT, since the loop below uses the row index to read cases.
    ASSERT_EQ(placed.size(), std::size(cases));
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto items = placed[i]->Items();
        // Each row holds its background at index 0, the time at 1 and the message at 2.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(dynamic_cast<TextItem*>(items[1].get())->Text(), QStringLiteral("2014-06-30 14:05:09"));
        EXPECT_EQ(dynamic_cast<TextItem*>(items[2].get())->Text(), QString::fromUtf8(cases[i].second))
            << cases[i].first;
    }
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Raw Comm Log")));
}

TEST_F(cReport_CommLogTest, ARowIsTwoSingleLineCellsOverATwentyPointBand) {
    // 400 wide letters cannot fit a cell 279.5 points wide, so this text would show any wrapping
    // or growth of the row.
    cReport_CommLog report(
        Messages({{QStringLiteral("2015-02-01 09:03:07"), QString(400, QLatin1Char('W'))}}), QString(),
        QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    // The widths are a quarter and a half of the 575 point background: 575 / 4 = 143.75 and 575 /
    // 2 = 287.5.
    ASSERT_EQ(report.ardColWidth, (std::vector<double>{143.75, 287.5}));
    const auto row = Rows(*pages[0], report.oRowStyle).at(0);
    EXPECT_EQ(row->Top(), 55);
    EXPECT_EQ(row->Left(), 19);
    // The text cells start at 4 and are 16 high, so they end at 20, two points below the 18 point
    // background.
    EXPECT_EQ(row->Bounds().Height(), 20);
    const auto items = row->Items();
    auto* background = dynamic_cast<RectItem*>(items[0].get());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->Bounds(), Rect(0, 0, 575, 18));
    const auto* time = dynamic_cast<TextItem*>(items[1].get());
    const auto* meaning = dynamic_cast<TextItem*>(items[2].get());
    EXPECT_EQ(time->Text(), QStringLiteral("2015-02-01 09:03:07"));
    EXPECT_EQ(Rect(time->Left(), time->Top(), time->Width(), time->Height()), Rect(4, 4, 131.75, 16));
    // The left edge is the first column's width plus the inset of 4: 143.75 + 4 = 147.75. The
    // width is 287.5 - 8 = 279.5, while the time cell gives up 12 of its 143.75.
    EXPECT_EQ(Rect(meaning->Left(), meaning->Top(), meaning->Width(), meaning->Height()),
              Rect(147.75, 4, 279.5, 16));
    EXPECT_FALSE(meaning->WrapLines());
    EXPECT_TRUE(time->Style()->Keys().isEmpty()) << "cells take their size from the row";
}

// 33 rows of 20 points fill 660 points from the first row's top at 55, and one row more opens a
// new page. Rows there start at 55 again.
TEST_F(cReport_CommLogTest, ThirtyFourMessagesMakeTwoPagesOfThirtyThreeAndOne) {
    cReport_CommLog report(ManyMessages(34), QString(), QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Rows(*pages[0], report.oRowStyle).size(), 33u);
    EXPECT_EQ(Rows(*pages[1], report.oRowStyle).size(), 1u);
    EXPECT_EQ(Rows(*pages[1], report.oRowStyle)[0]->Top(), 55);
    EXPECT_TRUE(Find(*pages[1], QStringLiteral("Page 2/2")));
}

// Covers null, empty text, plain words, a month and hour out of range, and a number. The valid row
// comes last to show that a bad time blanks only its own cell and does not stop the rows after it.
TEST_F(cReport_CommLogTest, TimesThatAreNullOrNoDatePrintEmptyAndTheReportGoesOn) {
    const QVariant times[] = {QVariant(), QString(), QStringLiteral("not a date"),
                              QStringLiteral("2014-13-40 25:61:61"), QVariant(qint64(12345))};
    std::vector<std::pair<QVariant, QVariant>> rows;
    for (const QVariant& t : times)
        rows.emplace_back(t, QStringLiteral("UC"));
    rows.emplace_back(QStringLiteral("2014-06-30 14:05:09"), QStringLiteral("UA"));
    cReport_CommLog report(Messages(rows), QString(), QString(), QString(), QString());
    const auto placed = Rows(*report.CreateReport()[0], report.oRowStyle);
    ASSERT_EQ(placed.size(), rows.size());
    // Stops one short of the end because the last row is the valid one, checked separately below.
    for (size_t i = 0; i + 1 < placed.size(); ++i)
        EXPECT_EQ(dynamic_cast<TextItem*>(placed[i]->Items()[1].get())->Text(), QString()) << i;
    EXPECT_EQ(dynamic_cast<TextItem*>(placed.back()->Items()[1].get())->Text(),
              QStringLiteral("2014-06-30 14:05:09"));
}

TEST_F(cReport_CommLogTest, TitleDefaultsToServerLogAndTheFontStaysArial) {
    cReport_CommLog report(ManyMessages(1), QString(), QString(), QStringLiteral("Courier New"), QString());
    EXPECT_EQ(report.msTitle, QStringLiteral("Server Log"));
    // The requested font is kept in msFont, yet the page style checked below is Arial regardless.
    EXPECT_EQ(report.msFont, QStringLiteral("Courier New"));
    const auto& pages = report.CreateReport();
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Server Log")));
    EXPECT_EQ(pages[0]->Style()->TextFont(), QStringLiteral("Arial"));
}

// A stored string "True" counts as off. It runs after the boolean true, so sizes of 9, 12, 10 and
// 9 also show that each new report reads the preference afresh.
TEST_F(cReport_CommLogTest, StylesFollowTheSmallerFontPreferenceOnlyWhenItIsABooleanTrue) {
    struct Case {
        std::function<void()> store;
        double page, title, subtitle, row;
    };
    const QString key(PreferenceKeys::UseSmallerFont);
    const Case cases[] = {
        {[&] { Preferences::setBooleanValue(key, false); }, 9, 12, 10, 9},
        {[&] { Preferences::setBooleanValue(key, true); }, 7, 10, 8, 7},
        {[&] { Preferences::setStringValue(key, QStringLiteral("True")); }, 9, 12, 10, 9},
    };
    for (const Case& c : cases) {
        c.store();
        cReport_CommLog report(ManyMessages(1), QString(), QString(), QString(), QString());
        report.CreateReport();
        EXPECT_EQ(report.oDefaultStyle->TextSize(), c.page);
        EXPECT_EQ(report.oTitleStyle->TextSize(), c.title);
        EXPECT_TRUE(report.oTitleStyle->TextBold());
        EXPECT_EQ(report.oSubtitleStyle->TextSize(), c.subtitle);
        EXPECT_EQ(report.oSubtitleRightStyle->TextSize(), c.subtitle);
        EXPECT_EQ(report.oSubtitleRightStyle->TextAlign(), TextAlignment::Right);
        EXPECT_EQ(report.oRowStyle->TextSize(), c.row);
        EXPECT_TRUE(report.oFooterStyle->TextBold());
        EXPECT_EQ(report.oFooterPageStyle->TextAlign(), TextAlignment::Right);
        EXPECT_EQ(report.oHeaderStyle, nullptr);
    }
}

TEST_F(cReport_CommLogTest, EachBuildMakesNewStylesAndEarlierPagesKeepTheirs) {
    cReport_CommLog report(ManyMessages(1), QString(), QString(), QString(), QString());
    // Held by its own pointer, so the page can still be examined after the second build.
    const PagePtr first = report.CreateReport()[0];
    const StyleSetPtr firstStyle = report.oDefaultStyle;
    Preferences::setBooleanValue(QString(PreferenceKeys::UseSmallerFont), true);
    report.CreateReport();
    EXPECT_NE(report.oDefaultStyle, firstStyle);
    EXPECT_EQ(first->Style(), firstStyle);
    // The first build ran with the smaller font off, giving 9; the later switch to 7 must not
    // reach a page already made.
    EXPECT_EQ(first->Style()->TextSize(), 9);
}

TEST_F(cReport_CommLogTest, FailuresEndTheBuildWithOneClearMessage) {
    cReport_CommLog missing(Records({QStringLiteral("occurred")}, {{QStringLiteral("2014-06-30 14:05:09")}}),
                            QString(), QString(), QString(), QString());
    try {
        missing.CreateReport();
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"msg\""))) << e.Message().toStdString();
    }
    // Constructing over null records is accepted; the exception comes only from CreateReport.
    cReport_CommLog nil(nullptr, QString(), QString(), QString(), QString());
    EXPECT_THROW(nil.CreateReport(), NilObjectException);
}

// The handler waits for the kill request before building, so CreateReport starts with the kill
// already pending and the outcome does not depend on timing. An empty page list must come back,
// and lastError must stay null.
TEST_F(cReport_CommLogTest, AKillDuringTheRowsGivesKilledThenFinishedAndNoPages) {
    const cReportRecords data = ManyMessages(20000);
    PXR_Thread thread;
    QStringList events;
    QObject::connect(&thread, &PXR_Thread::HandleEvent, [&events](const QString& name) { events << name; });
    std::atomic<bool> started{false};
    std::atomic<size_t> pageCount{0};
    thread.setRunHandler([&](PXR_Thread& self) {
        cReport_CommLog report(data, QString(), QString(), QString(), QString());
        report.SetThread(&self);
        started = true;
        while (!self.KillRequested())
            QThread::msleep(1); // the kill comes while the build has not reached its end
        pageCount = report.CreateReport().size();
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    // Killing only after the handler has signalled makes sure the report exists and the run has
    // really begun.
    while (!started)
        QThread::msleep(1);
    thread.Kill();
    ASSERT_TRUE(thread.Wait(TimeRoom::ms(10000)));
    QDeadlineTimer deadline(TimeRoom::ms(5000));
    // Wait returning does not mean that Finished has arrived, so the event loop is pumped until it
    // does, for 5 seconds at most.
    while (!events.contains(QStringLiteral("Finished")) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("Start"), QStringLiteral("Killed"), QStringLiteral("Finished")}));
    EXPECT_EQ(pageCount, 0u);
    EXPECT_EQ(thread.lastError(), nullptr) << "cancelling is no failure";
}

// Unlike the test above, the kill here races the build, and the delays spread it over different
// stages. Either result is accepted, but not a partial page list: 6000 rows at 33 a page fill 181
// pages with 5973 rows, and the remaining 27 make page 182.
TEST_F(cReport_CommLogTest, AKillAtAnyMomentEndsWithNoPagesOrTheWholeReport) {
    const cReportRecords data = ManyMessages(6000);
    for (const int delayMs : {0, 1, 3, 10, 30, 100}) {
        PXR_Thread thread;
        std::atomic<size_t> pageCount{0};
        thread.setRunHandler([&](PXR_Thread& self) {
            cReport_CommLog report(data, QString(), QString(), QString(), QString());
            report.SetThread(&self);
            pageCount = report.CreateReport().size();
        });
        ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
        QThread::msleep(delayMs);
        thread.Kill();
        // The handler writes to pageCount by reference, so the thread must have ended before this
        // pass of the loop drops that variable.
        ASSERT_TRUE(thread.Wait(TimeRoom::ms(30000))) << delayMs;
        EXPECT_EQ(thread.lastError(), nullptr) << delayMs;
        EXPECT_TRUE(pageCount == 0 || pageCount == 182) << delayMs << " ms: " << pageCount;
    }
}

} // namespace
