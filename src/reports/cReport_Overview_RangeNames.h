#pragma once

#include <QString>

// The names of the report manager's date ranges, looked up under "winReports.<name>". The
// overview request carries the chosen one as "DateRange", so the overview compares with the
// names in the current language.
namespace winReportsRange {
QString Today();
QString Yesterday();
QString ThisWeek();
QString LastWeek();
QString ThisMonth();
QString LastMonth();
QString ThisQuarter();
QString LastQuarter();
QString ThisYear();
QString LastYear();
QString Custom();
QString AllTime();
} // namespace winReportsRange
