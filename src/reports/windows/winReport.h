#pragma once

#include "app/shell/WindowMenuWindow.h"
#include "reports/cReportRecordSet.h"
#include "reports/cReport_ModeMinutes.h"
#include "reports/clsReportModeData.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class PXR_Thread;
class PXR_PagrinViewer;
class PopupMenuPXR;
class QLabel;
class QPrinter;
class QScrollBar;
class tbReports;

namespace PXR_Pagrin {
class Document;
}

// The values a dictionary request carries. Each travels in the request as
// QVariant::fromValue of its shared pointer; an overview's figures travel as a QVariantMap.
Q_DECLARE_METATYPE(cReportRecords)
Q_DECLARE_METATYPE(clsReportModeDataArray)
Q_DECLARE_METATYPE(cReportDictionaryPtr)

// The preview of one report. Every request opens a new one: ShowMe stores the request, shows
// the window and builds the report on the window's own worker; the built document arrives on
// the main thread once and is then paged, zoomed, printed and saved as PDF.
//
// A rebuild or a close asks the running build to stop and never waits for it; nothing of a
// superseded or orphaned build reaches the window. A PDF save and a print each run on a worker
// of their own, from the document as it was when the file or the pages were chosen; the window
// shows that it is busy and stays usable, and a close stops them (a stopped save leaves no
// file). A build, save or print for which the system gives no thread is said so in a box, and
// leaves the window as it was, so that the same command works once threads can start. The
// window deletes itself when closed.
class winReport : public WindowMenuWindow {
    Q_OBJECT
public:
    // The document as the build hands it over: after the hand-over nothing changes it, and
    // the viewer, a print and a PDF save each hold their own reference.
    using DocumentPtr = std::shared_ptr<PXR_Pagrin::Document>;

    explicit winReport(QWidget* parent = nullptr);
    ~winReport() override;

    // The dictionary request. Keys, matched without regard to case, each optional:
    // "rs" (cReportRecords), "sTitle", "sSecondLine", "sFont" (texts), "bShowPrintDate"
    // (Boolean), "modeArray" (clsReportModeDataArray), "dictionary" (cReportDictionaryPtr for
    // the time in mode and flash counts, a QVariantMap for the overview), "location" (text).
    // A missing key keeps the field's earlier value. A value of the wrong kind under "rs",
    // "modeArray" or "dictionary" raises TypeMismatchException before anything is shown.
    void ShowMe(const QString& typeKey, const QVariantMap& request);
    // The record-set request.
    void ShowMe(const QString& typeKey, cReportRecords rs, const QString& title, const QString& secondLine,
                const QString& font, bool showPrintDate, const QString& location);

    // Prints the shown document: page set-up, then the print dialog, then the chosen pages,
    // drawn on the print's worker. Nothing happens while a print is under way.
    void Handle_Print();
    // True from the start of a print's pages until the job has ended.
    bool Printing() const { return mPrinting; }
    // Saves the shown document as a PDF file the user chooses, on the save's worker, and opens
    // it once it is whole. Nothing happens while a save is under way.
    void Handle_PDF();
    // True from a save's start until its outcome has been shown.
    bool SavingPDF() const { return mSavingPDF; }
    // Writes the page label.
    void DisplayPage();

    // The texts of the window.
    static QString kFitPage();
    static QString kFitWidth();
    static QString kReportError();
    static QString kReportNotBuilt();
    static QString kCannotSavePDF();
    static QString kSavingPDF();
    static QString kPrinting();
    static QString kCannotPrint();
    // Why a build, a save, a print or an export did not start (the report manager says it too).
    static QString kWorkNotStarted();

    // For tests and the toolbar.
    PXR_PagrinViewer* viewer() const { return ctlViewer; }
    PopupMenuPXR* zoomPopup() const { return pmSize; }
    QLabel* pageLabel() const { return stPage; }
    QLabel* statusLabel() const { return stStatus; }
    tbReports* toolbar() const { return tbReports1; }
    DocumentPtr document() const;
    // The type key of the last request.
    const QString& typeKey() const { return msType; }

    // Test seams, global for every preview:
    // runs on the worker at the start of each build, before the builder; it may hold the
    // build (calling the thread's CheckPoint meanwhile, so a stop still ends it) or throw to
    // fail it. An empty function removes it.
    using BuildHook = std::function<void(PXR_Thread& thread, const QString& typeKey)>;
    static void installBuildHook(BuildHook hook);
    // The print dialog: given the set-up printer, the chosen range of pages counted from 1
    // (0, 0 for all pages), or nothing when cancelled. An empty function restores the real one.
    struct PageRange {
        int first = 0;
        int last = 0;
    };
    using PrintDialog = std::function<std::optional<PageRange>(QPrinter& printer, QWidget* parent)>;
    static void installPrintDialog(PrintDialog dialog);
    // Where a print goes: called with the fresh printer after the resolution is capped and
    // before the dialogs (tests direct it to a PDF file). An empty function removes it.
    using PrinterHook = std::function<void(QPrinter& printer)>;
    static void installPrinterHook(PrinterHook hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Request;

    void CreateControls();
    void PlaceStaggered();
    void RestartBuild();
    void ShowReportError(const QString& reason);
    void ShowBuildNotStarted();
    void ShowCannotPrint(const QString& reason);
    static PrintDialog currentPrintDialog();
    static PrinterHook currentPrinterHook();
    // The chosen range of pages counted from 1, or nothing when the dialog was cancelled.
    std::optional<PageRange> RunPrintDialog(QPrinter& printer, int pageCount);

    void ctlViewer_Open();
    void tbReports1_Action(const QString& itemName);
    void PXR_Thread1_HandleEvent(const QString& name);
    void PXR_Thread1_UIUpdate(const QVariantMap& data);
    static void PXR_Thread1_Run(PXR_Thread& thread, const Request& request);
    static void ThreadPDF_Run(PXR_Thread& thread, const DocumentPtr& doc, const QString& file);
    static void ThreadPrint_Run(PXR_Thread& thread, const DocumentPtr& doc, QPrinter& printer, int first,
                                int last);
    void ThreadPrint_HandleEvent(const QString& name);
    void ShowPrinting(bool printing);
    // The status line, the cursor and the two toolbar items while a save or a print runs.
    void ShowBusy();
    void ThreadPDF_HandleEvent(const QString& name);
    void ThreadPDF_UIUpdate(const QVariantMap& data);
    void ShowSavingPDF(bool saving);
    void ShowCannotSavePDF(const QString& file, const QString& reason);
    void pmSize_Change();
    void pmSize_Open();
    void Event_Resized();
    void ApplyZoom();

    // The report request, as the last ShowMe left it.
    QString msType;
    cReportRecords mRS;
    QString msTitle;
    QString msSecondLine;
    QString msFont;
    QString msLocation;
    QVariant dValueDictionary;
    clsReportModeDataArray aro_ModeArray;
    bool mbShowPrintDateTime = false;

    PXR_PagrinViewer* ctlViewer = nullptr;
    QScrollBar* vScroll = nullptr;
    QScrollBar* hScroll = nullptr;
    QLabel* stPage = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* stStatus = nullptr;
    PopupMenuPXR* pmSize = nullptr;
    tbReports* tbReports1 = nullptr;
    PXR_Thread* PXR_Thread1 = nullptr;
    PXR_Thread* ThreadPDF = nullptr;
    PXR_Thread* ThreadPrint = nullptr;
    bool mSavingPDF = false;
    QString msSavingFile; // the file of the latest save
    bool mPrinting = false;
    QWidget* mContent = nullptr;
    bool mPlaced = false;
};
