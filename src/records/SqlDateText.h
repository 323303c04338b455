#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

// Dates in the data file are local-time texts: "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
// Hand-made because every row of every table passes through here.
namespace SqlDateText {
QString DateText(const QDateTime& moment);
QString DateTimeText(const QDateTime& moment);
// Both forms (a date alone is midnight); anything else gives an invalid date-time.
QDateTime Parse(QStringView text);
// The same, read from the UTF-8 bytes a column holds, without decoding them first.
QDateTime ParseUtf8(QByteArrayView text);
} // namespace SqlDateText
