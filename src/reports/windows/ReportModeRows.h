#pragma once

#include "reports/clsReportModeData.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The rows of the mode report: the mode periods that overlap the chosen period and the sensor
// messages inside it, in one list ordered by time.
namespace ReportModeRows {

// The two selects, with their placeholders. Mode periods: every one that starts by the
// period's end and stops at or after its start, or is still open. Messages: those received
// within the period. Neither asks for an order; the rows get theirs from SortModeArray.
QString ModeSelectText();
QString MessageSelectText();

// Reads both tables on the calling thread's connection and returns the sorted rows. Periods
// keep their own start, stop and stored duration, unclipped. A row with a value its column
// cannot hold (a start or a time of receipt that is no date text, a stop that is neither a date
// text nor NULL, a mode that is no integer) is left out and said once (see RowCheck.h), and so
// is a row of either table that no period would take in for such a date. Raises
// PXR_Database::DatabaseException when a select fails, NilObjectException for a missing bound.
clsReportModeDataArray Gather(const QDateTime& start, const QDateTime& end);

// The same rows in report order: ascending start; rows with equal starts in the reverse of
// their given order (so a message of the same second as a period's start comes before the
// period); rows without a readable start after all the others, in their given order.
std::vector<clsReportModeData> SortModeArray(const std::vector<clsReportModeData>& rows);

// "Alarm", "Warning", "Caution" for 1, 2, 3, "Failure" for -1; the empty text for any other.
QString ModeName(qint64 mode);
// The description of a sensor code, letter case ignored: "Low Battery", "Pass", "Caution Flash",
// "Warning Flash", "Alarm Flash", the system-failure text for "UF"; the empty text for any other,
// a code with blanks around it included (the counts do not take it for a flash either).
QString CodeName(const QString& code);

} // namespace ReportModeRows
