#pragma once

#include "core/PXR_Thread.h"
#include "app/shell/WindowMenuWindow.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Mode.h"
#include "datafile/gDataFile.h"
#include "platform/DesktopServices.h"
#include "platform/print/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/SqlDateText.h"
#include "reports/engine/model/Document.h"
#include "reports/windows/winReport.h"
#include "support/FakeClock.h"
#include "support/LocalZone.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"
#include "support/TimeRoom.h"

#include "MessageLogRows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace PreviewTest {

// Processes events until the condition holds; false after a generous real-time limit that
// only a fault reaches.
template <typename Condition> bool waitFor(Condition condition, int msecs = 20000) {
    QDeadlineTimer deadline(TimeRoom::ms(msecs));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Holds the builds of the chosen type keys (all when none) at their start until opened. A
// held build ends at once when it is asked to stop, unless the gate is deaf to stops, as a
// long query is: then it goes on to the builder's first check point once opened.
class BuildGate {
public:
    enum class Stops { End, Ignored };
    explicit BuildGate(QStringList heldTypes = {}, Stops stops = Stops::End)
        : mHeldTypes(std::move(heldTypes)) {
        winReport::installBuildHook([this, stops](PXR_Thread& thread, const QString& type) {
            if (!mHeldTypes.isEmpty() && !mHeldTypes.contains(type, Qt::CaseInsensitive))
                return;
            std::unique_lock<std::mutex> lock(mMutex);
            ++mHeld;
            mChanged.notify_all();
            while (!mOpen) {
                if (stops == Stops::End)
                    thread.CheckPoint();
                mChanged.wait_for(lock, std::chrono::milliseconds(2));
            }
        });
    }
    ~BuildGate() {
        open();
        winReport::installBuildHook({});
        PXR_Thread::WaitForStoppingRuns();
    }
    void open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    int held() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHeld;
    }

private:
    QStringList mHeldTypes;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
    int mHeld = 0;
};

// A data file in a temporary data home with the day of 2024-07-03 (the fake clock's today):
// one "UA" at 10:30 and an Alarm period from 10:30:00 to 10:31:30; Letter portrait pages with
// quarter-inch margins (613 × 793 points), US English short formats.
class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Preferences::Reset();
        QPrinter printer;
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                          QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
        Preferences::setStringValue(
            QString(PreferenceKeys::kPrintSettings),
            QString::fromLatin1(PrinterSetup::SetupString(printer).toUtf8().toBase64()));
        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
        gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UA"), At("2024-07-03 10:30:00"), false);
        gDataFile::clsT_Mode period;
        period.iMode = 1;
        period.dtmstart = At("2024-07-03 10:30:00");
        period.dtmstop = At("2024-07-03 10:31:30");
        period.CalcDuration();
        period.Save();
        DesktopServices::installOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        for (const QPointer<winReport>& window : std::as_const(mWindows))
            delete window.data();
        PXR_Thread::WaitForStoppingRuns();
        DesktopServices::installOpener({});
        winReport::installBuildHook({});
        gDataFile::ResetForTesting();
        Preferences::Reset();
        QLocale::setDefault(QLocale::c());
    }

    static QDateTime At(const char* text) { return SqlDateText::Parse(QString::fromLatin1(text)); }

    // A new preview that the test cleans up if it is still there.
    winReport* NewPreview() {
        auto* window = new winReport;
        mWindows << window;
        return window;
    }

    // The overview of "today" as the report manager asks for it.
    static QVariantMap OverviewRequest() {
        const QVariantMap period{{QStringLiteral("dtmStart"), At("2024-07-03 00:00:00")},
                                 {QStringLiteral("dtmEnd"), At("2024-07-03 23:59:59")},
                                 {QStringLiteral("DateRange"), QStringLiteral("Today")},
                                 {QStringLiteral("iMode"), -1}};
        return {{QStringLiteral("dictionary"), period},
                {QStringLiteral("sSecondLine"), QStringLiteral("7/3/24 12:00 AM - 7/3/24 11:59 PM")},
                {QStringLiteral("location"), QStringLiteral("Test Station (192.0.2.7)")}};
    }

    // A preview of a long message log with its document installed.
    winReport* ShownLog(int rows) {
        winReport* window = NewPreview();
        window->ShowMe(QStringLiteral("Communications Log"), MessageLogRows(rows, At("2024-07-01 00:00:00")),
                       QStringLiteral("Raw Comm Log"), QString(), QStringLiteral("Arial"), true, QString());
        EXPECT_TRUE(waitFor([&] { return window->document() != nullptr; }, 120000));
        return window;
    }

    // An overview preview with its document installed.
    winReport* ShownOverview() {
        winReport* window = NewPreview();
        window->ShowMe(QStringLiteral("Overview"), OverviewRequest());
        EXPECT_TRUE(waitFor([&] { return window->document() != nullptr; }));
        return window;
    }

    static QString OutputFolder() {
        const QString folder = QStringLiteral(FULGARA_REPORT_OUTPUT_DIR);
        QDir().mkpath(folder);
        return folder;
    }

    LocalZone zone{"Europe/Berlin"};
    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2024, 7, 3), QTime(12, 0, 0))};
    RecordingDialogService dialogs;
    QStringList opened;

private:
    QList<QPointer<winReport>> mWindows;
};

} // namespace PreviewTest
