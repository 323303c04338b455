// The built program on a virtual X display takes three flash keys; once it has quit, the
// sensor message log and the overview of today are built here from the data file it wrote,
// saved as PDF and read back. The main window's screenshot and a picture of the first page of
// each report are kept in the screenshot folder for a person to look at.

#include "ProgramOnDisplayTest.h"
#include "support/TempDataHome.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "platform/pdf/PdfTools.h"
#include "platform/print/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "reports/cReportRecordSet.h"
#include "reports/cReport_CommLog.h"
#include "reports/cReport_Overview.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {
using e2e::kBetweenKeysMs;
using e2e::kWaitMs;
using e2e::pause;
using e2e::waitUntil;

// The flash keys, the codes they store and what the sensor message log prints for each.
struct FlashKey {
    const char* key;
    const char* code;
    const char* text;
};
const FlashKey kFlashKeys[] = {
    {"c", "UC", "Flash Detected: Caution"},
    {"w", "UW", "Flash Detected: Warning"},
    {"a", "UA", "Flash Detected: Alarm"},
};

// Caution, Warning and Alarm counts of one two-hour row of the overview.
using RowCounts = std::array<int, 3>;

class ReportsUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        import = tool("import");
        if (xvfb.isEmpty() || xdotool.isEmpty() || import.isEmpty() || tool("pdftoppm").isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool, ImageMagick's import and poppler's tools are needed "
                            "(scripts/install-deps.sh installs them)";
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR)));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        ProgramOnDisplayTest::TearDown();
    }

    // Demo data, nothing asked of the user at start.
    void presetDemoStation() {
        Preferences::Reset();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        Preferences::Save();
        ASSERT_EQ(Preferences::pLastError(), Preferences::kNoError);
        Preferences::Reset();
        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("data_mod"), QString(), 1);
        gDataFile::ResetForTesting();
    }

    void pressKey(const QString& window, const QString& key) {
        giveKeyboardTo(window);
        xdo({QStringLiteral("key"), key});
    }

    static QString outputPath(const QString& name) {
        return QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR)).filePath(name);
    }

    // The flashes of the file, by a reader of the test's own: code and time, in order.
    std::vector<std::pair<QString, QDateTime>> storedFlashes() const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader, QStringLiteral("SELECT msg, occurred FROM t_comm WHERE msg IN ('UC', 'UW', 'UA') "
                                    "ORDER BY comm_id"));
        std::vector<std::pair<QString, QDateTime>> flashes;
        for (; !rs.AfterLastRow(); rs.MoveNext())
            flashes.emplace_back(rs.StringValue(1), SqlDateText::Parse(rs.StringValue(2)));
        return flashes;
    }

    // Saves the pages as PDF in the test's folder and keeps a picture of the first page.
    QString saveAndPicture(const cReportBase::PageList& pages, const QString& name) {
        PXR_Pagrin::Document document;
        for (const auto& page : pages)
            document.AppendPage(page);
        const QString pdf = pdfFolder.filePath(name + QStringLiteral(".pdf"));
        PXR_PagrinDynaPDF::Renderer::Save(document, pdf);
        const QImage first = PdfTools::page(pdf, 1, 96);
        EXPECT_FALSE(first.isNull()) << name.toStdString();
        EXPECT_TRUE(first.save(outputPath(QStringLiteral("reports-%1-page-1.png").arg(name))));
        return pdf;
    }

    QString import;
    QTemporaryDir pdfFolder;
};

TEST_F(ReportsUnderXvfbTest, FlashesTypedIntoTheProgramReadBackInItsReports) {
    ASSERT_NO_FATAL_FAILURE(presetDemoStation());
    startProgram(environment());
    const QString main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();

    size_t typed = 0;
    for (const FlashKey& flash : kFlashKeys) {
        pressKey(main, QString::fromLatin1(flash.key));
        ++typed;
        ASSERT_TRUE(waitUntil([&] { return storedFlashes().size() == typed; }))
            << flash.key << ": " << programOutput().toStdString();
        pause(kBetweenKeysMs);
    }
    const QString shot = outputPath(QStringLiteral("reports-main-window.png"));
    QFile::remove(shot);
    run(import, {QStringLiteral("-window"), main, shot});
    EXPECT_FALSE(QImage(shot).isNull()) << "the main window's screenshot";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();
    // The program ran on the real clock; "today" and its current row are read once it has quit.
    const QDateTime now = Clock::currentDateTime().toLocalTime();
    const auto flashes = storedFlashes();
    ASSERT_EQ(flashes.size(), std::size(kFlashKeys));
    for (size_t i = 0; i < flashes.size(); ++i)
        EXPECT_EQ(flashes[i].first, QLatin1String(kFlashKeys[i].code)) << "in the order typed";

    {
        QPrinter printer;
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                          QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
        Preferences::setStringValue(
            QString(PreferenceKeys::kPrintSettings),
            QString::fromLatin1(PrinterSetup::SetupString(printer).toUtf8().toBase64()));
    }
    ASSERT_TRUE(gDataFile::dbOpen());
    const QDate today = now.date();
    const QDateTime dayStart(today, QTime(0, 0, 0));
    const QDateTime dayEnd(today, QTime(23, 59, 59));

    // The sensor message log of the run; a run across midnight starts it on the day before.
    const QDateTime logStart(flashes.front().second.date(), QTime(0, 0, 0));
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        *gDataFile::gDB(),
        QStringLiteral(
            "Select comm_id, occurred, msg from t_comm WHERE occurred BETWEEN ? AND ? Order BY occurred"),
        {SqlDateText::DateTimeText(logStart), SqlDateText::DateTimeText(dayEnd)});
    cReport_CommLog log(cReportRecordSet::CopyOf(rs), QStringLiteral("Raw Comm Log"), QString(), QString(),
                        QString());
    const QString logPdf = saveAndPicture(log.CreateReport(), QStringLiteral("sensor-message-log"));
    // Each flash stands on a line of its own with its stored time. Two keys a second apart
    // can share a stored second, and rows of one second come in no set order.
    const QStringList logLines = PdfTools::text(logPdf).split(QLatin1Char('\n'));
    const auto printed = [&logLines](const QString& time, const QString& text) {
        for (const QString& line : logLines)
            if (line.contains(time) && line.trimmed().endsWith(text))
                return true;
        return false;
    };
    for (size_t i = 0; i < flashes.size(); ++i)
        EXPECT_TRUE(printed(SqlDateText::DateTimeText(flashes[i].second), QLatin1String(kFlashKeys[i].text)))
            << kFlashKeys[i].text << ":\n"
            << logLines.join(QLatin1Char('\n')).toStdString();

    // The overview of today: the row of each flash counts it (a Warning is also counted as a
    // Caution, an Alarm as all three); when the run stayed inside one two-hour row, that row
    // is the current one and reads 3 2 1.
    std::map<int, RowCounts> expected;
    for (const auto& [code, occurred] : flashes) {
        if (occurred.date() != today)
            continue;
        RowCounts& row = expected[occurred.time().hour() / 2];
        row[0] += 1;
        row[1] += code == QLatin1String("UC") ? 0 : 1;
        row[2] += code == QLatin1String("UA") ? 1 : 0;
    }
    const int currentRow = now.time().hour() / 2;
    if (flashes.front().second.date() == today && flashes.front().second.time().hour() / 2 == currentRow) {
        EXPECT_EQ(expected, (std::map<int, RowCounts>{{currentRow, RowCounts{3, 2, 1}}}));
    }
    const QVariantMap request{{QStringLiteral("dtmStart"), dayStart},
                              {QStringLiteral("dtmEnd"), dayEnd},
                              {QStringLiteral("DateRange"), QStringLiteral("Today")},
                              {QStringLiteral("iMode"), qint64(1)}};
    cReport_Overview overview(request, QString(), QString(), QString(), QString());
    const auto& pages = overview.CreateReport();
    ASSERT_EQ(pages.size(), 2u);
    const QString overviewPdf = saveAndPicture(pages, QStringLiteral("overview-today"));
    EXPECT_EQ(PdfTools::pageSizes(overviewPdf), (QList<QSizeF>{QSizeF(613, 793), QSizeF(613, 793)}));
    const QString strikes = PdfTools::text(overviewPdf).section(QLatin1Char('\f'), 0, 0);
    EXPECT_TRUE(strikes.contains(QStringLiteral("Fulgara Overview")));
    for (int row = 0; row < 12; ++row) {
        const RowCounts counts = expected.count(row) ? expected[row] : RowCounts{0, 0, 0};
        const QRegularExpression line(QStringLiteral(R"((^|\n)\s*%1:00\s+%2\s+%3\s+%4\n)")
                                          .arg(row * 2, 2, 10, QLatin1Char('0'))
                                          .arg(counts[0])
                                          .arg(counts[1])
                                          .arg(counts[2]));
        EXPECT_TRUE(strikes.contains(line)) << "row " << row * 2 << ":\n" << strikes.toStdString();
    }
}

} // namespace
