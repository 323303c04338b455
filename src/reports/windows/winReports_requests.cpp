/*
 * Turns the chosen report name and period into a read of the history and then a preview or an
 * export file. A click on Run passes through Validate to RunReport, which picks the kind's request
 * by name and asks for a preview. Record-set kinds meet in RunRecordSet, while the dictionary
 * kinds and the overview build their preview through ShowDictionaryPreview. The requests take
 * dtmStart and dtmEnd as they stand, so Validate has to run first, and an export also needs
 * fExport to be set.
 */
#include "reports/windows/winReports.h"

#include "app/controls/PopupMenuPXR.h"
#include "reports/windows/ReportQueries.h"
#include "reports/windows/winReport.h"
#include "strings/mStrings.h"

#include <QVariantMap>

// The type keys as the preview's build table knows them; two differ in letter case from the
// builders' own spelling, which the preview does not mind.
const QString winReports::kCommLogType = QStringLiteral("Communications Log");
const QString winReports::kEMailLogType = QStringLiteral("email Log");
const QString winReports::kErrorLogType = QStringLiteral("Error Log");
const QString winReports::kModeChangeLogType = QStringLiteral("Mode Change Log");
const QString winReports::kSystemSettingsType = QStringLiteral("System Settings");
const QString winReports::kTimeInModeType = QStringLiteral("Time In Mode");
const QString winReports::kFlashCountsType = QStringLiteral("Flash Counts");
const QString winReports::kModeLogType = QStringLiteral("Mode Log");
const QString winReports::kOverviewType = QStringLiteral("Overview");
const QString winReports::kReportFont = QStringLiteral("Arial");

namespace {

bool sameRequestName(const QString& text, const QString& name) {
    return text.compare(name, Qt::CaseInsensitive) == 0;
}

// A new preview; it deletes itself when it closes, and the manager keeps no hold on it.
winReport* NewPreview() {
    return new winReport();
}

} // namespace

void winReports::pbRun_Action() {
    // Validate also rebuilds the period from the pickers. Picking 5 March as the last day leaves
    // dtmEnd at 00:00 of that day; with the end time at 23:59, Validate moves it to 23:59:59, so
    // the whole day counts.
    if (!Validate())
        return;
    msReportName = SelectedReportName();
    RunReport();
}

// Matches the list's own texts, not the type keys. Every branch passes false, because
// pbExport_Action hands its request to the worker instead of coming through here.
void winReports::RunReport() {
    const QString& name = msReportName;
    if (sameRequestName(name, Overview()))
        RunOverViewReport();
    else if (sameRequestName(name, ModeReport()))
        RunModeReport(false);
    else if (sameRequestName(name, mStrings::Error_Log()))
        RunErrorLog(false);
    else if (sameRequestName(name, RawCommLog()))
        RunCommLog(false);
    else if (sameRequestName(name, Total_Minutes_in_Mode()))
        RunTotalMinutesInMode(false);
    else if (sameRequestName(name, Flash_Counts()))
        RunFlashCount(false);
    else if (sameRequestName(name, Transition_Report()))
        RunTransitionReport(false);
    else if (sameRequestName(name, mStrings::System_Settings()))
        RunSystemSettings(false);
    else if (sameRequestName(name, EMailReport()))
        RunEMailReport(false);
}

// ---- record sets ----

void winReports::RunRecordSet(ReportQueries::RecordKind kind, const QString& typeKey, const QString& title,
                              bool bExport) {
    // The export uses the record set directly, since the file is written on this thread before the
    // call returns, so no copy of the rows is needed.
    if (bExport) {
        RecordSet rs = ReportQueries::Select(kind, dtmStart, dtmEnd);
        switch (kind) {
        case ReportQueries::RecordKind::CommLog:
            ExportCommLog(typeKey, rs);
            break;
        case ReportQueries::RecordKind::EMailLog:
            ExportEMailReport(typeKey, rs);
            break;
        case ReportQueries::RecordKind::ErrorLog:
            ExportErrorLog(typeKey, rs);
            break;
        case ReportQueries::RecordKind::TransitionLog:
            ExportTransitionReport(typeKey, rs);
            break;
        case ReportQueries::RecordKind::SystemSettings:
            ExportSystemSettings(typeKey, rs);
            break;
        }
        return;
    }
    // The rows are copied here, on the connection's own thread: the preview builds elsewhere.
    const cReportRecords rows = ReportQueries::SelectCopy(kind, dtmStart, dtmEnd);
    // The preview is made only after the read has succeeded, so a read that throws leaves no empty
    // window behind.
    NewPreview()->ShowMe(typeKey, rows, title, ReportQueries::PeriodLine(dtmStart, dtmEnd), kReportFont, true,
                         GetLocationString());
}

void winReports::RunCommLog(bool bExport) {
    RunRecordSet(ReportQueries::RecordKind::CommLog, kCommLogType, RawCommLog(), bExport);
}

void winReports::RunEMailReport(bool bExport) {
    RunRecordSet(ReportQueries::RecordKind::EMailLog, kEMailLogType, EMailReport(), bExport);
}

void winReports::RunErrorLog(bool bExport) {
    RunRecordSet(ReportQueries::RecordKind::ErrorLog, kErrorLogType, mStrings::Error_Log(), bExport);
}

void winReports::RunSystemSettings(bool bExport) {
    RunRecordSet(ReportQueries::RecordKind::SystemSettings, kSystemSettingsType, mStrings::System_Settings(),
                 bExport);
}

void winReports::RunTransitionReport(bool bExport) {
    RunRecordSet(ReportQueries::RecordKind::TransitionLog, kModeChangeLogType, Transition_Report(), bExport);
}

// ---- dictionaries ----

void winReports::ShowDictionaryPreview(const QString& typeKey, const QString& key, const QVariant& value) {
    // Inserting an existing key replaces its value, so `key` must differ from the two fixed keys
    // below or the caller's data would be lost.
    QVariantMap request;
    request.insert(key, value);
    request.insert(QStringLiteral("sSecondLine"), ReportQueries::PeriodLine(dtmStart, dtmEnd));
    request.insert(QStringLiteral("location"), GetLocationString());
    NewPreview()->ShowMe(typeKey, request);
}

void winReports::RunFlashCount(bool bExport) {
    const cReportDictionary data = ReportQueries::FlashCounts(dtmStart, dtmEnd);
    if (bExport) {
        ExportFlashCount(kFlashCountsType, data);
        return;
    }
    // The dictionary is copied once into a shared constant object; copies of the variant then
    // share it, and it outlives this function's local data.
    ShowDictionaryPreview(kFlashCountsType, QStringLiteral("dictionary"),
                          QVariant::fromValue(std::make_shared<const cReportDictionary>(data)));
}

void winReports::RunTotalMinutesInMode(bool bExport) {
    const cReportDictionary data = ReportQueries::TimeInMode(dtmStart, dtmEnd);
    if (bExport) {
        ExportMinutesInMode(kTimeInModeType, data);
        return;
    }
    // Same map key and value type as the flash counts request, so the type key is what tells the
    // two apart.
    ShowDictionaryPreview(kTimeInModeType, QStringLiteral("dictionary"),
                          QVariant::fromValue(std::make_shared<const cReportDictionary>(data)));
}

// No figures are read here. The value under "dictionary" is a nested map of settings, not the
// shared dictionary that the other two requests store under that key.
void winReports::RunOverViewReport() {
    QVariantMap overview;
    overview.insert(QStringLiteral("dtmStart"), dtmStart);
    overview.insert(QStringLiteral("dtmEnd"), dtmEnd);
    // This is the popup's text, which a day picked by hand turns into Custom(); the two moments
    // above carry the actual period.
    overview.insert(QStringLiteral("DateRange"), pmDates->currentText());
    overview.insert(QStringLiteral("iMode"), -1);
    ShowDictionaryPreview(kOverviewType, QStringLiteral("dictionary"), overview);
}
