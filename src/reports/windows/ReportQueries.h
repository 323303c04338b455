#pragma once

#include "records/Database.h"
#include "records/RowCheck.h"
#include "reports/cReportRecordSet.h"
#include "reports/cReport_ModeMinutes.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

// The report manager's reads of the history for a chosen period. Every statement runs on the
// calling thread's own connection to the data file, so the same call serves the main thread (a
// preview's request) and the export worker. Both bounds are included, to the second; they are
// bound as the data file's "yyyy-MM-dd HH:mm:ss" texts, never written into the SQL. A failed
// statement raises PXR_Database::DatabaseException with the statement's text, placeholders and
// all; a missing bound raises NilObjectException.
namespace ReportQueries {

// The five reports that hand over the rows of one select.
enum class RecordKind { CommLog, EMailLog, ErrorLog, TransitionLog, SystemSettings };

// The statement of the kind, with its "?" placeholders.
QString SelectText(RecordKind kind);
// The values for those placeholders, in order.
QVariantList SelectValues(RecordKind kind, const QDateTime& start, const QDateTime& end);

// The names of the columns the kind's select gives, read from the statement without running it:
// a select that finds no row hands over no column names of its own.
QStringList ColumnNames(RecordKind kind);

// The check of the rows the kind's select hands over: a row with a value its column cannot hold
// is left out of the report and its export, and said once (see RowCheck.h).
PXR_ActiveRecord::RowCheck RowCheckOf(RecordKind kind, const SQLiteDatabase& db);
// Notes the rows of the kind's table that no period takes in for a date that is no date text.
void NoteForeignDates(RecordKind kind, SQLiteDatabase& db);

// Runs the kind's select. The record set steps the rows as they come, without a copy: the way
// for the export worker, which leaves out what RowCheckOf refuses. It belongs to the calling
// thread; the rows the kind's table holds for no period are noted when it is made.
RecordSet Select(RecordKind kind, const QDateTime& start, const QDateTime& end);
// Runs the select and copies every row that RowCheckOf keeps, for a preview that builds on
// another thread, and says the rows left out. The copy has the kind's columns also when no row
// was found.
cReportRecords SelectCopy(RecordKind kind, const QDateTime& start, const QDateTime& end);

// Flash counts of the period (every row counted as its record reads it, see clsT_Comm) under "Caution",
// "Warning" and "Alarm", in that order: the caution range (UC, UW, UA), the warning range (UW, UA), the alarm
// range (UA), of the station's own messages (the empty location), each as decimal text.
cReportDictionary FlashCounts(const QDateTime& start, const QDateTime& end);
// Time spent in Caution, Warning and Alarm within the period, in that order, each the duration
// text with seconds. A mode period reaching over a bound counts only its part inside.
cReportDictionary TimeInMode(const QDateTime& start, const QDateTime& end);

// The period line under a report's title: each bound's short date and short time in the
// current locale, "<date> <time> - <date> <time>".
QString PeriodLine(const QDateTime& start, const QDateTime& end);
// One moment as the period line and the mode rows show it: "<short date> <short time>".
QString ShortDateTime(const QDateTime& moment);

} // namespace ReportQueries
