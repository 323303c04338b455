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

// Minutes as seconds, held at the 64-bit limits rather than overflowing, so a stored
// timer of any size gives a span instead of undefined arithmetic.
qint64 MinutesToSeconds(qint64 minutes);
// The moment `minutes` before `moment` (after it when negative). A span that reaches past
// the years 1 to 9999 stops at their first or last second, the widest span a date text of
// the data file can name; an invalid moment stays invalid.
QDateTime MinutesBefore(const QDateTime& moment, qint64 minutes);
// The moment `minutes` after `moment`, held within the same years.
QDateTime MinutesAfter(const QDateTime& moment, qint64 minutes);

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
