// The overview's periods and their figures.

#include "reports/cReport_Overview.h"

#include "core/LocalTime.h"
#include "core/PXR_DateExtends.h"
#include "core/RuntimeException.h"
#include "core/modGlobals_time.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Mode.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"
#include "reports/cReport_Overview_RangeNames.h"

#include <QLocale>

#include <cmath>
#include <initializer_list>

namespace {

// The moment of a local wall time; a time that a daylight-saving change skips is taken as
// the moment just after the change, so that no period start goes missing.
QDateTime LocalAt(QDate day, QTime time) {
    const QDateTime moment(day, time);
    return moment.isValid() ? moment : LocalTime::SkippedMoment(day, time);
}

const QTime kMidnight(0, 0, 0);
const QTime kLastSecond(23, 59, 59);

bool NameIs(const QString& name, std::initializer_list<QString> names) {
    for (const QString& candidate : names)
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TwoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// "08Mar-14Mar": the days and month names of both ends.
QString DaysLabel(const QDateTime& start, const QDateTime& end) {
    return TwoDigits(start.date().day()) + PXR_DateExtends::MonthNameAbbrevaited(start) + QLatin1Char('-') +
           TwoDigits(end.date().day()) + PXR_DateExtends::MonthNameAbbrevaited(end);
}

// A duration as the grids show it: no time at all reads "-".
QString TimeText(double seconds) {
    const QString text = modGlobals::GetFormatSeconds(seconds, false);
    return text == QLatin1String("00s") ? QStringLiteral("-") : text;
}

} // namespace

void cReport_Overview::AppendPeriod(const QString& label, const QDateTime& start, const QDateTime& end) {
    auto period = std::make_shared<clsReport_OverView_Data>();
    period->sLabel = label;
    period->dtmStart = start;
    period->dtmEnd = end;
    aroData.push_back(std::move(period));
    Yield(cReportCheckPoint::NewPeriod);
}

void cReport_Overview::BuildDateRanges() {
    aroData.clear();
    using namespace winReportsRange;
    if (NameIs(sDateRange, {Today(), Yesterday(), QStringLiteral("Day")}))
        BuildPeriodsDay();
    else if (NameIs(sDateRange, {ThisMonth(), LastMonth(), QStringLiteral("Month")}))
        BuildPeriodsMonth();
    else if (NameIs(sDateRange, {ThisWeek(), LastWeek(), QStringLiteral("Week")}))
        BuildPeriodsWeek();
    else if (NameIs(sDateRange, {ThisQuarter(), LastQuarter()}))
        BuildPeriodsQtr();
    else if (NameIs(sDateRange, {ThisYear(), LastYear()}))
        BuildPeriodsYear();
    else if (NameIs(sDateRange, {Custom(), AllTime()}))
        BuildPeriodsCustom();
}

void cReport_Overview::BuildPeriodsDay() {
    const QDate day = m_dtmStart.date();
    for (int hour = 0; hour <= 22; hour += 2)
        AppendPeriod(TwoDigits(hour) + QStringLiteral(":00"), LocalAt(day, QTime(hour, 0, 0)),
                     LocalAt(day, QTime(hour + 1, 59, 59)));
}

void cReport_Overview::BuildPeriodsWeek() {
    const QDate first = m_dtmStart.date();
    const QLocale locale;
    for (int i = 0; i < 7; ++i) {
        const QDate day = first.addDays(i);
        // Only the first day starts at the range start; the others take their whole date.
        const QDateTime start = i == 0 ? m_dtmStart : LocalAt(day, kMidnight);
        AppendPeriod(locale.toString(day, QLocale::ShortFormat), start, LocalAt(day, kLastSecond));
    }
}

void cReport_Overview::BuildPeriodsMonth() {
    QDate cursor = m_dtmStart.date();
    for (int week = 0; week < 4; ++week) {
        const QDateTime start = LocalAt(cursor, kMidnight);
        const QDateTime end = LocalAt(PXR_DateExtends::AddWeek(start).date(), kLastSecond);
        AppendPeriod(DaysLabel(start, end), start, end);
        cursor = end.date().addDays(1);
    }
    // Compared with the year, so that a December range is not taken for a month before it.
    const auto monthIndex = [](QDate date) {
        return date.year() * 12 + date.month();
    };
    if (monthIndex(cursor) > monthIndex(m_dtmStart.date()))
        return;
    AppendPeriod(QStringLiteral("Week ") + QString::number(5), LocalAt(cursor, kMidnight),
                 LocalAt(m_dtmEnd.date(), kLastSecond));
}

void cReport_Overview::AppendMonths(int year, int first, int count) {
    const QDate firstMonth = QDate(year, 1, 1).addMonths(first - 1);
    for (int i = 0; i < count; ++i) {
        const QDate month = firstMonth.addMonths(i);
        const QDateTime start = LocalAt(month, kMidnight);
        const int days = PXR_DateExtends::GetDaysInMonth(month.month(), month.year());
        const QDateTime end = LocalAt(QDate(month.year(), month.month(), days), kLastSecond);
        AppendPeriod(PXR_DateExtends::MonthNameAbbrevaited(start), start, end);
    }
}

void cReport_Overview::BuildPeriodsQtr() {
    AppendMonths(m_dtmStart.date().year(), m_dtmStart.date().month(), 3);
}

void cReport_Overview::BuildPeriodsYear() {
    AppendMonths(m_dtmStart.date().year(), 1, 12);
}

void cReport_Overview::BuildPeriodsCustom() {
    if (m_dtmStart.date() == m_dtmEnd.date()) {
        sDateRange = QStringLiteral("Day");
        BuildDateRanges();
        return;
    }
    // Cut on absolute time, so that a daylight-saving change makes no period longer or shorter.
    const double startMs = double(m_dtmStart.toMSecsSinceEpoch());
    const double endMs = double(m_dtmEnd.toMSecsSinceEpoch());
    const double step = (endMs - startMs) / 12.0 + 1000.0;
    const auto at = [](double ms) {
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms))).toLocalTime();
    };
    for (int k = 0; k < 12; ++k) {
        const QDateTime start = at(startMs + k * step);
        // Each period ends one second before the next starts, and none runs past the range.
        const QDateTime end = k == 11 ? m_dtmEnd : std::min(at(startMs + (k + 1) * step - 1000.0), m_dtmEnd);
        AppendPeriod(DaysLabel(start, end), start, end);
    }
}

void cReport_Overview::BuildReportData() {
    bool isInteger = false;
    const qint64 iMode = RequestEntry(QStringLiteral("iMode")).toLongLong(&isInteger);
    if (!isInteger)
        throw TypeMismatchException(
            QStringLiteral("The overview request's entry \"iMode\" is not a number."));
    if (aroData.empty())
        return;
    // A build on a worker reads through a read-only connection of its own, so that it cannot
    // change what is stored; one on the main thread shares the program's connection.
    SQLiteDatabase::ReadOnlyThreadScope readOnly;
    // Rows that no period takes in for a date that is no date text are said once for all periods.
    gDataFile::clsT_Comm::NoteForeignDates();
    gDataFile::clsT_Mode::NoteForeignDates();
    PXR_ActiveRecord::UnreadableRows::Tell();
    const QString location;
    for (const auto& period : aroData) {
        // A period that starts after the range's end holds nothing.
        if (period->dtmStart <= period->dtmEnd) {
            period->iCaution =
                gDataFile::clsT_Comm::CountForPeriod(3, period->dtmStart, period->dtmEnd, iMode, location);
            period->iWarning =
                gDataFile::clsT_Comm::CountForPeriod(2, period->dtmStart, period->dtmEnd, iMode, location);
            period->iAlarm =
                gDataFile::clsT_Comm::CountForPeriod(1, period->dtmStart, period->dtmEnd, iMode, location);
            period->dCautionTime = gDataFile::clsT_Mode::GetTimePeriod(3, period->dtmStart, period->dtmEnd);
            period->dWarningTime = gDataFile::clsT_Mode::GetTimePeriod(2, period->dtmStart, period->dtmEnd);
            period->dAlarmTime = gDataFile::clsT_Mode::GetTimePeriod(1, period->dtmStart, period->dtmEnd);
        }
        period->sCautionTime = TimeText(period->dCautionTime);
        period->sWarningTime = TimeText(period->dWarningTime);
        period->sAlarmTime = TimeText(period->dAlarmTime);
        Yield(cReportCheckPoint::PeriodFigures);
    }
}
