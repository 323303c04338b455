/*
 * Spoils one row of a history table by plain SQL, then checks that the reports and exports cope
 * with it and that the row is reported exactly once. FillDay writes two rows to each table and
 * changes the later one of the table under test. The test then previews each report in the
 * manager's list and writes eight exports straight through ReportExportFile. A sink collects the
 * rows told as unreadable along the way, and they are counted at the very end, because previews
 * and exports together may tell of the row only once.
 */
#include "ManagerFixture.h"

#include "records/UnreadableRows.h"
#include "reports/engine/model/Document.h"
#include "reports/windows/ReportExportFile.h"
#include "support/TimeRoom.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// One row of a history table holds a value its column cannot hold, as another program may have
// written it. Every report over All Time builds, every export is written, the row is left out of
// each and said once in the run, and the other rows are all there.

namespace {

using PXR_ActiveRecord::UnreadableRow;
namespace UnreadableRows = PXR_ActiveRecord::UnreadableRows;

// Table, column and value go into the UPDATE as they stand, so a text value has to bring its own
// SQL quotes.
struct ForeignCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* table;
    const char* idColumn;
    const char* column;
    const char* value; // an SQL literal
};

class ManagerForeignRows : public ManagerDataFixture, public testing::WithParamInterface<ForeignCase> {
protected:
    void SetUp() override {
        ManagerDataFixture::SetUp();
        // Each case starts with a new data file, so the same table and id come up again. Without
        // forgetting, a row told in an earlier case would be passed over in silence here.
        UnreadableRows::Forget();
        // Adds to the list instead of replacing it, so that a second telling of the same row shows
        // in the count.
        UnreadableRows::SetSink([this](const std::vector<UnreadableRow>& rows) {
            told.insert(told.end(), rows.begin(), rows.end());
        });
    }

    // The good rows of the day, and the foreign one: the last row of its table, changed.
    void FillDay() {
        // The first row of each pair is left alone by every case; the second is the one that may
        // be spoiled.
        Comm(QStringLiteral("UA"), At(10, 30));
        Comm(QStringLiteral("UC"), At(10, 35));
        Mode(1, At(10, 30), At(10, 31, 30), 90);
        Mode(3, At(10, 40), At(10, 45), 300);
        Log(QStringLiteral("System Settings kept"), At(11, 0));
        Log(QStringLiteral("System Settings changed"), At(11, 5));
        Transition(QStringLiteral("All Clear to Alarm"), At(10, 30));
        Transition(QStringLiteral("Alarm to All Clear"), At(10, 50));
        EMail(QStringLiteral("Alarm kept"), QStringLiteral("Lightning near"), At(10, 31));
        EMail(QStringLiteral("Alarm changed"), QStringLiteral("Lightning near"), At(10, 32));
        const ForeignCase& c = GetParam();
        SQLiteDatabase& db = *gDataFile::gDB();
        // The highest id belongs to the row added last. The select has one column, which RecordSet
        // counts as 1.
        RecordSet last = db.SQLSelect(
            QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(c.idColumn), QLatin1String(c.table)));
        foreignId = last.IntegerValue(1);
        // SQL cannot bind table or column names, so they are put into the text and only the id is
        // bound. ModeStartHuge, for one, runs UPDATE t_mode SET start = 1e300 WHERE mode_id = ?.
        db.SQLExecute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = ?")
                          .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.value),
                               QLatin1String(c.idColumn)),
                      {foreignId});
        ASSERT_FALSE(db.Error()) << db.ErrorMessage().toStdString();
    }

    // Matches the table as well as the id, since the same number can occur in several tables.
    int TimesSaid() const {
        int times = 0;
        for (const UnreadableRow& row : told)
            if (row.table == QLatin1String(GetParam().table) && row.id == foreignId)
                ++times;
        return times;
    }

    std::vector<UnreadableRow> told;
    qint64 foreignId = 0;
    QTemporaryDir folder;
};

TEST_P(ManagerForeignRows, EveryReportAndExportLeavesTheRowOutAndSaysItOnce) {
    FillDay();
    ManagerMainWindow main;
    main.show();
    winReports& window = Manager();
    ChooseRange(window, QStringLiteral("All Time"));
    for (int row = 0; row < window.lbReportTypes->rowCount(); ++row) {
        SCOPED_TRACE(window.lbReportTypes->item(row, 0)->text().toStdString());
        // The preview of the round before has to be closed and deleted first, or the count of one
        // below would not hold.
        CloseAllPreviews();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.setListIndex(row);
        window.pbRun->click();
        const QList<winReport*> previews = Previews();
        ASSERT_EQ(previews.size(), 1);
        winReport* preview = previews.first();
        // A message box ends the wait too, so a failed build is reported at once by the next check
        // instead of after the full minute.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->document() != nullptr || !dialogs.asked.empty(); },
                                    TimeRoom::ms(60000)));
        ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('\n')).toStdString();
        ASSERT_GE(preview->document()->PageCount(), 1);
    }

    // The exports of the same period, each with the good rows of its table.
    struct Export {
        const char* report;
        QStringList kept;
    };
    // The list serves every case, so it may name only texts that must be in the file whichever
    // table has the spoiled row.
    const Export exports[] = {
        {"Raw Comm Log", {"Flash Detected: Alarm"}},
        {"Mode Report", {"Alarm Flash", "Caution"}},
        {"Error Log", {"System Settings kept"}},
        {"Total Minutes in Mode", {"Alarm"}},
        {"Flash Counts", {"Caution"}},
        {"Mode Change Report", {"All Clear to Alarm"}},
        {"System Settings", {"System Settings kept"}},
        {"Email Log", {"Alarm kept"}},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.report);
        const QString file = folder.filePath(QStringLiteral("export.txt"));
        // Runs the export on this thread with the window's All Time period, without the button,
        // the save dialog or the worker. Each round writes to the same path, so the file has to be
        // read before the next one.
        const ReportExportFile::Outcome outcome =
            ReportExportFile::Run({QLatin1String(e.report), file, window.dtmStart, window.dtmEnd});
        ASSERT_EQ(outcome.status, ReportExportFile::Outcome::Status::Written) << outcome.reason.toStdString();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        for (const QString& kept : e.kept)
            EXPECT_TRUE(text.contains(kept)) << kept.toStdString();
    }

    // A build on a worker hands its rows to this thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return TimesSaid() > 0; }, TimeRoom::ms(60000)));
    // One more turn of the event loop lets a second telling arrive, if one is waiting, before the
    // exact count.
    QCoreApplication::processEvents();
    EXPECT_EQ(TimesSaid(), 1);
    // The total is one as well, so no good row was reported as unreadable.
    EXPECT_EQ(told.size(), 1u);
}

// SQLite lets a column hold a value of another type, so numbers, blobs, loose text and NULL can
// all land in a date column. The text '2024-07-03 10:3x' sorts among the day's real dates and so
// passes a comparison by text, but it is no date. The function at the end names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Values, ManagerForeignRows,
    testing::Values(
        ForeignCase{"ModeStartHuge", "t_mode", "mode_id", "start", "1e300"},
        ForeignCase{"ModeStartInteger", "t_mode", "mode_id", "start", "12345"},
        ForeignCase{"ModeStartBlob", "t_mode", "mode_id", "start", "x'00ff'"},
        ForeignCase{"ModeStartNoDate", "t_mode", "mode_id", "start", "'not a date'"},
        ForeignCase{"ModeStartNull", "t_mode", "mode_id", "start", "NULL"},
        ForeignCase{"ModeStopInteger", "t_mode", "mode_id", "stop", "12345"},
        ForeignCase{"ModeModeHuge", "t_mode", "mode_id", "mode", "1e300"},
        ForeignCase{"CommOccurredInteger", "t_comm", "comm_id", "occurred", "12345"},
        ForeignCase{"CommOccurredBlob", "t_comm", "comm_id", "occurred", "x'01'"},
        ForeignCase{"CommOccurredNoDateInside", "t_comm", "comm_id", "occurred", "'2024-07-03 10:3x'"},
        ForeignCase{"TransitionOccurredHuge", "t_transition", "transition_id", "occurred", "1e300"},
        ForeignCase{"LogDateNoDate", "t_log", "log_id", "logdate", "'yesterday'"},
        ForeignCase{"EMailGeneratedInteger", "t_email", "email_id", "generated", "12345"},
        ForeignCase{"EMailCountText", "t_email", "email_id", "count", "'many'"},
        ForeignCase{"EMailServerCodeBlob", "t_email", "email_id", "servercode", "x'fa'"}),
    [](const testing::TestParamInfo<ForeignCase>& c) { return std::string(c.param.name); });

} // namespace
