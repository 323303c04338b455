#pragma once

#include "app/shell/WindowMenuWindow.h"
#include "reports/cReportRecordSet.h"
#include "reports/cReport_ModeMinutes.h"
#include "reports/clsReportModeData.h"
#include "reports/windows/ReportExportFile.h"
#include "reports/windows/ReportQueries.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AlternatingList;
class CalendarControl;
class PopupMenuPXR;
class PXR_Thread;
class RecordSet;
class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QPushButton;
class TimeControl;

// The report manager: the user picks one of nine report kinds and a period, then previews
// the report or exports its data to a tab-separated file. One window at most; it deletes
// itself when it closes, and the next Reports > Report Manager makes a new one.
//
// Its sources follow its concerns: the window and its list (winReports.cpp), the period
// (winReports_period.cpp), the requests (winReports_requests.cpp), the mode report
// (winReports_mode.cpp) and the export command (winReports_export.cpp).
class winReports : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 702;
    static constexpr int kHeight = 321;
    // The rows of the date-range popup, separators included.
    static constexpr int kRangeRows = 15;
    // "Today", selected when the popup opens.
    static constexpr int kTodayRow = 1;

    explicit winReports(QWidget* parent = nullptr);
    ~winReports() override;

    // The open report manager brought to the front, or a new one centred over the main window.
    static winReports* instance();
    // The open report manager, or nullptr.
    static winReports* openInstance();
    // Closes every open report manager; the main window's container calls it as it shuts down.
    static void CloseAll();

    // ---- the window's texts ----
    static QString AllTime();
    static QString Custom();
    static QString EMailReport();
    static QString Flash_Counts();
    static QString LastMonth();
    static QString LastQuarter();
    static QString LastWeek();
    static QString LastYear();
    static QString Local();
    static QString Location();
    static QString ModeReport();
    static QString NextMonth();
    static QString NextQuarter();
    static QString NextWeek();
    static QString NextYear();
    static QString Overview();
    static QString RawCommLog();
    static QString RelativeDateRange();
    static QString ReportManager();
    static QString ReportType();
    static QString ThisMonth();
    static QString ThisQuarter();
    static QString ThisWeek();
    static QString ThisYear();
    static QString Today();
    static QString Tomorrow();
    static QString Total_Minutes_in_Mode();
    static QString Transition_Report();
    static QString TypeofData();
    static QString Use_Smaller_Font();
    static QString Yesterday();

    // ---- the period and the chosen kinds ----
    // First and last second of the period; Validate writes them, the requests read them.
    QDateTime dtmStart;
    QDateTime dtmEnd;
    // The list row that Run Report, and Export Data, last took.
    QString msReportName;
    QString sExportName;
    // The file the last save dialog chose; empty after a cancel.
    QString fExport;

    // ---- the controls, in the order they are made ----
    QGroupBox* GroupBox1 = nullptr;
    CalendarControl* calStart = nullptr;
    TimeControl* tmStart = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    CalendarControl* calEnd = nullptr;
    TimeControl* tmend = nullptr;
    QPushButton* pbRun = nullptr;
    AlternatingList* lbReportTypes = nullptr;
    PopupMenuPXR* pmDates = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QPushButton* pbExport = nullptr;
    PXR_Thread* ThreadExport = nullptr;
    QCheckBox* chkUseSmallerFont = nullptr;

    // The selected row of the report list, -1 when none; setting it raises the list's change.
    int ListIndex() const;
    void setListIndex(int row);
    // The text of the selected row; empty when none.
    QString SelectedReportName() const;

    // ---- handlers, public so that tests run them as the controls do ----
    void calStart_SelectedChanged(CalendarControl* calendar);
    void calEnd_SelectedChanged(CalendarControl* calendar);
    void pbRun_Action();
    void lbReportTypes_Open();
    void lbReportTypes_Change();
    void pmDates_Change();
    void pmDates_Open();
    void pbExport_Action();
    void ThreadExport_HandleEvent(const QString& name);
    void chkUseSmallerFont_Action();
    void chkUseSmallerFont_Open();

    // The location name of the first main window's station, " (", the machine's address and
    // ")"; the empty text when no main window is open.
    QString GetLocationString() const;
    // Fills the date-range popup with its fifteen rows; selects none.
    void LoadTimeRange();
    // Builds dtmStart and dtmEnd from the pickers and checks them and the kind; false after
    // telling the user why.
    bool Validate();

    // The days that a named range covers, counted from `today`; invalid days for "Custom"
    // and any text that names no range. Names compare without regard to case.
    static std::pair<QDate, QDate> RangeDays(const QString& rangeName, const QDate& today);
    // The local moment of a day and a wall-clock time. A time that the day skips (the hour a
    // daylight-saving change jumps over) becomes the first moment after the jump for a start,
    // and the last second before it for an end, so the period still holds the same local times.
    static QDateTime PeriodStart(const QDate& day, int hours, int minutes);
    static QDateTime PeriodEnd(const QDate& day, int hours, int minutes);

    // ---- the requests: each reads the period of the last Validate ----
    // Runs the request of msReportName, for a preview; a name of no kind does nothing.
    void RunReport();
    // Each reads the history of the period on the calling thread's connection. With the export
    // flag the data goes to fExport on the calling thread, and its outcome is shown there;
    // without it a new preview opens with the data. A failed read raises the data layer's
    // exception and opens or writes nothing.
    void RunCommLog(bool bExport);
    void RunEMailReport(bool bExport);
    void RunErrorLog(bool bExport);
    void RunSystemSettings(bool bExport);
    void RunTransitionReport(bool bExport);
    void RunFlashCount(bool bExport);
    void RunTotalMinutesInMode(bool bExport);
    void RunModeReport(bool bExport);
    // Always a preview: the overview reads its figures as it builds.
    void RunOverViewReport();
    // The mode report's rows in report order; the given list is not changed.
    static std::vector<clsReportModeData> SortModeArray(const std::vector<clsReportModeData>& rows);

    // ---- the exports of data already read, to fExport, on the calling thread ----
    void ExportCommLog(const QString& title, RecordSet& rs);
    void ExportEMailReport(const QString& title, RecordSet& rs);
    void ExportErrorLog(const QString& title, RecordSet& rs);
    void ExportTransitionReport(const QString& title, RecordSet& rs);
    void ExportSystemSettings(const QString& title, RecordSet& rs);
    void ExportFlashCount(const QString& title, const cReportDictionary& data);
    void ExportMinutesInMode(const QString& title, const cReportDictionary& data);
    void ExportModeReport(const QString& title, const std::vector<clsReportModeData>& rows);

    // The export worker's whole run, on a copy of the request: the kind's read and its file.
    // `goOn` is asked before each line.
    static ReportExportFile::Outcome RunReportExport(const ReportExportFile::Request& request,
                                                     const ReportExportFile::GoOn& goOn);
    // Test seam: runs on the export worker before each line of the file, and may hold the
    // export there until the thread is asked to stop. Taken when an export starts; an empty
    // function removes it.
    using ExportLineHook = std::function<void(PXR_Thread& thread)>;
    static void installExportLineHook(ExportLineHook hook);

    // The end of an export, on the main thread: the failure box, or the file's folder opened.
    // A stopped export shows nothing.
    void ShowExportOutcome(const ReportExportFile::Outcome& outcome);
    // "Cannot Export" with the file and the reason, under a warning.
    void ShowCannotExport(const ReportExportFile::Outcome& outcome);
    void ShowExportNotStarted(const QString& file);

    // The preview type keys and the requests' font.
    static const QString kCommLogType;
    static const QString kEMailLogType;
    static const QString kErrorLogType;
    static const QString kModeChangeLogType;
    static const QString kSystemSettingsType;
    static const QString kTimeInModeType;
    static const QString kFlashCountsType;
    static const QString kModeLogType;
    static const QString kOverviewType;
    static const QString kReportFont;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void BindHandlers();
    void Event_Open();
    // Brings back the main window, should it have been hidden.
    void Event_Close();
    // Keeps each control's distances to the edges it is anchored to.
    void PlaceControls(const QSize& size);
    void PlaceOverMainWindow();
    void SelectedChanged(CalendarControl* calendar, QDateTime& day);
    // The record-set requests: the kind's rows to a preview, or to the export of that kind.
    void RunRecordSet(ReportQueries::RecordKind kind, const QString& typeKey, const QString& title,
                      bool bExport);
    void RunDictionary(const QString& typeKey, const cReportDictionary& data, bool bExport);
    // A new preview with a dictionary request: the period line, the location and the data under
    // `key`.
    void ShowDictionaryPreview(const QString& typeKey, const QString& key, const QVariant& value);
    void ExportRecordSet(ReportExportFile::Kind kind, RecordSet& rs);
    // What the running export hands back; shared with its worker, which fills it before its run
    // ends, so it is there when "Killed" or "Finished" arrives.
    struct ExportResult;
    // The worker's side: works on its copy of the request and never touches the window.
    static void ThreadExport_Run(PXR_Thread& thread, const ReportExportFile::Request& request,
                                 const ExportLineHook& hook, ExportResult& result);
    std::shared_ptr<ExportResult> mExportResult;
    bool mClosing = false;
};
