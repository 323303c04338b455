#include "core/LocalTime.h"

QDateTime LocalTime::SkippedMoment(QDate day, QTime time) {
    const qint64 asIfUtc = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    // No zone changes its offset twice within a day, so a day earlier the old offset holds.
    constexpr qint64 kDay = 24 * 3600;
    const int offsetBefore = QDateTime::fromSecsSinceEpoch(asIfUtc - kDay, Qt::LocalTime).offsetFromUtc();
    return QDateTime::fromSecsSinceEpoch(asIfUtc - offsetBefore, Qt::LocalTime);
}
