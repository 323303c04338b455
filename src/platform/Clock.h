#pragma once

#include <QDateTime>

// The one source of "now" for the whole program. Tests install a clock they can move.
//
// Moments travel as "total seconds": seconds since 1904-01-01 00:00:00 UTC, as a double.
// The count is absolute, so a daylight-saving change never moves a stored end time;
// local time appears only when a moment is shown or written as a date text.
class Clock {
public:
    virtual ~Clock() = default;

    // The present moment.
    virtual QDateTime now() const = 0;

    // The installed clock, or the system clock when none is installed.
    static const Clock& instance();
    // Installs a clock (not owned); nullptr puts the system clock back.
    static void install(const Clock* clock);

    // Shorthands on the installed clock.
    static QDateTime currentDateTime() { return instance().now().toLocalTime(); }
    static double totalSecondsNow();
};

namespace TotalSeconds {
// Seconds from 1904-01-01 to 1970-01-01, both UTC.
inline constexpr qint64 kEpochOffset = 2082844800;

double fromDateTime(const QDateTime& moment);
// The moment as a local date-time.
QDateTime toDateTime(double totalSeconds);
} // namespace TotalSeconds
