#pragma once

#include <QString>

class QDateTime;

// Date operations of the overview report: stepping by days, week ends, month lengths and
// month abbreviations. Every operation returns a new local date; the given one is not changed.
//
// Steps are calendar days that keep the wall-clock time of day, so a week of days still
// starts at midnight after a daylight-saving change.
namespace PXR_DateExtends {
QDateTime GetNextDay(const QDateTime& date);
QDateTime GetPreviousDay(const QDateTime& date);
// `count` days later (earlier when negative).
QDateTime AddDays(const QDateTime& date, qint64 count);
// The last day of the seven-day period that begins on the date: six days later.
QDateTime AddWeek(const QDateTime& date);

// Days of the month (1 to 12) in the Gregorian calendar; 0 for another month number.
int GetDaysInMonth(qint64 month, qint64 year);

// The localized three-letter name of the date's month.
QString MonthNameAbbrevaited(const QDateTime& date);

// The month abbreviations, looked up under "PXR_DateExtends.<name>" (misspellings kept: they
// are the keys of the translations).
QString JanuaryAbbreviated(const QString& language = {});
QString FebruaryAbbreviated(const QString& language = {});
QString MarchAbbreviated(const QString& language = {});
QString AprilAbbreviated(const QString& language = {});
QString MayAbbreviated(const QString& language = {});
QString JuneAbbreviated(const QString& language = {});
QString JulyAbbreviated(const QString& language = {});
QString AugustAbbreviated(const QString& language = {});
QString SeptemberAbbreviated(const QString& language = {});
QString OctoberAbbreviated(const QString& language = {});
QString NovemberAbbreviated(const QString& language = {});
QString DecemberAppreviated(const QString& language = {});
} // namespace PXR_DateExtends
