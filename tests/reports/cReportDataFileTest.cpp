/*
 * Runs two list reports over rows that have been through a real SQLite data file. A test writes
 * rows on the main thread's connection, selects them into a RecordSet, takes a detached copy with
 * cReportRecordSet::CopyOf, builds a report from the copy and inspects the rows on its pages. The
 * fixture opens the data file before a test and resets gDataFile after it. Two tests add a second
 * thread: a build from a copy may run there while the main thread goes on writing, but CopyOf must
 * run on the thread that made the RecordSet.
 */
#include "ReportTestSupport.h"

#include "core/PXR_Thread.h"
#include "datafile/gDataFile.h"
#include "records/Database.h"
#include "records/SQLiteDatabase.h"
#include "reports/cReport_CommLog.h"
#include "reports/cReport_TransitionLog.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <thread>

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {

const QString kCommSelect = QStringLiteral(
    "Select comm_id, occurred, msg from t_comm WHERE occurred BETWEEN ? AND ? Order BY occurred");
// BETWEEN includes both bounds, and times in this fixed-width form sort as text in time order, so
// 2014-07-01 00:00:00 falls one second outside.
const QVariantList kWholeDay{QStringLiteral("2014-06-30 00:00:00"), QStringLiteral("2014-06-30 23:59:59")};

// A data file in a temporary data home, opened as the program opens it.
class ReportDataFile : public ReportFixture {
protected:
    void SetUp() override { ASSERT_TRUE(gDataFile::dbOpen()); }
    void TearDown() override { gDataFile::ResetForTesting(); }

    static SQLiteDatabase& db() { return *gDataFile::gDB(); }
    static void InsertMessage(const QString& occurred, const QString& msg) {
        db().SQLExecute(
            QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, ?, ?, 0)"),
            {occurred, QString(), msg});
    }

    // Built before SetUp and destroyed after TearDown, so the directory exists for as long as the
    // data file is open.
    TempDataHome home;
};

// Reads the third item of each row, the meaning text; the cast relies on that item being a
// TextItem.
QStringList MeaningsOf(const cReport_CommLog& report) {
    QStringList texts;
    for (const auto& page : report.aroPage)
        for (const auto& row : Rows(*page, report.oRowStyle))
            texts << dynamic_cast<TextItem*>(row->Items()[2].get())->Text();
    return texts;
}

TEST_F(ReportDataFile, SensorMessagesFromTheDataFilePrintInTimeOrder) {
    // The latest row goes in first, so the expected order can come only from the select's sorting.
    // Its empty message must still print a row, and the padded lower-case code must still be
    // recognized.
    InsertMessage(QStringLiteral("2014-06-30 14:05:13"), QString());
    InsertMessage(QStringLiteral("2014-06-30 14:05:09"), QStringLiteral("UC"));
    InsertMessage(QStringLiteral("2014-06-30 14:05:10"), QStringLiteral(" ul "));
    InsertMessage(QStringLiteral("2014-06-30 14:05:11"), QStringLiteral("UR"));
    InsertMessage(QStringLiteral("2014-06-30 14:05:12"), QStringLiteral("UX"));
    InsertMessage(QStringLiteral("2014-07-01 00:00:00"), QStringLiteral("UA")); // outside the period
    RecordSet rs = db().SQLSelect(kCommSelect, kWholeDay);
    cReport_CommLog report(cReportRecordSet::CopyOf(rs), QStringLiteral("Raw Comm Log"), QString(), QString(),
                           QString());
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(MeaningsOf(report),
              (QStringList{QStringLiteral("Flash Detected: Caution"), QStringLiteral("Sensor Battery: Low"),
                           QStringLiteral("Alarm Mode Exit"), QStringLiteral("Unrecognized Sensor Data: UX"),
                           QStringLiteral("Unrecognized Sensor Data:")}));
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("2014-06-30 14:05:09")));
}

TEST_F(ReportDataFile, ABuildOnAWorkerPrintsExactlyItsCopyWhileTheMainThreadWrites) {
    db().SQLExecute(QStringLiteral("BEGIN")); // one write for the fixture, not 3,000
    // i counts seconds from 10:00:00: the last row, 2999, becomes 10:49:59.
    for (int i = 0; i < 3000; ++i)
        InsertMessage(QStringLiteral("2014-06-30 %1:%2:%3")
                          .arg(i / 3600 + 10, 2, 10, QLatin1Char('0'))
                          .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                          .arg(i % 60, 2, 10, QLatin1Char('0')),
                      QStringLiteral("UW"));
    db().SQLExecute(QStringLiteral("COMMIT"));
    RecordSet rs = db().SQLSelect(kCommSelect, kWholeDay);
    const cReportRecords copy = cReportRecordSet::CopyOf(rs);
    PXR_Thread thread;
    std::atomic<int> rows{-1};
    thread.setRunHandler([&](PXR_Thread& self) {
        cReport_CommLog report(copy, QString(), QString(), QString(), QString());
        report.SetThread(&self);
        report.CreateReport();
        rows = int(MeaningsOf(report).size());
    });
    ASSERT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    int inserted = 0;
    // rows leaves -1 once the build has counted its rows; Wait(0) also ends the loop if the build
    // throws before that.
    while (rows.load() < 0 && !thread.Wait(0)) {
        // This time lies inside kWholeDay, so a build that read the table instead of its copy
        // could print more than 3000 rows.
        InsertMessage(QStringLiteral("2014-06-30 09:00:00"), QStringLiteral("UA"));
        ++inserted;
        QThread::msleep(10);
    }
    ASSERT_TRUE(thread.Wait(TimeRoom::ms(60000)));
    EXPECT_EQ(thread.lastError(), nullptr);
    EXPECT_EQ(rows, 3000);
    RecordSet after =
        db().SQLSelect(QStringLiteral("SELECT COUNT(*) FROM t_comm WHERE msg = ?"), {QStringLiteral("UA")});
    EXPECT_EQ(after.IntegerValue(1), inserted) << "no insert failed";
}

TEST_F(ReportDataFile, ARecordSetOfTheMainThreadIsRefusedOnAWorker) {
    InsertMessage(QStringLiteral("2014-06-30 14:05:09"), QStringLiteral("UC"));
    InsertMessage(QStringLiteral("2014-06-30 14:05:10"), QStringLiteral("UC"));
    RecordSet rs = db().SQLSelect(kCommSelect, kWholeDay);
    bool refused = false;
    std::thread worker([&] {
        // An exception that left a std::thread function would end the program, so it is turned
        // into a flag here; join() makes the flag readable afterwards.
        try {
            cReportRecordSet::CopyOf(rs);
        } catch (const std::exception&) {
            refused = true;
        }
    });
    worker.join();
    EXPECT_TRUE(refused);
    // The refused attempt moved nothing: the owner still reads every row from the first.
    const cReportRecords copy = cReportRecordSet::CopyOf(rs);
    ASSERT_EQ(copy->RecordCount(), 2);
    EXPECT_EQ(copy->StringValue(0, copy->FieldIndex(QStringLiteral("occurred"))),
              QStringLiteral("2014-06-30 14:05:09"));
}

TEST_F(ReportDataFile, ModeChangesOfTheDataFileGiveTwoPagesForThirtyNineRows) {
    // Minutes run from 00 to 38. A page holds 38 rows, so the last, 10:38:00, stands alone on page
    // two.
    for (int i = 0; i < 39; ++i)
        db().SQLExecute(
            QStringLiteral("INSERT INTO t_transition (occurred, description) VALUES (?, ?)"),
            {QStringLiteral("2024-07-03 10:%1:00").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Alarm")});
    RecordSet rs =
        db().SQLSelect(QStringLiteral("Select transition_id, occurred, description from t_transition "
                                      "WHERE occurred BETWEEN ? AND ? Order BY occurred"),
                       {QStringLiteral("2024-07-03 00:00:00"), QStringLiteral("2024-07-03 23:59:59")});
    cReport_TransitionLog report(cReportRecordSet::CopyOf(rs), QStringLiteral("Mode Change Report"),
                                 QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Rows(*pages[1], report.oRowStyle).size(), 1u);
    EXPECT_TRUE(Find(*pages[1], QStringLiteral("2024-07-03 10:38:00")));
}

} // namespace
