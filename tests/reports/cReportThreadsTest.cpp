// Report builds on the program's worker thread: a large build beside a writing main thread,
// a kill at every kind of point where a build looks for one, and data that fails under a
// build. Every wait here is for the worker's own end or for a hand-shake, never a sleep.

#include "ReportTestSupport.h"

#include "core/PXR_Thread.h"
#include "core/RuntimeException.h"
#include "datafile/gDataFile.h"
#include "records/Database.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "reports/cReport_CommLog.h"
#include "reports/cReport_EMailLog.h"
#include "reports/cReport_ErrorLog.h"
#include "reports/cReport_Mode.h"
#include "reports/cReport_ModeMinutes.h"
#include "reports/cReport_Overview.h"
#include "reports/cReport_StrikeCounts.h"
#include "reports/cReport_SystemSettings.h"
#include "reports/cReport_TransitionLog.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <map>

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {
const char* KindName(cReportCheckPoint kind) {
    switch (kind) {
    case cReportCheckPoint::Cell:
        return "Cell";
    case cReportCheckPoint::Row:
        return "Row";
    case cReportCheckPoint::RowPiece:
        return "RowPiece";
    case cReportCheckPoint::ColumnTitle:
        return "ColumnTitle";
    case cReportCheckPoint::ShadedItem:
        return "ShadedItem";
    case cReportCheckPoint::PlacedRow:
        return "PlacedRow";
    case cReportCheckPoint::PageFooter:
        return "PageFooter";
    case cReportCheckPoint::NewPeriod:
        return "NewPeriod";
    case cReportCheckPoint::PeriodFigures:
        return "PeriodFigures";
    case cReportCheckPoint::ChartValue:
        return "ChartValue";
    case cReportCheckPoint::GridRow:
        return "GridRow";
    }
    return "?";
}
} // namespace

// Names the kinds in the test's messages.
void PrintTo(cReportCheckPoint kind, std::ostream* os) {
    *os << KindName(kind);
}

namespace {

const QString kThreadsCommSelect = QStringLiteral(
    "Select comm_id, occurred, msg from t_comm WHERE occurred BETWEEN ? AND ? Order BY occurred");

// Seconds carry into the next day: At(base, 99999) with base at 30 June 00:00:00 gives 2014-07-01
// 03:46:39.
QString At(const QDateTime& base, qint64 seconds) {
    return base.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What a run of the worker thread reported: its notices in order and the error that ended it.
struct RunOutcome {
    QStringList events;
    // Null when the run ended without a failure; a cancelled run is meant to leave it null as
    // well.
    std::exception_ptr error;
};

// Runs `work` on a worker thread of its own and collects its notices until "Finished".
RunOutcome RunOnThread(const PXR_Thread::RunHandler& work,
                       const std::function<void(PXR_Thread&)>& whileRunning = {}) {
    // whileRunning is called on the caller's thread after the worker has started, and the function
    // returns only after waiting for the worker. Callers may therefore read what the work function
    // wrote without a lock of their own.
    PXR_Thread thread;
    RunOutcome outcome;
    QObject::connect(&thread, &PXR_Thread::HandleEvent,
                     [&outcome](const QString& name) { outcome.events << name; });
    thread.setRunHandler(work);
    EXPECT_EQ(thread.Run(), PXR_Thread::RunResult::Started);
    if (whileRunning)
        whileRunning(thread);
    EXPECT_TRUE(thread.Wait(TimeRoom::ms(120000)));
    QDeadlineTimer deadline(TimeRoom::ms(10000));
    // Notices can still be queued for this thread when Wait returns, so events are processed until
    // "Finished" has come in. The deadline ends the loop if it does not, and the caller's
    // comparison of events then fails.
    while (!outcome.events.contains(QStringLiteral("Finished")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    outcome.error = thread.lastError();
    return outcome;
}

// Rethrows the stored exception to learn its type. Handlers are tried in order, so a
// RuntimeException gives its own Message() rather than the text of what().
QString MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("(an exception of unknown kind)");
    }
}

const QStringList kFinishedNormally{QStringLiteral("Start"), QStringLiteral("Finished")};
// A build that fails reports the same three notices as one that is cancelled; lastError() is what
// tells the two apart.
const QStringList kKilled{QStringLiteral("Start"), QStringLiteral("Killed"), QStringLiteral("Finished")};

// A data file in a temporary data home, opened as the program opens it.
class ReportThreads : public ReportFixture {
protected:
    void SetUp() override { ASSERT_TRUE(gDataFile::dbOpen()); }
    void TearDown() override { gDataFile::ResetForTesting(); }

    static SQLiteDatabase& db() { return *gDataFile::gDB(); }
    static void InsertMessage(const QString& occurred, const QString& msg) {
        db().SQLExecute(
            QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, ?, ?, 0)"),
            {occurred, QString(), msg});
    }
    // Uses the raising select, so an SQL error ends the test with an exception instead of looking
    // like a count.
    static qint64 Count(const QString& sql, const QVariantList& values = {}) {
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(db(), sql, values);
        return rs.IntegerValue(1);
    }

    TempDataHome home;
};

// The time and meaning texts of every row on the pages, in order.
std::vector<std::pair<QString, QString>> PrintedRows(const cReportBase::PageList& pages,
                                                     const StyleSetPtr& rowStyle) {
    // The second item of a row is its time, the third its meaning. The row style is a parameter
    // because callers may have let the report go and kept its pages.
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& page : pages)
        for (const auto& row : Rows(*page, rowStyle))
            rows.emplace_back(dynamic_cast<TextItem*>(row->Items()[1].get())->Text(),
                              dynamic_cast<TextItem*>(row->Items()[2].get())->Text());
    return rows;
}

// How many of the main thread's rows the worker's select sees depends on timing, so no fixed total
// is expected. The printed rows are compared with selected, the copy the build worked from, and
// anything beyond the fixture's 100,000 must continue the main thread's inserts in order.
TEST_F(ReportThreads,
       AHundredThousandRowBuildOnItsOwnConnectionPrintsExactlyItsSelectWhileTheMainThreadWrites) {
    constexpr int kRows = 100000;
    const QDateTime base(QDate(2014, 6, 30), QTime(0, 0, 0));
    db().SQLExecute(QStringLiteral("BEGIN")); // one write for the whole fixture
    for (int i = 0; i < kRows; ++i)
        InsertMessage(At(base, i), QStringLiteral("UW"));
    db().SQLExecute(QStringLiteral("COMMIT"));
    ASSERT_FALSE(db().Error()) << db().ErrorMessage().toStdString();
    // The main thread's messages fall inside the build's window, after the fixture's.
    const QDateTime later(QDate(2014, 7, 1), QTime(12, 0, 0));
    const QVariantList window{QStringLiteral("2014-06-30 00:00:00"), QStringLiteral("2014-07-01 23:59:59")};

    // Hides the fixture's member of the same name: here home is the main thread's connection, not
    // the directory.
    const std::shared_ptr<SQLiteDatabase> home = gDataFile::gDB();
    std::atomic<bool> ownConnection{false};
    // Written on the worker and read here after RunOnThread has waited for it. The pages are kept
    // outside the handler because the report that built them is destroyed when it returns.
    cReportRecords selected;
    cReportBase::PageList pages;
    StyleSetPtr rowStyle;
    int inserted = 0;
    int failedInserts = 0;
    const RunOutcome outcome = RunOnThread(
        [&](PXR_Thread& self) {
            // Asked for on the worker, since the answer depends on the calling thread; the check
            // below requires a connection other than the main one, owned by this thread.
            const std::shared_ptr<SQLiteDatabase> own = SQLiteDatabase::ForCurrentThread(home);
            ownConnection = own != home && own->OwnedByCurrentThread();
            RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*own, kThreadsCommSelect, window);
            // Copied on the thread that ran the select; the build then reads the copy and not the
            // live table.
            selected = cReportRecordSet::CopyOf(rs);
            cReport_CommLog report(selected, QStringLiteral("Raw Comm Log"), QString(), QString(), QString());
            report.SetThread(&self);
            pages = report.CreateReport();
            rowStyle = report.oRowStyle;
        },
        [&](PXR_Thread& thread) {
            // Wait(0) only asks whether the worker has ended. The pause in the loop paces the
            // inserts and is not what the test waits on. Inserts are a second apart from noon, so
            // the window to 23:59:59 holds 43,200 of them.
            while (!thread.Wait(0)) {
                InsertMessage(At(later, inserted), QStringLiteral("UA"));
                failedInserts += db().Error() ? 1 : 0;
                ++inserted;
                QThread::msleep(10);
            }
        });

    EXPECT_EQ(outcome.events, kFinishedNormally) << MessageOf(outcome.error).toStdString();
    ASSERT_FALSE(outcome.error) << MessageOf(outcome.error).toStdString();
    EXPECT_TRUE(ownConnection) << "the worker read through a connection of its own";
    EXPECT_EQ(failedInserts, 0);
    EXPECT_GT(inserted, 0) << "the main thread wrote while the build ran";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM t_comm WHERE msg = ?"), {QStringLiteral("UA")}),
              inserted)
        << "every insert is in the file";

    ASSERT_TRUE(selected);
    const int count = selected->RecordCount();
    ASSERT_GE(count, kRows);
    const auto printed = PrintedRows(pages, rowStyle);
    ASSERT_EQ(int(printed.size()), count) << "exactly the rows of the select, none lost or added";
    // Adding 32 before dividing by 33 rows a page rounds up: 100,000 rows give 100,032 / 33 = 3031
    // pages, the last with 10 rows.
    EXPECT_EQ(pages.size(), size_t((count + 32) / 33));
    const int msg = selected->FieldIndex(QStringLiteral("msg"));
    const int occurred = selected->FieldIndex(QStringLiteral("occurred"));
    EXPECT_EQ(printed.front(), std::make_pair(QStringLiteral("2014-06-30 00:00:00"),
                                              QStringLiteral("Flash Detected: Warning")));
    EXPECT_EQ(printed[size_t(kRows - 1)].first, At(base, kRows - 1));
    // The last row may be the fixture's or the main thread's, so the expected texts come from the
    // copy.
    EXPECT_EQ(printed.back(),
              std::make_pair(selected->StringValue(count - 1, occurred),
                             cReport_CommLog::CodeText(selected->StringValue(count - 1, msg))));
    // Row 100,000 pairs with insert 0, row 100,001 with insert 1. If the select saw none of the
    // inserts, the loop has nothing to check.
    for (size_t i = kRows; i < printed.size(); ++i)
        ASSERT_EQ(printed[i],
                  std::make_pair(At(later, qint64(i) - kRows), QStringLiteral("Flash Detected: Alarm")))
            << "row " << i << ": the main thread's messages in the order they were written";
}

// --- A kill at each kind of check point ---------------------------------------------------

using CheckPointCounts = std::map<cReportCheckPoint, int>;

std::vector<QVariantList> LogRows(const QStringList& messages) {
    std::vector<QVariantList> rows;
    qint64 id = 0;
    // Elements in braces are evaluated from left to right, so the time uses the id already raised:
    // the first row has id 1 and 10:01:00. The remainder wraps the minutes, and id 60 gets
    // 10:00:00.
    for (const QString& m : messages)
        rows.push_back(
            {++id, QStringLiteral("2024-07-03 10:%1:00").arg(id % 60, 2, 10, QLatin1Char('0')), m});
    return rows;
}
const QStringList kLogColumns{QStringLiteral("log_id"), QStringLiteral("logdate"),
                              QStringLiteral("logmessage")};

QStringList Repeated(const QString& text, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

QString LongText(int lines) {
    QStringList list;
    for (int i = 1; i <= lines; ++i)
        list << QStringLiteral("line %1").arg(i);
    return list.join(QStringLiteral("\r\n"));
}

// Describes a report by the numbers from which the test works out how often each check point is
// passed. They must agree with what make builds.
struct KillCase {
    const char* name;
    std::function<std::unique_ptr<cReportBase>()> make;
    int rows;          // rows the builder makes (overview: periods)
    int cells;         // cells of each row
    int splitRows;     // rows too high for a page, placed in pieces
    bool columnTitles; // a header with column titles
    bool overview;
};

// 34 rows at 33 a page: one spills over, so the build has two pages and two footers.
std::unique_ptr<cReportBase> CommLog() {
    std::vector<QVariantList> rows;
    for (int i = 0; i < 34; ++i)
        rows.push_back({qint64(i + 1), QStringLiteral("2014-06-30 14:05:09"), QStringLiteral("UC")});
    return std::make_unique<cReport_CommLog>(
        Records({QStringLiteral("comm_id"), QStringLiteral("occurred"), QStringLiteral("msg")}, rows),
        QString(), QString(), QString(), QString());
}

// 31 short rows and then a message of 120 lines, which makes the 32 rows and the one split row of
// the case table.
std::unique_ptr<cReportBase> ErrorLog() {
    QStringList messages = Repeated(QStringLiteral("Started"), 31);
    messages << LongText(120);
    return std::make_unique<cReport_ErrorLog>(Records(kLogColumns, LogRows(messages)), QString(), QString(),
                                              QString(), QString());
}

// The second mail's body of 300 lines is the row that has to be split; the first mail's body is a
// single word.
std::unique_ptr<cReportBase> EMailLog() {
    const QStringList columns{QStringLiteral("generated"),  QStringLiteral("sent"),
                              QStringLiteral("recipient"),  QStringLiteral("subject"),
                              QStringLiteral("textbody"),   QStringLiteral("wassent"),
                              QStringLiteral("servercode"), QStringLiteral("servermessage")};
    const auto mail = [](const QString& body) {
        return QVariantList{QStringLiteral("2024-07-03 10:00:00"),
                            QVariant(),
                            QStringLiteral("a@x"),
                            QStringLiteral("Alarm"),
                            body,
                            qint64(1),
                            qint64(0),
                            QString()};
    };
    return std::make_unique<cReport_EMailLog>(
        Records(columns, {mail(QStringLiteral("short")), mail(LongText(300))}), QString(), QString(),
        QString(), QString());
}

// One row more than the 38 that fit on a page, so that the column titles are placed twice.
std::unique_ptr<cReportBase> TransitionLog() {
    std::vector<QVariantList> rows;
    for (int i = 0; i < 39; ++i)
        rows.push_back({qint64(i + 1), QStringLiteral("2024-07-03 10:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Alarm")});
    return std::make_unique<cReport_TransitionLog>(
        Records({QStringLiteral("transition_id"), QStringLiteral("occurred"), QStringLiteral("description")},
                rows),
        QString(), QString(), QString(), QString());
}

std::unique_ptr<cReportBase> SystemSettings() {
    return std::make_unique<cReport_SystemSettings>(
        Records(kLogColumns,
                LogRows(Repeated(QStringLiteral("System Settings Demo: Mode Change Timer:  45"), 39))),
        QString(), QString(), QString(), QString());
}

std::unique_ptr<cReportBase> ModeReport() {
    auto rows = std::make_shared<std::vector<clsReportModeData>>();
    const QDateTime start(QDate(2024, 7, 3), QTime(10, 0, 0));
    for (int i = 0; i < 39; ++i)
        rows->emplace_back(start.addSecs(60 * i), start.addSecs(60 * i + 30), QStringLiteral("Caution"), 30,
                           false);
    return std::make_unique<cReport_Mode>(rows, QString(), QString(), QString(), QString());
}

cReportDictionaryPtr ThreeModes() {
    return std::make_shared<cReportDictionary>(
        cReportDictionary{{QStringLiteral("Caution"), QStringLiteral("3")},
                          {QStringLiteral("Warning"), QStringLiteral("2")},
                          {QStringLiteral("Alarm"), QStringLiteral("1")}});
}

std::unique_ptr<cReportBase> ModeMinutes() {
    return std::make_unique<cReport_ModeMinutes>(ThreeModes(), QString(), QString(), QString(), QString());
}

std::unique_ptr<cReportBase> StrikeCounts() {
    return std::make_unique<cReport_StrikeCounts>(ThreeModes(), QString(), QString(), QString(), QString());
}

// This report is given a request instead of rows and queries the data file while it builds, for
// which ReportThreads must have opened one.
std::unique_ptr<cReportBase> Overview() {
    const QVariantMap request{
        {QStringLiteral("dtmStart"), QDateTime(QDate(2024, 7, 3), QTime(0, 0, 0))},
        {QStringLiteral("dtmEnd"), QDateTime(QDate(2024, 7, 3), QTime(23, 59, 59))},
        {QStringLiteral("DateRange"), QStringLiteral("Today")},
        {QStringLiteral("iMode"), qint64(-1)},
    };
    return std::make_unique<cReport_Overview>(request, QString(), QString(), QString(), QString());
}

class ReportKillTest : public ReportThreads, public ::testing::WithParamInterface<KillCase> {};

// A whole build passes each kind of check point as often as its rows, pages and periods say;
// a kill asked for at any of them ends the build right there.
TEST_P(ReportKillTest, EveryKindOfCheckPointStopsTheBuildThereWithKilledAndNoPages) {
    const KillCase& c = GetParam();
    CheckPointCounts counts;
    // This build runs on the main thread without a worker, so no kill can reach it and the
    // observer counts a complete build.
    std::unique_ptr<cReportBase> whole = c.make();
    whole->SetCheckPointObserver([&counts](cReportCheckPoint kind) { ++counts[kind]; });
    const auto& pages = whole->CreateReport();
    ASSERT_FALSE(pages.empty());
    // A row cut across pages counts once for each of its pieces.
    int placed = 0;
    for (const auto& page : pages)
        placed += int(Rows(*page, whole->oRowStyle).size());

    // A build looks for a kill after each of these; the numbers follow from its pages.
    CheckPointCounts expected;
    // Kinds that a report does not pass must stay out of the map: operator[] would add an entry of
    // 0, and the comparison with counts would fail.
    expected[cReportCheckPoint::PageFooter] = int(pages.size());
    if (c.overview) {
        expected[cReportCheckPoint::NewPeriod] = c.rows;
        expected[cReportCheckPoint::PeriodFigures] = c.rows;
        expected[cReportCheckPoint::ChartValue] = 2 * c.rows; // one chart a page
        expected[cReportCheckPoint::GridRow] = 2 * c.rows;
    } else {
        expected[cReportCheckPoint::Row] = c.rows;
        expected[cReportCheckPoint::Cell] = c.rows * c.cells;
        expected[cReportCheckPoint::PlacedRow] = placed;
        // All but the split rows are placed whole. With 32 rows, one of them split, 31 whole
        // placements are taken off and the rest are pieces.
        if (c.splitRows > 0)
            expected[cReportCheckPoint::RowPiece] = placed - (c.rows - c.splitRows);
        // The titles are repeated on each page, so their number is multiplied by the pages.
        if (c.columnTitles)
            expected[cReportCheckPoint::ColumnTitle] = int(whole->aroColumnTitles.size() * pages.size());
        // Each placed row's items are looked at one by one while its band is shaded.
        ASSERT_GE(counts[cReportCheckPoint::ShadedItem], placed);
        // Only a lower bound is known for this kind, so the counted value is copied to leave the
        // map comparison to the other kinds.
        expected[cReportCheckPoint::ShadedItem] = counts[cReportCheckPoint::ShadedItem];
    }
    EXPECT_EQ(counts, expected);

    // A kill asked for at the first and at the last point of each kind ends the build right
    // there: no later check point is reached and no page comes out, not even a half-built one.
    for (const auto& [kind, total] : counts) {
        // The last occurrence is known from the whole build above, which relies on a build passing
        // the same points on every run.
        for (const int occurrence : {1, total}) {
            SCOPED_TRACE(::testing::Message() << KindName(kind) << " #" << occurrence << " of " << total);
            int seen = 0;
            int afterKill = 0;
            // A start value that differs from the expected 0, so the check fails if the catch
            // block was not reached.
            size_t pagesLeft = 99;
            bool returned = false;
            const RunOutcome outcome = RunOnThread([&](PXR_Thread& self) {
                std::unique_ptr<cReportBase> report = c.make();
                report->SetThread(&self);
                // Counts the points of the wanted kind and asks for the kill at the chosen one.
                // Once a kill has been requested, any further call means the build ran on; it goes
                // to afterKill, which must stay 0.
                report->SetCheckPointObserver([&](cReportCheckPoint at) {
                    if (self.KillRequested())
                        ++afterKill;
                    else if (at == kind && ++seen == occurrence)
                        self.Kill();
                });
                // A killed build leaves CreateReport by an exception. The page list has to be read
                // here, since the report is destroyed as the exception moves on to the thread.
                try {
                    report->CreateReport();
                    returned = true;
                } catch (...) {
                    pagesLeft = report->aroPage.size();
                    throw;
                }
            });
            EXPECT_EQ(outcome.events, kKilled);
            EXPECT_FALSE(outcome.error)
                << "cancelling is no failure: " << MessageOf(outcome.error).toStdString();
            EXPECT_FALSE(returned);
            EXPECT_EQ(afterKill, 0);
            EXPECT_EQ(pagesLeft, 0u);
        }
    }
}

// The numbers repeat what the builder functions above produce: whoever changes a builder's rows
// must change its case too. TransitionLog, for example, has 39 rows of 2 cells, so 78 Cell points
// are expected.
INSTANTIATE_TEST_SUITE_P(Builders, ReportKillTest,
                         ::testing::Values(KillCase{"CommLog", &CommLog, 34, 2, 0, false, false},
                                           KillCase{"ErrorLog", &ErrorLog, 32, 2, 1, false, false},
                                           KillCase{"EMailLog", &EMailLog, 2, 5, 1, true, false},
                                           KillCase{"TransitionLog", &TransitionLog, 39, 2, 0, true, false},
                                           KillCase{"SystemSettings", &SystemSettings, 39, 2, 0, true, false},
                                           KillCase{"Mode", &ModeReport, 39, 4, 0, true, false},
                                           KillCase{"ModeMinutes", &ModeMinutes, 3, 2, 0, true, false},
                                           KillCase{"StrikeCounts", &StrikeCounts, 3, 2, 0, true, false},
                                           KillCase{"Overview", &Overview, 12, 0, 0, false, true}),
                         [](const ::testing::TestParamInfo<KillCase>& param) {
                             return std::string(param.param.name);
                         });

// --- The data failing under a build ---------------------------------------------------------

enum class Trouble { DropComm, LockFile };

struct FailureCase {
    const char* name;
    Trouble trouble;
    bool overview;     // the overview's own queries; else a list report's select on the worker
    const char* named; // what the message names
};

class ReportFailureTest : public ReportThreads, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        ReportThreads::SetUp();
        // The worker's connection takes the busy timeout of the main thread's: a locked file
        // answers within a moment.
        db().SetBusyTimeout(300);
        // These five rows are the count that a locked file must still show after the build.
        for (int i = 0; i < 5; ++i)
            InsertMessage(QStringLiteral("2024-07-03 10:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("UA"));
    }

    // What the main thread does to the file while the build waits at the hand-shake.
    void Cause(Trouble trouble) {
        if (trouble == Trouble::DropComm) {
            db().SQLExecute(QStringLiteral("DROP TABLE t_comm"));
        } else {
            // BEGIN EXCLUSIVE by itself still lets readers in when the file uses a write-ahead
            // log; exclusive locking mode shuts them out there too. The insert stays uncommitted,
            // so Mend can undo it.
            db().SQLExecute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            db().SQLExecute(QStringLiteral("BEGIN EXCLUSIVE"));
            InsertMessage(QStringLiteral("2024-07-03 11:00:00"), QStringLiteral("UC"));
        }
        ASSERT_FALSE(db().Error()) << db().ErrorMessage().toStdString();
    }
    // Gives the file back, with nothing of the lock's transaction kept.
    void Mend(Trouble trouble) {
        // A dropped table needs no repair, since no later step of the test reads it.
        if (trouble != Trouble::LockFile)
            return;
        // The order matters: the rollback ends the transaction and removes the row that Cause
        // added, then the mode is set back, and a read is needed before the lock is really
        // released.
        db().SQLExecute(QStringLiteral("ROLLBACK"));
        db().SQLExecute(QStringLiteral("PRAGMA locking_mode = NORMAL"));
        Count(QStringLiteral("SELECT COUNT(*) FROM t_comm")); // the next read lets the lock go
    }
};

TEST_P(ReportFailureTest, EndsWithAMessageNamingWhatFailedAndNoPages) {
    const FailureCase& c = GetParam();
    // Two one-time signals: the worker sets reached when it stands at the chosen point, then waits
    // until the main thread has caused the trouble and sets resume.
    std::promise<void> reached;
    std::promise<void> resume;
    std::shared_future<void> resumed = resume.get_future().share();
    const auto handShake = [&] {
        reached.set_value();
        resumed.wait();
    };
    const std::shared_ptr<SQLiteDatabase> home = gDataFile::gDB();
    size_t pagesLeft = 99;
    bool returned = false;
    const RunOutcome outcome = RunOnThread(
        [&](PXR_Thread& self) {
            std::unique_ptr<cReportBase> report;
            if (c.overview) {
                report = Overview();
                // The drop comes once the build has counted through its own connection; the
                // lock before that connection is first used.
                const cReportCheckPoint at = c.trouble == Trouble::DropComm ? cReportCheckPoint::PeriodFigures
                                                                            : cReportCheckPoint::NewPeriod;
                // The check point is passed once for each period, but a promise accepts one
                // set_value and throws on a second, so the hand-shake is limited to the first
                // time.
                bool done = false;
                report->SetCheckPointObserver([&](cReportCheckPoint kind) {
                    if (kind == at && !done) {
                        done = true;
                        handShake();
                    }
                });
            } else {
                // Before the connection is asked for and the select runs, so the trouble is in
                // place for both.
                handShake();
                const std::shared_ptr<SQLiteDatabase> own = SQLiteDatabase::ForCurrentThread(home);
                RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
                    *own, kThreadsCommSelect,
                    {QStringLiteral("2024-07-03 00:00:00"), QStringLiteral("2024-07-03 23:59:59")});
                report = std::make_unique<cReport_CommLog>(cReportRecordSet::CopyOf(rs), QString(), QString(),
                                                           QString(), QString());
            }
            report->SetThread(&self);
            // Meant for the overview cases: a list case is expected to fail in its select above,
            // so its pagesLeft keeps 99 and is not checked below.
            try {
                report->CreateReport();
                returned = true;
            } catch (...) {
                pagesLeft = report->aroPage.size();
                throw;
            }
        },
        [&](PXR_Thread&) {
            // The wait has a limit, so a build that ends early gives a message and no hang.
            if (reached.get_future().wait_for(std::chrono::milliseconds(TimeRoom::ms(60000))) ==
                std::future_status::ready)
                Cause(c.trouble);
            else
                ADD_FAILURE() << "the build never reached its hand-shake";
            // Done in either case: without it a worker at the hand-shake would wait for ever.
            resume.set_value();
        });
    // Must come before the count below, which would otherwise include the uncommitted row and give
    // 6.
    Mend(c.trouble);

    EXPECT_EQ(outcome.events, kKilled);
    ASSERT_TRUE(outcome.error) << "a failure is never silent";
    const QString message = MessageOf(outcome.error);
    EXPECT_TRUE(message.contains(QLatin1String(c.named))) << message.toStdString();
    EXPECT_FALSE(returned);
    if (c.overview) {
        EXPECT_EQ(pagesLeft, 0u);
    }
    if (c.trouble == Trouble::LockFile) {
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM t_comm")), 5) << "the build changed nothing";
    }
}

// Both troubles are tried on both ways of reading: the overview's queries inside the build and a
// select before it.
INSTANTIATE_TEST_SUITE_P(
    Troubles, ReportFailureTest,
    ::testing::Values(
        FailureCase{"OverviewLosesItsMessageTable", Trouble::DropComm, true, "no such table: t_comm"},
        FailureCase{"OverviewFindsTheFileLocked", Trouble::LockFile, true, "database is locked"},
        FailureCase{"ListSelectLosesItsTable", Trouble::DropComm, false, "no such table: t_comm"},
        FailureCase{"ListSelectFindsTheFileLocked", Trouble::LockFile, false, "database is locked"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

} // namespace
