/*
 * Steps local calendar dates, computes month lengths and looks up localized month abbreviations.
 * The day steps all go through AddDays, so the conversion to local time and the calendar
 * arithmetic live in one place. The month name starts from the local date too, then picks one of
 * twelve lookup functions generated by a macro. Nothing here holds state between calls.
 */
#include "core/PXR_DateExtends.h"

#include "strings/Localized.h"

#include <QDateTime>

// The name serves twice: as the function and, through #name, as the end of the lookup key.
// Renaming one of these functions therefore also changes the key it asks for.
#define PXR_DATE_CONSTANT(name, englishDefault)                                                              \
    QString PXR_DateExtends::name(const QString& language) {                                                 \
        return SystemGetLocalizedString(QStringLiteral("PXR_DateExtends." #name),                            \
                                        QStringLiteral(englishDefault), language);                           \
    }

PXR_DATE_CONSTANT(JanuaryAbbreviated, "Jan")
PXR_DATE_CONSTANT(FebruaryAbbreviated, "Feb")
PXR_DATE_CONSTANT(MarchAbbreviated, "Mar")
PXR_DATE_CONSTANT(AprilAbbreviated, "Apr")
PXR_DATE_CONSTANT(MayAbbreviated, "May")
PXR_DATE_CONSTANT(JuneAbbreviated, "Jun")
PXR_DATE_CONSTANT(JulyAbbreviated, "Jul")
PXR_DATE_CONSTANT(AugustAbbreviated, "Aug")
PXR_DATE_CONSTANT(SeptemberAbbreviated, "Sep")
PXR_DATE_CONSTANT(OctoberAbbreviated, "Oct")
PXR_DATE_CONSTANT(NovemberAbbreviated, "Nov")
PXR_DATE_CONSTANT(DecemberAppreviated, "Dec")

#undef PXR_DATE_CONSTANT

QDateTime PXR_DateExtends::GetNextDay(const QDateTime& date) {
    return AddDays(date, 1);
}

QDateTime PXR_DateExtends::GetPreviousDay(const QDateTime& date) {
    return AddDays(date, -1);
}

// The conversion comes first because addDays keeps the time of day in the value's own time spec: a
// UTC value would otherwise step, and come back, in UTC.
QDateTime PXR_DateExtends::AddDays(const QDateTime& date, qint64 count) {
    // One calendar step for the whole count: a time of day that falls into a daylight-saving
    // gap on a day in between does not shift the days after it.
    return date.toLocalTime().addDays(count);
}

QDateTime PXR_DateExtends::AddWeek(const QDateTime& date) {
    return AddDays(date, 6);
}

int PXR_DateExtends::GetDaysInMonth(qint64 month, qint64 year) {
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // 2024 gives 29; 1900, divisible by 100 but not by 400, gives 28; 2000 gives 29.
        return (year % 4 == 0 && (year % 400 == 0 || year % 100 != 0)) ? 29 : 28;
    default:
        return 0;
    }
}

QString PXR_DateExtends::MonthNameAbbrevaited(const QDateTime& date) {
    using Constant = QString (*)(const QString&);
    // Holds functions rather than texts, so each call looks the name up afresh. The order must
    // stay January to December, since the month number is the index.
    static constexpr Constant kMonths[] = {JanuaryAbbreviated, FebruaryAbbreviated, MarchAbbreviated,
                                           AprilAbbreviated,   MayAbbreviated,      JuneAbbreviated,
                                           JulyAbbreviated,    AugustAbbreviated,   SeptemberAbbreviated,
                                           OctoberAbbreviated, NovemberAbbreviated, DecemberAppreviated};
    const int month = date.toLocalTime().date().month();
    // An invalid date has month 0, which would index before the table; it gets an empty string
    // instead.
    if (month < 1 || month > 12)
        return {};
    return kMonths[month - 1]({});
}
