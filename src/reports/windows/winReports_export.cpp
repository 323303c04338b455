#include "reports/windows/winReports.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/FileTypes1.h"
#include "core/PXR_Thread.h"
#include "core/modGlobals_dialogs.h"
#include "platform/DataFolderGuard.h"
#include "platform/DesktopServices.h"
#include "platform/DialogService.h"
#include "records/SQLiteDatabase.h"
#include "reports/windows/winReport.h"
#include "strings/mStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPushButton>

#include <optional>

struct winReports::ExportResult {
    QMutex lock;
    std::optional<ReportExportFile::Outcome> outcome;

    void Set(ReportExportFile::Outcome value) {
        QMutexLocker hold(&lock);
        outcome = std::move(value);
    }
    std::optional<ReportExportFile::Outcome> Take() {
        QMutexLocker hold(&lock);
        std::optional<ReportExportFile::Outcome> taken = std::move(outcome);
        outcome.reset();
        return taken;
    }
};

namespace {
const QString kStart = QStringLiteral("Start");

winReports::ExportLineHook& exportLineHook() {
    static winReports::ExportLineHook hook;
    return hook;
}
} // namespace

void winReports::installExportLineHook(ExportLineHook hook) {
    exportLineHook() = std::move(hook);
}

void winReports::pbExport_Action() {
    if (ThreadExport->State() == PXR_Thread::kRunning)
        return;
    if (!Validate())
        return;
    sExportName = SelectedReportName();
    if (!ReportExportFile::KindForReportName(sExportName)) {
        // Said before the save dialog, so that no one picks a file that will not be written.
        modGlobals::MessageBox(ReportExportFile::kCannotExport(), ReportExportFile::kOverviewHasNoExport());
        return;
    }
    fExport = DialogService::instance().saveFileName(
        this, mStrings::Export_Data(), sExportName + QStringLiteral(".txt"), FileTypes1::Text().filter());
    if (fExport.isEmpty() || DataFolderGuard::refused(fExport, this))
        return;
    // The worker gets its own copy of the request, so a Run Report meanwhile changes none of it.
    const ReportExportFile::Request request{sExportName, fExport, dtmStart, dtmEnd};
    mExportResult = std::make_shared<ExportResult>();
    ThreadExport->setRunHandler(
        [request, hook = exportLineHook(), result = mExportResult](PXR_Thread& thread) {
            ThreadExport_Run(thread, request, hook, *result);
        });
    // An export still going returned above, so only a refusal keeps this one out.
    if (ThreadExport->Run() == PXR_Thread::RunResult::Refused)
        ShowExportNotStarted(fExport);
}

void winReports::ShowExportNotStarted(const QString& file) {
    DialogService::Message box;
    box.icon = DialogService::Icon::Caution;
    box.message = ReportExportFile::kCannotExport();
    box.explanation = QDir::toNativeSeparators(file) + QLatin1Char('\n') + winReport::kWorkNotStarted();
    box.parent = this;
    DialogService::instance().ask(box);
}

void winReports::ThreadExport_Run(PXR_Thread& thread, const ReportExportFile::Request& request,
                                  const ExportLineHook& hook, ExportResult& result) {
    // The export only reads: its queries go through a read-only connection of this run's own.
    SQLiteDatabase::ReadOnlyThreadScope readOnly;
    // A close of the window asks the run to stop; the export then ends at its next line.
    result.Set(RunReportExport(request, [&thread, &hook] {
        if (hook)
            hook(thread);
        return !thread.KillRequested();
    }));
}

ReportExportFile::Outcome winReports::RunReportExport(const ReportExportFile::Request& request,
                                                      const ReportExportFile::GoOn& goOn) {
    try {
        return ReportExportFile::Run(request, goOn);
    } catch (const std::exception& error) {
        // Whatever else ends the run still reaches the user as a failed export.
        ReportExportFile::Outcome outcome;
        outcome.status = ReportExportFile::Outcome::Status::QueryFailed;
        outcome.path = request.fileName;
        outcome.reason = QString::fromUtf8(error.what());
        return outcome;
    }
}

void winReports::ThreadExport_HandleEvent(const QString& name) {
    if (name.compare(kStart, Qt::CaseInsensitive) == 0) {
        pbExport->setEnabled(false);
        setCursor(Qt::WaitCursor);
        return;
    }
    pbExport->setEnabled(true);
    unsetCursor();
    // A window that is closing shows nothing of an export it asked to stop.
    if (!mExportResult || mClosing)
        return;
    if (std::optional<ReportExportFile::Outcome> outcome = mExportResult->Take())
        ShowExportOutcome(*outcome);
}

void winReports::ShowExportOutcome(const ReportExportFile::Outcome& outcome) {
    using Status = ReportExportFile::Outcome::Status;
    switch (outcome.status) {
    case Status::Written:
        DesktopServices::openLocalPath(QFileInfo(outcome.path).absolutePath());
        return;
    case Status::Stopped:
    case Status::NoExport:
        return;
    case Status::CannotCreate:
    case Status::WriteFailed:
    case Status::QueryFailed:
        ShowCannotExport(outcome);
        return;
    }
}

void winReports::ShowCannotExport(const ReportExportFile::Outcome& outcome) {
    // The file first and then why, as a failed PDF save says it: the one word "export" does
    // not tell which of several files went wrong, nor what to do about it.
    QString explanation = QDir::toNativeSeparators(outcome.path) + QLatin1Char('\n') + outcome.MessageText();
    if (outcome.status == ReportExportFile::Outcome::Status::CannotCreate && !outcome.reason.isEmpty())
        explanation += QLatin1Char('\n') + outcome.reason;
    DialogService::Message box;
    box.icon = DialogService::Icon::Caution;
    box.message = outcome.MessageTitle();
    box.explanation = explanation;
    box.parent = this;
    DialogService::instance().ask(box);
}

// ---- the exports of data already read ----

void winReports::ExportRecordSet(ReportExportFile::Kind kind, RecordSet& rs) {
    if (fExport.isEmpty())
        return;
    ShowExportOutcome(ReportExportFile::WriteRecordSet(kind, rs, fExport));
}

void winReports::ExportCommLog(const QString&, RecordSet& rs) {
    ExportRecordSet(ReportExportFile::Kind::CommLog, rs);
}

void winReports::ExportEMailReport(const QString&, RecordSet& rs) {
    ExportRecordSet(ReportExportFile::Kind::EMailLog, rs);
}

void winReports::ExportErrorLog(const QString&, RecordSet& rs) {
    ExportRecordSet(ReportExportFile::Kind::ErrorLog, rs);
}

void winReports::ExportTransitionReport(const QString&, RecordSet& rs) {
    ExportRecordSet(ReportExportFile::Kind::TransitionLog, rs);
}

void winReports::ExportSystemSettings(const QString&, RecordSet& rs) {
    ExportRecordSet(ReportExportFile::Kind::SystemSettings, rs);
}

void winReports::ExportFlashCount(const QString&, const cReportDictionary& data) {
    if (fExport.isEmpty())
        return;
    ShowExportOutcome(ReportExportFile::WriteDictionary(ReportExportFile::Kind::FlashCounts, data, fExport));
}

void winReports::ExportMinutesInMode(const QString&, const cReportDictionary& data) {
    if (fExport.isEmpty())
        return;
    ShowExportOutcome(
        ReportExportFile::WriteDictionary(ReportExportFile::Kind::MinutesInMode, data, fExport));
}
