#pragma once

#include "records/Database.h"
#include "reports/cReport_ModeMinutes.h"
#include "reports/clsReportModeData.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The report manager's tab-separated export files, written on the export worker.
//
// A file is UTF-8 without a byte-order mark: a header line of column titles, then one line per
// row, cells joined by one TAB, every line ending in CR LF. A TAB, CR, LF or CR LF inside a cell
// becomes one blank, so each row stays one line with the header's number of cells.
//
// The file is written beside the chosen one and takes its place only once complete, so a
// failure or a stop leaves the chosen file as it was (or never makes it). Where the folder
// takes no new file but the chosen file may be rewritten, it is written in place instead: the
// only case in which a failure or a stop leaves a part of the new file.
//
// Nothing here shows a box or opens a folder: the export ends with an Outcome that the window
// turns into its message or the folder's opening, on the main thread.
namespace ReportExportFile {

// The eight reports with a file form.
enum class Kind {
    CommLog,
    ModeReport,
    ErrorLog,
    MinutesInMode,
    FlashCounts,
    TransitionLog,
    SystemSettings,
    EMailLog
};

// The kind of a report list row's text, letter case ignored; none for "Overview" and for any
// text that names no report.
std::optional<Kind> KindForReportName(const QString& reportName);

// What the worker is handed when the export starts: its own copy, so nothing the window does
// meanwhile changes it.
struct Request {
    QString reportName;
    QString fileName;
    QDateTime start;
    QDateTime end;
};

struct Outcome {
    enum class Status {
        Written,      // complete and in place at `path`
        CannotCreate, // no file could be opened for writing; `reason` is the system's
        WriteFailed,  // a write or the final commit failed; `reason` is the system's
        QueryFailed,  // the data file's select failed; `reason` is the error's message
        Stopped,      // a stop was asked before the end
        NoExport,     // the report has no file form
    };
    Status status = Status::Written;
    QString path;
    QString reason;

    bool Written() const { return status == Status::Written; }
    // The box for a failure: "Cannot Export" and its explanation. Empty for Written and
    // Stopped, which show nothing.
    QString MessageTitle() const;
    QString MessageText() const;
};

// Asked before each line; false asks the export to stop there.
using GoOn = std::function<bool()>;

// The whole export of a request: the kind's query on the calling thread's connection, then
// the file. Never raises for a failed query or file: those end in the outcome.
Outcome Run(const Request& request, const GoOn& goOn = {});

// The file of rows already selected: the kind picks the header and the cells (the raw comm
// log's msg cell in words, the settings' fixed titles); the record set is stepped to its end.
// A record set without rows carries no column names: the header then names the columns of the
// kind's own select.
Outcome WriteRecordSet(Kind kind, RecordSet& rs, const QString& fileName, const GoOn& goOn = {});
// Flash counts or minutes in mode: one line per entry, in the dictionary's order.
Outcome WriteDictionary(Kind kind, const cReportDictionary& data, const QString& fileName,
                        const GoOn& goOn = {});
// The mode report: start, end, description, duration, in the given order.
Outcome WriteModeRows(const std::vector<clsReportModeData>& rows, const QString& fileName,
                      const GoOn& goOn = {});

// The cell text of a stored sensor code in the raw comm log's file.
QString CommLogCodeText(const QString& code);

// The texts the window shows, each a named constant of the report manager.
QString kCannotExport();        // "Cannot Export"
QString kCouldNotCreate();      // "Could not create the text output stream."
QString kExportNotWritten();    // "The export file could not be written."
QString kOverviewHasNoExport(); // "The Overview report has no export file."

} // namespace ReportExportFile
