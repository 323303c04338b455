#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

// Dates in the data file are local-time texts: "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
// Hand-made because every row of every table passes through here.
namespace SqlDateText {
// The texts of a moment in local time; a null text when its local year lies outside 1 to
// 9999, which four digits cannot hold.
QString DateText(const QDateTime& moment);
QString DateTimeText(const QDateTime& moment);
// Both forms (a date alone is midnight); anything else gives an invalid date-time. A wall
// time that the local zone skips (a daylight-saving gap) names the moment it would have
// been under the offset in force before the gap: 02:30 on a day the clocks go from 02:00
// to 03:00 reads as 03:30.
QDateTime Parse(QStringView text);
// The same, read from the UTF-8 bytes a column holds, without decoding them first.
QDateTime ParseUtf8(QByteArrayView text);

// A stored text read as a moment, and whether writing that moment back gives the very
// same text: a text with blanks around it, a "T" between date and time, or a wall time
// in a gap would be written back as another text.
struct Reading {
    QDateTime moment;
    bool sameAsDateTimeText = false; // DateTimeText(moment) is the text
    bool sameAsDateText = false;     // DateText(moment) is the text
};
Reading ReadUtf8(QByteArrayView text);
} // namespace SqlDateText
