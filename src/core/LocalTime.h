#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace LocalTime {

// The moment of a local wall time that a daylight-saving change skips (02:30 on the night
// the clocks go from 02:00 to 03:00). Such a time names no moment, and this Qt gives it no
// date at all; stored and imported texts must still read as dates, so it is taken with the
// offset in force before the change, as later Qt versions resolve it: 02:30 becomes 03:30.
QDateTime SkippedMoment(QDate day, QTime time);

} // namespace LocalTime
