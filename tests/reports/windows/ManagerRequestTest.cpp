#include "ManagerFixture.h"

#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/windows/winReport.h"
#include "support/TimeRoom.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ManagerRequest : public ManagerDataFixture {
protected:
    // Writes the kind's data through the window's export flag to a file of its own and
    // returns the file's bytes.
    QByteArray ExportThroughRequest(winReports& window, void (winReports::*request)(bool)) {
        window.fExport = folder.filePath(QStringLiteral("export.txt"));
        QFile::remove(window.fExport);
        (window.*request)(true);
        QFile file(window.fExport);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
};

struct KindCase {
    int row;
    const char* typeKey;
    const char* title; // as the preview shows it
};

class ManagerKinds : public ManagerRequest, public testing::WithParamInterface<KindCase> {};

TEST_P(ManagerKinds, EachRowOpensAPreviewOfItsTypeKey) {
    const KindCase& c = GetParam();
    Comm(QStringLiteral("UA"), At(10, 30));
    Mode(1, At(10, 30), At(10, 31, 30), 90);
    Log(QStringLiteral("System Settings changed"), At(11, 0));
    Transition(QStringLiteral("All Clear to Alarm"), At(10, 30));
    EMail(QStringLiteral("Alarm"), QStringLiteral("Lightning near"), At(10, 31));
    ManagerMainWindow main;
    main.station.settings->sLocationName = QStringLiteral("Tower 7");
    main.show();
    winReports& window = Manager();
    window.setListIndex(c.row);
    window.pbRun->click();

    const QList<winReport*> previews = Previews();
    ASSERT_EQ(previews.size(), 1);
    winReport* preview = previews.first();
    EXPECT_EQ(preview->typeKey(), QString::fromLatin1(c.typeKey));
    EXPECT_EQ(window.msReportName, window.SelectedReportName());
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->document() != nullptr; }, TimeRoom::ms(60000)));
    EXPECT_EQ(preview->windowTitle(), QString::fromLatin1(c.title));
    ASSERT_GE(preview->document() ? preview->document()->PageCount() : 0, 1);
    // The period line and the station under the title.
    const QLocale locale;
    const QString periodLine = locale.toString(QDate(2024, 7, 3), QLocale::ShortFormat) + QLatin1Char(' ') +
                               locale.toString(QTime(0, 0), QLocale::ShortFormat) + QStringLiteral(" - ") +
                               locale.toString(QDate(2024, 7, 3), QLocale::ShortFormat) + QLatin1Char(' ') +
                               locale.toString(QTime(23, 59), QLocale::ShortFormat);
    const PXR_Pagrin::PagePtr first = preview->document()->Page(0);
    EXPECT_TRUE(first->Search(periodLine)) << periodLine.toStdString();
    EXPECT_TRUE(first->Search(QStringLiteral("Tower 7 (")));
    EXPECT_TRUE(Boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ManagerKinds,
    testing::Values(KindCase{0, "Overview", "Overview"},
                    KindCase{1, "Communications Log", "Communications Log"},
                    KindCase{2, "Mode Log", "Mode Log"}, KindCase{3, "Error Log", "Error Log"},
                    KindCase{4, "Time In Mode", "Time In Mode"}, KindCase{5, "Flash Counts", "Flash Counts"},
                    KindCase{6, "System Settings", "System Settings"},
                    KindCase{7, "Mode Change Log", "Mode Change Log"}, KindCase{8, "email Log", "Email Log"}),
    [](const testing::TestParamInfo<KindCase>& c) { return std::to_string(c.param.row); });

TEST_F(ManagerRequest, RunningTwiceOpensTwoPreviewsAndARefusedPeriodOpensNone) {
    winReports& window = Manager();
    window.pbRun->click();
    window.pbRun->click();
    EXPECT_EQ(Previews().size(), 2);

    window.calStart->calendar()->setSelectedDate(QDate(2024, 7, 4));
    window.setListIndex(-1);
    window.pbRun_Action();
    EXPECT_EQ(Previews().size(), 2);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral(
                           "Validation Error / End date/time is before start date/time.  Please correct.")});
}

// The dictionaries go to the export as they go to the preview.
TEST_F(ManagerRequest, OneAlarmFlashCountsInEveryRangeAndTheTimeIsThePartInsideThePeriod) {
    Comm(QStringLiteral("UA"), At(10, 30));
    Comm(QStringLiteral("UA"), At(12, 0)); // outside
    Mode(1, At(9, 0), At(10, 2, 5), 3725);
    winReports& window = Manager();
    SetPeriod(window, QDate(2024, 7, 3), QTime(10, 0), QTime(10, 59));
    ASSERT_TRUE(window.Validate());
    EXPECT_EQ(ExportThroughRequest(window, &winReports::RunFlashCount),
              QByteArray("Flash Type\tCount\r\nCaution\t1\r\nWarning\t1\r\nAlarm\t1\r\n"));
    EXPECT_EQ(ExportThroughRequest(window, &winReports::RunTotalMinutesInMode),
              QByteArray("Mode\tTime In Mode\r\nCaution\t00s\r\nWarning\t00s\r\nAlarm\t02m 05s\r\n"));
}

TEST_F(ManagerRequest, TheModeReportListsOverlappingPeriodsWithTheirOwnTimesAndMessagesFirst) {
    Mode(3, At(10, 0), At(10, 12, 34), 754);
    Mode(3, At(9, 58), At(10, 5), 420);
    Mode(1, At(9, 0), At(12, 0), 10800);
    Mode(2, At(8, 0), At(9, 0), 3600); // before the period
    Comm(QStringLiteral("UC"), At(10, 0));
    Comm(QStringLiteral("UR"), At(10, 30));
    winReports& window = Manager();
    SetPeriod(window, QDate(2024, 7, 3), QTime(10, 0), QTime(10, 59));
    ASSERT_TRUE(window.Validate());
    const auto at = [](int hours, int minutes) {
        const QLocale locale;
        return locale.toString(QDate(2024, 7, 3), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(QTime(hours, minutes), QLocale::ShortFormat);
    };
    EXPECT_EQ(QString::fromUtf8(ExportThroughRequest(window, &winReports::RunModeReport)),
              QStringLiteral("Start\tEnd\tDescription\tDuration\r\n") + at(9, 0) + u'\t' + at(12, 0) +
                  QStringLiteral("\tAlarm\t03h 00m 00s\r\n") + at(9, 58) + u'\t' + at(10, 5) +
                  QStringLiteral("\tCaution\t07m 00s\r\n") + at(10, 0) +
                  QStringLiteral("\t\tCaution Flash\t\r\n") + at(10, 0) + u'\t' + at(10, 12) +
                  QStringLiteral("\tCaution\t12m 34s\r\n") + at(10, 30) + QStringLiteral("\t\t\t\r\n"));
}

TEST_F(ManagerRequest, RecordSetKindsGoToTheirExportsWithTheirOwnColumns) {
    Comm(QStringLiteral("UC"), At(10, 0, 9));
    Comm(QStringLiteral(" ul "), At(10, 0, 10));
    Log(QStringLiteral("System Settings: 50% of 100_a\\b"), At(10, 1));
    Log(QStringLiteral("Serial port opened"), At(10, 2));
    winReports& window = Manager();
    ASSERT_TRUE(window.Validate());
    EXPECT_EQ(ExportThroughRequest(window, &winReports::RunCommLog),
              QByteArray("comm_id\toccurred\tmsg\r\n1\t2024-07-03 10:00:09\tFlash Detected: Caution\r\n"
                         "2\t2024-07-03 10:00:10\tSensor Battery: Low\r\n"));
    const QByteArray settings = ExportThroughRequest(window, &winReports::RunSystemSettings);
    EXPECT_TRUE(settings.startsWith("ID\tDate/Time\tSetting\r\n"));
    EXPECT_TRUE(settings.contains("\t2024-07-03 10:01:00\tSystem Settings: 50% of 100_a\\b\r\n"));
    EXPECT_FALSE(settings.contains("Serial port"));
    EXPECT_TRUE(ExportThroughRequest(window, &winReports::RunErrorLog).contains("Serial port opened"));
}

// A select that fails leaves the Run Report handler for the unhandled-exception handling and
// opens nothing.
TEST_F(ManagerRequest, AFailedSelectOpensNoPreview) {
    gDataFile::gDB()->SQLExecute(QStringLiteral("DROP TABLE t_log"));
    winReports& window = Manager();
    ChooseReport(window, QStringLiteral("Error Log"));
    EXPECT_ANY_THROW(window.pbRun_Action());
    EXPECT_TRUE(Previews().isEmpty());
}

} // namespace
