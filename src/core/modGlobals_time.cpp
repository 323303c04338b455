#include "core/modGlobals_time.h"

#include "platform/Clock.h"
#include "strings/mStrings.h"

#include <QDateTime>
#include <QDebug>

#include <cmath>
#include <limits>

QDateTime modGlobals::dtmAppOpened;
bool modGlobals::bResettingSystem = false;

namespace {
constexpr double kSecondsPerDay = 86400.0;

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Below a minute the text is a signed count of seconds. The fraction is cut, as it is above a
// minute, so 59.9 stays "59s" instead of turning into a "60s" that no other value shows.
QString formatUnderAMinute(double seconds) {
    const auto whole = static_cast<qint64>(std::trunc(seconds));
    const QString digits = twoDigits(whole < 0 ? -whole : whole) + QLatin1Char('s');
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatDaysHoursMinutes(double seconds, bool showSeconds) {
    // Whole seconds are split in doubles, so no count is too large to convert.
    const double wholeSeconds = std::trunc(seconds);
    const double days = std::trunc(wholeSeconds / kSecondsPerDay);
    const auto rest = static_cast<qint64>(std::fmod(wholeSeconds, kSecondsPerDay));
    const qint64 hours = rest / 3600;
    const qint64 minutes = (rest % 3600) / 60;
    const qint64 secs = rest % 60;

    QString text;
    if (days > 0) {
        QString dayDigits = QString::number(days, 'f', 0);
        if (dayDigits.size() < 2)
            dayDigits.prepend(QLatin1Char('0'));
        text += dayDigits + QLatin1String("d ");
    }
    if (days > 0 || hours > 0)
        text += twoDigits(hours) + QLatin1String("h ");
    text += twoDigits(minutes) + QLatin1Char('m');
    if (showSeconds)
        text += QLatin1Char(' ') + twoDigits(secs) + QLatin1Char('s');
    return text;
}

QDate localDate(const QDateTime& date) {
    return date.toLocalTime().date();
}

// A day of the month past the month's end rolls into the next month, as a date object does
// when it is given a day that its month lacks.
QDate dateRolled(int year, int month, int day) {
    return QDate(year, month, 1).addDays(day - 1);
}
// The first and last moments a four-digit year can name.
QDateTime earliestMoment() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0, 0));
}
QDateTime latestMoment() {
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
}

QDateTime shiftedBySeconds(const QDateTime& moment, qint64 seconds) {
    if (!moment.isValid())
        return moment;
    // Qt gives an invalid date for a shift it cannot represent; that, too, lies past the ends.
    const QDateTime shifted = moment.addSecs(seconds);
    const QDateTime earliest = earliestMoment();
    const QDateTime latest = latestMoment();
    if (seconds < 0 && (!shifted.isValid() || shifted < earliest))
        return earliest;
    if (seconds > 0 && (!shifted.isValid() || shifted > latest))
        return latest;
    return shifted;
}
} // namespace

qint64 modGlobals::MinutesToSeconds(qint64 minutes) {
    qint64 seconds = 0;
    if (__builtin_mul_overflow(minutes, qint64{60}, &seconds))
        return minutes < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return seconds;
}

QDateTime modGlobals::MinutesBefore(const QDateTime& moment, qint64 minutes) {
    const qint64 seconds = MinutesToSeconds(minutes);
    // The lowest count has no positive twin; one second less changes nothing at that size.
    return shiftedBySeconds(moment, seconds == std::numeric_limits<qint64>::min()
                                        ? std::numeric_limits<qint64>::max()
                                        : -seconds);
}

QDateTime modGlobals::MinutesAfter(const QDateTime& moment, qint64 minutes) {
    return shiftedBySeconds(moment, MinutesToSeconds(minutes));
}

double modGlobals::Now() {
    return Clock::totalSecondsNow();
}

double modGlobals::GetDateDelta(const QDateTime& DateNow, const QDateTime& dTest) {
    if (!DateNow.isValid()) {
        qDebug().noquote() << "modGlobals.GetDateDelta DateNow is nil";
        return 0;
    }
    if (!dTest.isValid()) {
        qDebug().noquote() << "modGlobals.GetDateDelta dTest is nil";
        return 0;
    }
    return TotalSeconds::fromDateTime(DateNow) - TotalSeconds::fromDateTime(dTest);
}

QString modGlobals::GetFormatSeconds(double seconds, bool showSeconds) {
    // Not-a-number and infinities are no duration either; they get the error text.
    if (!std::isfinite(seconds) || seconds < -60.0)
        return mStrings::error();
    if (seconds < 60.0)
        return formatUnderAMinute(seconds);
    return formatDaysHoursMinutes(seconds, showSeconds);
}

int modGlobals::Quarter(const QDateTime& date) {
    const int month = localDate(date).month();
    if (month < 1 || month > 12)
        return 0;
    return (month - 1) / 3 + 1;
}

QDateTime modGlobals::QuarterStart(const QDateTime& date, int quarter) {
    const QDateTime now = Clock::currentDateTime();
    const int year = localDate(date).year();
    const int month = (quarter >= 1 && quarter <= 4) ? (quarter - 1) * 3 + 1 : now.date().month();
    return QDateTime(QDate(year, month, 1), now.time(), Qt::LocalTime);
}

QDateTime modGlobals::QuarterEnd(const QDateTime& date, int quarter) {
    static constexpr int kEndMonth[] = {3, 6, 9, 12};
    static constexpr int kEndDay[] = {31, 30, 30, 31};
    const QDateTime now = Clock::currentDateTime();
    const int year = localDate(date).year();
    const QDate day = (quarter >= 1 && quarter <= 4)
                          ? QDate(year, kEndMonth[quarter - 1], kEndDay[quarter - 1])
                          : dateRolled(year, now.date().month(), now.date().day());
    return QDateTime(day, now.time(), Qt::LocalTime);
}
