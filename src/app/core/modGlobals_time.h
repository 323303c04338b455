#pragma once

#include <QString>

class QDateTime;

namespace modGlobals {
// The local date and time at which start-up passed the single-instance test; written once
// per run by the application object, read by whoever shows or measures the running time.
extern QDateTime dtmAppOpened;
// True only while the statistics panel resets the history; the monitor container then plays
// no mode-cleared sound for the modes the reset ends.
extern bool bResettingSystem;

// The present moment in total seconds (see platform/Clock.h), from the program's clock.
double Now();

// Seconds from `dTest` to `DateNow`: positive when `dTest` lies before `DateNow`.
// An invalid date stands for a missing one: the gap is then 0 and the debug log says which.
double GetDateDelta(const QDateTime& DateNow, const QDateTime& dTest);

// A duration as text: "59s", "-05s", "02m", "01h 01m 01s", "01d 00h 00m"; below -60 the
// localized error text. Safe on worker threads.
QString GetFormatSeconds(double seconds, bool showSeconds);

// The calendar quarter (1 to 4) of the date's local month.
int Quarter(const QDateTime& date);
// The first day of the given quarter in the date's year, at the present moment's local time of
// day; a quarter outside 1 to 4 keeps the present month.
QDateTime QuarterStart(const QDateTime& date, int quarter);
// The last day of the given quarter in the date's year, at the present moment's local time of
// day; a quarter outside 1 to 4 keeps the present month and day.
QDateTime QuarterEnd(const QDateTime& date, int quarter);
} // namespace modGlobals
